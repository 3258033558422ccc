/*
 * Times SpecialFunctions::fftcos at three sizes and Quanc8 on one oscillating integrand, and
 * supplies a main that runs the registered benchmarks.
 */
#include "math/Quadrature.h"
#include "math/SpecialFunctions.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void BM_CosineTransform(benchmark::State& state)
{
    int p = int(state.range(0));
    // Order p works on 2^p + 1 values, so p = 8 gives 257; out must be as long as in.
    std::vector<double> in((size_t(1) << p) + 1), out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.37 * double(i));
    for (auto _ : state)
    {
        SpecialFunctions::fftcos(p, 1.0, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}
BENCHMARK(BM_CosineTransform)->Arg(8)->Arg(12)->Arg(16);

// The phase x * x reaches 100 at x = 10, about 16 periods that get ever shorter.
static double wiggle(double x)
{
    return std::sin(x * x) / (1.0 + x);
}

static void BM_Quanc8(benchmark::State& state)
{
    for (auto _ : state)
    {
        double errest, flag;
        int nofun;
        benchmark::DoNotOptimize(Quanc8(wiggle, 0.0, 10.0, 1e-10, 1e-10, &errest, &flag, &nofun));
    }
}
BENCHMARK(BM_Quanc8);

// Weak, so that another benchmark file of this program may bring its own.
__attribute__((weak)) int main(int argc, char** argv)
{
    // Initialize takes the flags it knows out of argv, so whatever is left counts as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
