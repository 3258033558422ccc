// Shared state of the kernel objects and message queues. One process-wide
// lock guards every object state and every queue; each thread sleeps on its
// own condition variable, which is woken by whatever it may be waiting for.
#pragma once

#include "platform/kernel.h"
#include "platform/messages.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mrv
{
using Clock = std::chrono::steady_clock;

std::mutex& KernelLock();

struct ThreadState;
struct MutexObject;

struct SentMessage
{
    std::shared_ptr<ThreadState> sender;
    MrvMessageProc proc = nullptr;
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool failed = false;
};

struct ThreadTimer
{
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    Clock::time_point due;
    bool pending;
};

struct ThreadState
{
    DWORD id = 0;
    bool alive = true;
    int priority = THREAD_PRIORITY_NORMAL;
    std::condition_variable cv;

    // Message queue.
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quit = false;
    int quitCode = 0;
    DWORD changeBits = 0;
    bool paintBit = false;
    unsigned long version = 0; // bumped by every change of the queue
    std::vector<ThreadTimer> timers;
    UINT_PTR nextTimerId = 1;
    std::vector<std::shared_ptr<SentMessage>> running; // sends being run, innermost last
    Clock::time_point lastLook = Clock::now();         // of Get/Peek, for hung-thread tests
    bool waitingForMessage = false;                    // blocked in GetMessage
    // The queue's version when the thread last went idle, its idle hook run.
    bool wentIdle = false;
    unsigned long idleVersion = 0;

    std::vector<MutexObject*> ownedMutexes;
};

/// The calling thread's state, made on first use.
ThreadState& Current();
std::shared_ptr<ThreadState> CurrentShared();
/// A live thread by id, or null. Needs the kernel lock.
ThreadState* FindThreadLocked(DWORD id);

/// Queue bits present now. Needs the kernel lock.
DWORD QueueStatusLocked(ThreadState& t);
/// Marks due timers pending. Needs the kernel lock.
void UpdateTimersLocked(ThreadState& t, Clock::time_point now);
/// Earliest due time of a timer not yet pending, or max().
Clock::time_point NextTimerLocked(const ThreadState& t);
/// Runs every message sent to the calling thread by others.
void RunIncomingSends(ThreadState& t);

/// Alternate signal stacks of threads made by CreateThread, once the fault
/// handler is installed.
void InstallThreadAltStack();
void RemoveThreadAltStack();

/// The common wait: objects (any or all) and, when wakeMask is not 0, queue
/// input of that mask. Returns a WAIT_* code; queue input gives
/// WAIT_OBJECT_0 + count.
DWORD WaitImpl(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, DWORD wakeMask,
               DWORD msgFlags);

/// A handle of a child process just started; signalled when it ends.
HANDLE NewProcessHandle(int pid);
/// Calls `act` with the id of a child process that has not been reaped
/// yet, under the kernel lock: neither its id nor its group's can be
/// another process's meanwhile. With `terminatedWith` the child counts as
/// ended by TerminateProcess, with that exit code. False when the handle is
/// no process or the child was reaped.
bool WithUnreapedChild(HANDLE process, const std::function<void(int pid)>& act,
                       const UINT* terminatedWith = nullptr);
/// A child process's id, also once it ended; 0 when the handle is no
/// process.
int ChildProcessId(HANDLE process);

/// This process's id, asked of the system once and again in a forked
/// child: the window handles' and the identities' checks ask it often.
DWORD CurrentProcessId();
} // namespace mrv
