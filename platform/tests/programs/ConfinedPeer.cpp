// A child that confines itself and then tries one thing, for the tests of
// platform/sandbox.h:
//
//   platform_confined_peer [--reads-unlimited] <readable folder> <what> [<path>]
//
// <what> is one of fork, exec, thread, signal-parent, signal-self, socket,
// read-parent (its memory), write <path>, read <path>, masked-fork (a fork
// with every signal blocked), limit (a lower memory limit), clone3 and
// landlock (the version applied). It prints "ok", "errno N" or "landlock N" on its standard output
// and ends with 0; a refused call prints the report of its kind there
// ("refused program", "refused signal", "refused connection", "refused
// trace") and ends with 4. Not confined, with <what> "linger", it starts a
// grandchild that waits for ever, prints that one's id and waits for ever
// itself; with "allocate" it says "waiting", waits for a line on its
// standard input, then maps and touches <path> MiB and prints "ok" (and
// waits for ever) or "errno N".
#include "platform/sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
constexpr size_t kMebibyte = size_t(1) << 20;

int Said(bool ok)
{
    if (ok)
        std::printf("ok\n");
    else
        std::printf("errno %d\n", errno);
    std::fflush(stdout);
    return 0;
}

int Unconfined(const std::string& what, const char* argument)
{
    if (what == "linger")
    {
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
            for (;;)
                ::pause();
        std::printf("%d\n", int(grandchild));
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    if (what == "allocate" && argument)
    {
        std::printf("waiting\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
        const size_t bytes = size_t(std::atol(argument)) * kMebibyte;
        void* block =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return Said(false);
        std::memset(block, 1, bytes);
        Said(true);
        for (;;)
            ::pause();
    }
    return 2;
}

int Confined(const std::string& what, const char* path)
{
    if (what == "fork")
        return Said(::fork() >= 0);
    if (what == "exec")
    {
        char program[] = "/bin/true";
        char* argv[] = {program, nullptr};
        ::execv(program, argv);
        return Said(false);
    }
    if (what == "thread")
    {
        bool ran = false;
        std::thread([&] { ran = true; }).join();
        return Said(ran);
    }
    if (what == "signal-parent")
        return Said(::kill(::getppid(), 0) == 0);
    if (what == "signal-self")
        return Said(::kill(::getpid(), 0) == 0);
    if (what == "socket")
        return Said(::socket(AF_INET, SOCK_STREAM, 0) >= 0);
    if (what == "read-parent")
    {
        char here[8], there[8];
        iovec local{here, sizeof here}, remote{there, sizeof there};
        return Said(::process_vm_readv(::getppid(), &local, 1, &remote, 1, 0) >= 0);
    }
    if ((what == "write" || what == "read") && path)
        return Said(::open(path, what == "write" ? O_WRONLY | O_CREAT : O_RDONLY, 0600) >= 0);
    if (what == "masked-fork")
    {
        // As the C library does while it starts a program.
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, nullptr);
        return Said(::fork() >= 0);
    }
    if (what == "limit")
    {
        rlimit limit{};
        ::getrlimit(RLIMIT_DATA, &limit);
        limit.rlim_cur = kMebibyte;
        return Said(::setrlimit(RLIMIT_DATA, &limit) == 0);
    }
    if (what == "clone3")
        return Said(::syscall(SYS_clone3, nullptr, 0) >= 0);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    int at = 1;
    const bool unlimited = at < argc && std::strcmp(argv[at], "--reads-unlimited") == 0;
    if (unlimited)
        ++at;
    if (argc - at < 2)
        return 2;
    const std::string folder = argv[at], what = argv[at + 1];
    const char* path = argc - at > 2 ? argv[at + 2] : nullptr;
    if (what == "linger" || what == "allocate")
        return Unconfined(what, path);
    MrvConfinement rules;
    rules.readable = {folder};
    rules.limitReads = !unlimited;
    rules.reports[MrvRefusedProgram] = "refused program\n";
    rules.reports[MrvRefusedSignal] = "refused signal\n";
    rules.reports[MrvRefusedConnection] = "refused connection\n";
    rules.reports[MrvRefusedTrace] = "refused trace\n";
    rules.reportDescriptor = STDOUT_FILENO;
    rules.refusedExitCode = 4;
    MrvConfined got;
    std::string why;
    if (!MrvConfine(rules, got, why))
    {
        std::printf("not confined: %s\n", why.c_str());
        return 3;
    }
    int status = 0;
    if (what == "landlock")
        std::printf("landlock %d\n", got.landlock);
    else
        status = Confined(what, path);
    std::fflush(stdout);
    if (!got.leakCheckAtExit)
        std::_Exit(status);
    return status;
}
