/*
 * Starts real threads through the framework and checks their idle calls, message maps, exit codes
 * and lock classes. CIdleThread writes what it does into a log guarded by a mutex. The test waits
 * for the event that ends an idle round, or for the thread handle, before it takes the log, so a
 * comparison sees a finished round and not half of one. The waits have limits, so a thread that
 * hangs fails the test instead of blocking it.
 */
#include "platform/mfc/afx.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
const UINT kWork = WM_APP + 1;
const UINT kQuit = WM_APP + 2;
const UINT kMouseMove = 0x0200;
} // namespace

/// Logs its idle calls and thread messages; a round of idle calls ends at
/// count 2 and is reported through an event.
class CIdleThread : public CWinThread
{
    DECLARE_DYNCREATE(CIdleThread)
    DECLARE_MESSAGE_MAP()
public:
    // The event starts unset and resets itself when a wait succeeds, so one signal stands for one
    // round. Auto-delete is off because the test still reads the log and the handle after the
    // thread has ended.
    CIdleThread() : m_roundDone(FALSE, FALSE) { m_bAutoDelete = FALSE; }
    BOOL InitInstance() override
    {
        m_sawItself = AfxGetThread() == this;
        return TRUE;
    }
    BOOL OnIdle(LONG count) override
    {
        Add("idle " + std::to_string(count));
        if (count < 2)
            return TRUE;
        // Set after "idle 2" has been logged, so whoever wakes up finds the whole round. Returning
        // FALSE then lets the thread sleep until the next message.
        m_roundDone.SetEvent();
        return FALSE;
    }
    int ExitInstance() override
    {
        Add("exit");
        return CWinThread::ExitInstance();
    }
    void OnWork(WPARAM w, LPARAM) { Add("work " + std::to_string(w)); }
    // Has to run on the thread that is to end, since PostQuitMessage works on the caller's own
    // queue. That is why the test posts kQuit.
    void OnQuit(WPARAM w, LPARAM) { PostQuitMessage(int(w)); }

    void Add(const std::string& s)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_log.push_back(s);
    }
    std::vector<std::string> TakeLog()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> log;
        // The swap leaves m_log empty, so a later call returns only what was added since this one.
        log.swap(m_log);
        return log;
    }

    CEvent m_roundDone;
    bool m_sawItself = false;
    std::mutex m_lock;
    std::vector<std::string> m_log;
};

IMPLEMENT_DYNCREATE(CIdleThread, CWinThread)

BEGIN_MESSAGE_MAP(CIdleThread, CWinThread)
ON_THREAD_MESSAGE(kWork, OnWork)
ON_THREAD_MESSAGE(kQuit, OnQuit)
END_MESSAGE_MAP()

namespace
{
const std::vector<std::string> kRound = {"idle 0", "idle 1", "idle 2"};

TEST(WinThreadTest, IdleProtocol)
{
    CIdleThread* thread = static_cast<CIdleThread*>(
        AfxBeginThread(RUNTIME_CLASS(CIdleThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_NORMAL);
    thread->ResumeThread();
    // An empty queue: one round of idle calls, then the thread sleeps.
    ASSERT_TRUE(thread->m_roundDone.Lock(10000));
    EXPECT_EQ(thread->TakeLog(), kRound);
    EXPECT_TRUE(thread->m_sawItself);

    // A thread message goes to the thread's map, then idle starts over at 0.
    thread->PostThreadMessage(kWork, 7, 0);
    ASSERT_TRUE(thread->m_roundDone.Lock(10000));
    std::vector<std::string> expected = {"work 7"};
    expected.insert(expected.end(), kRound.begin(), kRound.end());
    EXPECT_EQ(thread->TakeLog(), expected);

    // WM_KICKIDLE is not dispatched; it only starts a new round.
    thread->PostThreadMessage(WM_KICKIDLE, 0, 0);
    ASSERT_TRUE(thread->m_roundDone.Lock(10000));
    EXPECT_EQ(thread->TakeLog(), kRound);

    // The quit code becomes the exit code of ExitInstance and the thread.
    thread->PostThreadMessage(kQuit, 7, 0);
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(thread->TakeLog(), std::vector<std::string>{"exit"});
    // The test owns the object, and the wait above has shown that the thread is over.
    delete thread;
}

TEST(WinThreadTest, IsIdleMessageRules)
{
    CWinThread thread;
    MSG m = {};
    m.message = kMouseMove;
    // The thread object remembers the last mouse position, so the order of these calls matters:
    // (1,2) is new, the same point again is not, and (3,2) is new again.
    m.pt = POINT{1, 2};
    EXPECT_TRUE(thread.IsIdleMessage(&m));
    EXPECT_FALSE(thread.IsIdleMessage(&m)); // same place
    m.pt.x = 3;
    EXPECT_TRUE(thread.IsIdleMessage(&m));
    m.message = WM_PAINT;
    EXPECT_FALSE(thread.IsIdleMessage(&m));
    m.message = 0x0118; // caret blink timer
    EXPECT_FALSE(thread.IsIdleMessage(&m));
    m.message = WM_TIMER;
    EXPECT_TRUE(thread.IsIdleMessage(&m));
    m.message = WM_KICKIDLE;
    EXPECT_TRUE(thread.IsIdleMessage(&m));
}

UINT Worker(LPVOID parameter)
{
    CEvent* go = static_cast<CEvent*>(parameter);
    CSingleLock lock(go);
    // 11 means that the event came and 12 that the wait ran out, so the exit code shows which it
    // was.
    return lock.Lock(10000) ? 11 : 12;
}

TEST(WinThreadTest, WorkerThreadAndSyncObjects)
{
    CEvent go(FALSE, TRUE);
    CWinThread* worker = AfxBeginThread(Worker, &go, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(worker, nullptr);
    // Must be set while the worker is still suspended. Once resumed it could finish and delete its
    // object before the test reads the handle.
    worker->m_bAutoDelete = FALSE;
    worker->ResumeThread();
    EXPECT_EQ(WaitForSingleObject(worker->m_hThread, 50), WAIT_TIMEOUT);
    go.SetEvent();
    ASSERT_EQ(WaitForSingleObject(worker->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(worker->m_hThread, &code);
    EXPECT_EQ(code, 11u);
    delete worker;

    CCriticalSection section;
    {
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(section.Lock()); // re-entrant
        section.Unlock();
    }
    EXPECT_TRUE(section.Lock(0));
    section.Unlock();

    CMutex named(FALSE, "MfcTestMutex");
    // The same name gives a second handle to one mutex, so it can be taken through this object
    // once the first has released it.
    CMutex same(FALSE, "MfcTestMutex");
    EXPECT_TRUE(named.Lock(0));
    EXPECT_TRUE(named.Unlock());
    CSingleLock viaOther(&same, TRUE);
    EXPECT_TRUE(viaOther.IsLocked());
    EXPECT_TRUE(viaOther.Unlock());
    EXPECT_FALSE(viaOther.IsLocked());
}
} // namespace
