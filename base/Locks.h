// Locks between threads.
//
// GCriticalSection   re-entrant lock of one process; lock_object and
//                    unlock_object are virtual so that subclasses can gate
//                    work (enter/leave reach the lock itself).
// GSingleLock        holds a critical section for a scope.
// GMutex             re-entrant lock with a time-out; unlock by a thread that
//                    does not own it is refused.
// GMutexSingleLock   adopts a mutex the caller has locked; unlocks it at the
//                    end of the scope.
// GSWMRGuard         one writer or many readers. A writer that waits keeps
//                    new readers out (writers are preferred, so a stream of
//                    readers cannot starve them); readers already in finish.
//                    The write side is two calls: WaitToWrite takes the
//                    writer's place and stops new readers, WaitForReaders
//                    waits until the readers have left; DoneWriting ends it.
//                    A reader must not ask to read again while it reads (a
//                    waiting writer would block both).
// Time-outs are in milliseconds; -1 (or `INFINITE`) waits without limit.
#pragma once

#include <cstdint>

class GCriticalSection
{
public:
    GCriticalSection();
    virtual ~GCriticalSection();
    GCriticalSection(const GCriticalSection&) = delete;
    GCriticalSection& operator=(const GCriticalSection&) = delete;

    virtual void lock_object();
    virtual void unlock_object();

    /// The lock itself, whatever a subclass makes of lock_object.
    void enter();
    void leave();
    bool try_enter();

    /// For std::lock_guard and the like: lock_object / unlock_object.
    void lock() { lock_object(); }
    void unlock() { unlock_object(); }

private:
    alignas(8) unsigned char m_storage[48];
};

class GSingleLock
{
public:
    explicit GSingleLock(GCriticalSection& section, bool lockNow = true);
    explicit GSingleLock(GCriticalSection* section, bool lockNow = true);
    ~GSingleLock();
    GSingleLock(const GSingleLock&) = delete;
    GSingleLock& operator=(const GSingleLock&) = delete;

    void lock();
    void unlock();
    bool isLocked() const { return m_locked; }

private:
    GCriticalSection* m_section;
    bool m_locked = false;
};

class GMutex
{
public:
    GMutex();
    virtual ~GMutex();
    GMutex(const GMutex&) = delete;
    GMutex& operator=(const GMutex&) = delete;

    /// True once the calling thread owns the mutex (again, when it already
    /// did); false when the time ran out.
    bool lock(long milliseconds = -1);
    /// Releases one lock of the owning thread; false (and nothing changed)
    /// when the calling thread does not own it.
    bool unlock();
    /// True when the calling thread owns the mutex.
    bool isOwned() const;

private:
    struct Data;
    Data* m_data;
};

class GMutexSingleLock
{
public:
    /// The caller has locked `mutex` (or null: nothing to do).
    explicit GMutexSingleLock(GMutex* mutex) : m_mutex(mutex) {}
    explicit GMutexSingleLock(GMutex& mutex) : m_mutex(&mutex) {}
    ~GMutexSingleLock() { release(); }
    GMutexSingleLock(const GMutexSingleLock&) = delete;
    GMutexSingleLock& operator=(const GMutexSingleLock&) = delete;

    /// Unlocks now rather than at the end of the scope.
    void release()
    {
        if (m_mutex)
            m_mutex->unlock();
        m_mutex = nullptr;
    }

private:
    GMutex* m_mutex;
};

class GSWMRGuard
{
public:
    GSWMRGuard();
    ~GSWMRGuard();
    GSWMRGuard(const GSWMRGuard&) = delete;
    GSWMRGuard& operator=(const GSWMRGuard&) = delete;

    /// First write-side call: becomes the writer (re-entrant for the
    /// writing thread) and closes the door to new readers. False on time-out.
    bool WaitToWrite(long milliseconds = -1);
    /// Second write-side call: waits until the readers inside have left.
    /// False on time-out (the caller is still the writer: DoneWriting).
    bool WaitForReaders(long milliseconds = -1);
    /// Both calls in one.
    bool WaitToWriteAll(long milliseconds = -1);
    void DoneWriting();

    /// Waits until no writer holds or waits for the guard, then counts the
    /// caller as a reader. The writing thread itself may read at once.
    bool WaitToRead(long milliseconds = -1);
    void DoneReading();

    int getReaderCount() const;

private:
    struct Data;
    Data* m_data;
};

/// Scoped sides of a GSWMRGuard.
class GSWMRReadLock
{
public:
    explicit GSWMRReadLock(GSWMRGuard& guard) : m_guard(guard) { m_guard.WaitToRead(-1); }
    ~GSWMRReadLock() { m_guard.DoneReading(); }
    GSWMRReadLock(const GSWMRReadLock&) = delete;
    GSWMRReadLock& operator=(const GSWMRReadLock&) = delete;

private:
    GSWMRGuard& m_guard;
};

class GSWMRWriteLock
{
public:
    explicit GSWMRWriteLock(GSWMRGuard& guard) : m_guard(guard) { m_guard.WaitToWriteAll(-1); }
    ~GSWMRWriteLock() { m_guard.DoneWriting(); }
    GSWMRWriteLock(const GSWMRWriteLock&) = delete;
    GSWMRWriteLock& operator=(const GSWMRWriteLock&) = delete;

private:
    GSWMRGuard& m_guard;
};
