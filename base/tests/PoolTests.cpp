#include "base/FixedAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
