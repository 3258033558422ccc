#include "base/FixedAlloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using FixedAlloc::PoolManager;
using FixedAlloc::PoolManagerRegistry;

TEST(PoolManager, ReusesBlocksAndGrowsByChunks)
{
    PoolManager pool(24, 4, 4);
    EXPECT_EQ(pool.getBlockSize(), 24u);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(pool.alloc());
    EXPECT_EQ(pool.getChunkCount(), 1u);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), 4u);
    for (void* b : blocks)
        std::memset(b, 0xAB, 24); // every byte of a block is the caller's

    pool.free(blocks[2]);
    EXPECT_EQ(pool.alloc(), blocks[2]) << "the block given back comes out next";
    void* fifth = pool.alloc();
    EXPECT_EQ(pool.getChunkCount(), 2u);
    EXPECT_EQ(pool.getUsedCount(), 5u);
    pool.free(nullptr);

    pool.FreeAllItems();
    EXPECT_EQ(pool.getChunkCount(), 0u);
    EXPECT_EQ(pool.getUsedCount(), 0u);
    void* again = pool.alloc();
    EXPECT_NE(again, nullptr);
    pool.free(again);
    (void)fifth;
}

// The chunks of freed items serve the next ones: a pool that fills again
// takes no new memory (with the address sanitizer it gives them back).
TEST(PoolManager, FreedChunksServeTheNextItems)
{
    PoolManager pool(64, 16, 8);
    const auto fill = [&pool]
    {
        std::set<void*> blocks;
        for (int i = 0; i < 10 * 16; ++i)
            blocks.insert(pool.alloc());
        return blocks;
    };
    const std::set<void*> first = fill();
    EXPECT_EQ(first.size(), 160u);
    pool.FreeAllItems();
    EXPECT_EQ(pool.getChunkCount(), 0u);
    EXPECT_EQ(pool.getUsedCount(), 0u);
    const std::set<void*> second = fill();
    EXPECT_EQ(pool.getUsedCount(), 160u);
#ifndef MRV_POOL_POISONS
    EXPECT_EQ(second, first);
#endif
}

TEST(PoolManager, AlignsBlocks)
{
    struct Case
    {
        size_t size, alignment, block;
    } cases[] = {{1, 4, 8}, {20, 4, 24}, {20, 16, 32}, {40, 0, 40}, {33, 64, 64}};
    for (const Case& c : cases)
    {
        PoolManager pool(c.size, 3, c.alignment);
        EXPECT_EQ(pool.getBlockSize(), c.block) << c.size << "/" << c.alignment;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.alloc()) % pool.getAlignment(), 0u);
    }
}

TEST(PoolManager, FallsBackToTheHeapWhenDisabled)
{
    FixedAlloc::Enabler::m_is_enabled = false;
    PoolManager heap(32, 1024, 4);
    FixedAlloc::Enabler::m_is_enabled = true;
    EXPECT_FALSE(heap.isPooled());
    void* a = heap.alloc();
    void* b = heap.alloc();
    EXPECT_NE(a, b);
    EXPECT_EQ(heap.getChunkCount(), 0u);
    heap.free(a);
    heap.free(b);
    EXPECT_EQ(heap.getUsedCount(), 0u);
}

TEST(PoolManagerRegistry, BuildsPoolsFromTheTemplate)
{
    // A pooled class registers its size while its library loads.
    PoolManagerRegistry::templatePMR.registerPoolManager(72, 0, 4);
    std::unique_ptr<PoolManagerRegistry> registry(
        PoolManagerRegistry::buildPoolManagerRegistry(64, 48));
    FixedAlloc::PoolManager* pool = registry->getPoolManager(72);
    ASSERT_NE(pool, nullptr);
    EXPECT_NE(pool, PoolManagerRegistry::templatePMR.getPoolManager(72)) << "a pool of its own";
    EXPECT_EQ(pool->getBlocksPerChunk(), 256u) << "64 x 48 pixels / 16, at least 256";

    void* a = registry->alloc(72);
    void* b = registry->alloc(70); // rounds to the same block size
    EXPECT_EQ(pool->getUsedCount(), 2u);
    registry->free(72, a);
    EXPECT_EQ(registry->alloc(72), a);

    // A size nobody registered gets a pool of its own.
    int before = registry->getCount();
    void* odd = registry->alloc(200);
    EXPECT_EQ(registry->getCount(), before + 1);
    registry->free(200, odd);
    EXPECT_EQ(registry->alloc(200), odd);

    registry->FreeAllItems();
    for (int i = 0; i < registry->getCount(); ++i)
        EXPECT_EQ(registry->at(i)->getChunkCount(), 0u);
    (void)b;
}

TEST(PoolManagerRegistry, ServesThreadsSharingOneRegistry)
{
    std::unique_ptr<PoolManagerRegistry> registry(
        PoolManagerRegistry::buildPoolManagerRegistry(16, 16));
    const int kThreads = 8, kRounds = 20000;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::vector<uint32_t*> mine;
                for (int i = 0; i < kRounds; ++i)
                {
                    size_t size = (i % 2) ? 16 : 40;
                    uint32_t* p = static_cast<uint32_t*>(registry->alloc(size));
                    p[0] = uint32_t(t);
                    p[1] = uint32_t(i);
                    mine.push_back(p);
                    if (i % 3 == 2) // give some back, keep the rest
                    {
                        uint32_t* q = mine[mine.size() / 2];
                        mine.erase(mine.begin() + long(mine.size() / 2));
                        registry->free((q[1] % 2) ? 16 : 40, q);
                    }
                }
                for (uint32_t* p : mine)
                    if (p[0] != uint32_t(t))
                        ++failures[size_t(t)];
            });
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[size_t(t)], 0) << "a block was handed to two threads";
    registry->FreeAllItems();
}

// Blocks made on one thread and freed on another come back to the pool;
// a thread that ends gives back the blocks it kept.
TEST(PoolManager, BlocksCrossThreadsAndComeBackWhenAThreadEnds)
{
    PoolManager pool(48, 64, 8);
    for (int round = 0; round < 20; ++round)
    {
        std::vector<void*> blocks(500);
        std::thread maker(
            [&]
            {
                for (size_t i = 0; i < blocks.size(); ++i)
                {
                    blocks[i] = pool.alloc();
                    std::memset(blocks[i], int(i & 0xFF), 48);
                }
            });
        maker.join();
        std::thread freer(
            [&]
            {
                for (size_t i = 0; i < blocks.size(); ++i)
                {
                    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[47], i & 0xFF);
                    pool.free(blocks[i]);
                }
            });
        freer.join();
        EXPECT_EQ(pool.getUsedCount(), 0u);
    }
    // Every round reused the blocks of the one before.
    EXPECT_LE(pool.getChunkCount(), 9u);

    // All of a thread's cached blocks are in the pool after it ends.
    std::set<void*> kept;
    std::thread(
        [&]
        {
            std::vector<void*> mine;
            for (int i = 0; i < 10; ++i)
                mine.push_back(pool.alloc());
            for (void* b : mine)
            {
                kept.insert(b);
                pool.free(b);
            }
        })
        .join();
    EXPECT_EQ(pool.getUsedCount(), 0u);
    const size_t chunks = pool.getChunkCount();
    std::vector<void*> again;
    for (size_t i = 0; i < chunks * 64; ++i)
        again.push_back(pool.alloc());
    EXPECT_EQ(pool.getChunkCount(), chunks) << "the pool had every block back";
    for (void* b : kept)
        EXPECT_NE(std::find(again.begin(), again.end(), b), again.end());
    for (void* b : again)
        pool.free(b);
}

// A thread that keeps freeing and taking back many blocks grows its cache;
// every block stays distinct, what another thread frees meanwhile is not
// lost, and all come back when the thread ends.
TEST(PoolManager, GrownCachesKeepEveryBlockOnce)
{
    PoolManager pool(40, 256, 8);
    std::vector<void*> other;
    for (int i = 0; i < 300; ++i)
        other.push_back(pool.alloc());
    std::thread(
        [&]
        {
            std::vector<void*> blocks(3000);
            for (int round = 0; round < 4; ++round)
            {
                for (void*& b : blocks)
                {
                    b = pool.alloc();
                    std::memset(b, round, 40);
                }
                std::set<void*> distinct(blocks.begin(), blocks.end());
                EXPECT_EQ(distinct.size(), blocks.size());
                for (void* b : other)
                    EXPECT_EQ(distinct.count(b), 0u);
                for (void* b : blocks)
                    pool.free(b);
            }
        })
        .join();
    std::thread(
        [&]
        {
            for (void* b : other)
                pool.free(b);
        })
        .join();
    EXPECT_EQ(pool.getUsedCount(), 0u);
    const size_t chunks = pool.getChunkCount();
    std::vector<void*> again;
    for (size_t i = 0; i < chunks * 256; ++i)
        again.push_back(pool.alloc());
    EXPECT_EQ(pool.getChunkCount(), chunks) << "the pool had every block back";
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), again.size());
    for (void* b : again)
        pool.free(b);
}

// Emptying or destroying a pool while other threads keep cached blocks of
// it: those threads never get a block of a released chunk (the sanitizer
// build sees any such use), and the counts stay exact.
TEST(PoolManagerRegistry, EmptyingAndDestroyingDropEveryThreadsCache)
{
    const int kThreads = 4;
    std::unique_ptr<PoolManagerRegistry> registry(new PoolManagerRegistry);
    registry->registerPoolManager(32, 16, 8);
    std::barrier sync(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int phase = 0; phase < 3; ++phase)
                {
                    // Leave some blocks held and some in this thread's cache.
                    std::vector<void*> blocks;
                    for (int i = 0; i < 40; ++i)
                    {
                        blocks.push_back(registry->alloc(32));
                        std::memset(blocks.back(), t, 32);
                    }
                    for (int i = 0; i < 30; ++i)
                        registry->free(32, blocks[size_t(i)]);
                    sync.arrive_and_wait(); // the main thread empties or replaces the registry
                    sync.arrive_and_wait();
                }
            });
    for (int phase = 0; phase < 3; ++phase)
    {
        sync.arrive_and_wait();
        EXPECT_EQ(registry->getPoolManager(32)->getUsedCount(), size_t(kThreads) * 10);
        if (phase == 1)
        {
            registry.reset(new PoolManagerRegistry);
            registry->registerPoolManager(32, 16, 8);
        }
        else
            registry->FreeAllItems();
        EXPECT_EQ(registry->getPoolManager(32)->getUsedCount(), 0u);
        EXPECT_EQ(registry->getPoolManager(32)->getChunkCount(), 0u);
        sync.arrive_and_wait();
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(registry->getPoolManager(32)->getUsedCount(), 0u);
}

namespace
{
int gHandlerCalls = 0;
void Handler()
{
    ++gHandlerCalls;
}
} // namespace

TEST(GSetNewHandler, InstallsAndReturnsThePrevious)
{
    GNewHandler previous = GSetNewHandler(Handler);
    EXPECT_EQ(GSetNewHandler(previous), &Handler);
}
