// Child processes, pipes and documents opened by the desktop.
#include "platform/src/broker.h"
#include "platform/src/fileapi_internal.h"
#include "platform/src/kernel_internal.h"

#include "platform/display.h"
#include "platform/processes.h"
#include "platform/sandbox.h"
#include "platform/shellapi.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

// Splits on spaces and tabs outside quotes. A null or blank line gives no arguments, while a bare
// pair of quotes gives an empty one, because each pass that finds a non-blank character pushes its
// argument even if nothing was added to it. A quote left open runs to the end of the line.
std::vector<std::string> MrvSplitCommandLine(LPCSTR line)
{
    if (!line)
        return {};
    std::vector<std::string> args;
    const char* p = line;
    for (;;)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t')))
        {
            if (*p == '\\')
            {
                // Backslashes are special only in front of a quote. Two before a quote give one
                // backslash, and the quote stays at p to open or close a run on the next pass;
                // three give one backslash and a literal quote. Before anything else all of them
                // are kept, so paths survive.
                size_t slashes = 0;
                while (*p == '\\')
                {
                    ++slashes;
                    ++p;
                }
                if (*p == '"')
                {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2)
                    {
                        arg += '"';
                        ++p;
                    }
                }
                else
                    arg.append(slashes, '\\');
            }
            else if (*p == '"')
            {
                // Two quotes in a quoted run stand for one.
                if (quoted && p[1] == '"')
                {
                    // The run stays open here: "a""b" inside quotes as written yields the single
                    // argument a"b.
                    arg += '"';
                    p += 2;
                }
                else
                {
                    quoted = !quoted;
                    ++p;
                }
            }
            else
                arg += *p++;
        }
        args.push_back(arg);
    }
    return args;
}

namespace
{
// Turns the errno of a failed start into the caller's error code; both ways of starting a child in
// CreateProcessA end here.
DWORD SpawnError(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    default:
        return mrv::ErrorFromErrno(error);
    }
}

/// The variable that names the descriptor on which a child reports its
/// first idle moment, and the descriptor it gets in the child.
constexpr const char* kIdleVariable = "MRV_INPUT_IDLE_FD";
constexpr int kIdleDescriptor = 197;

/// Starts a child that the kernel kills when the calling thread ends, in a
/// process group of its own when `ownGroup`. Between fork and exec the
/// child makes only calls that are safe after a fork in a program with
/// threads; the exec's error comes back through a pipe.
int SpawnEndingWithParent(pid_t* pid, const std::string& program, const int (&standard)[3],
                          int idle, const char* directory, bool ownGroup, char* const* argv,
                          char* const* env)
{
    // Both ends close on exec, and that is the success signal: a working exec closes the child's
    // writing end, so the parent reads end of file instead of an error number.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    // Taken before the fork so that the child has something to compare its parent with.
    const pid_t parent = ::getpid();
    const bool search = program.find('/') == std::string::npos;
    const pid_t child = ::fork();
    if (child < 0)
    {
        // Saved first, since the closes below may change errno.
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0)
    {
        int error = 0;
        // The death signal covers only a parent that ends after this call. If the parent was
        // already gone, getppid gives another process and the child leaves by itself rather than
        // run on unattended.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
        if (ownGroup && ::setpgid(0, 0) != 0)
            error = errno;
        for (int i = 0; i < 3 && !error; ++i)
        {
            // A negative entry leaves the child with the descriptor it inherited.
            if (standard[i] < 0)
                continue;
            // dup2 onto itself would leave the close-on-exec mark.
            if (standard[i] == i ? ::fcntl(i, F_SETFD, 0) < 0 : ::dup2(standard[i], i) < 0)
                error = errno;
        }
        if (!error && idle >= 0 && ::dup2(idle, kIdleDescriptor) < 0)
            error = errno;
        // Comes before the exec, so a relative program path containing a slash is resolved from
        // the new directory.
        if (!error && directory && *directory && ::chdir(directory) != 0)
            error = errno;
        if (!error)
        {
            if (search)
                ::execvpe(program.c_str(), argv, env);
            else
                ::execve(program.c_str(), argv, env);
            // Reached only when the exec failed, as a successful one does not return.
            error = errno;
        }
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    // Either side may make the group first; the child's exec ends the race.
    if (ownGroup)
        ::setpgid(child, child);
    ::close(report[1]);
    int error = 0;
    ssize_t got = 0;
    // Blocks until the child has either replaced itself or written its error, so the caller knows
    // the outcome of the exec on return.
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR)
    {
    }
    ::close(report[0]);
    // A full int means that the child failed and is exiting. It is reaped here, leaving no zombie,
    // and *pid stays untouched.
    if (got == ssize_t(sizeof error))
    {
        ::waitpid(child, nullptr, 0);
        return error;
    }
    *pid = child;
    return 0;
}
// What is known of one child's first idle moment. It starts with an open fd and idle false; the
// wait that sees the pipe become readable or closed stores the answer and closes fd, so -1 with
// idle false means that the child never reported.
struct IdleReport
{
    int fd = -1; // the reading end, -1 once closed
    bool idle = false;
};
// Guards gIdleReports, which CreateProcessA fills and WaitForInputIdle reads and updates. It is
// not held during the poll.
std::mutex gIdleLock;
std::map<HANDLE, IdleReport> gIdleReports;
} // namespace

// The child's half of the idle report: writes one byte to the descriptor its parent named, then
// closes it. Later calls do nothing, nor does a process started without the variable.
void MrvReportInputIdle()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       const char* value = std::getenv(kIdleVariable);
                       if (!value)
                           return;
                       // The variable is removed once read, so that programs started later do not
                       // take the number for a descriptor of their own.
                       const int fd = std::atoi(value);
                       ::unsetenv(kIdleVariable);
                       if (fd < 0)
                           return;
                       const char byte = 1;
                       while (::write(fd, &byte, 1) < 0 && errno == EINTR)
                       {
                       }
                       ::close(fd);
                   });
}

// The parent's half of the idle report. A handle without an entry, such as that of a child given
// its own environment block, fails at once.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds)
{
    const HANDLE id = process;
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(gIdleLock);
        auto it = gIdleReports.find(id);
        if (it == gIdleReports.end())
            return WAIT_FAILED;
        // The byte can be read from the pipe just once, so later waits are answered from the
        // stored result.
        if (it->second.idle)
            return 0;
        fd = it->second.fd;
    }
    if (fd < 0)
        return WAIT_FAILED;
    pollfd p{fd, POLLIN, 0};
    // A negative timeout makes poll wait without end.
    const int timeout = milliseconds == INFINITE ? -1 : int(milliseconds);
    int r;
    while ((r = ::poll(&p, 1, timeout)) < 0 && errno == EINTR)
    {
    }
    // The entry is left as it was, with the pipe open, so a later call can wait again.
    if (r == 0)
        return WAIT_TIMEOUT;
    char byte = 0;
    // poll also wakes when the last writing end closes. The read then returns 0, which tells a
    // child that ended before its first idle moment from one that reported.
    const bool idle = r > 0 && ::read(fd, &byte, 1) == 1;
    std::lock_guard<std::mutex> lock(gIdleLock);
    IdleReport& report = gIdleReports[id];
    report.idle = idle;
    if (report.fd >= 0)
        ::close(report.fd);
    report.fd = -1;
    return idle ? 0 : WAIT_FAILED;
}

// Picks the program, builds argv and the environment, then starts the child through
// SpawnEndingWithParent or posix_spawn. Only on success does it fill in the information structure
// and file the reading end of the idle pipe under the new process handle.
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment, LPCSTR directory,
                    LPSTARTUPINFOA startup, LPPROCESS_INFORMATION information)
{
    std::vector<std::string> args = MrvSplitCommandLine(commandLine);
    // The application name wins when given, but argv still comes from the command line, so argv[0]
    // may differ from the program that runs.
    std::string program = application && *application ? application
                          : args.empty()              ? std::string()
                                                      : args[0];
    if (program.empty() || !information)
    {
        SetLastError(program.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (args.empty())
        args.push_back(program);
    // These pointers lead into the strings of args, which must not be changed or resized until the
    // child is started.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // A child of the same environment joins this process's window session,
    // and reports its first idle moment on a pipe of its own.
    int idle[2] = {-1, -1};
    // Declared outside the block below because envp keeps a pointer into it that must last until
    // the spawn.
    std::string idleVariable;
    if (!environment)
    {
        // Runs before environ is copied, so whatever it adds to the environment reaches the child
        // too.
        mrv::WindowSessionFolder();
        if (::pipe2(idle, O_CLOEXEC) == 0)
        {
            // The text becomes MRV_INPUT_IDLE_FD=197, the same number the writing end is
            // duplicated to in the child.
            idleVariable = std::string(kIdleVariable) + "=" + std::to_string(kIdleDescriptor);
            // An entry inherited from this process's own parent is dropped, leaving the child with
            // one value for the variable.
            for (char** e = environ; *e; ++e)
                if (std::strncmp(*e, kIdleVariable, std::strlen(kIdleVariable)) != 0)
                    envp.push_back(*e);
            envp.push_back(idleVariable.data());
            envp.push_back(nullptr);
        }
    }
    else
    {
        // The block is a row of terminated strings closed by an empty one: A=1, B=2 and an empty
        // string give two entries.
        for (char* e = static_cast<char*>(environment); *e; e += std::strlen(e) + 1)
            envp.push_back(e);
        envp.push_back(nullptr);
    }

    // -1 means that the child keeps this process's stream; null and invalid handles are left that
    // way.
    int standardFds[3] = {-1, -1, -1};
    if (startup && (startup->dwFlags & STARTF_USESTDHANDLES))
    {
        HANDLE standard[3] = {startup->hStdInput, startup->hStdOutput, startup->hStdError};
        for (int i = 0; i < 3; ++i)
        {
            if (!standard[i] || standard[i] == INVALID_HANDLE_VALUE)
                continue;
            standardFds[i] = mrv::FileDescriptor(standard[i]);
            if (standardFds[i] < 0)
                return FALSE;
        }
    }
    pid_t pid = 0;
    // envp is empty only when the idle pipe could not be made. The child then gets the plain
    // environment and sends no idle report.
    char** env = !envp.empty() ? envp.data() : environ;
    int r = 0;
    if (flags & MRV_ENDS_WITH_PARENT)
        r = SpawnEndingWithParent(&pid, program, standardFds, idle[1], directory,
                                  (flags & MRV_OWN_PROCESS_GROUP) != 0, argv.data(), env);
    else
    {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (flags & MRV_OWN_PROCESS_GROUP)
        {
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            // Group 0 stands for the child's own id, which makes it the leader of a new group.
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The descriptor made by dup2 carries no close-on-exec mark, so it survives the exec even
        // when its source does not.
        for (int i = 0; i < 3; ++i)
            if (standardFds[i] >= 0)
                posix_spawn_file_actions_adddup2(&actions, standardFds[i], i);
        if (idle[1] >= 0)
            posix_spawn_file_actions_adddup2(&actions, idle[1], kIdleDescriptor);
        if (directory && *directory)
            posix_spawn_file_actions_addchdir_np(&actions, directory);
        // A name without a slash is looked up in PATH; one with a slash is used as a path.
        // SpawnEndingWithParent makes the same choice.
        r = program.find('/') == std::string::npos
                ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), env)
                : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), env);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // Must be closed here on success as well: while this process held a writing end, a child that
    // ended without reporting would never show as end of file in WaitForInputIdle.
    if (idle[1] >= 0)
        ::close(idle[1]);
    if (r != 0)
    {
        if (idle[0] >= 0)
            ::close(idle[0]);
        SetLastError(SpawnError(r));
        return FALSE;
    }
    information->hProcess = mrv::NewProcessHandle(pid);
    if (idle[0] >= 0)
    {
        std::lock_guard<std::mutex> lock(gIdleLock);
        IdleReport& report = gIdleReports[information->hProcess];
        // A handle value can come up again after an earlier process, so the old entry's descriptor
        // is closed before it is replaced.
        if (report.fd >= 0)
            ::close(report.fd);
        report = IdleReport{idle[0], false};
    }
    // No handle or id exists for the child's main thread, so callers get null and 0.
    information->hThread = nullptr;
    information->dwProcessId = DWORD(pid);
    information->dwThreadId = 0;
    return TRUE;
}

BOOL CreatePipe(LPHANDLE read, LPHANDLE write, LPSECURITY_ATTRIBUTES, DWORD)
{
    int fds[2];
    // The null checks come first, so no descriptors are opened that could not be handed back. Both
    // ends close on exec; a child gets one when CreateProcessA duplicates it to a standard stream.
    if (!read || !write || ::pipe2(fds, O_CLOEXEC) != 0)
    {
        SetLastError(read && write ? mrv::ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *read = mrv::NewFileHandle(fds[0]);
    *write = mrv::NewFileHandle(fds[1]);
    return TRUE;
}

// Reports how many bytes wait in the pipe without taking any. Copying data out is not supported,
// so a buffer with a size is refused.
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD read, LPDWORD available,
                   LPDWORD leftThisMessage)
{
    if (buffer && size)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    int fd = mrv::FileDescriptor(pipe);
    if (fd < 0)
        return FALSE;
    pollfd p{fd, POLLIN, 0};
    // The zero timeout asks for the present state and returns at once.
    while (::poll(&p, 1, 0) < 0 && errno == EINTR)
    {
    }
    int waiting = 0;
    if ((p.revents & POLLIN) && ::ioctl(fd, FIONREAD, &waiting) != 0)
        waiting = 0;
    // A closed writer counts as broken only once the pipe is drained. With 5 bytes left the call
    // succeeds and reports 5; after they are read it fails with ERROR_BROKEN_PIPE.
    if (waiting == 0 && (p.revents & (POLLHUP | POLLERR)))
    {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    if (read)
        *read = 0;
    if (available)
        *available = DWORD(waiting);
    if (leftThisMessage)
        *leftThisMessage = 0;
    return TRUE;
}

// ---- confined children ----------------------------------------------------------

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MRV_PROCESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MRV_PROCESS_SANITIZED 1
#endif
#endif
#ifdef MRV_PROCESS_SANITIZED
// A sanitiser's quarantine keeps freed blocks, its shadow grows with what
// is touched, and its runtime reserves address space of its own.
constexpr std::uint64_t kRuntimeMargin = std::uint64_t(512) << 20;
// The limited resource and the status field have to measure the same thing, since
// MrvLimitProcessMemory adds its allowance to what the field shows. Data size is used here because
// reserved address space would count against RLIMIT_AS.
constexpr __rlimit_resource kMemoryResource = RLIMIT_DATA;
constexpr const char* kMemoryField = "VmData:";
#else
constexpr std::uint64_t kRuntimeMargin = std::uint64_t(128) << 20;
constexpr __rlimit_resource kMemoryResource = RLIMIT_AS;
constexpr const char* kMemoryField = "VmSize:";
#endif

/// The processes whose group is `group`, but the zombies.
std::vector<pid_t> GroupMembers(pid_t group)
{
    std::vector<pid_t> members;
    DIR* folder = ::opendir("/proc");
    if (!folder)
        return members;
    while (const dirent* entry = ::readdir(folder))
    {
        // Only names that are numbers to the last character are processes; "self" parses as 0 and
        // is skipped.
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The name in parentheses may hold anything; the fields follow it.
        const size_t close = line.rfind(')');
        // A process that ended since the folder was read yields an empty line and is passed over.
        if (close == std::string::npos)
            continue;
        char state = 0;
        long parent = 0, itsGroup = 0;
        // For "120 (a) b) S 1 118" the last parenthesis is the one before S, giving state S,
        // parent 1 and group 118.
        if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &parent, &itsGroup) == 3 &&
            itsGroup == group && state != 'Z')
            members.push_back(pid_t(pid));
    }
    ::closedir(folder);
    return members;
}

/// The processes `root` started and those they started, found through each
/// thread's list of children (a confined child is its descendants' reaper,
/// so none of them is lost to an orphan's new parent); at most
/// kMostDescendants. False when the kernel keeps no such lists.
constexpr size_t kMostDescendants = 4096;
bool Descendants(pid_t root, std::vector<pid_t>& found)
{
    // Processes whose children are still to be read. The root itself never enters found, so
    // callers deal with it separately.
    std::vector<pid_t> open{root};
    while (!open.empty() && found.size() < kMostDescendants)
    {
        const std::string tasks = "/proc/" + std::to_string(open.back()) + "/task";
        open.pop_back();
        DIR* folder = ::opendir(tasks.c_str());
        // A process that has ended meanwhile has no task folder and is skipped, which does not
        // count as a missing kernel feature.
        if (!folder)
            continue;
        while (const dirent* entry = ::readdir(folder))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream children(tasks + "/" + entry->d_name + "/children");
            // Only a failure at the root, before anything was found, is taken to mean that the
            // lists do not exist. Later on, an unreadable list is treated as empty.
            if (!children && open.empty() && found.empty())
            {
                ::closedir(folder);
                return false;
            }
            long child = 0;
            // The cap is checked for each child too, so found cannot pass kMostDescendants within
            // one long list.
            while (children >> child && found.size() < kMostDescendants)
            {
                found.push_back(pid_t(child));
                open.push_back(pid_t(child));
            }
        }
        ::closedir(folder);
    }
    return true;
}

/// What the child started: its descendants, or where the kernel keeps no
/// lists of children the other members of its group.
std::vector<pid_t> Started(pid_t child)
{
    std::vector<pid_t> started;
    if (Descendants(child, started))
        return started;
    started.clear();
    for (const pid_t member : GroupMembers(child))
        if (member != child)
            started.push_back(member);
    return started;
}

/// A number of kilobytes in the process's status, in bytes; 0 when absent.
std::uint64_t StatusBytes(int pid, const char* field)
{
    // A line "VmSize: 2048 kB" gives 2048 * 1024 = 2097152. The number parser skips the blanks and
    // stops at the unit.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::strtoull(line.c_str() + std::strlen(field), nullptr, 10) * 1024;
    return 0;
}
} // namespace

BOOL MrvEndProcessGroup(HANDLE process, UINT exitCode)
{
    const int pid = mrv::ChildProcessId(process);
    // Stops an id of 0 or less from reaching kill, where such values address whole groups instead
    // of one process.
    if (pid <= 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // What it started first, which would go to another parent once it
    // is gone; while it is not reaped its group's id is its own.
    for (const pid_t started : Started(pid))
        ::kill(started, SIGKILL);
    // A negative id signals the whole group at once. When the child can no longer be held
    // unreaped, the members still found in the group are ended one by one instead.
    if (!mrv::WithUnreapedChild(
            process, [](int leader) { ::kill(-leader, SIGKILL); }, &exitCode))
        for (const pid_t member : GroupMembers(pid))
            ::kill(member, SIGKILL);
    return TRUE;
}

// Zombies are left out, and a group without live members gives an empty list. The ids come back in
// ascending order.
std::vector<DWORD> MrvProcessGroup(DWORD leader)
{
    std::vector<DWORD> members;
    for (const pid_t member : GroupMembers(pid_t(leader)))
        members.push_back(DWORD(member));
    std::sort(members.begin(), members.end());
    return members;
}

// Kills what the process started, apart from the spared ids, and leaves the process itself
// running. Returns how many kills succeeded; an invalid handle gives 0.
int MrvEndOtherGroupMembers(HANDLE process, const std::vector<DWORD>& spared)
{
    const int pid = mrv::ChildProcessId(process);
    int ended = 0;
    for (const pid_t started : pid > 0 ? Started(pid) : std::vector<pid_t>())
        if (std::find(spared.begin(), spared.end(), DWORD(started)) == spared.end() &&
            ::kill(started, SIGKILL) == 0)
            ++ended;
    return ended;
}

// Lets the process grow by about `bytes` beyond what it holds at the time of the call. A second
// call measures again, so the new limit starts from the size reached by then.
BOOL MrvLimitProcessMemory(HANDLE process, std::uint64_t bytes)
{
    bool set = false;
    mrv::WithUnreapedChild(process,
                           [&](int pid)
                           {
                               rlimit limit{};
                               // Reads the present limits without changing them; the hard limit is
                               // needed below.
                               if (::prlimit(pid_t(pid), kMemoryResource, nullptr, &limit) != 0)
                                   return;
                               const std::uint64_t held = StatusBytes(pid, kMemoryField);
                               // Compared by subtraction because the sum could wrap. Holding 200
                               // MiB with a 128 MiB margin and 100 MiB asked gives 428 MiB, while
                               // a request too large for the sum becomes no limit.
                               const std::uint64_t most =
                                   bytes > RLIM_INFINITY - held - kRuntimeMargin
                                       ? RLIM_INFINITY
                                       : held + kRuntimeMargin + bytes;
                               // Only the soft limit: raising it again asks no privilege.
                               limit.rlim_cur = std::min<std::uint64_t>(most, limit.rlim_max);
                               set = ::prlimit(pid_t(pid), kMemoryResource, &limit, nullptr) == 0;
                           });
    // Every failure is reported with this one code, including a refused prlimit call.
    if (!set)
        SetLastError(ERROR_INVALID_HANDLE);
    return set;
}

// A null handle asks about this process itself. The result is 0 when the figures cannot be read.
std::uint64_t MrvProcessResidentBytes(HANDLE process)
{
    std::uint64_t bytes = 0;
    const auto read = [&](const std::string& entry)
    {
        std::ifstream statm("/proc/" + entry + "/statm");
        std::uint64_t size = 0, resident = 0;
        // The second number in statm is the resident size in pages, so 2500 pages of 4096 bytes
        // make 10240000 bytes.
        if (statm >> size >> resident)
            bytes = resident * std::uint64_t(::sysconf(_SC_PAGESIZE));
    };
    if (!process)
        read("self");
    else
        mrv::WithUnreapedChild(process, [&](int pid) { read(std::to_string(pid)); });
    return bytes;
}

// The headroom that MrvLimitProcessMemory adds to a request, larger in a sanitised build.
std::uint64_t MrvRuntimeMemoryMargin()
{
    return kRuntimeMargin;
}

// ---- documents -------------------------------------------------------------------

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    auto result = [](INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    if (verb && *verb && std::strcmp(verb, "open") != 0)
        return result(SE_ERR_NOASSOC);
    if (!file || !*file)
        return result(SE_ERR_FNF);
    struct stat st;
    // Anything containing "://" is taken for an address and goes on unchecked; other names must
    // exist on disk.
    if (!std::strstr(file, "://") && ::stat(file, &st) != 0)
        return result(SE_ERR_FNF);
    if (!MrvHasDisplay())
        return result(SE_ERR_NOASSOC);
    char program[] = "xdg-open";
    // The document is one argument of the opener: never a command line.
    std::string document = file;
    char* argv[] = {program, document.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return result(SE_ERR_NOASSOC);
    // xdg-open hands the document to its program and ends at once.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // An opener ended by a signal has no exit status to interpret, so it counts as a failure.
    if (!WIFEXITED(status))
        return result(SE_ERR_NOASSOC);
    switch (WEXITSTATUS(status))
    {
    case 0:
        // Callers of ShellExecute take values above 32 as success, and the SE_ERR codes lie below
        // that.
        return result(42);
    // xdg-open exits with 2 when the file does not exist, which can still happen if it vanished
    // after the check above.
    case 2:
        return result(SE_ERR_FNF);
    default:
        return result(SE_ERR_NOASSOC);
    }
}
