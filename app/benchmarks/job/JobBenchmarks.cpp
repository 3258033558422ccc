// The unattended job as a user runs it: `morvane -job` of the stored demo's
// 3 frames at 1280 x 960 to JPEG (as `morvane_demo FOLDER 3 1280x960`
// makes them), one program started per job by a thread held to 1, 2, 4 or
// 7 of the processors this run is given (the program takes a thread for
// each processor it is given). Every job must end with status 0 and write
// its frames, the same bytes on every count of processors.
// The same work: the anchor is the same job on one processor, the same
// program, project, frames and files, started and ended the same way; the
// run ends with each count's speed-up over it.
// MRV_JOB_PROGRAMS names another program folder to run (a build of other
// sources, to compare by turns); by default this build's.
#include "platform/fileapi.h"
#include "platform/kernel.h"
#include "platform/program/TestSupport.h"
#include "platform/sysinfo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kFrames = 3;
constexpr const char* kSize = "1280x960";

std::string Bin(const std::string& program)
{
    const char* other = std::getenv("MRV_JOB_PROGRAMS");
    return std::string(other && *other ? other : MRV_BIN_DIR) + "/" + program;
}

/// The demo's job, its first state kept to start each run from, and the
/// frames of the first run.
struct Demo
{
    std::string root;
    std::string job;
    std::string fresh;
    std::string frames;
    std::string errors;
    std::vector<std::vector<unsigned char>> pictures;
    std::string failure;
};

/// The demo once made, to be removed at the end.
Demo* gDemo = nullptr;

Demo& TheDemo()
{
    static Demo demo = []
    {
        Demo d;
        d.root = mrvtest::MakeUniqueFolder("mrv-jobbench-");
        const std::string folder = d.root + "/demo";
        d.job = folder + "/demo.job";
        d.fresh = d.root + "/demo.job.fresh";
        d.frames = folder + "/frames";
        d.errors = d.root + "/errors.txt";
        // Its own settings: the user's are neither read nor changed.
        SetEnvironmentVariableA("MRV_REGISTRY_FILE", (d.root + "/settings.ini").c_str());
        SetEnvironmentVariableA("MRV_HEADLESS", "1");
        DWORD code = 1;
        if (d.root.empty() ||
            !mrvtest::RunProgram(mrvtest::QuoteArgument(Bin("morvane_demo")) + " " +
                                     mrvtest::QuoteArgument(folder) + " " +
                                     std::to_string(kFrames) + " " + kSize,
                                 nullptr, &code, d.errors) ||
            code != 0)
        {
            d.failure = "morvane_demo did not make the demo: " + mrvtest::ReadText(d.errors);
            return d;
        }
        std::error_code ec;
        std::filesystem::copy_file(d.job, d.fresh, ec);
        if (ec)
            d.failure = "the job file could not be kept: " + ec.message();
        return d;
    }();
    gDemo = &demo;
    return demo;
}

std::vector<std::vector<unsigned char>> Frames(const Demo& d)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(d.frames, ec))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::vector<unsigned char>> bytes;
    for (const std::string& name : names)
        bytes.push_back(mrvtest::ReadBytes(name));
    return bytes;
}

/// The processors of `given`, the lowest `count` of them; 0 when fewer.
DWORD_PTR Lowest(DWORD_PTR given, int count)
{
    DWORD_PTR mask = 0;
    for (int i = 0; i < int(sizeof given * 8) && count > 0; ++i)
        if (given & (DWORD_PTR(1) << i))
        {
            mask |= DWORD_PTR(1) << i;
            --count;
        }
    return count == 0 ? mask : 0;
}

/// One job from the job file's first state, on the processors of `mask`:
/// its seconds from start to end, or a failure.
bool RunJob(Demo& d, DWORD_PTR mask, double* seconds, std::string* failure)
{
    std::error_code ec;
    std::filesystem::copy_file(d.fresh, d.job, std::filesystem::copy_options::overwrite_existing,
                               ec);
    for (const auto& entry : std::filesystem::directory_iterator(d.frames, ec))
        std::filesystem::remove(entry.path(), ec);
    bool ran = false;
    DWORD code = 1;
    std::thread starter(
        [&]
        {
            if (SetThreadAffinityMask(GetCurrentThread(), mask) == 0)
                return;
            const auto start = std::chrono::steady_clock::now();
            ran = mrvtest::RunProgram(mrvtest::QuoteArgument(Bin("morvane")) + " -job " +
                                          mrvtest::QuoteArgument(d.job),
                                      nullptr, &code, d.errors);
            *seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
    starter.join();
    if (!ran || code != 0)
    {
        *failure =
            "the job ended with " + std::to_string(code) + ": " + mrvtest::ReadText(d.errors);
        return false;
    }
    std::vector<std::vector<unsigned char>> frames = Frames(d);
    if (frames.size() != size_t(kFrames))
    {
        *failure = "the job wrote " + std::to_string(frames.size()) + " frames";
        return false;
    }
    if (d.pictures.empty())
        d.pictures = std::move(frames);
    else if (frames != d.pictures)
    {
        *failure = "the frames differ from the first job's";
        return false;
    }
    return true;
}

/// Each count's median seconds, for the ratios at the end.
std::map<int, double> gMedians;

void BM_UnattendedJob(benchmark::State& state)
{
    Demo& d = TheDemo();
    if (!d.failure.empty())
    {
        state.SkipWithError(d.failure.c_str());
        return;
    }
    SYSTEM_INFO given{};
    GetSystemInfo(&given);
    const int count = int(state.range(0));
    const DWORD_PTR mask = Lowest(given.dwActiveProcessorMask, count);
    if (mask == 0)
    {
        state.SkipWithError(("fewer than " + std::to_string(count) + " processors given").c_str());
        return;
    }
    std::string failure;
    double seconds = 0;
    // The first job of a count warms the files it reads; it is not timed.
    if (!RunJob(d, mask, &seconds, &failure))
    {
        state.SkipWithError(failure.c_str());
        return;
    }
    std::vector<double> times;
    for (auto _ : state)
    {
        if (!RunJob(d, mask, &seconds, &failure))
        {
            state.SkipWithError(failure.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    gMedians[count] = times[times.size() / 2];
    state.counters["median_s"] = gMedians[count];
}
} // namespace

BENCHMARK(BM_UnattendedJob)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gMedians.count(1))
        for (const auto& [count, seconds] : gMedians)
            if (count > 1)
                std::printf("the job on %d processors: %.3f s, %.2f x one processor's %.3f s%s\n",
                            count, seconds, gMedians[1] / seconds, gMedians[1],
                            count == 7 ? " (goal 5)" : "");
    std::error_code ec;
    if (gDemo && !gDemo->root.empty())
        std::filesystem::remove_all(gDemo->root, ec);
    benchmark::Shutdown();
    return 0;
}
