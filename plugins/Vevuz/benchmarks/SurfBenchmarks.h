// The surf's catch-up and the breakers' benchmarks, registered with the
// module's others; their ratios are printed after the run.
#pragma once

#include "platform/program/BenchmarkRatios.h"

void PrintSurfRatios(const mrvbench::RateReporter& reporter);
