// Fixed-size pools against the general heap, in the pattern of the
// renderer: many small blocks allocated, some given back, all freed at once.
// The run ends with the pools' speed as a multiple of plain new/delete.
#include "base/FixedAlloc.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// The single-thread runs hold 4096 blocks at a time. The shared runs hold 4096 / 4 = 1024 on each
// thread, so 8 threads hold up to 8192 together.
const int kBlocks = 4096;
const size_t kSize = 40;

void PoolAllocFree(benchmark::State& state)
{
    FixedAlloc::PoolManager pool(kSize, 1024, 4);
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state)
    {
        for (void*& b : blocks)
            b = pool.alloc();
        for (void* b : blocks)
            pool.free(b);
        // Makes the compiler treat memory as touched, so the work of the pass cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(PoolAllocFree);

void RegistryAllocFreeAll(benchmark::State& state)
{
    FixedAlloc::PoolManagerRegistry registry;
    // Registered before the timed loop, so setting up the pool does not count towards the rate.
    registry.registerPoolManager(kSize, 4096, 4);
    for (auto _ : state)
    {
        // The pointers are not kept, because FreeAllItems gives the blocks back together;
        // DoNotOptimize keeps each otherwise unused result alive.
        for (int i = 0; i < kBlocks; ++i)
            benchmark::DoNotOptimize(registry.alloc(kSize));
        registry.FreeAllItems();
    }
    // One item is one block allocated and given back, the same unit in all the benchmarks here, so
    // their rates can be divided.
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(RegistryAllocFreeAll);

void HeapNewDelete(benchmark::State& state)
{
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state)
    {
        for (void*& b : blocks)
            b = ::operator new(kSize);
        for (void* b : blocks)
            ::operator delete(b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(HeapNewDelete);

// Threads allocating from and freeing to one shared registry (as the
// rendering threads of one A-buffer do), against the heap on as many threads.
FixedAlloc::PoolManagerRegistry& SharedRegistry()
{
    // The language lets one thread run this initializer while others wait, so every benchmark
    // thread gets the same registry with its pool registered once. It is never deleted and so
    // serves the 1-thread and 8-thread runs alike.
    static FixedAlloc::PoolManagerRegistry* registry = []
    {
        auto* r = new FixedAlloc::PoolManagerRegistry;
        r->registerPoolManager(kSize, 4096, 4);
        return r;
    }();
    return *registry;
}

void SharedRegistryAllocFree(benchmark::State& state)
{
    FixedAlloc::PoolManagerRegistry& registry = SharedRegistry();
    std::vector<void*> blocks(kBlocks / 4);
    for (auto _ : state)
    {
        for (void*& b : blocks)
            b = registry.alloc(kSize);
        // The registry takes the block size again on free; it must be the one passed to alloc.
        for (void* b : blocks)
            registry.free(kSize, b);
        benchmark::ClobberMemory();
    }
    // Each thread reports only its own blocks; the library adds the threads up.
    state.SetItemsProcessed(state.iterations() * long(blocks.size()));
}
// Wall-clock time shows what threads lose by waiting for each other. It also puts "/real_time"
// into the benchmark's name, which main relies on.
BENCHMARK(SharedRegistryAllocFree)->Threads(1)->Threads(8)->UseRealTime();

void SharedHeapNewDelete(benchmark::State& state)
{
    std::vector<void*> blocks(kBlocks / 4);
    for (auto _ : state)
    {
        for (void*& b : blocks)
            b = ::operator new(kSize);
        for (void* b : blocks)
            ::operator delete(b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * long(blocks.size()));
}
BENCHMARK(SharedHeapNewDelete)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    mrvbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* what, const std::string& ours, const std::string& anchor)
    {
        // A ratio of zero prints no line.
        if (const double r = reporter.ratio(ours, anchor))
            std::printf("%-44s %6.2f x new/delete\n", what, r);
    };
    // These strings must equal the registered names, suffixes included; renaming a benchmark or
    // changing its thread counts means changing them here too.
    ratio("pool alloc/free, 1 thread", "PoolAllocFree", "HeapNewDelete");
    ratio("registry alloc/free, 1 thread", "SharedRegistryAllocFree/real_time/threads:1",
          "SharedHeapNewDelete/real_time/threads:1");
    ratio("registry alloc/free, 8 threads", "SharedRegistryAllocFree/real_time/threads:8",
          "SharedHeapNewDelete/real_time/threads:8");
    benchmark::Shutdown();
    return 0;
}
