#include "scene3d/document/SchedulerTasks.h"

#include "platform/processes.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace
{
std::string Variable(const char* name)
{
    char buffer[256];
    const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The states after which a task runs no more.
bool IsFinalState(const std::string& state)
{
    static const char* const kFinal[] = {
        "COMPLETED", "CANCELLED", "FAILED",        "TIMEOUT", "NODE_FAIL",    "PREEMPTED",
        "BOOT_FAIL", "DEADLINE",  "OUT_OF_MEMORY", "REVOKED", "SPECIAL_EXIT",
    };
    return std::any_of(std::begin(kFinal), std::end(kFinal),
                       [&](const char* s) { return state == s; });
}

// The scheduler's listing of every task it knows, one "TASK STATE" a line;
// false when it cannot be had within the bound.
bool RunListing(std::string& out, unsigned long boundMs)
{
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
        return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    HANDLE nowhere = CreateFileA("/dev/null", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    startup.hStdError = nowhere != INVALID_HANDLE_VALUE ? nowhere : nullptr;
    char line[] = "squeue --noheader --states=all --format=\"%i %T\"";
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(writeEnd);
    if (nowhere != INVALID_HANDLE_VALUE)
        CloseHandle(nowhere);
    if (!started)
    {
        CloseHandle(readEnd);
        return false;
    }
    const DWORD began = GetTickCount();
    bool ended = false, timedOut = false;
    char buffer[4096];
    for (;;)
    {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
            break; // nothing waits and the writer has gone
        if (available > 0)
        {
            DWORD read = 0;
            if (!ReadFile(readEnd, buffer, std::min<DWORD>(available, sizeof buffer), &read,
                          nullptr) ||
                read == 0)
                break;
            out.append(buffer, read);
            continue;
        }
        if (ended)
            break;
        if (GetTickCount() - began >= boundMs)
        {
            timedOut = true;
            break;
        }
        // Nothing to read yet: wait a little on the process itself.
        ended = WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
    }
    if (timedOut)
        TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return !timedOut && code == 0;
}
} // namespace

std::string SchedulerTasks::OwnTask()
{
    // A task of an array is known by its array and index ("1234_5"), as
    // the scheduler's commands take it.
    const std::string array = Variable("SLURM_ARRAY_JOB_ID");
    const std::string index = Variable("SLURM_ARRAY_TASK_ID");
    if (!array.empty() && !index.empty())
        return array + "_" + index;
    return Variable("SLURM_JOB_ID");
}

std::string SchedulerTasks::OwnCluster()
{
    return Variable("SLURM_CLUSTER_NAME");
}

bool SchedulerTasks::ask(unsigned long boundMs)
{
    m_states.clear();
    std::string listing;
    if (!RunListing(listing, boundMs))
        return false;
    take_listing(listing);
    return true;
}

void SchedulerTasks::take_listing(const std::string& listing)
{
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string task, state;
        if (words >> task >> state)
            m_states[task] = state;
    }
}

bool SchedulerTasks::has_ended(const std::string& task) const
{
    auto it = m_states.find(task);
    return it == m_states.end() || IsFinalState(it->second);
}
