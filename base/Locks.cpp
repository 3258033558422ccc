/*
 * Builds locks between threads on the standard mutexes and condition variable. GMutex and
 * GSWMRGuard share one scheme: an inner mutex, held only within a call, guards plain counters and
 * an owner's thread id, and callers sleep on a condition variable until the counters let them in,
 * which is what makes time-outs possible. GCriticalSection wraps a recursive mutex directly, and
 * GSingleLock reaches it through the virtual lock_object and unlock_object. Locks and writes nest,
 * so the owning thread must release as often as it took.
 */
#include "base/Locks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Where long has 64 bits, an unsigned 32-bit INFINITE arrives as 4294967295 rather than -1; the
// second test catches it.
bool Unlimited(long milliseconds)
{
    return milliseconds < 0 || milliseconds >= long(0xFFFFFFFFu);
}

// Waits on `cv` until `ready` holds or the time runs out.
template <class Ready>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, long milliseconds,
             Ready ready)
{
    if (Unlimited(milliseconds))
    {
        cv.wait(lock, ready);
        return true;
    }
    // The deadline is fixed once, so wake-ups that find `ready` false do not extend the wait.
    // `ready` is tested before sleeping, which makes 0 ms a plain try.
    return cv.wait_until(lock, Clock::now() + std::chrono::milliseconds(milliseconds), ready);
}
} // namespace

// --- GCriticalSection -----------------------------------------------------------

static_assert(sizeof(std::recursive_mutex) <= 48, "GCriticalSection storage too small");
// The mutex lives inside m_storage, which keeps <mutex> out of the header; a platform whose mutex
// needs more room or alignment must fail here at compile time.
static_assert(alignof(std::recursive_mutex) <= 8, "GCriticalSection storage misaligned");

namespace
{
inline std::recursive_mutex& Section(unsigned char* storage)
{
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(storage));
}
} // namespace

GCriticalSection::GCriticalSection()
{
    new (m_storage) std::recursive_mutex;
}

GCriticalSection::~GCriticalSection()
{
    Section(m_storage).~recursive_mutex();
}

void GCriticalSection::lock_object()
{
    enter();
}

void GCriticalSection::unlock_object()
{
    leave();
}

void GCriticalSection::enter()
{
    Section(m_storage).lock();
}

void GCriticalSection::leave()
{
    Section(m_storage).unlock();
}

bool GCriticalSection::try_enter()
{
    return Section(m_storage).try_lock();
}

// --- GSingleLock --------------------------------------------------------------

GSingleLock::GSingleLock(GCriticalSection& section, bool lockNow) : m_section(&section)
{
    if (lockNow)
        lock();
}

GSingleLock::GSingleLock(GCriticalSection* section, bool lockNow) : m_section(section)
{
    if (lockNow)
        lock();
}

GSingleLock::~GSingleLock()
{
    unlock();
}

void GSingleLock::lock()
{
    if (m_section && !m_locked)
    {
        m_section->lock_object();
        // Set only once the lock is held: if lock_object throws, the destructor releases nothing.
        // A second lock() on the same object does nothing, so one unlock() is enough.
        m_locked = true;
    }
}

void GSingleLock::unlock()
{
    if (m_section && m_locked)
    {
        m_locked = false;
        m_section->unlock_object();
    }
}

// --- GMutex -------------------------------------------------------------------

struct GMutex::Data
{
    // Guards the fields below and is free again while a caller owns the GMutex; ownership is depth
    // > 0 together with owner.
    std::mutex lock;
    std::condition_variable released;
    std::thread::id owner;
    long depth = 0;
};

GMutex::GMutex() : m_data(new Data) {}

GMutex::~GMutex()
{
    delete m_data;
}

bool GMutex::lock(long milliseconds)
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_data->lock);
    if (m_data->depth > 0 && m_data->owner == me)
    {
        ++m_data->depth;
        return true;
    }
    if (!WaitFor(m_data->released, guard, milliseconds, [this] { return m_data->depth == 0; }))
        return false;
    m_data->owner = me;
    m_data->depth = 1;
    return true;
}

bool GMutex::unlock()
{
    std::unique_lock<std::mutex> guard(m_data->lock);
    if (m_data->depth == 0 || m_data->owner != std::this_thread::get_id())
        return false;
    if (--m_data->depth == 0)
    {
        m_data->owner = std::thread::id();
        guard.unlock();
        // Notified after the inner mutex is free, so that woken threads can take it at once; the
        // first to see depth 0 becomes the owner, the rest wait on.
        m_data->released.notify_all();
    }
    return true;
}

bool GMutex::isOwned() const
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    return m_data->depth > 0 && m_data->owner == std::this_thread::get_id();
}

// --- GSWMRGuard ---------------------------------------------------------------

struct GSWMRGuard::Data
{
    std::mutex lock;
    std::condition_variable changed;
    std::thread::id writer; // none when no writer holds or waits
    int writeDepth = 0;
    // Kept apart from `readers`, so that WaitForReaders does not wait for the writer's own reads.
    int writerReads = 0; // reads by the writing thread itself
    int readers = 0;
};

GSWMRGuard::GSWMRGuard() : m_data(new Data) {}

GSWMRGuard::~GSWMRGuard()
{
    delete m_data;
}

bool GSWMRGuard::WaitToWrite(long milliseconds)
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_data->lock);
    if (m_data->writeDepth > 0 && m_data->writer == me)
    {
        ++m_data->writeDepth;
        return true;
    }
    // Tests for writers only: readers may still be inside when this succeeds.
    if (!WaitFor(m_data->changed, guard, milliseconds, [this] { return m_data->writeDepth == 0; }))
        return false;
    m_data->writer = me;
    m_data->writeDepth = 1;
    return true;
}

bool GSWMRGuard::WaitForReaders(long milliseconds)
{
    std::unique_lock<std::mutex> guard(m_data->lock);
    if (m_data->writeDepth == 0 || m_data->writer != std::this_thread::get_id())
        return false;
    // A thread counted in `readers` before it became the writer would wait here for itself, so it
    // must end that read first.
    return WaitFor(m_data->changed, guard, milliseconds, [this] { return m_data->readers == 0; });
}

bool GSWMRGuard::WaitToWriteAll(long milliseconds)
{
    auto start = Clock::now();
    if (!WaitToWrite(milliseconds))
        return false;
    long left = milliseconds;
    if (!Unlimited(milliseconds))
    {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        // Both waits share one limit: of 500 ms with 200 spent, 300 remain. The floor of 0 matters
        // because a negative rest would mean no limit.
        left = std::max(0L, milliseconds - long(spent.count()));
    }
    if (WaitForReaders(left))
        return true;
    // Gives back just the level taken above; an outer write by the same thread stays.
    DoneWriting();
    return false;
}

void GSWMRGuard::DoneWriting()
{
    std::unique_lock<std::mutex> guard(m_data->lock);
    if (m_data->writeDepth == 0 || m_data->writer != std::this_thread::get_id())
        return;
    if (--m_data->writeDepth == 0)
    {
        m_data->writer = std::thread::id();
        m_data->writerReads = 0;
        guard.unlock();
        m_data->changed.notify_all();
    }
}

bool GSWMRGuard::WaitToRead(long milliseconds)
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_data->lock);
    if (m_data->writeDepth > 0 && m_data->writer == me)
    {
        ++m_data->writerReads;
        return true;
    }
    if (!WaitFor(m_data->changed, guard, milliseconds, [this] { return m_data->writeDepth == 0; }))
        return false;
    ++m_data->readers;
    return true;
}

void GSWMRGuard::DoneReading()
{
    std::unique_lock<std::mutex> guard(m_data->lock);
    if (m_data->writeDepth > 0 && m_data->writer == std::this_thread::get_id() &&
        m_data->writerReads > 0)
    {
        --m_data->writerReads;
        return;
    }
    if (m_data->readers == 0)
        return;
    // Only the last reader out wakes anybody, since WaitForReaders waits for exactly 0.
    if (--m_data->readers == 0)
    {
        guard.unlock();
        m_data->changed.notify_all();
    }
}

int GSWMRGuard::getReaderCount() const
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    return m_data->readers;
}
