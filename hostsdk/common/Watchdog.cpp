// The watchdog of tests that wait on another process.
#include "hostsdk/common/Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace hostsdk
{
// Runs the expiry on a thread of its own unless the destructor sets the flag first; m_lock guards
// that flag. The predicate ignores spurious wakeups and sees a disarm that came before the wait
// began.
Watchdog::Watchdog(std::string what, std::chrono::milliseconds bound, Expiry expiry)
{
    m_thread = std::thread(
        [this, what = std::move(what), bound, expiry = std::move(expiry)]
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_done.wait_for(lock, bound, [this] { return m_disarmed; }))
                return;
            // Runs with m_lock held, so the destructor waits until the expiry returns.
            expiry("watchdog: " + what + " did not happen within " + std::to_string(bound.count()) +
                   " ms");
        });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_disarmed = true;
    }
    m_done.notify_all();
    m_thread.join();
}

void Watchdog::EndProgram(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(kWatchdogExit);
}
} // namespace hostsdk
