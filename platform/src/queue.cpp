// Per-thread message queues: posted, sent, input, quit, paint and timer
// messages with the retrieval order and wake rules of Win32.
#include "platform/processes.h"
#include "platform/src/kernel_internal.h"
#include "platform/thread_idle.h"

#include <algorithm>
#include <atomic>

namespace mrv
{
namespace
{
// Each thread has a ThreadState holding its sent, posted and input messages, its timers, and flags
// for quit and paint, all guarded by the one kernel lock. Posting or sending adds to the target's
// state and calls Wake, which raises change bits, bumps the version and signals its condition
// variable. Peek first runs sent messages, then searches the rest in a fixed order; GetMessageA
// repeats that and sleeps until the version moves or a timer falls due. Window procedures, hooks
// and the paint source are called with the lock released, because they may come back into these
// functions.
constexpr size_t kMaxPosted = 10000;

MrvMessageProc gWindowDispatcher = nullptr;
MrvPaintSource gPaintSource = nullptr;
MrvGetMessageHook gGetMessageHook = nullptr;
// Atomic because GoingIdle loads it without holding the kernel lock.
std::atomic<MrvIdleHook> gIdleHook{nullptr};

/// Wakes the threads waiting for another thread's idle moment.
std::condition_variable& IdleChanged()
{
    static std::condition_variable changed;
    return changed;
}

/// Whether the thread's queue holds nothing of `mask`. Needs the kernel lock.
bool NothingQueuedLocked(ThreadState& t, DWORD mask)
{
    // A timer that has just come due must count as queued, so the timers are brought up to date
    // first.
    UpdateTimersLocked(t, Clock::now());
    return (QueueStatusLocked(t) & mask) == 0;
}

/// The idle hook, when the thread's queue holds nothing of `mask`; the
/// thread is idle once the hook has left its queue empty.
void GoingIdle(ThreadState& t, DWORD mask)
{
    {
        std::lock_guard<std::mutex> g(KernelLock());
        if (!NothingQueuedLocked(t, mask))
            return;
    }
    // The hook runs unlocked and may post messages itself, hence the second look at the queue
    // below before the thread is marked idle.
    if (MrvIdleHook hook = gIdleHook.load())
        hook();
    std::lock_guard<std::mutex> g(KernelLock());
    if (!NothingQueuedLocked(t, mask))
        return;
    t.wentIdle = true;
    // Ties the idle mark to this state of the queue: with idleVersion 12, the next Wake makes the
    // version 13 and the mark no longer holds.
    t.idleVersion = t.version;
    IdleChanged().notify_all();
}

// Mouse moves are tested before the mouse range because they lie inside it. Input outside the key
// and mouse ranges counts as QS_KEY.
DWORD InputBit(UINT message)
{
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        return QS_KEY;
    if (message == WM_MOUSEMOVE)
        return QS_MOUSEMOVE;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        return QS_MOUSEBUTTON;
    return QS_KEY;
}

// A null window matches all messages, and MRV_HWND_THREAD_ONLY just those without a window. The
// range includes both ends, and 0 with 0 means no range at all.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT min, UINT max)
{
    if (hwnd == MRV_HWND_THREAD_ONLY ? m.hwnd != nullptr : (hwnd && m.hwnd != hwnd))
        return false;
    return (min == 0 && max == 0) || (m.message >= min && m.message <= max);
}

// Needs the kernel lock. The version must change along with the bits, because a sleeping
// GetMessageA compares versions to learn that there is something new to search.
void Wake(ThreadState& t, DWORD bits)
{
    t.changeBits |= bits;
    ++t.version;
    t.cv.notify_one();
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

/// Runs one sent message on the receiving thread and answers the sender.
void RunSent(ThreadState& t, const std::shared_ptr<SentMessage>& sm)
{
    // The destructor gives the answer, so the sender is released even when the procedure leaves by
    // an exception; ok is then still false and the send fails.
    struct Answer
    {
        ThreadState& t;
        const std::shared_ptr<SentMessage>& sm;
        LRESULT result = 0;
        bool ok = false;
        ~Answer()
        {
            std::lock_guard<std::mutex> g(KernelLock());
            // Sends can nest while a procedure runs, and the innermost one ends first, so the last
            // element is this message.
            t.running.pop_back();
            // ReplyMessage may have answered already. Its result stands and the procedure's return
            // value is dropped.
            if (!sm->done)
            {
                sm->result = result;
                sm->failed = !ok;
                sm->done = true;
                if (sm->sender)
                    sm->sender->cv.notify_one();
            }
        }
    } answer{t, sm};
    // A procedure given with the message goes before the window dispatcher. With neither, the send
    // succeeds with result 0.
    MrvMessageProc proc = sm->proc ? sm->proc : gWindowDispatcher;
    if (proc)
        answer.result = proc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
    answer.ok = true;
}

/// One pass of retrieval in Win32 order (without sent messages).
bool FindMessageLocked(ThreadState& t, MSG* out, HWND hwnd, UINT min, UINT max, UINT flags,
                       DWORD mask, bool& askPaint)
{
    const bool remove = (flags & PM_REMOVE) != 0;
    // Searching counts as having seen what is new, so GetQueueStatus reports these kinds as
    // changed only after they are raised again.
    t.changeBits &= ~mask;
    if (mask & QS_POSTMESSAGE)
    {
        for (auto it = t.posted.begin(); it != t.posted.end(); ++it)
            if (MatchesFilter(*it, hwnd, min, max))
            {
                *out = *it;
                if (remove)
                    t.posted.erase(it);
                return true;
            }
        // Reached when no posted message matches, so matching posts are delivered before the quit.
        // Window and range filters do not hold WM_QUIT back, and a look without PM_REMOVE leaves
        // it set.
        if (t.quit)
        {
            *out = MakeMsg(nullptr, WM_QUIT, WPARAM(t.quitCode), 0);
            if (remove)
                t.quit = false;
            return true;
        }
    }
    if (mask & QS_INPUT)
    {
        for (auto it = t.input.begin(); it != t.input.end(); ++it)
            if ((InputBit(it->message) & mask) && MatchesFilter(*it, hwnd, min, max))
            {
                *out = *it;
                if (remove)
                    t.input.erase(it);
                return true;
            }
    }
    // Paint comes after posted messages and input but before timers. The search stops here and
    // leaves it to Peek to ask the paint source once the lock is released.
    askPaint = (mask & QS_PAINT) && t.paintBit && gPaintSource &&
               ((min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max));
    if (askPaint)
        return false;
    if ((mask & QS_TIMER) && ((min == 0 && max == 0) || (WM_TIMER >= min && WM_TIMER <= max)))
    {
        UpdateTimersLocked(t, Clock::now());
        for (ThreadTimer& timer : t.timers)
            if (timer.pending &&
                (!hwnd || (hwnd == MRV_HWND_THREAD_ONLY ? !timer.hwnd : timer.hwnd == hwnd)))
            {
                *out = MakeMsg(timer.hwnd, WM_TIMER, timer.id, LPARAM(timer.proc));
                if (remove)
                {
                    timer.pending = false;
                    // The next period starts at retrieval. A 100 ms timer fetched 250 ms late
                    // gives one WM_TIMER, then falls due 100 ms after that fetch; missed ticks do
                    // not pile up.
                    timer.due = Clock::now() + std::chrono::milliseconds(timer.elapse);
                }
                return true;
            }
    }
    return false;
}

/// Peek proper; version receives the queue state that was searched.
bool Peek(ThreadState& t, MSG* out, HWND hwnd, UINT min, UINT max, UINT flags,
          unsigned long* version)
{
    // The high word of the flags may name the kinds of message to look for; zero there means all
    // input.
    DWORD mask = flags >> 16;
    if (mask == 0)
        mask = QS_ALLINPUT;
    if (mask & QS_POSTMESSAGE)
        mask |= QS_ALLPOSTMESSAGE;
    // Sent messages run here, before the search and outside the lock. They are not returned to the
    // caller.
    if (mask & QS_SENDMESSAGE)
        RunIncomingSends(t);
    bool found;
    bool askPaint = false;
    {
        std::lock_guard<std::mutex> g(KernelLock());
        found = FindMessageLocked(t, out, hwnd, min, max, flags, mask, askPaint);
        t.lastLook = Clock::now();
        // Read under the same lock as the search, so a message that arrives later is sure to show
        // as a different version.
        if (version)
            *version = t.version;
    }
    if (!found && askPaint)
    {
        // The paint source belongs to the window layer; it runs unlocked.
        MSG m{};
        if (gPaintSource(hwnd == MRV_HWND_THREAD_ONLY ? nullptr : hwnd, &m))
        {
            m.message = WM_PAINT;
            m.time = GetTickCount();
            *out = m;
            found = true;
        }
        else
        {
            // The paint source had nothing, so the timers behind it get their turn. The whole
            // search is repeated without paint, since messages may have arrived while the lock was
            // free.
            std::lock_guard<std::mutex> g(KernelLock());
            bool dummy = false;
            found =
                FindMessageLocked(t, out, hwnd, min, max, flags, mask & ~DWORD(QS_PAINT), dummy);
        }
    }
    if (found && gGetMessageHook)
        gGetMessageHook(out, flags & PM_REMOVE);
    return found;
}
} // namespace

// Worked out from the queue's contents on each call, so it cannot disagree with them. Needs the
// kernel lock; timers count only once UpdateTimersLocked has marked them pending.
DWORD QueueStatusLocked(ThreadState& t)
{
    DWORD bits = 0;
    if (!t.sent.empty())
        bits |= QS_SENDMESSAGE;
    if (!t.posted.empty() || t.quit)
        bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    for (const MSG& m : t.input)
        bits |= InputBit(m.message);
    if (t.paintBit)
        bits |= QS_PAINT;
    for (const ThreadTimer& timer : t.timers)
        if (timer.pending)
            bits |= QS_TIMER;
    return bits;
}

// Raises the change bit but not the version, which is why GetMessageA tests QS_TIMER separately. A
// timer already pending is passed over, so it does not raise the bit again.
void UpdateTimersLocked(ThreadState& t, Clock::time_point now)
{
    for (ThreadTimer& timer : t.timers)
        if (!timer.pending && timer.due <= now)
        {
            timer.pending = true;
            t.changeBits |= QS_TIMER;
        }
}

Clock::time_point NextTimerLocked(const ThreadState& t)
{
    Clock::time_point next = Clock::time_point::max();
    // Pending timers are left out: their due time is past and would end a wait at once. With none
    // left the result is time_point::max(), which GetMessageA takes as no deadline.
    for (const ThreadTimer& timer : t.timers)
        if (!timer.pending)
            next = std::min(next, timer.due);
    return next;
}

void RunIncomingSends(ThreadState& t)
{
    for (;;)
    {
        std::shared_ptr<SentMessage> sm;
        {
            std::lock_guard<std::mutex> g(KernelLock());
            if (t.sent.empty())
                return;
            sm = t.sent.front();
            t.sent.pop_front();
            // Moved from sent to running in one locked step, so InSendMessage and ReplyMessage see
            // it while its procedure runs. The loop also picks up messages that arrive meanwhile,
            // oldest first.
            t.running.push_back(sm);
        }
        RunSent(t, sm);
    }
}
} // namespace mrv

using namespace mrv;

// Thread id 0 stands for the caller. The call fails if the thread is unknown or already holds
// 10000 posted messages, so a thread that stops reading cannot grow its queue without limit.
BOOL MrvPostMessageToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (threadId == 0)
        threadId = GetCurrentThreadId();
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadState* t = FindThreadLocked(threadId);
    if (!t)
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    if (t->posted.size() >= kMaxPosted)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    t->posted.push_back(MakeMsg(hwnd, message, wParam, lParam));
    Wake(*t, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MrvPostMessageToThread(threadId, nullptr, message, wParam, lParam);
}

BOOL MrvPostInputMessage(DWORD threadId, const MSG* msg)
{
    if (!msg)
        return FALSE;
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadState* t = FindThreadLocked(threadId);
    if (!t)
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    if (t->input.size() >= kMaxPosted)
        return FALSE;
    MSG m = *msg;
    // A time of 0 is filled in with the current tick count; any other is kept.
    if (m.time == 0)
        m.time = GetTickCount();
    t->input.push_back(m);
    Wake(*t, InputBit(m.message));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    ThreadState& t = Current();
    std::lock_guard<std::mutex> g(KernelLock());
    // Quit is a flag, not a queued message, so a second call before retrieval just replaces the
    // exit code.
    t.quit = true;
    t.quitCode = exitCode;
    Wake(t, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    return Peek(Current(), msg, hwnd, filterMin, filterMax, removeFlags, nullptr) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    ThreadState& t = Current();
    for (;;)
    {
        unsigned long seen = 0;
        // The loop ends with FALSE on WM_QUIT, and a null msg gave -1 above, so callers can tell
        // the two apart.
        if (Peek(t, msg, hwnd, filterMin, filterMax, PM_REMOVE, &seen))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // A filtered call may pass over waiting messages, so only an unfiltered one counts as the
        // thread going idle.
        if (!hwnd && !filterMin && !filterMax)
        {
            MrvReportInputIdle();
            GoingIdle(t, QS_ALLINPUT);
        }
        std::unique_lock<std::mutex> lock(KernelLock());
        for (;;)
        {
            UpdateTimersLocked(t, Clock::now());
            // Catches what came in between the search and this lock. If Peek saw version 7 and a
            // post made it 8, the thread searches again instead of sleeping through the message.
            if (t.version != seen || !t.sent.empty() || (t.changeBits & QS_TIMER))
                break;
            Clock::time_point next = NextTimerLocked(t);
            // Tells MrvIsThreadHung that a long silence here is waiting, not hanging.
            t.waitingForMessage = true;
            if (next == Clock::time_point::max())
                t.cv.wait(lock);
            else
                t.cv.wait_until(lock, next);
            t.waitingForMessage = false;
        }
    }
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer with its own procedure bypasses the window procedure, and works without a window
    // too.
    if (msg->message == WM_TIMER && msg->lParam)
    {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd && gWindowDispatcher)
        return gWindowDispatcher(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    return 0;
}

// The low word holds what is queued now, the high word what is new since the last look. For
// QS_TIMER (0x10), a timer just come due gives 0x00100010, and 0x00000010 on the next call if it
// is still unread.
DWORD GetQueueStatus(UINT flags)
{
    ThreadState& t = Current();
    std::lock_guard<std::mutex> g(KernelLock());
    UpdateTimersLocked(t, Clock::now());
    DWORD status = QueueStatusLocked(t);
    DWORD change = t.changeBits;
    t.changeBits &= ~DWORD(flags);
    return ((change & flags) << 16) | (status & flags);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask)
{
    return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask,
                                       waitAll ? MWMO_WAITALL : 0);
}

// A zero timeout is a mere poll, so it skips the idle step.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wakeMask, DWORD flags)
{
    ThreadState& t = Current(); // a queue from now on
    // Only a message loop's wait is idle; one that serves sent messages
    // while it waits for a handle is not.
    if ((wakeMask & QS_POSTMESSAGE) && milliseconds != 0)
        GoingIdle(t, wakeMask);
    return WaitImpl(count, handles, (flags & MWMO_WAITALL) != 0, milliseconds, wakeMask, flags);
}

// A send to the caller's own thread is a direct call and adds nothing to running, so it does not
// count here.
BOOL InSendMessage()
{
    ThreadState& t = Current();
    std::lock_guard<std::mutex> g(KernelLock());
    return !t.running.empty();
}

// Releases the sender of the innermost running message while its procedure carries on. Fails if
// none is running or that one already has its answer.
BOOL ReplyMessage(LRESULT result)
{
    ThreadState& t = Current();
    std::lock_guard<std::mutex> g(KernelLock());
    if (t.running.empty())
        return FALSE;
    SentMessage& sm = *t.running.back();
    if (sm.done)
        return FALSE;
    sm.result = result;
    sm.done = true;
    if (sm.sender)
        sm.sender->cv.notify_one();
    return TRUE;
}

BOOL MrvSendMessageToThread(DWORD threadId, MrvMessageProc proc, HWND hwnd, UINT message,
                            WPARAM wParam, LPARAM lParam, UINT smtoFlags, DWORD timeout,
                            LRESULT* result)
{
    if (result)
        *result = 0;
    std::shared_ptr<ThreadState> self = CurrentShared();
    // On the same thread the procedure is called directly, past the queue; waiting for itself
    // would never end.
    if (threadId == 0 || threadId == self->id)
    {
        MrvMessageProc p = proc ? proc : gWindowDispatcher;
        LRESULT r = p ? p(hwnd, message, wParam, lParam) : 0;
        if (result)
            *result = r;
        return TRUE;
    }
    // Shared by sender and receiver, so the message outlives a sender that gives up on a timeout.
    auto sm = std::make_shared<SentMessage>();
    sm->sender = self;
    sm->proc = proc;
    sm->hwnd = hwnd;
    sm->message = message;
    sm->wParam = wParam;
    sm->lParam = lParam;
    {
        std::lock_guard<std::mutex> g(KernelLock());
        ThreadState* target = FindThreadLocked(threadId);
        if (!target)
        {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        target->sent.push_back(sm);
        Wake(*target, QS_SENDMESSAGE);
    }
    const bool infinite = timeout == INFINITE;
    // For INFINITE the value is a filler, as both uses below test infinite first.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(infinite ? 0 : timeout);
    for (;;)
    {
        // Serving incoming sends while waiting lets two threads send to each other without
        // deadlock. SMTO_BLOCK turns this off.
        if (!(smtoFlags & SMTO_BLOCK))
            RunIncomingSends(*self);
        std::unique_lock<std::mutex> lock(KernelLock());
        if (sm->done)
        {
            sm->sender.reset();
            // Set when the receiving procedure did not return normally.
            if (sm->failed)
            {
                SetLastError(ERROR_INVALID_THREAD_ID);
                return FALSE;
            }
            if (result)
                *result = sm->result;
            return TRUE;
        }
        if (!infinite && Clock::now() >= deadline)
        {
            // The receiver still runs the message later; nobody waits for it.
            sm->sender.reset();
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
        // A send may have arrived after the queue was emptied and before the lock was taken. Its
        // signal is already spent, so it must be noticed here, before the wait.
        if (!(smtoFlags & SMTO_BLOCK) && !self->sent.empty())
            continue;
        if (infinite)
            self->cv.wait(lock);
        else
            self->cv.wait_until(lock, deadline);
    }
}

void MrvSetWindowDispatcher(MrvMessageProc dispatch)
{
    gWindowDispatcher = dispatch;
}

// Returns the former source so that a caller can put it back.
MrvPaintSource MrvSetPaintSource(MrvPaintSource source)
{
    MrvPaintSource previous = gPaintSource;
    gPaintSource = source;
    return previous;
}

void MrvSetQueuePaintBit(DWORD threadId, BOOL needsPaint)
{
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadState* t = FindThreadLocked(threadId);
    if (!t)
        return;
    bool was = t->paintBit;
    t->paintBit = needsPaint != 0;
    // Wakes the thread just on the change from clean to needing paint; setting the bit again or
    // clearing it does not.
    if (t->paintBit && !was)
        Wake(*t, QS_PAINT);
}

void MrvSetIdleHook(MrvIdleHook hook)
{
    gIdleHook.store(hook);
}

void MrvSetGetMessageHook(MrvGetMessageHook hook)
{
    gGetMessageHook = hook;
}

// Setting an existing pair of window and id restarts that timer and drops a tick not yet fetched.
// Periods below 10 ms are raised to 10.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    ThreadState& t = Current();
    std::lock_guard<std::mutex> g(KernelLock());
    elapse = std::max<UINT>(elapse, 10);
    auto due = Clock::now() + std::chrono::milliseconds(elapse);
    auto it = std::find_if(t.timers.begin(), t.timers.end(),
                           [&](const ThreadTimer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it != t.timers.end())
    {
        it->elapse = elapse;
        it->proc = proc;
        it->due = due;
        it->pending = false;
    }
    else
    {
        if (!hwnd)
        {
            // A new thread timer gets an id of its own.
            do
                id = t.nextTimerId++;
            while (std::any_of(t.timers.begin(), t.timers.end(),
                               [&](const ThreadTimer& x) { return !x.hwnd && x.id == id; }));
        }
        t.timers.push_back({hwnd, id, elapse, proc, due, false});
    }
    // No change bit is raised, as nothing is due yet, but the new version ends a recorded idle
    // state and makes GetMessageA work out its next wake time afresh.
    ++t.version;
    t.cv.notify_one();
    return hwnd ? (id ? id : 1) : id;
}

// Acts on the calling thread's timers. WM_TIMER is built from the pending flag at retrieval, so
// erasing the timer also cancels a tick not yet fetched.
BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    ThreadState& t = Current();
    std::lock_guard<std::mutex> g(KernelLock());
    auto it = std::find_if(t.timers.begin(), t.timers.end(),
                           [&](const ThreadTimer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.timers.end())
        return FALSE;
    t.timers.erase(it);
    return TRUE;
}

// Succeeds when the thread has been idle and its version has not moved since. It fails if the
// thread is unknown or has ended, or if the time runs out.
BOOL MrvWaitForThreadIdle(DWORD threadId, DWORD milliseconds)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> lock(KernelLock());
    for (;;)
    {
        // Looked up afresh after every wait: the thread may have ended.
        ThreadState* t = FindThreadLocked(threadId);
        if (!t)
            return FALSE;
        if (t->wentIdle && t->idleVersion == t->version)
            return TRUE;
        if (IdleChanged().wait_until(lock, deadline) == std::cv_status::timeout)
        {
            // One last check, since the thread may have gone idle just as the time ran out.
            t = FindThreadLocked(threadId);
            return t && t->wentIdle && t->idleVersion == t->version ? TRUE : FALSE;
        }
    }
}

// Hung means that more than 5 seconds have passed since the thread last searched its queue and
// that it is not asleep in GetMessageA. An unknown thread is not hung.
BOOL MrvIsThreadHung(DWORD threadId)
{
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadState* t = FindThreadLocked(threadId);
    if (!t || t->waitingForMessage)
        return FALSE;
    return Clock::now() - t->lastLook > std::chrono::seconds(5) ? TRUE : FALSE;
}

void MrvKillWindowTimers(DWORD threadId, HWND hwnd)
{
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadState* t = FindThreadLocked(threadId);
    // A null window must stop here, or it would match and erase the thread's windowless timers.
    if (!t || !hwnd)
        return;
    t->timers.erase(std::remove_if(t->timers.begin(), t->timers.end(),
                                   [&](const ThreadTimer& x) { return x.hwnd == hwnd; }),
                    t->timers.end());
}
