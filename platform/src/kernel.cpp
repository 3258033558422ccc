// Threads, synchronisation objects, processes, waits, TLS, interlocked
// operations, time.
#include "platform/src/broker.h"
#include "platform/src/fileapi_internal.h"
#include "platform/src/kernel_internal.h"

#include "platform/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace mrv
{
// The returned mutex is not recursive. Functions whose names end in Locked expect the caller to
// hold it, and a function that takes it itself must not be called with it held.
std::mutex& KernelLock()
{
    static std::mutex* lock = new std::mutex; // outlives every static destructor
    return *lock;
}

namespace
{
thread_local DWORD tLastError = 0;
/// How often a waiter looks at objects that other processes change.
constexpr std::chrono::milliseconds kSharedLook(2);

// Common base of everything a wait can name. Its fields are read and written under KernelLock, and
// a waiter pairs Signalled with Acquire inside one hold of that lock, so no other thread can take
// the object between the test and the taking.
struct KObject
{
    enum Kind
    {
        Thread,
        Event,
        Mutex,
        Process
    };
    explicit KObject(Kind k) : kind(k) {}
    virtual ~KObject() = default;
    /// Whether t may take the object now.
    virtual bool Signalled(const ThreadState* t) const = 0;
    /// Takes the object; true when it was abandoned.
    virtual bool Acquire(ThreadState*) { return false; }
    /// Undoes what Signalled took when a wait for all objects cannot take all.
    virtual void Untake() {}
    /// True when others than this process may change the state unseen: a
    /// waiter then looks again every kSharedLook.
    virtual bool Polls() const { return false; }

    // Checked before a KObject is cast down to its concrete type.
    Kind kind;
    /// Made by CreateNamed for a name that another process holds.
    bool existedElsewhere = false;
    // Starts at 1 for the handle given to the caller. Waits in progress and helper threads add
    // their own, and ReleaseLocked deletes the object when the count reaches zero.
    int refs = 1;
    std::string name;
    // Threads now inside WaitImpl on this object. A thread that lists the same object twice in a
    // wait for any appears twice, and is removed once for each entry.
    std::vector<ThreadState*> waiters;
};

struct ThreadObject : KObject
{
    ThreadObject() : KObject(Thread) {}
    bool Signalled(const ThreadState*) const override { return ended; }

    std::shared_ptr<ThreadState> state;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    // Stays STILL_ACTIVE until the thread's start routine has returned, so a routine that returns
    // that same value looks as if it were still running.
    DWORD exitCode = STILL_ACTIVE;
    int suspendCount = 0;
    bool ended = false;
};

struct EventObject : KObject
{
    EventObject(bool manual, bool state) : KObject(Event), manual(manual), state(state) {}
    bool Signalled(const ThreadState*) const override { return state; }
    bool Acquire(ThreadState*) override
    {
        // An auto-reset event lets one waiter through per SetEvent: the first to take it clears
        // the state, and others woken by the same notification find it false and sleep again. A
        // manual-reset event stays set until ResetEvent.
        if (!manual)
            state = false;
        return false;
    }
    bool manual;
    bool state;
};

struct ProcessObject : KObject
{
    ProcessObject() : KObject(Process) {}
    bool Signalled(const ThreadState*) const override { return ended; }
    pid_t pid = 0;
    DWORD exitCode = STILL_ACTIVE;
    // Set in the same hold of the lock in which the child is reaped. While it is false under
    // KernelLock, the pid still belongs to the child and may be signalled.
    bool ended = false;
    // Once set, terminateCode is what the exit code becomes, whatever status the child itself ends
    // with.
    bool terminated = false;
    DWORD terminateCode = 0;
};
} // namespace

/// A named mutex is shared by the processes of the window session through
/// its file there: an exclusive lock of byte 0 (of the open file, not the
/// thread) is the ownership across processes, and the byte itself is 1
/// while an owner holds it. A process that ends holding it loses the lock
/// but leaves the 1, so the next owner sees it abandoned. Every holder keeps
/// a shared lock of byte 1: with none left the mutex no longer exists.
struct MutexObject : KObject
{
    MutexObject() : KObject(Mutex) {}
    ~MutexObject() override
    {
        // Closing the last descriptor of the open file also drops its locks, including the shared
        // lock of byte 1 that tells other processes the mutex exists.
        if (file >= 0)
            ::close(file);
    }
    // Testing is not free of effects here: for an unowned named mutex it takes the lock of byte 0
    // and keeps it. The caller must follow with Acquire, or with Untake if it gives up, or other
    // processes stay shut out with no owner.
    bool Signalled(const ThreadState* t) const override
    {
        if (owner == t)
            return true;
        if (owner)
            return false;
        return file < 0 || TakeFile();
    }
    bool Acquire(ThreadState* t) override
    {
        if (owner == t)
        {
            // A repeated take by the owner only deepens the count. Two takes need two calls of
            // ReleaseMutex before anyone else can have it.
            ++count;
            return false;
        }
        owner = t;
        count = 1;
        t->ownedMutexes.push_back(this);
        bool was = abandoned;
        abandoned = false;
        if (file >= 0)
        {
            // The mutex counts as abandoned if a thread of this process ended owning it, or if the
            // byte in the file is still 1 because an owner in another process ended. Mark must be
            // read before SetMark(1) overwrites that evidence.
            was = Mark() != 0 || was;
            SetMark(1);
        }
        return was;
    }
    void Untake() override
    {
        // A mutex that some thread here already owns keeps its file lock. Only a lock taken by a
        // mere test in Signalled is given back.
        if (held && !owner)
            ReleaseFile();
    }
    // While a thread of this process is the owner, the release comes through Notify, so no polling
    // is needed. Without a local owner the holder may be another process, which cannot wake this
    // one.
    bool Polls() const override { return file >= 0 && !owner; }

    /// Takes the file of a named mutex; false when there is none.
    bool ShareAs(const char* name, bool create)
    {
        file = BrokerMutexFile(name, create);
        if (file < 0)
            return false;
        // The shared lock is taken before the probe below, so that another process probing
        // afterwards sees this holder.
        Lock(F_RDLCK, 1, F_OFD_SETLK);
        // Asks whether an exclusive lock of byte 1 would be refused. Locks of the same open file
        // do not conflict with each other, so the shared lock just taken is not reported, and
        // l_type comes back as F_UNLCK when no one else holds one.
        flock other = Range(F_WRLCK, 1);
        existedElsewhere = ::fcntl(file, F_OFD_GETLK, &other) == 0 && other.l_type != F_UNLCK;
        // A new mutex: what an earlier one left does not count.
        if (!existedElsewhere && TakeFile())
        {
            SetMark(0);
            ReleaseFile();
        }
        return true;
    }
    /// Lets the file go: released (the mark cleared) or abandoned.
    void Free(bool released)
    {
        if (file < 0 || !held)
            return;
        // The mark is cleared while byte 0 is still locked. Unlocking first would let another
        // process take the mutex, read the leftover 1 and report an orderly release as
        // abandonment.
        if (released)
            SetMark(0);
        ReleaseFile();
    }

    ThreadState* owner = nullptr;
    int count = 0;
    bool abandoned = false;
    int file = -1;
    // Whether this object has the lock of byte 0. It is mutable because the const test Signalled
    // may take the lock.
    mutable bool held = false;

private:
    static flock Range(short type, off_t start)
    {
        flock range{};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = start;
        range.l_len = 1;
        return range;
    }
    bool Lock(short type, off_t start, int command) const
    {
        flock range = Range(type, start);
        return ::fcntl(file, command, &range) == 0;
    }
    bool TakeFile() const
    {
        // F_OFD_SETLK does not block: if another process has the byte the call fails and held
        // stays false. This matters because it runs under KernelLock, where blocking would stop
        // the other threads that need the lock.
        if (!held)
            held = Lock(F_WRLCK, 0, F_OFD_SETLK);
        return held;
    }
    void ReleaseFile() const
    {
        Lock(F_UNLCK, 0, F_OFD_SETLK);
        held = false;
    }
    unsigned char Mark() const
    {
        unsigned char mark = 0;
        // A new, still empty file gives a read of 0 bytes, which counts as not marked.
        return ::pread(file, &mark, 1, 0) == 1 ? mark : 0;
    }
    void SetMark(unsigned char mark) const { (void)!::pwrite(file, &mark, 1, 0); }
};

namespace
{
struct Registry
{
    // The addresses that are valid as kernel object handles. A handle is looked up here before it
    // is dereferenced.
    std::unordered_set<KObject*> live;
    // One name space for all kinds, so an event and a mutex cannot share a name. An entry holds no
    // reference; ReleaseLocked removes it when the object goes.
    std::map<std::string, KObject*> names;
    std::unordered_map<DWORD, std::shared_ptr<ThreadState>> threads;
    DWORD nextThreadId = 1000;
};

Registry& Reg()
{
    static Registry* r = new Registry; // outlives every static destructor
    return *r;
}

// A marker and not an address: it must be compared for before a handle is resolved, and it is
// never dereferenced. Closing it does nothing.
HANDLE const kCurrentThreadPseudo = reinterpret_cast<HANDLE>(LONG_PTR(-2));

void Notify(KObject* o)
{
    // Wakes the waiters without handing the object to any of them. Each tests the state again
    // under KernelLock, so a wake that finds nothing to take is harmless. Every thread has its own
    // condition variable, hence notify_one for each.
    for (ThreadState* w : o->waiters)
        w->cv.notify_one();
}

KObject* ResolveLocked(HANDLE h)
{
    // The cast value is only used as a search key until it is found in the live set, so a null
    // handle, a closed one or a handle of another sort gives null instead of being read through.
    auto* o = static_cast<KObject*>(h);
    return Reg().live.count(o) ? o : nullptr;
}

void ReleaseLocked(KObject* o)
{
    if (--o->refs > 0)
        return;
    Reg().live.erase(o);
    if (!o->name.empty())
    {
        auto it = Reg().names.find(o->name);
        // The entry is removed only if it still refers to this very object.
        if (it != Reg().names.end() && it->second == o)
            Reg().names.erase(it);
    }
    delete o;
}

HANDLE AddLocked(KObject* o)
{
    Reg().live.insert(o);
    return o;
}

/// Ends a thread's life as seen by others: answers its pending sends with
/// failure, abandons its mutexes and forgets its id.
void RetireLocked(ThreadState& t)
{
    // Makes a second call harmless. A thread made by CreateThread is retired at the end of
    // ThreadMain, and StateRetirer calls this again when its thread-local storage is torn down.
    if (!t.alive)
        return;
    t.alive = false;
    for (auto& sm : t.sent)
    {
        // The result is set before the sender is woken, so that a sender blocked on this message
        // finds it done and failed instead of waiting for a thread that is gone.
        sm->done = true;
        sm->failed = true;
        if (sm->sender)
            sm->sender->cv.notify_one();
    }
    t.sent.clear();
    for (MutexObject* m : t.ownedMutexes)
    {
        if (m->owner == &t)
        {
            m->owner = nullptr;
            m->count = 0;
            m->abandoned = true;
            // Passing false leaves the mark at 1 in the file, so an owner in another process
            // learns of the abandonment as well. The abandoned flag above covers mutexes that have
            // no file.
            m->Free(false);
            Notify(m);
        }
    }
    t.ownedMutexes.clear();
    auto it = Reg().threads.find(t.id);
    if (it != Reg().threads.end() && it->second.get() == &t)
        Reg().threads.erase(it);
}

// The thread's state lives on the heap behind a plain pointer. The main
// thread's thread-local destructors run at exit before the process's exit
// handlers, and those (plug-ins detaching, waiting on their threads) still
// run on the main thread with its state, so that state is kept.
thread_local std::shared_ptr<ThreadState>* tState = nullptr;
struct StateRetirer
{
    ~StateRetirer()
    {
        // On Linux the main thread's id equals the process id. Its state is left alone for the
        // exit handlers that still run on it.
        if (!tState || gettid() == getpid())
            return;
        if (*tState)
        {
            std::lock_guard<std::mutex> g(KernelLock());
            RetireLocked(**tState);
        }
        delete tState;
        tState = nullptr;
    }
};
thread_local StateRetirer tRetirer;

/// The calling thread's state slot, empty until its state is made.
std::shared_ptr<ThreadState>& CurrentSlot()
{
    if (!tState)
    {
        // The mention of tRetirer below has an effect: a thread-local object is sure to be
        // constructed in a thread, and so to have its destructor run there, only if that thread
        // uses it.
        tState = new std::shared_ptr<ThreadState>();
        (void)&tRetirer; // retires the state when the thread ends
    }
    return *tState;
}
// Null on the main thread and on threads not started by CreateThread, which therefore cannot wait
// on their own pseudo handle.
thread_local ThreadObject* tThreadObject = nullptr;
// The id alone, readable without constructing anything (the fault handler).
thread_local DWORD tKnownId = 0;

std::shared_ptr<ThreadState> NewStateLocked()
{
    auto s = std::make_shared<ThreadState>();
    // Ids count up from 1000 and the same counter serves every thread, so 0 is free to mean that
    // there is no id.
    s->id = Reg().nextThreadId++;
    Reg().threads[s->id] = s;
    return s;
}
} // namespace

std::shared_ptr<ThreadState> CurrentShared()
{
    // Creates the state on first use and takes KernelLock to do so. A thread that may not have a
    // state yet must therefore call this, or Current, before it locks, or it deadlocks on itself.
    if (!CurrentSlot())
    {
        std::lock_guard<std::mutex> g(KernelLock());
        CurrentSlot() = NewStateLocked();
        tKnownId = CurrentSlot()->id;
    }
    return CurrentSlot();
}

DWORD KnownThreadId()
{
    return tKnownId;
}

ThreadState& Current()
{
    if (!CurrentSlot())
        CurrentShared();
    return *CurrentSlot();
}

ThreadState* FindThreadLocked(DWORD id)
{
    auto it = Reg().threads.find(id);
    // The plain pointer is kept alive by the registry only, so it should be used while KernelLock
    // is held: once the lock is dropped the thread may retire and its state be freed.
    return it == Reg().threads.end() || !it->second->alive ? nullptr : it->second.get();
}

// The one wait behind the object waits. It registers the thread with each object, then loops under
// KernelLock: test and take, check for messages if wakeMask asks for them, check the time, sleep.
// The lock is released only while sleeping, so a change made under the lock cannot slip in between
// the test and the sleep.
DWORD WaitImpl(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, DWORD wakeMask,
               DWORD msgFlags)
{
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Fetched before the lock is taken, because making the state needs the same lock.
    ThreadState& t = Current();
    std::unique_lock<std::mutex> lock(KernelLock());
    std::vector<KObject*> objects(count);
    for (DWORD i = 0; i < count; ++i)
    {
        // Resolving all handles comes before any reference is added, so a bad handle can return at
        // once with nothing to undo.
        KObject* o = handles[i] == kCurrentThreadPseudo ? tThreadObject : ResolveLocked(handles[i]);
        if (!o)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects[i] = o;
    }
    // A wait for all must name distinct objects. An auto-reset event listed twice would pass both
    // tests although its single state can be taken only once.
    if (waitAll)
        for (DWORD i = 0; i < count; ++i)
            for (DWORD j = i + 1; j < count; ++j)
                if (objects[i] == objects[j])
                {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    // Hold the objects so that a CloseHandle elsewhere cannot free them.
    for (KObject* o : objects)
    {
        // The reference keeps the object, and the entry in waiters makes Notify reach this thread.
        // Both are undone for each entry after the loop, so every way out of the loop has to go
        // through there.
        ++o->refs;
        o->waiters.push_back(&t);
    }
    const bool infinite = milliseconds == INFINITE;
    // Fixed once, so that wakes which lead to nothing do not lengthen the wait. With INFINITE the
    // value is not used.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);
    DWORD result = WAIT_TIMEOUT;
    for (;;)
    {
        bool done = false;
        if (waitAll && count > 0)
        {
            // Two passes: nothing is acquired until every object has tested as takeable, so an
            // auto-reset event is not consumed by a wait that goes on. all_of stops at the first
            // refusal, by which time file locks of named mutexes may have been taken; Untake
            // returns those.
            bool all = std::all_of(objects.begin(), objects.end(),
                                   [&](KObject* o) { return o->Signalled(&t); });
            if (!all)
                for (KObject* o : objects)
                    o->Untake();
            if (all)
            {
                // Every object is acquired, and the index of the first abandoned one is reported:
                // if objects 1 and 2 of three were abandoned the result is WAIT_ABANDONED_0 + 1.
                int abandoned = -1;
                for (DWORD i = 0; i < count; ++i)
                    if (objects[i]->Acquire(&t) && abandoned < 0)
                        abandoned = int(i);
                result = abandoned >= 0 ? WAIT_ABANDONED_0 + DWORD(abandoned) : WAIT_OBJECT_0;
                done = true;
            }
        }
        else
        {
            for (DWORD i = 0; i < count && !done; ++i)
                if (objects[i]->Signalled(&t))
                {
                    // The lowest index that can be taken wins, and objects after it are neither
                    // tested nor changed.
                    result = objects[i]->Acquire(&t) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
                    done = true;
                }
        }
        Clock::time_point wake = infinite ? Clock::time_point::max() : deadline;
        // Messages are considered only if no object satisfied the wait, so objects take precedence
        // when both are ready.
        if (!done && wakeMask)
        {
            Clock::time_point now = Clock::now();
            UpdateTimersLocked(t, now);
            // Without MWMO_INPUTAVAILABLE only the recorded change bits count, so messages that
            // were already looked at do not end the wait. With it, the present content of the
            // queue does.
            DWORD bits = (msgFlags & MWMO_INPUTAVAILABLE) ? QueueStatusLocked(t) : t.changeBits;
            // A waiting send is news however often the queue was looked at
            // since it came: its sender is blocked until it is run.
            if (!t.sent.empty())
                bits |= QS_SENDMESSAGE;
            if (bits & wakeMask)
            {
                // A message is reported as the index just past the handles: with three handles the
                // result is WAIT_OBJECT_0 + 3, and with none it is WAIT_OBJECT_0.
                result = WAIT_OBJECT_0 + count;
                done = true;
            }
            else if (wakeMask & QS_TIMER)
                wake = std::min(wake, NextTimerLocked(t));
        }
        if (done)
            break;
        // Comes after the tests, so a wait of 0 milliseconds still looks once and can succeed, and
        // an object that became ready just as the time ran out is still taken.
        if (!infinite && Clock::now() >= deadline)
        {
            result = WAIT_TIMEOUT;
            break;
        }
        // Limits the sleep when some object may change without a notification. Polls is asked on
        // each round because a named mutex needs it only while no thread of this process owns it.
        if (std::any_of(objects.begin(), objects.end(), [](KObject* o) { return o->Polls(); }))
            wake = std::min(wake, Clock::now() + kSharedLook);
        if (wake == Clock::time_point::max())
            t.cv.wait(lock);
        else
            t.cv.wait_until(lock, wake);
    }
    for (KObject* o : objects)
    {
        auto it = std::find(o->waiters.begin(), o->waiters.end(), &t);
        if (it != o->waiters.end())
            o->waiters.erase(it);
        // May delete the object if its last handle was closed during the wait.
        ReleaseLocked(o);
    }
    return result;
}
} // namespace mrv

using namespace mrv;

DWORD GetLastError()
{
    return tLastError;
}

void SetLastError(DWORD error)
{
    tLastError = error;
}

namespace
{
struct SystemText
{
    DWORD code;
    const char* text;
};
// The texts of the codes the platform sets.
const SystemText kSystemTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {11, "An attempt was made to load a program with an incorrect format."},
    {13, "The data is invalid."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of "
         "the file."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {131, "An attempt was made to move the file pointer before the beginning of the file."},
    {145, "The directory is not empty."},
    {158, "The segment is already unlocked."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {232, "The pipe is being closed."},
    {267, "The directory name is invalid."},
    {1460, "This operation returned because the timeout period expired."},
};
} // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*)
{
    // Supports the system texts alone: any other flag gives 0, as does a code missing from the
    // table, and the buffer is then left untouched.
    if ((flags & ~DWORD(FORMAT_MESSAGE_IGNORE_INSERTS)) != FORMAT_MESSAGE_FROM_SYSTEM || !buffer ||
        size == 0)
        return 0;
    for (const SystemText& t : kSystemTexts)
        if (t.code == messageId)
        {
            // The text is cut to leave room for the terminator, which the result does not count.
            // For code 5 and a size of 10, nine characters are copied, "Access is", and 9 is
            // returned.
            const size_t length = std::min<size_t>(std::strlen(t.text), size - 1);
            std::memcpy(buffer, t.text, length);
            buffer[length] = '\0';
            return DWORD(length);
        }
    return 0;
}

BOOL CloseHandle(HANDLE object)
{
    if (object == kCurrentThreadPseudo)
        return TRUE;
    {
        // The lock covers only the kernel objects and is released before the file and mapping
        // handles are tried.
        std::lock_guard<std::mutex> g(KernelLock());
        if (KObject* o = ResolveLocked(object))
        {
            ReleaseLocked(o);
            return TRUE;
        }
    }
    if (CloseFileHandle(object) || CloseMappingHandle(object))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// ---- processes ---------------------------------------------------------------

namespace mrv
{
// The pid must be a child of this process that nothing else waits for, since the thread started
// here is what collects its exit status.
HANDLE NewProcessHandle(int pid)
{
    auto* p = new ProcessObject;
    p->pid = pid;
    p->refs = 2; // the handle and the reaper
    {
        std::lock_guard<std::mutex> g(KernelLock());
        AddLocked(p);
    }
    std::thread(
        [p]
        {
            // Waits without reaping, so that the id stays the child's while
            // TerminateProcess may still signal it.
            siginfo_t info{};
            while (waitid(P_PID, id_t(p->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
            {
            }
            // The child has ended but is not yet reaped. Taking the lock before waitpid means that
            // whoever holds it and sees ended as false can signal the pid without hitting a new
            // process that was given the same number.
            std::lock_guard<std::mutex> g(KernelLock());
            int status = 0;
            pid_t r;
            while ((r = waitpid(p->pid, &status, 0)) < 0 && errno == EINTR)
            {
            }
            // A requested termination reports the code its caller chose. Otherwise an ordinary
            // exit gives its status, and a death by signal gives 128 plus the signal number, so
            // SIGKILL, which is 9, gives 137.
            if (p->terminated)
                p->exitCode = p->terminateCode;
            else if (r == p->pid && WIFEXITED(status))
                p->exitCode = DWORD(WEXITSTATUS(status));
            else if (r == p->pid && WIFSIGNALED(status))
                p->exitCode = DWORD(128 + WTERMSIG(status));
            else
                p->exitCode = 0;
            p->ended = true;
            Notify(p);
            ReleaseLocked(p);
        })
        .detach();
    return p;
}

bool WithUnreapedChild(HANDLE process, const std::function<void(int pid)>& act,
                       const UINT* terminatedWith)
{
    // The lock is held while act runs, which keeps the pid from being reaped under it. act must
    // therefore not call anything that takes KernelLock.
    std::lock_guard<std::mutex> g(KernelLock());
    KObject* o = ResolveLocked(process);
    if (!o || o->kind != KObject::Process)
        return false;
    auto* p = static_cast<ProcessObject*>(o);
    // The reaper takes the lock before it reaps.
    if (p->ended)
        return false;
    // The first termination code is kept; a later request still runs act but does not change the
    // code.
    if (terminatedWith && !p->terminated)
    {
        p->terminated = true;
        p->terminateCode = *terminatedWith;
    }
    act(p->pid);
    return true;
}

int ChildProcessId(HANDLE process)
{
    std::lock_guard<std::mutex> g(KernelLock());
    KObject* o = ResolveLocked(process);
    // The number is returned even after the child has been reaped, so it identifies the process
    // but is no licence to signal it; WithUnreapedChild is for that.
    return o && o->kind == KObject::Process ? static_cast<ProcessObject*>(o)->pid : 0;
}
} // namespace mrv

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    std::lock_guard<std::mutex> g(KernelLock());
    KObject* o = ResolveLocked(process);
    if (!o || o->kind != KObject::Process || !exitCode)
    {
        SetLastError(o && o->kind == KObject::Process ? ERROR_INVALID_PARAMETER
                                                      : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = static_cast<ProcessObject*>(o)->exitCode;
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    ProcessObject* p = nullptr;
    {
        std::lock_guard<std::mutex> g(KernelLock());
        KObject* o = ResolveLocked(process);
        if (!o || o->kind != KObject::Process)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        p = static_cast<ProcessObject*>(o);
        // The first request decides. A repeat while the child is still running returns TRUE
        // without another signal or a new exit code.
        if (p->ended || p->terminated)
        {
            if (p->ended)
                SetLastError(ERROR_ACCESS_DENIED);
            return p->terminated;
        }
        p->terminated = true;
        p->terminateCode = exitCode;
        ::kill(p->pid, SIGTERM);
        // The reference for the watching thread below, taken before the lock is dropped so that a
        // CloseHandle in between cannot free the object.
        ++p->refs;
    }
    // A process that does not end when asked is killed.
    std::thread(
        [p]
        {
            // Looks 100 times, 50 milliseconds apart, so the child has about five seconds to act
            // on SIGTERM. The lock is not held during the sleep, as the reaper needs it to record
            // the end.
            for (int i = 0; i < 100; ++i)
            {
                {
                    std::lock_guard<std::mutex> g(KernelLock());
                    if (p->ended)
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            std::lock_guard<std::mutex> g(KernelLock());
            // Tested again under the lock: if ended is false here the child is not reaped, and
            // SIGKILL cannot reach a stranger.
            if (!p->ended)
                ::kill(p->pid, SIGKILL);
            ReleaseLocked(p);
        })
        .detach();
    return TRUE;
}

// ---- threads ---------------------------------------------------------------

namespace
{
void* ThreadMain(void* arg)
{
    auto* to = static_cast<ThreadObject*>(arg);
    {
        std::unique_lock<std::mutex> lock(KernelLock());
        // The slot shares ownership of the state, so it outlives the thread object if the handle
        // is closed and the object deleted while the thread is still winding down.
        CurrentSlot() = to->state;
        tKnownId = to->state->id;
        tThreadObject = to;
        // A thread created suspended is a real thread that sleeps here before calling its start
        // routine, until ResumeThread brings the count to zero.
        to->state->cv.wait(lock, [&] { return to->suspendCount == 0; });
    }
    InstallThreadAltStack();
    DWORD code = to->start(to->parameter);
    RemoveThreadAltStack();
    std::lock_guard<std::mutex> g(KernelLock());
    // Retiring, storing the exit code and setting ended happen in one hold of the lock. Whoever
    // sees the thread as ended also finds its exit code in place and its mutexes given up.
    RetireLocked(*to->state);
    to->exitCode = code;
    to->ended = true;
    Notify(to);
    tThreadObject = nullptr;
    ReleaseLocked(to); // the running thread's own reference
    return nullptr;
}

ThreadObject* ThreadOfLocked(HANDLE h)
{
    KObject* o = h == kCurrentThreadPseudo ? tThreadObject : ResolveLocked(h);
    return o && o->kind == KObject::Thread ? static_cast<ThreadObject*>(o) : nullptr;
}
} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId)
{
    if (!start)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* to = new ThreadObject;
    to->start = start;
    to->parameter = parameter;
    to->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    // Both references are counted before the thread exists. If the caller closes the handle at
    // once, the running thread still has a valid object.
    to->refs = 2; // the handle and the running thread
    {
        std::lock_guard<std::mutex> g(KernelLock());
        // The creator makes the state, not the new thread, so the id can be returned at once and
        // used while the thread is still suspended.
        to->state = NewStateLocked();
        AddLocked(to);
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads. Their end is learnt from the thread object, which is what waits
    // look at.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Zero keeps the default size and smaller requests are raised: 64 KiB becomes 256 KiB.
    if (stackSize > 0)
        pthread_attr_setstacksize(&attr, std::max<size_t>(stackSize, 256 * 1024));
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, ThreadMain, to);
    pthread_attr_destroy(&attr);
    std::lock_guard<std::mutex> g(KernelLock());
    if (rc != 0)
    {
        // No thread ever ran, so the reference meant for it will not be released. The object is
        // removed and deleted outright instead of going through ReleaseLocked.
        RetireLocked(*to->state);
        Reg().live.erase(to);
        delete to;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = to->state->id;
    return to;
}

DWORD ResumeThread(HANDLE thread)
{
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadObject* to = ThreadOfLocked(thread);
    if (!to)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return DWORD(-1);
    }
    // The result is the count before the call: 1 means that this call let the thread start, and 0
    // means that it was not suspended.
    DWORD previous = DWORD(to->suspendCount);
    if (to->suspendCount > 0 && --to->suspendCount == 0)
        to->state->cv.notify_one();
    return previous;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    std::lock_guard<std::mutex> g(KernelLock());
    if (thread == kCurrentThreadPseudo)
    {
        // The state is made in place because CurrentShared would take KernelLock, which is already
        // held here.
        if (!CurrentSlot())
        {
            CurrentSlot() = NewStateLocked();
            tKnownId = CurrentSlot()->id;
        }
        // The priority is only recorded for GetThreadPriority to read back; the scheduler is not
        // told.
        CurrentSlot()->priority = priority;
        return TRUE;
    }
    ThreadObject* to = ThreadOfLocked(thread);
    if (!to)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    to->state->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    if (thread == kCurrentThreadPseudo)
        return Current().priority;
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadObject* to = ThreadOfLocked(thread);
    if (!to)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return to->state->priority;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadObject* to = ThreadOfLocked(thread);
    if (!to || !exitCode)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = to->exitCode;
    return TRUE;
}

DWORD GetThreadId(HANDLE thread)
{
    if (thread == kCurrentThreadPseudo)
        return Current().id;
    std::lock_guard<std::mutex> g(KernelLock());
    ThreadObject* to = ThreadOfLocked(thread);
    // Gives 0 for a handle that is not a thread's, without setting the last error.
    return to ? to->state->id : 0;
}

HANDLE GetCurrentThread()
{
    return kCurrentThreadPseudo;
}

DWORD GetCurrentThreadId()
{
    return Current().id;
}

namespace mrv
{
namespace
{
// Zero means not cached. Relaxed order is enough because the number stands alone and any thread
// that misses it computes the same one.
std::atomic<DWORD> gProcessId{0};

void ForgetProcessId()
{
    gProcessId.store(0, std::memory_order_relaxed);
}
} // namespace

DWORD CurrentProcessId()
{
    DWORD id = gProcessId.load(std::memory_order_relaxed);
    if (id == 0)
    {
        // After a fork the child would inherit the parent's cached id, so a handler clears it
        // there. It is registered once; if that fails the id is never cached and each call asks
        // getpid.
        static const bool watched = pthread_atfork(nullptr, nullptr, &ForgetProcessId) == 0;
        id = DWORD(getpid());
        if (watched)
            gProcessId.store(id, std::memory_order_relaxed);
    }
    return id;
}
} // namespace mrv

DWORD GetCurrentProcessId()
{
    return mrv::CurrentProcessId();
}

// ---- TLS -------------------------------------------------------------------

namespace
{
constexpr DWORD kTlsSlots = 1088;
struct TlsTable
{
    std::mutex lock;
    bool used[kTlsSlots] = {};
    // Counts how often a slot was handed out. A stored value is valid only if it carries the
    // current count, which spares TlsAlloc from visiting every thread's values.
    unsigned generation[kTlsSlots] = {};
};
TlsTable& Tls()
{
    static TlsTable* t = new TlsTable;
    return *t;
}
struct TlsValue
{
    unsigned generation = 0;
    LPVOID value = nullptr;
};
// Grows when a thread first stores at a higher index. Entries added on the way have generation 0
// and a null value, so they read as null.
thread_local std::vector<TlsValue> tTls;
} // namespace

DWORD TlsAlloc()
{
    TlsTable& t = Tls();
    std::lock_guard<std::mutex> g(t.lock);
    for (DWORD i = 0; i < kTlsSlots; ++i)
        if (!t.used[i])
        {
            t.used[i] = true;
            // If slot 3 is given out with generation 1, freed and given out again, it has
            // generation 2, and a value that some thread stored under 1 no longer matches in
            // TlsGetValue.
            ++t.generation[i]; // values left by an earlier user read as null
            return i;
        }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index)
{
    TlsTable& t = Tls();
    std::lock_guard<std::mutex> g(t.lock);
    if (index >= kTlsSlots || !t.used[index])
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t.used[index] = false;
    return TRUE;
}

LPVOID TlsGetValue(DWORD index)
{
    if (index >= kTlsSlots)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Null is also a legitimate value, so success clears the last error to let the caller tell it
    // from a failure.
    SetLastError(ERROR_SUCCESS);
    if (index >= tTls.size())
        return nullptr;
    unsigned gen;
    {
        TlsTable& t = Tls();
        std::lock_guard<std::mutex> g(t.lock);
        gen = t.generation[index];
    }
    return tTls[index].generation == gen ? tTls[index].value : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
    TlsTable& t = Tls();
    unsigned gen;
    {
        std::lock_guard<std::mutex> g(t.lock);
        if (index >= kTlsSlots || !t.used[index])
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Read in the same hold of the lock that confirms the slot is in use, so the value is tied
        // to that allocation. Storing it needs no lock, since tTls belongs to this thread.
        gen = t.generation[index];
    }
    if (index >= tTls.size())
        tTls.resize(index + 1);
    tTls[index] = {gen, value};
    return TRUE;
}

// ---- interlocked -------------------------------------------------------------

LONG InterlockedIncrement(LONG volatile* target)
{
    // Returns the new value, as InterlockedDecrement does, whereas InterlockedExchangeAdd returns
    // the value from before the addition.
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* target)
{
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchangeAdd(LONG volatile* target, LONG value)
{
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand)
{
    // On a mismatch the builtin writes the value it found into comparand; on a match comparand
    // already equals it. Either way the old value is returned. With comparand 5 and exchange 9, a
    // target of 5 becomes 9 and 5 is returned, while a target of 7 stays and 7 is returned.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comparand;
}

LPVOID InterlockedExchangePointer(LPVOID volatile* target, LPVOID value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LPVOID InterlockedCompareExchangePointer(LPVOID volatile* target, LPVOID exchange, LPVOID comparand)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comparand;
}

// ---- critical sections -------------------------------------------------------

namespace
{
// The lock is built inside the caller's structure, so it has to fit there.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::storage));
std::recursive_mutex& CsLock(LPCRITICAL_SECTION cs)
{
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage));
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    // Starts the life of the mutex in raw storage, so this must run before any other use of the
    // section. DeleteCriticalSection ends it, and by then no thread may hold it.
    new (section->storage) std::recursive_mutex;
    section->owner = 0;
    section->recursion = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD)
{
    InitializeCriticalSection(section);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    CsLock(section).~recursive_mutex();
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    CsLock(section).lock();
    // owner and recursion are written only while the lock is held, so they need no protection of
    // their own. They mirror the recursive mutex, which does the actual counting.
    section->owner = GetCurrentThreadId();
    ++section->recursion;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (!CsLock(section).try_lock())
        return FALSE;
    section->owner = GetCurrentThreadId();
    ++section->recursion;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    // The bookkeeping comes before the unlock; done afterwards it could overwrite what the next
    // owner has just written.
    if (--section->recursion == 0)
        section->owner = 0;
    CsLock(section).unlock();
}

// ---- events and mutexes ------------------------------------------------------

namespace
{
/// Finds or makes a named object of a kind. make is called under the lock.
template <class Make> HANDLE CreateNamed(LPCSTR name, KObject::Kind kind, Make make)
{
    // The lock spans both the search and the registration, so two threads asking for the same new
    // name get one object. make must not take KernelLock itself.
    std::lock_guard<std::mutex> g(KernelLock());
    if (name && *name)
    {
        auto it = Reg().names.find(name);
        if (it != Reg().names.end())
        {
            if (it->second->kind != kind)
            {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            // An existing object is shared as it is: the caller gets another reference, and the
            // initial settings it asked for are ignored.
            ++it->second->refs;
            SetLastError(ERROR_ALREADY_EXISTS);
            return it->second;
        }
    }
    KObject* o = make();
    if (name && *name)
    {
        o->name = name;
        Reg().names[o->name] = o;
    }
    SetLastError(o->existedElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return AddLocked(o);
}

HANDLE OpenNamed(LPCSTR name, KObject::Kind kind)
{
    std::lock_guard<std::mutex> g(KernelLock());
    // A null name is treated as not found. So is an empty one, as CreateNamed registers no object
    // under it.
    auto it = name ? Reg().names.find(name) : Reg().names.end();
    if (it == Reg().names.end())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (it->second->kind != kind)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++it->second->refs;
    return it->second;
}

EventObject* EventOfLocked(HANDLE h)
{
    KObject* o = ResolveLocked(h);
    return o && o->kind == KObject::Event ? static_cast<EventObject*>(o) : nullptr;
}
} // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateNamed(name, KObject::Event,
                       [&] { return new EventObject(manualReset != 0, initialState != 0); });
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name)
{
    return OpenNamed(name, KObject::Event);
}

BOOL SetEvent(HANDLE event)
{
    std::lock_guard<std::mutex> g(KernelLock());
    EventObject* e = EventOfLocked(event);
    if (!e)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->state = true;
    Notify(e);
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    std::lock_guard<std::mutex> g(KernelLock());
    EventObject* e = EventOfLocked(event);
    if (!e)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // No waiter is woken, since clearing an event cannot complete a wait.
    e->state = false;
    return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    // Made before CreateNamed takes the lock that creating the state would need.
    ThreadState& t = Current();
    return CreateNamed(name, KObject::Mutex,
                       [&]
                       {
                           // If ShareAs finds no file, the mutex still works, but only among the
                           // threads of this process. For a named one, the call of Signalled
                           // before Acquire is what takes the file lock, so it cannot be left out.
                           auto* m = new MutexObject;
                           if (name && *name)
                               m->ShareAs(name, true);
                           // An existing mutex is not taken.
                           if (initialOwner && !m->existedElsewhere && m->Signalled(&t))
                               m->Acquire(&t);
                           return m;
                       });
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name)
{
    if (HANDLE known = OpenNamed(name, KObject::Mutex))
        return known;
    if (GetLastError() != ERROR_FILE_NOT_FOUND || !name || !*name)
        return nullptr;
    // A mutex that another process of the session holds.
    std::lock_guard<std::mutex> g(KernelLock());
    // Searched again because the lock was dropped after OpenNamed, and another thread may have
    // registered the name meanwhile. A second object would split one mutex into two within this
    // process.
    if (auto it = Reg().names.find(name); it != Reg().names.end())
    {
        if (it->second->kind != KObject::Mutex)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        ++it->second->refs;
        return it->second;
    }
    auto* m = new MutexObject;
    // Finding the file is not enough: unless another process holds the mutex, the name counts as
    // gone. Deleting the object closes the file.
    if (!m->ShareAs(name, false) || !m->existedElsewhere)
    {
        delete m;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    m->name = name;
    Reg().names[m->name] = m;
    SetLastError(ERROR_SUCCESS);
    return AddLocked(m);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    ThreadState& t = Current();
    std::lock_guard<std::mutex> g(KernelLock());
    KObject* o = ResolveLocked(mutex);
    if (!o || o->kind != KObject::Mutex)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* m = static_cast<MutexObject*>(o);
    // Only the owning thread may release. Another thread of the same process is refused even with
    // a valid handle.
    if (m->owner != &t)
    {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // The mutex is free only when each take is matched. Then the owner is cleared, the file let go
    // with its mark cleared, and the local waiters woken; other processes notice when they next
    // look.
    if (--m->count == 0)
    {
        m->owner = nullptr;
        m->Free(true);
        auto it = std::find(t.ownedMutexes.begin(), t.ownedMutexes.end(), m);
        if (it != t.ownedMutexes.end())
            t.ownedMutexes.erase(it);
        Notify(m);
    }
    return TRUE;
}

// ---- waits and time ------------------------------------------------------------

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    return WaitImpl(1, &object, false, milliseconds, 0, 0);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitImpl(count, objects, waitAll != 0, milliseconds, 0, 0);
}

void Sleep(DWORD milliseconds)
{
    // Zero only yields the processor. pause returns whenever a signal has been handled, so the
    // endless sleep has to call it in a loop.
    if (milliseconds == 0)
        sched_yield();
    else if (milliseconds == INFINITE)
        for (;;)
            pause();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds of a clock that setting the date does not move: 5 s and 250000000 ns give 5250.
    // The cast keeps the low 32 bits, so the count wraps to zero about every 49.7 days; unsigned
    // differences stay right across one wrap.
    return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Counts nanoseconds, which is why QueryPerformanceFrequency reports 1000000000 per second.
    // The two must be changed together.
    count->QuadPart = LONGLONG(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The day of the
    // week starts with Sunday as 0 in both structures.
    time->wYear = WORD(local.tm_year + 1900);
    time->wMonth = WORD(local.tm_mon + 1);
    time->wDayOfWeek = WORD(local.tm_wday);
    time->wDay = WORD(local.tm_mday);
    time->wHour = WORD(local.tm_hour);
    time->wMinute = WORD(local.tm_min);
    time->wSecond = WORD(local.tm_sec);
    time->wMilliseconds = WORD(now.tv_nsec / 1000000);
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...)
{
    if (!buffer || !format)
        return 0;
    va_list args;
    va_start(args, format);
    // At most 1024 characters and a terminator are written, so the buffer must have room for 1025
    // bytes unless the caller knows the text is shorter.
    int n = std::vsnprintf(buffer, 1025, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so a text of 2000 characters is
    // reported as the 1024 actually stored. A formatting error gives 0.
    return n < 0 ? 0 : std::min(n, 1024);
}
