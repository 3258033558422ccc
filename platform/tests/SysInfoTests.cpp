// System queries and drawing from several threads into one window.
#include "platform/processes.h"
#include "platform/program/TestSupport.h"
#include "platform/sysinfo.h"
#include "platform/tests/WinTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// The first number `command` prints, or -1 if it cannot be started or prints no number.
long CommandNumber(const char* command)
{
    FILE* p = popen(command, "r");
    if (!p)
        return -1;
    long n = -1;
    if (fscanf(p, "%ld", &n) != 1)
        n = -1;
    pclose(p);
    return n;
}

} // namespace

TEST(SystemInfo, ProcessorsAndMemoryMatchTheMachine)
{
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    // nproc counts the processors this process may use, not those installed, so it is comparable
    // with GetSystemInfo under a restricted affinity too.
    long nproc = CommandNumber("nproc 2>/dev/null");
    ASSERT_GT(nproc, 0);
    EXPECT_EQ(DWORD(nproc), si.dwNumberOfProcessors);
    EXPECT_NE(0u, si.dwActiveProcessorMask);
    EXPECT_GE(si.dwPageSize, 4096u);

    MEMORYSTATUS ms{};
    GlobalMemoryStatus(&ms);
    EXPECT_EQ(sizeof ms, ms.dwLength);
    unsigned long long kb = 0;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    // Goes word by word up to the label, after which the next word is the amount. If the file
    // cannot be read, `kb` stays 0 and the assertion below stops the test.
    while (meminfo >> key)
        if (key == "MemTotal:")
        {
            meminfo >> kb;
            break;
        }
    ASSERT_GT(kb, 0u);
    // The kernel's "kB" here are units of 1024 bytes.
    EXPECT_EQ(kb * 1024, ms.dwTotalPhys);
    EXPECT_LE(ms.dwAvailPhys, ms.dwTotalPhys);
    EXPECT_GE(ms.dwTotalPageFile, ms.dwTotalPhys);
    EXPECT_LE(ms.dwMemoryLoad, 100u);
}

// A thread held to one processor sees one, and so does a program it starts;
// the other threads keep theirs.
TEST(SystemInfo, AThreadHeldToOneProcessorStartsProgramsHeldToIt)
{
    SYSTEM_INFO given{};
    GetSystemInfo(&given);
    // A mask ANDed with its two's complement negative keeps the lowest set bit: 1100 gives 0100.
    // Processor 0 may not be among those given, so it is not assumed.
    const DWORD_PTR lowest = given.dwActiveProcessorMask & (~given.dwActiveProcessorMask + 1);
    std::thread held(
        [&]
        {
            // A successful call returns the mask that was in force before.
            EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), lowest),
                      given.dwActiveProcessorMask);
            SYSTEM_INFO now{};
            GetSystemInfo(&now);
            EXPECT_EQ(now.dwNumberOfProcessors, 1u);
            EXPECT_EQ(now.dwActiveProcessorMask, lowest);
            std::string output;
            // Started from the held thread, so that the program inherits that thread's mask and
            // not the main thread's.
            ASSERT_TRUE(mrvtest::RunCommand(mrvtest::FindTool("nproc"), &output));
            EXPECT_EQ(output, "1\n");
            // No processor named, or another thread's: refused, nothing changed.
            EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
            EXPECT_EQ(SetThreadAffinityMask(reinterpret_cast<HANDLE>(1), lowest), 0u);
            GetSystemInfo(&now);
            EXPECT_EQ(now.dwActiveProcessorMask, lowest);
        });
    held.join();
    SYSTEM_INFO after{};
    GetSystemInfo(&after);
    EXPECT_EQ(after.dwActiveProcessorMask, given.dwActiveProcessorMask);
}

TEST(SystemInfo, TheHeapInUseGrowsWithWhatIsAllocatedAndShrinksWhenItIsFreed)
{
    const SIZE_T heap = MrvHeapBytesInUse();
    constexpr std::size_t kBytes = 64u << 20;
    // What the process's other threads free meanwhile (an ended thread's
    // last blocks, say) is far below the block's size.
    constexpr std::size_t kOthers = 1u << 20;
    std::vector<char> held(kBytes, 1);
    // At least 63 MB more than before: the block's 64 less the 1 allowed for what others free.
    EXPECT_GE(MrvHeapBytesInUse(), heap + kBytes - kOthers);
    // Assigning an empty vector releases the storage; clear() would keep the capacity and the heap
    // would not shrink.
    held = std::vector<char>();
    EXPECT_LT(MrvHeapBytesInUse(), heap + kBytes);
}

// A thread's processor time counts its own work only: a thread that waits
// for another's work gains less than that work took.
TEST(SystemInfo, AThreadsProcessorTimeCountsItsOwnWork)
{
    constexpr double kWork = 0.03;
    // Spins until the calling thread has used `seconds` (or 20 s went by).
    const auto spin = [](double seconds)
    {
        // The time used is taken from the processor clock and the deadline from the steady clock,
        // so a thread that gets hardly any processor time still ends. The clocks are read once per
        // 10000 additions, so the result can run a little past `seconds`.
        const double start = MrvThreadProcessorSeconds();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        volatile unsigned long sink = 0;
        while (MrvThreadProcessorSeconds() - start < seconds &&
               std::chrono::steady_clock::now() < deadline)
            for (int i = 0; i < 10000; ++i)
                sink = sink + unsigned(i);
        return MrvThreadProcessorSeconds() - start;
    };
    EXPECT_GE(spin(kWork), kWork);
    const double before = MrvThreadProcessorSeconds();
    double other = 0;
    std::thread worker([&] { other = spin(kWork); });
    // The main thread sleeps in the join while the worker uses at least 30 ms; were the worker's
    // time counted here as well, the gain could not stay below 15 ms.
    worker.join();
    EXPECT_GE(other, kWork);
    EXPECT_LT(MrvThreadProcessorSeconds() - before, kWork / 2);
}

TEST(SystemInfo, NamesOfTheComputerAndUserAndRunningProcesses)
{
    char host[256] = {};
    ASSERT_EQ(0, gethostname(host, sizeof host - 1));
    std::string expected(host);
    // The computer name is the host name up to its first dot: "box.lan" gives "box". Without a
    // dot, find returns npos and the whole name stays.
    expected = expected.substr(0, expected.find('.'));

    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(expected, name);
    // The two calls count differently: for a name of three letters GetComputerNameA sets 3 and
    // GetUserNameA, below, sets 4 with the ending zero. Their errors for a short buffer differ as
    // well.
    EXPECT_EQ(expected.size(), size);
    // Too small: the size needed, zero included.
    char tiny[1];
    size = sizeof tiny;
    EXPECT_FALSE(GetComputerNameA(tiny, &size));
    EXPECT_EQ(DWORD(ERROR_BUFFER_OVERFLOW), GetLastError());
    EXPECT_EQ(expected.size() + 1, size);

    size = sizeof name;
    ASSERT_TRUE(GetUserNameA(name, &size));
    EXPECT_EQ(std::strlen(name) + 1, size);
    EXPECT_GT(size, 1u);
    size = 1;
    EXPECT_FALSE(GetUserNameA(tiny, &size));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());

    ULONGLONG mine = 0, again = 0;
    ASSERT_TRUE(MrvGetProcessStartTime(GetCurrentProcessId(), &mine));
    ASSERT_TRUE(MrvGetProcessStartTime(GetCurrentProcessId(), &again));
    // The start time must not vary between queries of one process.
    EXPECT_EQ(mine, again);
    EXPECT_FALSE(MrvGetProcessStartTime(0, &again));
    // A child that has ended (and been waited for) no longer runs.
    PROCESS_INFORMATION child{};
    // CreateProcessA takes a writable command line, so a string is passed and not a literal.
    std::string line = "true";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &child));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, INFINITE));
    CloseHandle(child.hProcess);
    EXPECT_FALSE(MrvGetProcessStartTime(child.dwProcessId, &again));
}

TEST(SystemInfo, AttachThreadInputAndBatchLimitAreHarmless)
{
    DWORD me = GetCurrentThreadId();
    // A thread cannot be attached to itself, and 0 in the next case names no thread.
    EXPECT_FALSE(AttachThreadInput(me, me, TRUE));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(AttachThreadInput(0, me, TRUE));
    // Joined at once, so the main thread, whose id is `me`, is still there during both calls.
    std::thread(
        [me]
        {
            DWORD other = GetCurrentThreadId();
            EXPECT_TRUE(AttachThreadInput(other, me, TRUE));
            EXPECT_TRUE(AttachThreadInput(other, me, FALSE));
            EXPECT_EQ(20u, GdiSetBatchLimit(1)); // each thread its own limit
            EXPECT_EQ(1u, GdiGetBatchLimit());
        })
        .join();
    // GdiSetBatchLimit returns the limit it replaces. Here that is still the default of 20,
    // although the other thread had set 1; setting 0 brings the default back.
    EXPECT_EQ(20u, GdiSetBatchLimit(5));
    EXPECT_EQ(5u, GdiSetBatchLimit(0));
    EXPECT_EQ(20u, GdiGetBatchLimit());
    // No tablet: the tablet library is never there.
    EXPECT_EQ(nullptr, LoadLibraryA("Wintab32.dll"));
}

TEST(SystemInfo, FourThreadsDrawIntoOneWindowWhileTheScreenIsComposed)
{
    MrvSetHeadless(TRUE);
    HWND hwnd = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    UpdateWindow(hwnd);
    wintest::Pump();
    const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    // Counts the threads that have finished drawing; until it reaches 4, the main thread keeps
    // pumping messages and capturing the screen alongside them.
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                // A limit of 1 turns batching off, so drawing calls are not held back to be sent
                // together.
                GdiSetBatchLimit(1);
                HDC dc = GetDC(hwnd);
                HBRUSH brush = CreateSolidBrush(colours[t]);
                for (int i = 0; i < 200; ++i)
                {
                    // Each thread has a strip 50 pixels wide, x from 50 to 100 for t = 1, and
                    // alternates between its lower half (even i) and its upper half (odd i). The
                    // strips do not overlap, so the order in which threads run cannot change the
                    // final colours.
                    RECT r{t * 50, i % 2 ? 0 : 50, t * 50 + 50, i % 2 ? 50 : 100};
                    FillRect(dc, &r, brush);
                    SetPixel(dc, t * 50 + i % 50, 99, colours[t]);
                }
                // Covers the whole strip once more, so the final picture does not depend on the
                // loop above.
                RECT all{t * 50, 0, t * 50 + 50, 100};
                FillRect(dc, &all, brush);
                DeleteObject(brush);
                ReleaseDC(hwnd, dc);
                // Counted after the DC is released, so the main loop goes on until every thread is
                // through with the window.
                ++done;
            });
    while (done < 4)
    {
        wintest::Pump();
        // The caller owns each captured bitmap and deletes it, or every turn of this loop would
        // leave one behind.
        HBITMAP screen = MrvCaptureScreen();
        DeleteObject(screen);
    }
    for (auto& th : threads)
        th.join();
    HBITMAP screen = MrvCaptureScreen();
    POINT origin{0, 0};
    // The capture is in screen coordinates, so the window's client origin is converted before
    // pixels are looked up.
    ClientToScreen(hwnd, &origin);
    for (int t = 0; t < 4; ++t)
        for (int y : {0, 50, 99})
            EXPECT_EQ(colours[t], wintest::PixelAt(screen, origin.x + t * 50 + 25, origin.y + y))
                << t;
    DeleteObject(screen);
    DestroyWindow(hwnd);
}

TEST(SystemInfo, TheVersionWordIsOfTheFamilyWithTheHighBitClear)
{
    const DWORD version = GetVersion();
    // In the Win32 version word a set high bit marks the systems outside the NT family; the low
    // byte is the major version.
    EXPECT_EQ(version & 0x80000000u, 0u);
    EXPECT_GE(version & 0xFFu, 4u); // a major version of a 32-bit system
}
