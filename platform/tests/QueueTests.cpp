#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/thread_idle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// ---- a log of calls shared by the threads of one scenario ----
std::mutex gQueueLogLock;
std::vector<std::string> gQueueLog;

void LogQueued(const std::string& s)
{
    std::lock_guard<std::mutex> g(gQueueLogLock);
    gQueueLog.push_back(s);
}

std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> g(gQueueLogLock);
    std::vector<std::string> out;
    out.swap(gQueueLog);
    return out;
}

/// A worker thread that runs a function with its queue ready.
struct Worker
{
    std::function<void()> body;
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    DWORD id = 0;

    explicit Worker(std::function<void()> f) : body(std::move(f))
    {
        thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD
            {
                auto* w = static_cast<Worker*>(p);
                MSG m;
                PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE); // make the queue
                SetEvent(w->ready);
                w->body();
                return 0;
            },
            this, 0, &id);
        WaitForSingleObject(ready, INFINITE);
    }
    void Join() { WaitForSingleObject(thread, INFINITE); }
    ~Worker()
    {
        Join();
        CloseHandle(thread);
        CloseHandle(ready);
    }
};

LRESULT Named(HWND, UINT message, WPARAM, LPARAM lParam)
{
    // lParam carries a callback to run inside the handler, if any.
    LogQueued("run " + std::to_string(message - WM_USER));
    if (lParam)
        (*reinterpret_cast<std::function<void()>*>(lParam))();
    LogQueued("end " + std::to_string(message - WM_USER));
    return LRESULT(message - WM_USER) * 10;
}

LRESULT Send(DWORD thread, UINT n, std::function<void()>* inside = nullptr, UINT flags = 0,
             DWORD timeout = INFINITE, BOOL* ok = nullptr)
{
    LRESULT r = -1;
    BOOL done = MrvSendMessageToThread(thread, Named, nullptr, WM_USER + n, 0, LPARAM(inside),
                                       flags, timeout, &r);
    if (ok)
        *ok = done;
    return r;
}

/// Takes messages until `count` were returned, logging each posted one.
void PumpCount(int count)
{
    MSG m;
    for (int i = 0; i < count && GetMessage(&m, nullptr, 0, 0) > 0; ++i)
        LogQueued("got " + std::to_string(m.message >= WM_USER ? m.message - WM_USER : m.message));
}

/// Sleeps until another thread has sent this one a message (not running it).
void WaitForSendToArrive()
{
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
}

struct SendCase
{
    const char* name;
    std::function<void()> scenario;
    std::vector<std::string> expected;
};

void PrintTo(const SendCase& c, std::ostream* os)
{
    *os << c.name;
}

class SentMessageRules : public ::testing::TestWithParam<SendCase>
{
};

TEST_P(SentMessageRules, CallSequence)
{
    TakeLog();
    GetParam().scenario();
    EXPECT_EQ(TakeLog(), GetParam().expected);
}

std::vector<SendCase> Cases()
{
    return {
        {"ReceiverInGetMessageRunsSend",
         []
         {
             Worker b([] { PumpCount(1); });
             LogQueued("result " + std::to_string(Send(b.id, 1)));
             PostThreadMessage(b.id, WM_USER + 9, 0, 0);
         },
         {"run 1", "end 1", "result 10", "got 9"}},
        {"SenderWaitingInSendRunsSendFromTarget",
         []
         {
             DWORD a = GetCurrentThreadId();
             std::function<void()> back = [a] { LogQueued("inner " + std::to_string(Send(a, 2))); };
             Worker b([&] { PumpCount(1); });
             LogQueued("result " + std::to_string(Send(b.id, 1, &back)));
             PostThreadMessage(b.id, WM_USER + 9, 0, 0);
         },
         {"run 1", "run 2", "end 2", "inner 20", "end 1", "result 10", "got 9"}},
        {"PlainWaitRunsNothingThenSentBeforePosted",
         []
         {
             HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
             Worker b(
                 [&]
                 {
                     WaitForSendToArrive();
                     LogQueued(WaitForSingleObject(never, 20) == WAIT_TIMEOUT ? "waited"
                                                                              : "signalled");
                     PumpCount(1);
                 });
             PostThreadMessage(b.id, WM_USER + 7, 0, 0);
             LRESULT r = 0;
             Worker c([&] { r = Send(b.id, 1); });
             c.Join();
             b.Join();
             LogQueued("c result " + std::to_string(r));
             CloseHandle(never);
         },
         {"waited", "run 1", "end 1", "got 7", "c result 10"}},
        {"PeekWithOtherFilterStillRunsSends",
         []
         {
             Worker b(
                 [&]
                 {
                     WaitForSendToArrive();
                     MSG m;
                     LogQueued(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)
                                   ? "key"
                                   : "no key");
                 });
             LRESULT r = 0;
             Worker c([&] { r = Send(b.id, 3); });
             c.Join();
             b.Join();
             LogQueued("c result " + std::to_string(r));
         },
         {"run 3", "end 3", "no key", "c result 30"}},
        {"PeekLimitedToPostedLeavesSends",
         []
         {
             Worker b(
                 [&]
                 {
                     WaitForSendToArrive();
                     MSG m;
                     LogQueued(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)
                                   ? "posted"
                                   : "none");
                     LogQueued("then");
                     PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
                 });
             Worker c([&] { Send(b.id, 4); });
         },
         {"none", "then", "run 4", "end 4"}},
        {"MsgWaitWakesForSendWithoutRunningIt",
         []
         {
             Worker b(
                 [&]
                 {
                     DWORD r =
                         MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
                     LogQueued(r == WAIT_OBJECT_0 ? "woken" : "other");
                     MSG m;
                     PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
                     LogQueued("peeked");
                 });
             LRESULT r = Send(b.id, 5);
             b.Join();
             LogQueued("result " + std::to_string(r));
         },
         {"woken", "run 5", "end 5", "peeked", "result 50"}},
        {"ReplyMessageReleasesSenderEarly",
         []
         {
             HANDLE replied = CreateEvent(nullptr, TRUE, FALSE, nullptr);
             HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
             std::function<void()> inside = [&]
             {
                 ReplyMessage(77);
                 WaitForSingleObject(go, INFINITE);
             };
             Worker b([&] { PumpCount(1); });
             LRESULT r = Send(b.id, 6, &inside);
             LogQueued("result " + std::to_string(r));
             SetEvent(go);
             PostThreadMessage(b.id, WM_USER + 9, 0, 0);
             b.Join();
             CloseHandle(replied);
             CloseHandle(go);
         },
         {"run 6", "result 77", "end 6", "got 9"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Queue, SentMessageRules, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Queue, SendTimesOutButIsStillRunLater)
{
    TakeLog();
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Worker b(
        [&]
        {
            WaitForSingleObject(go, INFINITE);
            MSG m;
            PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
        });
    BOOL ok = TRUE;
    Send(b.id, 1, nullptr, SMTO_NORMAL, 20, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    SetEvent(go);
    b.Join();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"run 1", "end 1"}));
    CloseHandle(go);
}

TEST(Queue, SendToEndedOrEndingThreadFails)
{
    BOOL ok = TRUE;
    Send(0x7fffffff, 1, nullptr, 0, INFINITE, &ok);
    EXPECT_FALSE(ok);
    DWORD target = 0;
    TakeLog();
    {
        Worker b([&] { WaitForSendToArrive(); }); // ends without running it
        target = b.id;
        Worker c(
            [&]
            {
                BOOL r = TRUE;
                Send(target, 1, nullptr, 0, INFINITE, &r);
                LogQueued(r ? "answered" : "failed");
            });
    }
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"failed"}));
    EXPECT_FALSE(PostThreadMessage(target, WM_USER, 0, 0));
}

TEST(Queue, RetrievalOrderPostedQuitInputTimer)
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
    }
    DWORD self = GetCurrentThreadId();
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    Sleep(15);
    MSG key{};
    key.message = WM_KEYDOWN;
    key.wParam = VK_ESCAPE;
    ASSERT_TRUE(MrvPostInputMessage(self, &key));
    PostThreadMessage(self, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    PostThreadMessage(self, WM_USER + 2, 0, 0);
    std::vector<UINT> order;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
        order.push_back(m.message);
        if (m.message == WM_QUIT)
        {
            EXPECT_EQ(m.wParam, 3u);
        }
        if (m.message == WM_TIMER)
        {
            EXPECT_EQ(m.wParam, timer);
            break;
        }
    }
    KillTimer(nullptr, timer);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_KEYDOWN, WM_TIMER}));
}

BOOL PaintSomething(HWND, MSG* m)
{
    m->hwnd = reinterpret_cast<HWND>(0x10);
    return TRUE;
}

TEST(Queue, PaintComesAfterPostedAndInputBeforeTimers)
{
    DWORD self = GetCurrentThreadId();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
    }
    MrvPaintSource previous = MrvSetPaintSource(PaintSomething);
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    Sleep(15);
    MrvSetQueuePaintBit(self, TRUE);
    PostThreadMessage(self, WM_USER, 0, 0);
    EXPECT_EQ(GetQueueStatus(QS_PAINT) & QS_PAINT, DWORD(QS_PAINT));
    std::vector<UINT> order;
    while (order.size() < 3 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
        order.push_back(m.message);
        if (m.message == WM_PAINT)
        {
            EXPECT_EQ(m.hwnd, reinterpret_cast<HWND>(0x10));
            MrvSetQueuePaintBit(self, FALSE); // the window layer validates the window
        }
    }
    KillTimer(nullptr, timer);
    MrvSetPaintSource(previous); // the window layer's own
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
}

// A send that arrives while the queue is being looked at (here while the
// window layer is asked for a paint) is still news to the wait that follows.
HANDLE gSendNow = nullptr;

BOOL LetASendArriveAndPaintNothing(HWND, MSG*)
{
    SetEvent(gSendNow);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30000, QS_SENDMESSAGE), WAIT_OBJECT_0);
    return FALSE;
}

TEST(Queue, ASendThatArrivesDuringALookWakesTheIdleWait)
{
    DWORD self = GetCurrentThreadId();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
    }
    gSendNow = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    LRESULT answer = 0;
    Worker sender(
        [&]
        {
            WaitForSingleObject(gSendNow, INFINITE);
            answer = Send(self, 4);
        });
    MrvPaintSource previous = MrvSetPaintSource(LetASendArriveAndPaintNothing);
    MrvSetQueuePaintBit(self, TRUE);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    MrvSetQueuePaintBit(self, FALSE);
    MrvSetPaintSource(previous);
    // The sender is blocked until this thread runs its message: the idle
    // wait must end at once, not at some later message.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)); // runs the send
    sender.Join();
    EXPECT_EQ(answer, 40);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"run 4", "end 4"}));
    CloseHandle(gSendNow);
}

TEST(Queue, FiltersAndRemoveFlags)
{
    DWORD self = GetCurrentThreadId();
    MSG m;
    for (UINT i = 1; i <= 3; ++i)
        PostThreadMessage(self, WM_USER + i, i, 0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_FALSE(PeekMessage(&m, reinterpret_cast<HWND>(0x1234), 0, 0, PM_REMOVE));
    // Quit is taken whatever the filter.
    PostQuitMessage(0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    ASSERT_TRUE(PeekMessage(&m, MRV_HWND_THREAD_ONLY, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(Queue, KeyPollingTakesOnlyKeyMessages)
{
    DWORD self = GetCurrentThreadId();
    PostThreadMessage(self, WM_USER + 5, 0, 0);
    MSG key{};
    key.message = WM_SYSKEYDOWN;
    key.wParam = VK_ESCAPE;
    key.lParam = LPARAM(1) << 29;
    MrvPostInputMessage(self, &key);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(m.lParam, LPARAM(1) << 29);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 5u);
}

TEST(Queue, WakeBitsCountOnlyNewInput)
{
    DWORD self = GetCurrentThreadId();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
    }
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    PostThreadMessage(self, WM_USER, 0, 0);
    DWORD status = GetQueueStatus(QS_ALLINPUT);
    EXPECT_EQ(HIWORD(status) & QS_POSTMESSAGE, DWORD(QS_POSTMESSAGE));
    EXPECT_EQ(LOWORD(status) & QS_POSTMESSAGE, DWORD(QS_POSTMESSAGE));
    // The look above cleared the change bits: the message is no longer new.
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)), 0u);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
              WAIT_OBJECT_0);
    PostThreadMessage(self, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_KEY), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
    }
}

TEST(Queue, MsgWaitPrefersSignalledHandles)
{
    HANDLE e = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    ResetEvent(e);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
    }
    CloseHandle(e);
}

int gTimerCalls = 0;
void CALLBACK OnTimer(HWND, UINT message, UINT_PTR, DWORD)
{
    if (message == WM_TIMER)
        ++gTimerCalls;
}

TEST(Queue, ThreadTimerCallsItsProcThroughDispatch)
{
    gTimerCalls = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 10, OnTimer);
    ASSERT_NE(id, 0u);
    MSG m;
    while (gTimerCalls < 2 && GetMessage(&m, nullptr, 0, 0) > 0)
        DispatchMessage(&m);
    EXPECT_EQ(gTimerCalls, 2);
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
}

TEST(Queue, GetMessageEndsOnQuitPostedFromAnotherThread)
{
    std::vector<UINT> got;
    int exitCode = -1;
    Worker b(
        [&]
        {
            MSG m;
            BOOL r;
            while ((r = GetMessage(&m, nullptr, 0, 0)) > 0)
            {
                got.push_back(m.message);
                if (m.message == WM_USER + 2)
                    PostQuitMessage(7);
            }
            exitCode = int(m.wParam);
        });
    PostThreadMessage(b.id, WM_USER + 1, 0, 0);
    PostThreadMessage(b.id, WM_USER + 2, 0, 0);
    b.Join();
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(exitCode, 7);
}
} // namespace

namespace
{
int gIdleCalls = 0;
void CountIdle()
{
    ++gIdleCalls;
}
} // namespace

TEST(Queue, OnlyAMessageLoopsWaitGoesIdle)
{
    gIdleCalls = 0;
    MrvSetIdleHook(&CountIdle);
    // A wait that serves sent messages or watches keys while it waits for a
    // handle (a rendering's end) is not the thread going idle.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE | QS_KEY);
    EXPECT_EQ(gIdleCalls, 0);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    EXPECT_EQ(gIdleCalls, 1);
    MrvSetIdleHook(nullptr);
}

TEST(Queue, AThreadIsIdleOnceItsQueueIsEmptyAndItWaits)
{
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> handled{false};
    Worker b(
        [&]
        {
            MSG m;
            while (GetMessage(&m, nullptr, 0, 0) > 0)
                if (m.message == WM_USER + 1)
                {
                    WaitForSingleObject(go, INFINITE);
                    handled.store(true);
                }
        });
    // A message queued, or one being handled, is no idle moment.
    PostThreadMessage(b.id, WM_USER + 1, 0, 0);
    EXPECT_FALSE(MrvWaitForThreadIdle(b.id, 20));
    SetEvent(go);
    EXPECT_TRUE(MrvWaitForThreadIdle(b.id, 30000));
    EXPECT_TRUE(handled.load());
    PostThreadMessage(b.id, WM_QUIT, 0, 0);
    b.Join();
    CloseHandle(go);
}
