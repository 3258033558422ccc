// Child processes, pipes and documents opened by the desktop.
#include "broker.h"
#include "fileapi_internal.h"
#include "kernel_internal.h"

#include "platform/display.h"
#include "platform/processes.h"
#include "platform/shellapi.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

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

/// Starts a child that the kernel kills when the calling thread ends. Between
/// fork and exec the child makes only calls that are safe after a fork in a
/// program with threads; the exec's error comes back through a pipe.
int SpawnEndingWithParent(pid_t* pid, const std::string& program, const int (&standard)[3],
                          int idle, const char* directory, char* const* argv, char* const* env)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t parent = ::getpid();
    const bool search = program.find('/') == std::string::npos;
    const pid_t child = ::fork();
    if (child < 0)
    {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0)
    {
        int error = 0;
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
        for (int i = 0; i < 3 && !error; ++i)
        {
            if (standard[i] < 0)
                continue;
            // dup2 onto itself would leave the close-on-exec mark.
            if (standard[i] == i ? ::fcntl(i, F_SETFD, 0) < 0 : ::dup2(standard[i], i) < 0)
                error = errno;
        }
        if (!error && idle >= 0 && ::dup2(idle, kIdleDescriptor) < 0)
            error = errno;
        if (!error && directory && *directory && ::chdir(directory) != 0)
            error = errno;
        if (!error)
        {
            if (search)
                ::execvpe(program.c_str(), argv, env);
            else
                ::execve(program.c_str(), argv, env);
            error = errno;
        }
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR)
    {
    }
    ::close(report[0]);
    if (got == ssize_t(sizeof error))
    {
        ::waitpid(child, nullptr, 0);
        return error;
    }
    *pid = child;
    return 0;
}
struct IdleReport
{
    int fd = -1; // the reading end, -1 once closed
    bool idle = false;
};
std::mutex gIdleLock;
std::map<HANDLE, IdleReport> gIdleReports;
} // namespace

void MrvReportInputIdle()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       const char* value = std::getenv(kIdleVariable);
                       if (!value)
                           return;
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

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds)
{
    const HANDLE id = process;
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(gIdleLock);
        auto it = gIdleReports.find(id);
        if (it == gIdleReports.end())
            return WAIT_FAILED;
        if (it->second.idle)
            return 0;
        fd = it->second.fd;
    }
    if (fd < 0)
        return WAIT_FAILED;
    pollfd p{fd, POLLIN, 0};
    const int timeout = milliseconds == INFINITE ? -1 : int(milliseconds);
    int r;
    while ((r = ::poll(&p, 1, timeout)) < 0 && errno == EINTR)
    {
    }
    if (r == 0)
        return WAIT_TIMEOUT;
    char byte = 0;
    const bool idle = r > 0 && ::read(fd, &byte, 1) == 1;
    std::lock_guard<std::mutex> lock(gIdleLock);
    IdleReport& report = gIdleReports[id];
    report.idle = idle;
    if (report.fd >= 0)
        ::close(report.fd);
    report.fd = -1;
    return idle ? 0 : WAIT_FAILED;
}

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment, LPCSTR directory,
                    LPSTARTUPINFOA startup, LPPROCESS_INFORMATION information)
{
    std::vector<std::string> args = MrvSplitCommandLine(commandLine);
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
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // A child of the same environment joins this process's window session,
    // and reports its first idle moment on a pipe of its own.
    int idle[2] = {-1, -1};
    std::string idleVariable;
    if (!environment)
    {
        mrv::WindowSessionFolder();
        if (::pipe2(idle, O_CLOEXEC) == 0)
        {
            idleVariable = std::string(kIdleVariable) + "=" + std::to_string(kIdleDescriptor);
            for (char** e = environ; *e; ++e)
                if (std::strncmp(*e, kIdleVariable, std::strlen(kIdleVariable)) != 0)
                    envp.push_back(*e);
            envp.push_back(idleVariable.data());
            envp.push_back(nullptr);
        }
    }
    else
    {
        for (char* e = static_cast<char*>(environment); *e; e += std::strlen(e) + 1)
            envp.push_back(e);
        envp.push_back(nullptr);
    }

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
    char** env = !envp.empty() ? envp.data() : environ;
    int r = 0;
    if (flags & MRV_ENDS_WITH_PARENT)
        r = SpawnEndingWithParent(&pid, program, standardFds, idle[1], directory, argv.data(), env);
    else
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int i = 0; i < 3; ++i)
            if (standardFds[i] >= 0)
                posix_spawn_file_actions_adddup2(&actions, standardFds[i], i);
        if (idle[1] >= 0)
            posix_spawn_file_actions_adddup2(&actions, idle[1], kIdleDescriptor);
        if (directory && *directory)
            posix_spawn_file_actions_addchdir_np(&actions, directory);
        r = program.find('/') == std::string::npos
                ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), env)
                : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env);
        posix_spawn_file_actions_destroy(&actions);
    }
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
        if (report.fd >= 0)
            ::close(report.fd);
        report = IdleReport{idle[0], false};
    }
    information->hThread = nullptr;
    information->dwProcessId = DWORD(pid);
    information->dwThreadId = 0;
    return TRUE;
}

BOOL CreatePipe(LPHANDLE read, LPHANDLE write, LPSECURITY_ATTRIBUTES, DWORD)
{
    int fds[2];
    if (!read || !write || ::pipe2(fds, O_CLOEXEC) != 0)
    {
        SetLastError(read && write ? mrv::ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *read = mrv::NewFileHandle(fds[0]);
    *write = mrv::NewFileHandle(fds[1]);
    return TRUE;
}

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
    while (::poll(&p, 1, 0) < 0 && errno == EINTR)
    {
    }
    int waiting = 0;
    if ((p.revents & POLLIN) && ::ioctl(fd, FIONREAD, &waiting) != 0)
        waiting = 0;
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

// ---- documents -------------------------------------------------------------------

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT)
{
    auto result = [](INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    if (verb && *verb && std::strcmp(verb, "open") != 0)
        return result(SE_ERR_NOASSOC);
    if (!file || !*file)
        return result(SE_ERR_FNF);
    struct stat st;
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
    if (!WIFEXITED(status))
        return result(SE_ERR_NOASSOC);
    switch (WEXITSTATUS(status))
    {
    case 0:
        return result(42);
    case 2:
        return result(SE_ERR_FNF);
    default:
        return result(SE_ERR_NOASSOC);
    }
}
