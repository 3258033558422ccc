// The application library's benchmark program: runs the benchmarks the
// command line selects, then prints each file's ratios against its anchors
// and between its runs.
#include "platform/program/BenchmarkRatios.h"

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("items_per_second", mrvbench::CounterLine::Counters());
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    mrvbench::RatioLine::PrintAll(reporter);
    mrvbench::CounterLine::PrintAll(reporter);
    benchmark::Shutdown();
    return 0;
}
