// A bound on a wait for another process: a test that waits on a host
// driver or a stand-in arms a watchdog naming what it awaits. When the
// bound passes first, the watchdog acts (by default it writes what was
// awaited and ends the test program with a failure), so a peer that never
// answers fails its test and never hangs the suite.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace hostsdk
{
/// The exit status of a test program that a watchdog ended.
constexpr int kWatchdogExit = 124;

class Watchdog
{
public:
    /// What it does when the bound has passed; the default writes
    /// "watchdog: <what> did not happen within <n> ms" to standard error
    /// and ends the program with kWatchdogExit.
    using Expiry = std::function<void(const std::string& message)>;

    Watchdog(std::string what, std::chrono::milliseconds bound, Expiry expiry = EndProgram);
    /// Disarms it: what was awaited has happened.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    static void EndProgram(const std::string& message);

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::thread m_thread;
};
} // namespace hostsdk
