// Processor faults end the process with a message and a crash note.
//
// The handler may run while the faulting thread holds any lock (inside
// malloc, under the window layer's locks), so it only makes system calls on
// what was prepared beforehand: the note goes out with plain writes, and the
// text is shown by a program of its own in a separate process.
#include "platform/kernel.h"

#include "platform/src/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace mrv
{
DWORD KnownThreadId(); // kernel.cpp: 0 for a thread the platform never saw
}

namespace
{
char gText[512] = "Serious error took place!\n\nMorvane needs to close.";
std::atomic<int> gLogFd{-1};
char gProgram[4096];
char* gProgramArgs[3] = {gProgram, gText, nullptr};
std::atomic<bool> gHaveProgram{false};
std::atomic<bool> gHandling{false};
std::atomic<long> gHandlingThread{0};

const char* SignalName(int sig)
{
    switch (sig)
    {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic fault)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    default:
        return "signal";
    }
}

void WriteAll(int fd, const char* s, size_t n)
{
    while (n > 0)
    {
        ssize_t w = write(fd, s, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        s += w;
        n -= size_t(w);
    }
}

/// A small text builder on a fixed buffer: nothing here may allocate.
struct Note
{
    char text[256];
    size_t length = 0;

    void Add(const char* s)
    {
        while (*s && length + 1 < sizeof text)
            text[length++] = *s++;
        text[length] = 0;
    }
    void AddNumber(unsigned long long v, unsigned base)
    {
        char digits[24];
        int n = 0;
        do
        {
            digits[n++] = "0123456789abcdef"[v % base];
            v /= base;
        } while (v && n < int(sizeof digits));
        char out[26];
        int k = 0;
        if (base == 16)
            out[k++] = '0', out[k++] = 'x';
        while (n > 0)
            out[k++] = digits[--n];
        out[k] = 0;
        Add(out);
    }
};

/// Runs the message program on the text and waits until the user closed it.
void ShowInOwnProcess()
{
    // A raw clone: fork() would run the process's fork handlers and take
    // the allocator's locks.
    long pid = syscall(SYS_clone, long(SIGCHLD), 0L, 0L, 0L, 0L);
    if (pid == 0)
    {
        sigset_t all;
        sigemptyset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        // The box keeps none of the program's standard files: whoever reads
        // the program's output sees its end once the program has ended.
        const int nowhere = open("/dev/null", O_RDWR);
        if (nowhere >= 0)
        {
            for (int fd = 0; fd <= 2; ++fd)
                dup2(nowhere, fd);
            if (nowhere > 2)
                close(nowhere);
        }
        execve(gProgram, gProgramArgs, environ);
        _exit(127);
    }
    if (pid < 0)
        return;
    int status = 0;
    while (waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR)
    {
    }
}

void OnFault(int sig, siginfo_t* info, void*)
{
    long self = syscall(SYS_gettid);
    if (gHandling.exchange(true))
    {
        if (gHandlingThread.load() == self)
            _exit(4); // a fault while reporting one
        // Another thread is reporting a fault: it ends the process.
        for (;;)
            pause();
    }
    gHandlingThread = self;
    Note note;
    note.Add("Morvane crashed: ");
    note.Add(SignalName(sig));
    note.Add(" at address ");
    note.AddNumber((unsigned long long)(uintptr_t)(info ? info->si_addr : nullptr), 16);
    if (DWORD id = mrv::KnownThreadId())
    {
        note.Add(" in thread ");
        note.AddNumber(id, 10);
    }
    else
    {
        note.Add(" in system thread ");
        note.AddNumber((unsigned long long)self, 10);
    }
    note.Add("\n");
    WriteAll(2, note.text, note.length);
    int log = gLogFd.load();
    if (log >= 0)
        WriteAll(log, note.text, note.length);
    if (gHaveProgram.load())
        ShowInOwnProcess();
    else
    {
        WriteAll(2, gText, std::strlen(gText));
        WriteAll(2, "\n", 1);
    }
    _exit(3);
}

std::atomic<bool> gInstalled{false};
constexpr size_t kAltStackSize = size_t(64) * 1024;
thread_local char* tAltStack = nullptr;

/// Runs last as the process ends: while a fault is being reported on some
/// thread, the ending must not win with its own status.
__attribute__((destructor)) void AwaitFaultReport()
{
    if (gHandling.load())
        for (;;)
            pause();
}
} // namespace

namespace mrv
{
/// The handler runs on a stack of its own, so a stack overflow is reported
/// too; every thread needs its own.
void InstallThreadAltStack()
{
    if (!gInstalled || tAltStack)
        return;
    tAltStack = static_cast<char*>(std::malloc(kAltStackSize));
    if (!tAltStack)
        return;
    stack_t ss{};
    ss.ss_sp = tAltStack;
    ss.ss_size = kAltStackSize;
    sigaltstack(&ss, nullptr);
}

void RemoveThreadAltStack()
{
    if (!tAltStack)
        return;
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    std::free(tAltStack);
    tAltStack = nullptr;
}
} // namespace mrv

void MrvInstallFaultHandler(const char* text, const char* logPath)
{
    if (text)
    {
        std::strncpy(gText, text, sizeof gText - 1);
        gText[sizeof gText - 1] = 0;
    }
    int fd = -1;
    if (logPath && *logPath)
        fd = mrv::OpenOwnFileForAppending(logPath); // as the log is written, never through a link
    int old = gLogFd.exchange(fd);
    if (old >= 0)
        close(old);
    // The thread's record is made now, not inside the handler.
    GetCurrentThreadId();
    gInstalled = true;
    mrv::InstallThreadAltStack();
    struct sigaction sa
    {
    };
    sa.sa_sigaction = OnFault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(sig, &sa, nullptr);
}

void MrvSetFatalMessageProgram(const char* path)
{
    gHaveProgram = false;
    if (!path || !*path || std::strlen(path) >= sizeof gProgram)
        return;
    std::strcpy(gProgram, path);
    gHaveProgram = true;
}
