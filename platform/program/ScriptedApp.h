// The display tests' driver of a scripted application: a program started on
// an Xvfb screen with a pipe for its commands and one for its answers (its
// standard output and error). The program answers a command only after its
// presenter has shown everything drawn so far (PresentBeforeAnswering in
// platform/program/ScriptedAppSide.h), so
// a screenshot taken after an answer shows what the program composed. Every
// wait is on a condition with a bound that only a broken program reaches.
#pragma once

#include "platform/processes.h"
#include "platform/program/XvfbSession.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mrvtest
{
/// How long a program may take to answer or to end (a broken one only).
constexpr std::chrono::seconds kAnswerBound{120};
/// How long the answers of a program that ended may take to be read out.
constexpr std::chrono::seconds kDrainBound{10};

class ScriptedApp
{
public:
    /// Starts `program` on the server's screen with its environment and
    /// `extraEnv` added (an entry replaces the server's of the same name).
    ScriptedApp(const XServer& x, const std::vector<std::string>& program,
                const std::vector<std::string>& extraEnv = {})
    {
        std::vector<std::string> env;
        for (const std::string& e : x.env)
        {
            const std::string name = e.substr(0, e.find('=') + 1);
            bool replaced = false;
            for (const std::string& extra : extraEnv)
                replaced = replaced || extra.rfind(name, 0) == 0;
            if (!replaced)
                env.push_back(e);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        HANDLE toAppRead = nullptr, fromAppWrite = nullptr;
        if (!CreatePipe(&toAppRead, &m_toApp, nullptr, 0))
            return;
        if (!CreatePipe(&m_answers->from, &fromAppWrite, nullptr, 0))
        {
            CloseHandle(toAppRead);
            return;
        }
        m_process = Spawn(program, env, toAppRead, fromAppWrite, fromAppWrite);
        CloseHandle(toAppRead);
        CloseHandle(fromAppWrite);
        if (m_process)
            m_reader = std::thread([answers = m_answers] { ReadAnswers(*answers); });
    }
    ~ScriptedApp()
    {
        if (m_toApp)
            CloseHandle(m_toApp);
        if (m_process)
        {
            if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0)
                TerminateProcess(m_process, 1);
            WaitForSingleObject(m_process, INFINITE);
            CloseHandle(m_process);
        }
        if (!m_reader.joinable())
        {
            if (m_answers->from)
                CloseHandle(m_answers->from);
            return;
        }
        // A program the ended one started (and left running) may still hold
        // its output open: its answers are then left to the reader, which
        // closes the pipe when that program lets it go.
        const bool ended = outputEnded();
        std::unique_lock<std::mutex> lock(m_answers->lock);
        if (ended)
        {
            lock.unlock();
            m_reader.join();
            CloseHandle(m_answers->from);
            return;
        }
        m_answers->abandoned = true;
        lock.unlock();
        m_reader.detach();
    }
    ScriptedApp(const ScriptedApp&) = delete;
    ScriptedApp& operator=(const ScriptedApp&) = delete;

    bool started() const { return m_process != nullptr; }
    bool running() const { return m_process && WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0; }

    /// Waits until the program has said `word` (true), or has ended or the
    /// bound has passed without it (false).
    bool waitFor(const std::string& word)
    {
        std::unique_lock<std::mutex> lock(m_answers->lock);
        return m_answers->changed.wait_for(lock, kAnswerBound,
                                           [&] {
                                               return m_answers->said.find(word, m_consumed) !=
                                                          std::string::npos ||
                                                      m_answers->ended;
                                           }) &&
               consume(word);
    }
    /// Sends a command and waits for the first whole line of the answer that
    /// starts with `reply`; the line, or empty when none came.
    std::string ask(const std::string& command, const std::string& reply)
    {
        say(command);
        return waitForLine(reply);
    }
    /// Waits for the first whole unread line that starts with `prefix`; the
    /// line, or empty when none came.
    std::string waitForLine(const std::string& prefix)
    {
        std::unique_lock<std::mutex> lock(m_answers->lock);
        std::string line;
        m_answers->changed.wait_for(lock, kAnswerBound,
                                    [&] { return takeLine(prefix, &line) || m_answers->ended; });
        return line;
    }
    /// Sends one line.
    void say(const std::string& command)
    {
        const std::string line = command + "\n";
        DWORD written = 0;
        WriteFile(m_toApp, line.data(), DWORD(line.size()), &written, nullptr);
    }
    /// Says "close" and ends its input (either ends a scripted program),
    /// waits for the program's end and returns its exit code (STILL_ACTIVE
    /// when it did not end within the bound).
    DWORD close()
    {
        say("close");
        if (m_toApp)
            CloseHandle(m_toApp);
        m_toApp = nullptr;
        return finish();
    }
    /// Waits for the program's end; its exit code as close() gives it.
    /// Everything it said before it ended is read by then (said()): the
    /// reading thread may still be behind the end, so the output's own end
    /// is waited for too, within kDrainBound (a program it started that
    /// holds the output open ends that wait at the bound).
    DWORD finish()
    {
        DWORD code = STILL_ACTIVE;
        if (!m_process)
            return code;
        const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerBound);
        if (WaitForSingleObject(m_process, DWORD(bound.count())) == WAIT_OBJECT_0)
        {
            GetExitCodeProcess(m_process, &code);
            outputEnded();
        }
        return code;
    }
    /// Everything the program said so far.
    std::string said()
    {
        std::lock_guard<std::mutex> lock(m_answers->lock);
        return m_answers->said;
    }

private:
    /// Whether every writer of the output has let it go, waited for within
    /// kDrainBound the first time (a later call does not wait again).
    bool outputEnded()
    {
        std::unique_lock<std::mutex> lock(m_answers->lock);
        if (!m_drainWaited)
        {
            m_drainWaited = true;
            m_answers->changed.wait_for(lock, kDrainBound, [&] { return m_answers->ended; });
        }
        return m_answers->ended;
    }

    /// What the program says, kept by the reading thread, which may outlive
    /// this driver (see the destructor).
    struct Answers
    {
        HANDLE from = nullptr;
        std::mutex lock;
        std::condition_variable changed;
        std::string said;
        bool ended = false;     // the pipe's writers have all gone
        bool abandoned = false; // the driver has gone first
    };
    static void ReadAnswers(Answers& a)
    {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(a.from, buffer, sizeof buffer, &n, nullptr) && n > 0)
        {
            std::lock_guard<std::mutex> lock(a.lock);
            a.said.append(buffer, n);
            a.changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(a.lock);
        a.ended = true;
        a.changed.notify_all();
        if (a.abandoned)
            CloseHandle(a.from);
    }
    /// Past `word` (under the lock); true when it was there.
    bool consume(const std::string& word)
    {
        const size_t at = m_answers->said.find(word, m_consumed);
        if (at == std::string::npos)
            return false;
        m_consumed = at + word.size();
        return true;
    }
    /// The first whole unread line starting with `reply` (under the lock).
    bool takeLine(const std::string& reply, std::string* line)
    {
        for (size_t start = m_consumed; start < m_answers->said.size();)
        {
            const size_t end = m_answers->said.find('\n', start);
            if (end == std::string::npos)
                return false;
            if (m_answers->said.compare(start, reply.size(), reply) == 0)
            {
                *line = m_answers->said.substr(start, end - start);
                m_consumed = end + 1;
                return true;
            }
            start = end + 1;
        }
        return false;
    }

    HANDLE m_process = nullptr, m_toApp = nullptr;
    std::shared_ptr<Answers> m_answers = std::make_shared<Answers>();
    std::thread m_reader;
    size_t m_consumed = 0;
    bool m_drainWaited = false;
};

/// A copy of the program in `folder`'s "bin" with copies of the plug-ins
/// beside it, where it looks for them; the copy's path.
inline std::string CopyProgramWithPlugins(const std::string& folder, const std::string& program,
                                          const std::vector<std::string>& plugins)
{
    namespace fs = std::filesystem;
    const std::string bin = folder + "/bin";
    const std::string copy = bin + "/" + fs::path(program).filename().string();
    fs::create_directories(bin);
    fs::copy_file(program, copy);
    fs::permissions(copy, fs::perms::owner_all);
    for (const std::string& plugin : plugins)
        fs::copy_file(plugin, bin + "/" + fs::path(plugin).filename().string());
    return copy;
}
} // namespace mrvtest
