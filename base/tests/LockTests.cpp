// Locks under contention: correctness only, no timing.
#include "base/Locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
const int kThreads = 8;
const int kRounds = 20000;

template <class F> void RunThreads(int n, F f)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back(f, i);
    for (std::thread& t : threads)
        t.join();
}

// A one-shot signal between two threads.
struct Signal
{
    std::mutex m;
    std::condition_variable cv;
    bool set = false;
    void raise()
    {
        {
            std::lock_guard<std::mutex> g(m);
            set = true;
        }
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [this] { return set; });
    }
};

class CountingSection : public GCriticalSection
{
public:
    void lock_object() override
    {
        GCriticalSection::lock_object();
        ++locks;
    }
    void unlock_object() override
    {
        ++unlocks;
        GCriticalSection::unlock_object();
    }
    long locks = 0;
    long unlocks = 0;
};
} // namespace

TEST(GCriticalSection, SerialisesThreadsAndReenters)
{
    CountingSection section;
    long counter = 0; // plain: only the lock keeps it right
    RunThreads(kThreads,
               [&](int)
               {
                   for (int i = 0; i < kRounds; ++i)
                   {
                       GSingleLock outer(section);
                       GSingleLock inner(&section); // the same thread again
                       ++counter;
                   }
               });
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    EXPECT_EQ(section.locks, 2L * kThreads * kRounds) << "GSingleLock goes through the virtuals";
    EXPECT_EQ(section.unlocks, section.locks);

    GSingleLock deferred(section, false);
    EXPECT_FALSE(deferred.isLocked());
    deferred.lock();
    deferred.lock(); // a second lock of the same object is ignored
    EXPECT_TRUE(deferred.isLocked());
    deferred.unlock();
    std::thread other(
        [&]
        {
            EXPECT_TRUE(section.try_enter());
            section.leave();
        });
    other.join();
}

TEST(GMutex, LocksWithTimeOutAndRefusesForeignUnlock)
{
    GMutex mutex;
    ASSERT_TRUE(mutex.lock(-1));
    EXPECT_TRUE(mutex.lock(0)) << "re-entrant for the owner";
    EXPECT_TRUE(mutex.isOwned());
    std::thread other(
        [&]
        {
            EXPECT_FALSE(mutex.lock(0));
            EXPECT_FALSE(mutex.lock(20)) << "held throughout";
            EXPECT_FALSE(mutex.unlock()) << "not the owner";
            EXPECT_FALSE(mutex.isOwned());
        });
    other.join();
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_FALSE(mutex.unlock()) << "no lock left";

    long counter = 0;
    RunThreads(kThreads,
               [&](int)
               {
                   for (int i = 0; i < kRounds / 4; ++i)
                   {
                       ASSERT_TRUE(mutex.lock(-1));
                       GMutexSingleLock adopt(mutex);
                       ++counter;
                   }
               });
    EXPECT_EQ(counter, long(kThreads) * (kRounds / 4));
    std::thread free(
        [&]
        {
            EXPECT_TRUE(mutex.lock(0));
            mutex.unlock();
        });
    free.join();
}

TEST(GSWMRGuard, ReadersShareWritersExclude)
{
    GSWMRGuard guard;
    ASSERT_TRUE(guard.WaitToRead(-1));
    std::thread second(
        [&]
        {
            EXPECT_TRUE(guard.WaitToRead(0)) << "readers share";
            EXPECT_EQ(guard.getReaderCount(), 2);
            guard.DoneReading();
        });
    second.join();

    // A writer closes the door at once, then waits for the reader inside.
    Signal writerIn, writerWaits, release;
    std::atomic<bool> wrote{false};
    std::thread writer(
        [&]
        {
            ASSERT_TRUE(guard.WaitToWrite(-1));
            writerWaits.raise();
            ASSERT_TRUE(guard.WaitForReaders(-1));
            wrote = true;
            writerIn.raise();
            release.wait();
            guard.DoneWriting();
        });
    writerWaits.wait();
    std::thread late([&] { EXPECT_FALSE(guard.WaitToRead(0)) << "a waiting writer goes first"; });
    late.join();
    EXPECT_FALSE(wrote);
    guard.DoneReading();
    writerIn.wait();
    EXPECT_TRUE(wrote);
    std::thread blocked(
        [&]
        {
            EXPECT_FALSE(guard.WaitToRead(0));
            EXPECT_FALSE(guard.WaitToWrite(0));
        });
    blocked.join();
    release.raise();
    writer.join();
    EXPECT_TRUE(guard.WaitToRead(0));
    guard.DoneReading();

    // The writer may read and write again on its own thread.
    ASSERT_TRUE(guard.WaitToWriteAll(-1));
    EXPECT_TRUE(guard.WaitToWrite(0));
    EXPECT_TRUE(guard.WaitToRead(0));
    guard.DoneReading();
    guard.DoneWriting();
    guard.DoneWriting();
    EXPECT_EQ(guard.getReaderCount(), 0);
}

TEST(GSWMRGuard, KeepsAPairConsistentUnderContention)
{
    GSWMRGuard guard;
    long a = 0, b = 0; // written together under the write side
    std::atomic<long> badReads{0}, reads{0};
    RunThreads(kThreads,
               [&](int id)
               {
                   for (int i = 0; i < kRounds / 4; ++i)
                   {
                       if (id % 4 == 0)
                       {
                           GSWMRWriteLock w(guard);
                           ++a;
                           ++b;
                       }
                       else
                       {
                           GSWMRReadLock r(guard);
                           if (a != b)
                               ++badReads;
                           ++reads;
                       }
                   }
               });
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(a, 2L * (kRounds / 4));
    EXPECT_EQ(b, a);
    EXPECT_EQ(guard.getReaderCount(), 0);
}
