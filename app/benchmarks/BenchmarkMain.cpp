// The application library's benchmark program: runs the benchmarks the
// command line selects, then prints each file's ratios against its anchors.
#include "platform/program/BenchmarkRatios.h"

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    mrvbench::RatioLine::PrintAll(reporter);
    benchmark::Shutdown();
    return 0;
}
