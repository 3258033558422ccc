// What the final-rendering benchmarks share: frames timed on a number of
// threads with their processor time and the part outside the strips, the
// table of their speed-ups beside llvmpipe's own on the same scene, and the
// main that runs them.
#pragma once

#include "scene3d/viewbase/GForkRendering.h"

#include "platform/program/BenchmarkRatios.h"
#include "platform/program/GLAnchors.h"

#include <benchmark/benchmark.h>

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mrvbench
{
/// Milliseconds per frame of each thread count: processor time, the last
/// frame's time outside the main picture's strips, and its time outside
/// the strips of every rendering it made (shadow maps, environment maps,
/// the picture): what no other thread can share.
struct FrameCosts
{
    std::map<int, double> cpu, serial, alone;
    /// The renderings of the last frame of each count, in the order they ended.
    std::map<int, std::vector<GForkRendering::RunFigures>> runs;
};

/// Times the benchmark's frames on `threads` threads; `frame()` renders
/// one and answers false when it could not.
template <class Frame>
void TimeFrames(benchmark::State& state, int threads, FrameCosts& costs, Frame frame)
{
    double last = 0, spread = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state)
    {
        const double spansBefore = GForkRendering::StripsSpans();
        GForkRendering::TakeRuns();
        const auto start = std::chrono::steady_clock::now();
        if (!frame())
            state.SkipWithError("the frame was not rendered");
        last = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        spread = GForkRendering::StripsSpans() - spansBefore;
        costs.runs[threads] = GForkRendering::TakeRuns();
    }
    if (state.iterations() > 0)
        costs.cpu[threads] =
            1e3 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC / double(state.iterations());
    costs.serial[threads] = 1e3 * (last - GForkRendering::LastStripsSpan());
    costs.alone[threads] = 1e3 * (last - spread);
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

/// Prints frames a second of each count, ours (`ours(n)`) and llvmpipe's
/// (`gl`, missing counts left at 0), the speed-ups over one thread, the
/// ratio (only when llvmpipe's frames are `sameWork`), and the costs; then
/// the goals (`goals`).
inline void PrintFrameScaling(const std::vector<int>& counts,
                              const std::function<double(int)>& ours,
                              const std::map<int, double>& gl, const FrameCosts& costs,
                              const char* goals, bool sameWork = true)
{
    const auto at = [](const std::map<int, double>& m, int n)
    { return m.count(n) ? m.at(n) : 0.0; };
    std::printf("\n%-8s %10s %12s %10s %10s %11s %10s %10s %10s\n", "threads", "ours f/s",
                "llvmpipe f/s", "ours up", "llvm up", "ours/llvm", "serial ms", "alone ms",
                "cpu ms/f");
    for (int n : counts)
    {
        const double o = ours(n), g = at(gl, n), g1 = at(gl, 1);
        char ratio[32] = "-";
        if (sameWork)
            std::snprintf(ratio, sizeof ratio, "%.3fx", g > 0 ? o / g : 0);
        std::printf("%-8d %10.3f %12.3f %9.2fx %9.2fx %11s %10.1f %10.1f %10.1f\n", n, o, g,
                    ours(1) > 0 ? o / ours(1) : 0, g > 0 && g1 > 0 ? g / g1 : 0, ratio,
                    at(costs.serial, n), at(costs.alone, n), at(costs.cpu, n));
    }
    std::printf("%s\n", goals);
    // Where the threads idle: each kind of rendering of the last frame, its
    // runs' spans, their strips' time and longest strips, the threads' time
    // left idle in the spans (threads x span - strips) and their waits
    // inside the strips (strips - processor time: for a lock, or for a
    // processor the machine's other work holds).
    std::printf("\n%-8s %-32s %4s %6s %8s %9s %8s %8s %8s\n", "threads", "rendering", "runs",
                "strips", "span ms", "strips ms", "longest", "idle ms", "waits ms");
    struct Kind
    {
        int runs = 0, strips = 0;
        double span = 0, sum = 0, longest = 0, idle = 0, waits = 0;
    };
    for (const auto& [n, runs] : costs.runs)
    {
        std::vector<std::string> order;
        std::map<std::string, Kind> kinds;
        double idle = 0, waits = 0;
        for (const GForkRendering::RunFigures& r : runs)
        {
            int status = 0;
            char* plain = abi::__cxa_demangle(r.kind.c_str(), nullptr, nullptr, &status);
            const std::string name = plain ? plain : r.kind;
            std::free(plain);
            if (!kinds.count(name))
                order.push_back(name);
            Kind& k = kinds[name];
            ++k.runs;
            k.strips += r.strips;
            k.span += r.span;
            k.sum += r.sum;
            k.longest = std::max(k.longest, r.longest);
            k.idle += r.threads * r.span - r.sum;
            idle += r.threads * r.span - r.sum;
            k.waits += r.sum - r.processor;
            waits += r.sum - r.processor;
        }
        for (const std::string& name : order)
        {
            const Kind& k = kinds[name];
            std::printf("%-8d %-32.32s %4d %6d %8.1f %9.1f %8.1f %8.1f %8.1f\n", n, name.c_str(),
                        k.runs, k.strips, 1e3 * k.span, 1e3 * k.sum, 1e3 * k.longest, 1e3 * k.idle,
                        1e3 * k.waits);
        }
        std::printf("%-8d %-32s %4zu %6s %8s %9s %8s %8.1f %8.1f\n", n, "(every rendering)",
                    runs.size(), "", "", "", "", 1e3 * idle, 1e3 * waits);
    }
}

/// The goals of the stored demo's final frames, whose scene the thread
/// figures are taken from: the cores a 15-processor machine leaves beside
/// other work are 7.
constexpr const char* kDemoFrameGoals =
    "goals: ours up >= 1.9x on 2 threads, >= 5.5x on 7 and at least llvmpipe's; processor time "
    "a frame on 7 within 1.1x of one thread's";

/// The main of a final-rendering benchmark. Run as `--llvmpipe-child
/// <file>`, it writes `anchorSeconds()` there; otherwise it times `frames`
/// (registered as `name`, `iterations` each) on 1, 2, 3, 4 and 7 threads, runs
/// itself again as llvmpipe's child on each count, and prints the table and
/// `goals` (the speed ratio only when llvmpipe's frames are `sameWork`).
/// The pictures go to `folder`; 1 when there is none or a run failed.
inline int RunFrameScaling(int argc, char** argv, const char* name, int iterations,
                           const std::string& folder, const std::function<double()>& anchorSeconds,
                           void (*frames)(benchmark::State&), const FrameCosts& costs,
                           const char* goals = kDemoFrameGoals, bool sameWork = true)
{
    if (folder.empty())
    {
        std::fprintf(stderr, "no folder for the pictures\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--llvmpipe-child") == 0)
    {
        std::ofstream(argv[2]) << anchorSeconds() << "\n";
        return 0;
    }
    const std::vector<int> counts = {1, 2, 3, 4, 7};
    for (int n : counts)
        benchmark::RegisterBenchmark(name, frames)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations)
            ->UseRealTime();
    RateReporter reporter("frames/s");
    if (!RunSelected(argc, argv, reporter))
        return 1;
    const auto ours = [&](int n)
    {
        return reporter.rate(std::string(name) + "/" + std::to_string(n) +
                             "/iterations:" + std::to_string(iterations) + "/real_time");
    };
    std::map<int, double> gl;
    for (int n : counts)
        if (const double seconds = LlvmpipeSecondsInChild(n, folder); seconds > 0)
            gl[n] = 1.0 / seconds;
    PrintFrameScaling(counts, ours, gl, costs, goals, sameWork);
    if (std::getenv("MRV_TEST_KEEP"))
        std::printf("pictures kept in %s\n", folder.c_str());
    benchmark::Shutdown();
    return 0;
}
} // namespace mrvbench
