// Loading a job file of 200,000 frame lines, ascending and descending: the
// two take about the same time.
#include "scene3d/document/JobFile.h"

#include "platform/program/TestSupport.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace
{
constexpr long kLines = 200000;

void LoadJob(benchmark::State& state)
{
    const bool descending = state.range(0) != 0;
    mrvtest::ScratchFolder folder("mrv-jobbench-");
    const std::string path = folder.file("long.job");
    {
        // The inner block closes the stream, so the whole text is flushed to disk before the job
        // is opened below.
        std::ofstream out(path, std::ios::binary);
        out << "\"scene.mrv\"\n";
        // Counts 200000 down to 1 or 1 up to 200000, so both runs list the same frames, none
        // repeated.
        for (long i = 0; i < kLines; ++i)
            out << (descending ? kLines - i : i + 1) << "\t\n";
    }
    JobFile job;
    if (!job.open(GFile(path.c_str()), false))
    {
        state.SkipWithError("the job cannot be opened");
        return;
    }
    // Writing and opening the file stay outside the timed loop; the same open job is loaded anew
    // each time.
    for (auto _ : state)
    {
        const bool loaded = job.load();
        benchmark::DoNotOptimize(loaded);
    }
    state.SetLabel(descending ? "descending" : "ascending");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(LoadJob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
