// The MEL script of 10^4 to 10^5 STUMPs, each second one in a bracketed
// branch, built through "MEL::Builder" (parse, derivation and the written
// script), against fwrite of the same script's bytes, line by line, in a
// loop of its own. Prints STUMPs per second of both, their ratio and the
// nanoseconds per STUMP at each size (it should stay flat: the script
// grows by appending, never by copying what it holds).
#include "plugins/lsystem/LSystemTarget.h"

#include "platform/program/BenchmarkRatios.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kSizes[] = {10000, 20000, 50000, 100000};

/// n STUMPs: n / 2 on the trunk, each followed by a branch of one.
std::string MelBenchSource(long stumps)
{
    return "//TARGET=MEL\nOBJECT Bench\nCONSTRUCTOR\nFOR i = 1, " + std::to_string(stumps / 2) +
           " DO STUMP length=0.5; [ AXIS rotZ=0.3; STUMP; ] END\nEND\nEND\n";
}

/// The folder the scripts go to, the current folder with its mrv.ini.
class MelBenchFolder
{
public:
    MelBenchFolder() : m_folder("mrv-melbench-")
    {
        std::ofstream(m_folder.file("mrv.ini"))
            << "[Redirection]\n*.mel = " << m_folder.path() << "\n";
        if (chdir(m_folder.path().c_str()) != 0)
            std::perror("chdir");
    }
    std::string script() const { return m_folder.file("Bench.mel"); }

private:
    mrvtest::ScratchFolder m_folder;
};

MelBenchFolder& BenchFolder()
{
    static MelBenchFolder folder;
    return folder;
}

void MelScript(benchmark::State& state)
{
    const std::string source = MelBenchSource(state.range(0));
    const std::string script = BenchFolder().script();
    for (auto _ : state)
    {
        std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(source.c_str()));
        if (!target || !target->build_from(source.c_str(), nullptr, nullptr))
        {
            state.SkipWithError("the MEL build failed");
            return;
        }
        state.PauseTiming();
        std::remove(script.c_str());
        state.ResumeTiming();
    }
    state.counters["stumps_per_second"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

/// The lines of the script that size builds.
std::string ScriptOf(long stumps)
{
    const std::string script = BenchFolder().script();
    const std::string source = MelBenchSource(stumps);
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(source.c_str()));
    if (!target || !target->build_from(source.c_str(), nullptr, nullptr))
        return {};
    std::ifstream in(script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(script.c_str());
    return text.str();
}

void FwriteLoop(benchmark::State& state)
{
    const std::string bytes = ScriptOf(state.range(0));
    const std::string path = BenchFolder().script() + ".plain";
    for (auto _ : state)
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out)
        {
            state.SkipWithError("no file");
            return;
        }
        size_t from = 0;
        while (from < bytes.size())
        {
            size_t end = bytes.find('\n', from);
            end = end == std::string::npos ? bytes.size() : end + 1;
            std::fwrite(bytes.data() + from, 1, end - from, out);
            from = end;
        }
        std::fclose(out);
    }
    std::remove(path.c_str());
    state.counters["bytes"] = double(bytes.size());
    state.counters["stumps_per_second"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void MelSizes(benchmark::internal::Benchmark* b)
{
    for (const int n : kSizes)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(MelScript)->Apply(MelSizes);
BENCHMARK(FwriteLoop)->Apply(MelSizes);
} // namespace

int main(int argc, char** argv)
{
    MrvSetHeadless(TRUE);
    // No one is there to answer a save box.
    MrvSetUnattended(TRUE);
    HMODULE module = LoadLibraryA(MRV_SCRIPTFLORA_MODULE);
    if (!module)
    {
        std::fprintf(stderr, "cannot load %s\n", MRV_SCRIPTFLORA_MODULE);
        return 1;
    }
    // Into the folder before anything is built; the first build of a run
    // also faults in the module's pages.
    BenchFolder();
    ScriptOf(kSizes[0]);
    mrvbench::RateReporter reporter("stumps_per_second");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    double first = 0;
    for (const int n : kSizes)
    {
        const std::string ours = "MelScript/" + std::to_string(n);
        const std::string anchor = "FwriteLoop/" + std::to_string(n);
        const double rate = reporter.rate(ours);
        if (rate <= 0)
            continue;
        const double ns = 1e9 / rate;
        if (first == 0)
            first = ns;
        // The same work: both put the same bytes of the same script into a
        // file; the build also parses, derives and composes them.
        std::printf("%6d STUMPs: %10.0f STUMPs/s written, %10.0f by fwrite, %5.2f x fwrite "
                    "(goal 0.33 x); %8.1f ns per STUMP (%+.0f %% from 10^4)\n",
                    n, rate, reporter.rate(anchor), reporter.ratio(ours, anchor), ns,
                    (ns / first - 1) * 100);
    }
    benchmark::Shutdown();
    FreeLibrary(module);
    return 0;
}
