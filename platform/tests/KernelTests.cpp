/*
 * Checks the Win32 threading, synchronisation, formatting and timing calls of the platform layer
 * against exact return values and error codes. Threads receive a pointer to a struct or atomic on
 * the test's own stack, so a test joins them before that storage goes. Results come back through
 * that shared storage or the thread's exit code and are compared after the join. Many checks read
 * state left by the call just before them, such as the last error or a consumed signal, so the
 * order of statements matters.
 */
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Closes its handle at the end of the scope, also when an ASSERT leaves the test early. Null is
// skipped, so a failed create call needs no special case. Keep one Handle for each HANDLE, since
// each destructor closes what it holds.
struct Handle
{
    HANDLE h;
    explicit Handle(HANDLE h) : h(h) {}
    ~Handle()
    {
        if (h)
            CloseHandle(h);
    }
    operator HANDLE() const { return h; }
};

// Counts its run through the pointer and ends with 42, a code that differs from both 0 and
// STILL_ACTIVE, so a correct exit code cannot be confused with a default one.
DWORD WINAPI ReturnParameter(LPVOID p)
{
    auto* ran = static_cast<std::atomic<int>*>(p);
    ran->fetch_add(1);
    return 42;
}

TEST(Threads, SuspendedStartRunsOnlyAfterResumeAndKeepsExitCode)
{
    std::atomic<int> ran{0};
    DWORD id = 0;
    Handle t(CreateThread(nullptr, 0, ReturnParameter, &ran, CREATE_SUSPENDED, &id));
    ASSERT_TRUE(t.h);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(t), id);
    // The 20 ms wait gives a wrongly started thread time to run before the counter is read.
    EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
    EXPECT_EQ(ran.load(), 0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
    // The result is the suspend count before the call: 1 for a thread created suspended. It drops
    // to 0 and the thread runs.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ran.load(), 1);
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(ResumeThread(t), 0u);
    // A finished thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
}

TEST(Threads, InvalidHandlesAreRefused)
{
    int dummy;
    EXPECT_FALSE(CloseHandle(&dummy));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // The address of a local is non-null and readable but was never returned by a create call, so
    // the refusal cannot come from a mere null test.
    HANDLE bogus = &dummy;
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(bogus));
    // Failure is DWORD(-1) because 0 is a valid earlier suspend count.
    EXPECT_EQ(ResumeThread(bogus), DWORD(-1));
}

TEST(Tls, ValuesArePerThreadAndFreshAfterReuse)
{
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int a = 1;
    ASSERT_TRUE(TlsSetValue(slot, &a));
    // seenBefore starts non-null, so the null check after the join passes only if the thread
    // stored what it read from the slot.
    struct Arg
    {
        DWORD slot;
        void* seenBefore;
        void* seenAfter;
    } arg{slot, &a, &a};
    Handle t(CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD
        {
            auto* arg = static_cast<Arg*>(p);
            arg->seenBefore = TlsGetValue(arg->slot);
            static int b = 2;
            TlsSetValue(arg->slot, &b);
            arg->seenAfter = TlsGetValue(arg->slot);
            return 0;
        },
        &arg, 0, nullptr));
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(arg.seenBefore, nullptr);
    EXPECT_NE(arg.seenAfter, nullptr);
    EXPECT_EQ(TlsGetValue(slot), &a);
    ASSERT_TRUE(TlsFree(slot));
    // A freed slot refuses values. The next allocation is expected to hand out the same index, and
    // the earlier &a must not show through it.
    EXPECT_FALSE(TlsSetValue(slot, &a));
    DWORD again = TlsAlloc();
    EXPECT_EQ(again, slot);
    EXPECT_EQ(TlsGetValue(again), nullptr);
    TlsFree(again);
}

// cs guards plain, while atomic relies on interlocked access alone. cs has to be initialised
// before the first thread starts and deleted only after the last one ends.
struct Counter
{
    CRITICAL_SECTION cs;
    long plain = 0;
    LONG volatile atomic = 0;
};

DWORD WINAPI Count(LPVOID p)
{
    auto* c = static_cast<Counter*>(p);
    for (int i = 0; i < 20000; ++i)
    {
        EnterCriticalSection(&c->cs);
        EnterCriticalSection(&c->cs); // re-entrant
        ++c->plain;
        // Two leaves match the two enters. After the first the lock is still held, and without the
        // second the other threads would block forever.
        LeaveCriticalSection(&c->cs);
        LeaveCriticalSection(&c->cs);
        InterlockedIncrement(&c->atomic);
    }
    return 0;
}

TEST(Sync, CriticalSectionsAndInterlockedCountersAgree)
{
    Counter c;
    InitializeCriticalSection(&c.cs);
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(CreateThread(nullptr, 0, Count, &c, 0, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE h : threads)
        CloseHandle(h);
    // 4 threads x 20000 rounds = 80000; a lost update would leave the total lower.
    EXPECT_EQ(c.plain, 80000);
    EXPECT_EQ(c.atomic, 80000);
    DeleteCriticalSection(&c.cs);

    LONG v = 5;
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 4), 5);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 5), 5);
    EXPECT_EQ(v, 9);
    // The old value comes back from the exchanges but the new one from the decrement: 9 + 3 stores
    // 12 and returns 9, the exchange stores 1 and returns 12, the decrement returns 0.
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedExchange(&v, 1), 12);
    EXPECT_EQ(InterlockedDecrement(&v), 0);
}

struct Gate
{
    HANDLE event;
    HANDLE ack;
    std::atomic<int> passed{0};
};

DWORD WINAPI PassGate(LPVOID p)
{
    auto* g = static_cast<Gate*>(p);
    if (WaitForSingleObject(g->event, INFINITE) != WAIT_OBJECT_0)
        return 1;
    // Counted before the ack is set, so whoever wakes on the ack already sees this thread in
    // passed.
    g->passed.fetch_add(1);
    SetEvent(g->ack);
    return 0;
}

TEST(Sync, AutoResetEventReleasesOneWaiterPerSignal)
{
    Gate g;
    g.event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    g.ack = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE threads[3];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, PassGate, &g, 0, nullptr);
    for (int round = 1; round <= 3; ++round)
    {
        SetEvent(g.event);
        // An auto-reset event holds at most one signal. Without waiting for the ack, two SetEvent
        // calls could merge into one and leave a thread waiting forever.
        ASSERT_EQ(WaitForSingleObject(g.ack, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(g.passed.load(), round);
    }
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE t : threads)
        CloseHandle(t);
    CloseHandle(g.event);
    CloseHandle(g.ack);
}

TEST(Sync, ManualResetEventReleasesEveryWaiter)
{
    Gate g;
    g.event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    g.ack = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE threads[3];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, PassGate, &g, 0, nullptr);
    // Threads that reach their wait only after this call still pass, because a manual-reset event
    // stays set. No start-up handshake is needed.
    SetEvent(g.event);
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(g.passed.load(), 3);
    EXPECT_EQ(WaitForSingleObject(g.event, 0), WAIT_OBJECT_0); // still set
    ResetEvent(g.event);
    EXPECT_EQ(WaitForSingleObject(g.event, 0), WAIT_TIMEOUT);
    for (HANDLE t : threads)
        CloseHandle(t);
    CloseHandle(g.event);
    CloseHandle(g.ack);
}

TEST(Sync, WaitAllTakesObjectsOnlyTogether)
{
    Handle a(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    Handle b(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    HANDLE both[2] = {a, b};
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    // a was not consumed by the failed wait-all.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(a);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0); // lowest index first
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    SetEvent(a);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    // Neither event is set here, so accepting the list would give WAIT_TIMEOUT. WAIT_FAILED shows
    // that the duplicate itself is refused.
    HANDLE twice[2] = {a, a};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
}

TEST(Sync, WaitAllSeesEventsSetByAnotherThread)
{
    Handle a(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    Handle b(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    HANDLE both[2] = {a, b};
    Handle t(CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD
        {
            auto* h = static_cast<HANDLE*>(p);
            // Setting b first leaves the waiter with one object ready and one not, so it has to
            // check both again when a follows.
            SetEvent(h[1]);
            Sleep(5);
            SetEvent(h[0]);
            return 0;
        },
        both, 0, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    WaitForSingleObject(t, INFINITE);
}

struct MutexProbe
{
    const char* name;
    DWORD waitResult = 0;
    DWORD releaseError = 0;
};

// Ownership is counted per thread: creation gives 1, the wait through the second handle gives 2,
// two releases bring it to 0 and the third fails.
TEST(Sync, NamedMutexIsSharedOwnedAndReentrant)
{
    Handle m(CreateMutex(nullptr, TRUE, "EventsLogMutex"));
    ASSERT_TRUE(m.h);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    Handle same(CreateMutex(nullptr, FALSE, "EventsLogMutex"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Named objects of different kinds share one namespace, so an event cannot take a mutex's
    // name.
    EXPECT_EQ(CreateEvent(nullptr, FALSE, FALSE, "EventsLogMutex"), nullptr);
    EXPECT_EQ(WaitForSingleObject(same, 0), WAIT_OBJECT_0); // owner re-enters

    MutexProbe probe{"EventsLogMutex"};
    auto other = [](LPVOID p) -> DWORD
    {
        auto* pr = static_cast<MutexProbe*>(p);
        HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, pr->name);
        pr->waitResult = WaitForSingleObject(h, 0);
        pr->releaseError = ReleaseMutex(h) ? 0 : GetLastError();
        CloseHandle(h);
        return 0;
    };
    Handle t(CreateThread(nullptr, 0, other, &probe, 0, nullptr));
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(probe.waitResult, WAIT_TIMEOUT);
    EXPECT_EQ(probe.releaseError, DWORD(ERROR_NOT_OWNER));

    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
}

TEST(Sync, MutexOfEndedOwnerIsAbandoned)
{
    Handle m(CreateMutex(nullptr, FALSE, nullptr));
    Handle t(CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD { return WaitForSingleObject(p, INFINITE); }, m.h, 0,
        nullptr));
    // The thread ends while owning the mutex. The next wait reports that but still grants
    // ownership, and the one after it re-enters, hence the two releases below.
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // abandonment is reported once
    ReleaseMutex(m);
    ReleaseMutex(m);
}

TEST(Sync, NameIsFreedWithTheLastHandle)
{
    // Created signalled and later recreated unsignalled: if the old object had outlived its
    // handle, the last error and the final wait would both show it.
    HANDLE e = CreateEvent(nullptr, TRUE, TRUE, "MRV_TestEvent");
    CloseHandle(e);
    EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "MRV_TestEvent"), nullptr);
    Handle again(CreateEvent(nullptr, TRUE, FALSE, "MRV_TestEvent"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
}

TEST(Strings, WsprintfFormatsAndStopsAt1024)
{
    char buf[2048];
    EXPECT_EQ(wsprintf(buf, "File%d", 3), 5);
    EXPECT_STREQ(buf, "File3");
    std::string longText(1500, 'x');
    // 1500 characters are cut to 1024, and the result does not count the terminating null, which
    // the 2048-byte buffer has room for.
    EXPECT_EQ(wsprintf(buf, "%s", longText.c_str()), 1024);
    EXPECT_EQ(std::strlen(buf), 1024u);
}

TEST(Time, CountersAdvance)
{
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GT(f.QuadPart, 0);
    QueryPerformanceCounter(&a);
    DWORD t0 = GetTickCount();
    Sleep(3);
    QueryPerformanceCounter(&b);
    EXPECT_GT(b.QuadPart, a.QuadPart);
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFE to 1 is 3.
    EXPECT_GE(DWORD(GetTickCount() - t0), 3u);
}
} // namespace
