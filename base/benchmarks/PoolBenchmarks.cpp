// Fixed-size pools against the general heap, in the pattern of the
// renderer: many small blocks allocated, some given back, all freed at once.
#include "base/FixedAlloc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kBlocks = 4096;

void PoolAllocFree(benchmark::State& state)
{
    FixedAlloc::PoolManager pool(40, 1024, 4);
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state)
    {
        for (void*& b : blocks)
            b = pool.alloc();
        for (void* b : blocks)
            pool.free(b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(PoolAllocFree);

void RegistryAllocFreeAll(benchmark::State& state)
{
    FixedAlloc::PoolManagerRegistry registry;
    registry.registerPoolManager(40, 4096, 4);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
            benchmark::DoNotOptimize(registry.alloc(40));
        registry.FreeAllItems();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(RegistryAllocFreeAll);

void HeapNewDelete(benchmark::State& state)
{
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state)
    {
        for (void*& b : blocks)
            b = ::operator new(40);
        for (void* b : blocks)
            ::operator delete(b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(HeapNewDelete);
} // namespace

BENCHMARK_MAIN();
