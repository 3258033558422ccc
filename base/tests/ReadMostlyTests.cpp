// Published objects: readers never see one freed or half made, a
// replacement waits only for the readers that may hold the old object.
#include "base/ReadMostly.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
/// An object whose fields all hold its serial while it lives; its
/// destructor scrambles them and counts itself.
struct PublishedRecord
{
    static constexpr int kFields = 64;
    explicit PublishedRecord(long serial, std::atomic<long>* destroyed)
        : destroyed(destroyed), alive(true)
    {
        fields.fill(serial);
    }
    ~PublishedRecord()
    {
        fields.fill(-1);
        alive.store(false);
        destroyed->fetch_add(1);
    }
    bool whole() const
    {
        if (!alive.load())
            return false;
        for (long f : fields)
            if (f != fields[0])
                return false;
        return true;
    }
    std::atomic<long>* destroyed;
    std::atomic<bool> alive;
    std::array<long, kFields> fields{};
};

/// Waits at most ten seconds for `ready` to hold.
template <class F> bool WaitForPublishedState(F ready)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct PublishedGate
{
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void raise()
    {
        {
            std::lock_guard<std::mutex> g(m);
            open = true;
        }
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [this] { return open; });
    }
};
} // namespace

TEST(ReadMostlyThreads, ReadersSeeWholeObjectsWhileTheyAreReplaced)
{
    // Six readers hold each object they load for a while and check it stays
    // whole; a writer replaces it 300 times. Every replaced object is
    // freed exactly once, and the last one with its owner.
    std::atomic<long> destroyed{0};
    constexpr long kReplacements = 300;
    {
        GPublished<PublishedRecord> published;
        published.replace(std::make_unique<PublishedRecord>(0, &destroyed));
        std::atomic<bool> stop{false};
        std::atomic<long> torn{0}, reads{0}, lastSeen{0}, backwards{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 6; ++t)
            readers.emplace_back(
                [&]
                {
                    long seen = 0;
                    while (!stop.load())
                    {
                        const GReadSection reading;
                        const PublishedRecord* r = published.read();
                        for (int k = 0; k < 20; ++k)
                            torn += !r->whole();
                        // A thread never sees an older object after a newer.
                        backwards += r->fields[0] < seen;
                        seen = r->fields[0];
                        ++reads;
                    }
                    long before = lastSeen.load();
                    while (seen > before && !lastSeen.compare_exchange_weak(before, seen))
                    {
                    }
                });
        ASSERT_TRUE(WaitForPublishedState([&] { return reads.load() > 0; }));
        for (long k = 1; k <= kReplacements; ++k)
            published.replace(std::make_unique<PublishedRecord>(k, &destroyed));
        stop = true;
        for (std::thread& t : readers)
            t.join();
        EXPECT_EQ(torn.load(), 0);
        EXPECT_EQ(backwards.load(), 0);
        EXPECT_EQ(destroyed.load(), kReplacements);
        EXPECT_EQ(published.get()->fields[0], kReplacements);
    }
    EXPECT_EQ(destroyed.load(), kReplacements + 1);
}

TEST(ReadMostlyThreads, AReplacementWaitsOnlyForSectionsOpenedBeforeIt)
{
    std::atomic<long> destroyed{0};
    GPublished<PublishedRecord> published;
    published.replace(std::make_unique<PublishedRecord>(1, &destroyed));
    const PublishedRecord* first = published.get();

    // A reader holds the first object in nested sections.
    PublishedGate holding, closeInner, innerClosed, closeOuter;
    std::thread reader(
        [&]
        {
            const GReadSection outer;
            const PublishedRecord* held = published.read();
            {
                const GReadSection inner;
                holding.raise();
                closeInner.wait();
            }
            innerClosed.raise();
            closeOuter.wait();
            EXPECT_TRUE(held->whole());
        });
    holding.wait();

    std::atomic<bool> replaced{false};
    std::thread writer(
        [&]
        {
            published.replace(std::make_unique<PublishedRecord>(2, &destroyed));
            replaced = true;
        });
    ASSERT_TRUE(WaitForPublishedState([&] { return published.get() != first; }));
    // A thread that starts reading after the swap (taking its slot while
    // the replacement waits) sees the new object and is not held up.
    long laterSaw = 0;
    std::thread later(
        [&]
        {
            const GReadSection section;
            laterSaw = published.read()->fields[0];
        });
    later.join();
    EXPECT_EQ(laterSaw, 2);
    closeInner.raise();
    innerClosed.wait();
    // The outer section still holds the first object.
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_FALSE(replaced.load());
    EXPECT_TRUE(first->whole());
    closeOuter.raise();
    reader.join();
    writer.join();
    EXPECT_TRUE(replaced.load());
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(ReadMostlyThreads, AReplacementDoesNotWaitForALaterReader)
{
    std::atomic<long> destroyed{0};
    GPublished<PublishedRecord> published;
    published.replace(std::make_unique<PublishedRecord>(1, &destroyed));
    PublishedGate reading, release;
    std::thread reader(
        [&]
        {
            const GReadSection section;
            reading.raise();
            release.wait();
        });
    reading.wait();
    // The reader's section opened before; this one waits for it, so it runs
    // on its own thread while a second reader opens after the swap.
    std::atomic<bool> replaced{false};
    std::thread writer(
        [&]
        {
            published.replace(std::make_unique<PublishedRecord>(2, &destroyed));
            replaced = true;
        });
    ASSERT_TRUE(WaitForPublishedState([&] { return published.get()->fields[0] == 2; }));
    release.raise();
    reader.join();
    {
        const GReadSection later;
        EXPECT_TRUE(WaitForPublishedState([&] { return replaced.load(); }));
    }
    writer.join();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(ReadMostly, AReplacementInsideASectionIsRefusedAndKeepsTheObject)
{
    std::atomic<long> destroyed{0};
    GPublished<PublishedRecord> published;
    published.replace(std::make_unique<PublishedRecord>(1, &destroyed));
    {
        const GReadSection reading;
        EXPECT_TRUE(GInReadSection());
        EXPECT_THROW(published.replace(nullptr), std::logic_error);
        EXPECT_THROW(GWaitForReaders(), std::logic_error);
        EXPECT_EQ(published.read()->fields[0], 1);
    }
    EXPECT_FALSE(GInReadSection());
    EXPECT_EQ(destroyed.load(), 0);
    published.replace(nullptr);
    EXPECT_EQ(published.get(), nullptr);
    EXPECT_EQ(destroyed.load(), 1);
}
