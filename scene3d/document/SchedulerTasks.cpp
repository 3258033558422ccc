#include "scene3d/document/SchedulerTasks.h"

#include "platform/processes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

namespace
{
// Every task the scheduler knows, one line each (the pending tasks of an
// array too), with its state and cluster.
const char* const kListing =
    "squeue --noheader --states=all --array --Format=JobArrayID:64,State:32,Cluster:64";
// The words of a line of the scheduler that says it does not know an id.
const char* const kUnknownId = "Invalid job id";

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

// "1240" or "1240_3": the only ids put on a command line.
bool IsTaskId(const std::string& task)
{
    if (task.empty() || task.size() > 40 || !std::isdigit(static_cast<unsigned char>(task[0])))
        return false;
    int underscores = 0;
    for (char c : task)
        if (c == '_')
            ++underscores;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return underscores <= 1 && task.back() != '_';
}

bool IsStateWord(const std::string& word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(),
                                        [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

// Runs the scheduler's command `line` with its output (both streams) into
// `out`; false when it cannot be run, fails or gives no answer within the
// bound. `code` is its exit status.
bool RunScheduler(const std::string& commandLine, std::string& out, DWORD& code,
                  unsigned long boundMs)
{
    code = 1;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
        return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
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
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return !timedOut;
}

// The "TASK STATE CLUSTER" lines of a listing, the rest passed over.
template <class Take> void ListingLines(const std::string& listing, Take take)
{
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string task, state, cluster;
        if (words >> task >> state && IsTaskId(task) && IsStateWord(state))
        {
            words >> cluster;
            take(task, state, cluster);
        }
    }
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

std::string SchedulerTasks::OwnArray()
{
    return Variable("SLURM_ARRAY_TASK_ID").empty() ? std::string() : Variable("SLURM_ARRAY_JOB_ID");
}

bool SchedulerTasks::ask(unsigned long boundMs)
{
    m_states.clear();
    m_asked.clear();
    m_answered = false;
    m_boundMs = boundMs;
    std::string listing;
    DWORD code = 1;
    if (!RunScheduler(kListing, listing, code, boundMs) || code != 0)
        return false;
    take_listing(listing);
    return true;
}

void SchedulerTasks::take_listing(const std::string& listing)
{
    m_cluster.clear();
    ListingLines(listing,
                 [&](const std::string& task, const std::string& state, const std::string& cluster)
                 {
                     m_states[task] = state;
                     if (m_cluster.empty())
                         m_cluster = cluster;
                 });
    // A listing without clusters comes from the scheduler of this task's own.
    if (m_cluster.empty())
        m_cluster = OwnCluster();
    m_answered = true;
}

SchedulerTasks::State SchedulerTasks::state(const std::string& task,
                                            const std::string& cluster) const
{
    if (!m_answered || m_cluster.empty() || (!cluster.empty() && cluster != m_cluster))
        return State::Unknown;
    auto listed = m_states.find(task);
    if (listed != m_states.end())
        return IsFinalState(listed->second) ? State::Ended : State::Live;
    if (!IsTaskId(task))
        return State::Unknown;
    auto known = m_asked.find(task);
    if (known != m_asked.end())
        return known->second;
    // Not in the listing: asked about by its own id.
    std::string answer;
    DWORD code = 1;
    State s = State::Unknown;
    if (RunScheduler(std::string(kListing) + " --jobs=" + task, answer, code, m_boundMs))
    {
        if (code == 0)
        {
            s = State::Ended; // the scheduler knows the array, not this task
            ListingLines(answer,
                         [&](const std::string& t, const std::string& st, const std::string&)
                         {
                             if (t == task)
                                 s = IsFinalState(st) ? State::Ended : State::Live;
                         });
        }
        else if (answer.find(kUnknownId) != std::string::npos)
            s = State::Ended;
    }
    m_asked[task] = s;
    return s;
}
