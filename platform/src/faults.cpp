// Processor faults end the process with a message and a crash note.
#include "platform/kernel.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
char gText[512] = "Serious error took place!\n\nMorvane needs to close.";
std::atomic<MrvCrashLogFunc> gLog{nullptr};
std::atomic<MrvFatalMessageFunc> gShow{nullptr};
std::atomic<bool> gHandling{false};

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

void WriteAll(const char* s)
{
    size_t n = std::strlen(s);
    while (n > 0)
    {
        ssize_t w = write(2, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= size_t(w);
    }
}

void OnFault(int sig, siginfo_t* info, void*)
{
    if (gHandling.exchange(true))
        _exit(4); // a fault while reporting one
    char note[256];
    std::snprintf(note, sizeof note, "Morvane crashed: %s at address %p in thread %u\n",
                  SignalName(sig), info ? info->si_addr : nullptr, unsigned(GetCurrentThreadId()));
    WriteAll(note);
    if (MrvCrashLogFunc log = gLog.load())
        log(note);
    if (MrvFatalMessageFunc show = gShow.load())
        show(gText);
    else
    {
        WriteAll(gText);
        WriteAll("\n");
    }
    _exit(3);
}

std::atomic<bool> gInstalled{false};
constexpr size_t kAltStackSize = size_t(64) * 1024;
thread_local char* tAltStack = nullptr;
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

void MrvInstallFaultHandler(const char* text, MrvCrashLogFunc log)
{
    if (text)
    {
        std::strncpy(gText, text, sizeof gText - 1);
        gText[sizeof gText - 1] = 0;
    }
    gLog = log;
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

void MrvSetFatalMessageHook(MrvFatalMessageFunc show)
{
    gShow = show;
}
