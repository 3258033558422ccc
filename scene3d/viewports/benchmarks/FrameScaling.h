// What the final-rendering benchmarks share: frames timed on a number of
// threads with their processor time and the part outside the strips, and
// the table of their speed-ups beside llvmpipe's own on the same scene.
#pragma once

#include "scene3d/viewports/GForkRendering.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

namespace mrvbench
{
/// Milliseconds per frame of each thread count: processor time, and the
/// last frame's time outside the rendering strips.
struct FrameCosts
{
    std::map<int, double> cpu, serial;
};

/// Times the benchmark's frames on `threads` threads; `frame()` renders
/// one and answers false when it could not.
template <class Frame>
void TimeFrames(benchmark::State& state, int threads, FrameCosts& costs, Frame frame)
{
    double last = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!frame())
            state.SkipWithError("the frame was not rendered");
        last = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0)
        costs.cpu[threads] =
            1e3 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC / double(state.iterations());
    costs.serial[threads] = 1e3 * (last - GForkRendering::LastStripsSpan());
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// Prints frames a second of each count, ours (`ours(n)`) and llvmpipe's
/// (`gl`, missing counts left at 0), the speed-ups over one thread, the
/// ratio, and the costs; then the goals.
inline void PrintFrameScaling(const std::vector<int>& counts,
                              const std::function<double(int)>& ours,
                              const std::map<int, double>& gl, const FrameCosts& costs)
{
    const auto at = [](const std::map<int, double>& m, int n)
    { return m.count(n) ? m.at(n) : 0.0; };
    std::printf("\n%-8s %10s %12s %10s %10s %11s %10s %10s\n", "threads", "ours f/s",
                "llvmpipe f/s", "ours up", "llvm up", "ours/llvm", "serial ms", "cpu ms/f");
    for (int n : counts)
    {
        const double o = ours(n), g = at(gl, n), g1 = at(gl, 1);
        std::printf("%-8d %10.3f %12.3f %9.2fx %9.2fx %10.3fx %10.1f %10.1f\n", n, o, g,
                    ours(1) > 0 ? o / ours(1) : 0, g > 0 && g1 > 0 ? g / g1 : 0, g > 0 ? o / g : 0,
                    at(costs.serial, n), at(costs.cpu, n));
    }
    std::printf("goals: ours up >= 1.9x on 2 threads, >= 5.5x on 8\n");
}
} // namespace mrvbench
