#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace
{
void NoteToStderr(const char* note)
{
    std::fprintf(stderr, "log: %s", note);
}

void Shown(const char* text)
{
    std::fprintf(stderr, "box: [%s]\n", text);
}

TEST(FaultsDeathTest, RealFaultShowsTheTextLogsAndExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler("Serious error took place!\n\nMorvane needs to close.",
                                   NoteToStderr);
            // A page without access: a real processor fault, not undefined behaviour.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        },
        ::testing::ExitedWithCode(3),
        "log: Morvane crashed: SIGSEGV.*Serious error took place!\n\nMorvane needs to close.");
}

TEST(FaultsDeathTest, MessageHookShowsTheTextOnWorkerThreads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler(nullptr, nullptr);
            MrvSetFatalMessageHook(Shown);
            HANDLE t = CreateThread(
                nullptr, 0,
                [](LPVOID) -> DWORD
                {
                    raise(SIGFPE);
                    return 0;
                },
                nullptr, 0, nullptr);
            WaitForSingleObject(t, INFINITE);
        },
        ::testing::ExitedWithCode(3), "SIGFPE.*box: \\[Serious error took place!");
}
int Recurse(volatile int* depth)
{
    volatile char pad[4096];
    pad[0] = char(*depth);
    *depth = *depth + 1;
    if (*depth < 0) // never: the stack runs out first
        return 0;
    return Recurse(depth) + pad[0];
}

TEST(FaultsDeathTest, StackOverflowOnAWorkerIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MrvInstallFaultHandler(nullptr, nullptr);
            HANDLE t = CreateThread(
                nullptr, 256 * 1024,
                [](LPVOID) -> DWORD
                {
                    volatile int depth = 0;
                    return DWORD(Recurse(&depth));
                },
                nullptr, 0, nullptr);
            WaitForSingleObject(t, INFINITE);
        },
        ::testing::ExitedWithCode(3), "SIGSEGV.*Serious error took place!");
}
} // namespace
