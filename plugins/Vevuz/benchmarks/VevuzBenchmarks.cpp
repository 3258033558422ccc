// Shore splines of the water plug-in, one thread: evaluation in increasing x
// along a 200-point cubic beside a plain loop that evaluates the same
// Hermite segments at the same local parameters (found once beforehand), so
// the ratio is the price of the arc-length search; and the sampling of two
// such shores for a 1000-column mesh. Prints the ratio.
#include "plugins/Vevuz/MeshBuilder.h"
#include "plugins/Vevuz/Splines.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kShorePoints = 200;
constexpr int kSamples = 1000;

CubicSpline Shore(double offset)
{
    CubicSpline s;
    for (int i = 0; i < kShorePoints; ++i)
        s.set_point(i, {i * 10.0, offset + 40.0 * std::sin(i * 0.1), 0.0});
    s.coefficients();
    return s;
}

void Evaluations(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples + 1));
}

void SplineAlongCurve(benchmark::State& state)
{
    CubicSpline shore = Shore(0);
    for (auto _ : state)
    {
        int hint = 0;
        for (int i = 0; i <= kSamples; ++i)
            benchmark::DoNotOptimize(shore.interpolate(double(i) / kSamples, hint));
    }
    Evaluations(state);
}

// The same segments as Hermite end points and end tangents, the same local
// parameters as the spline's own search gives.
void PlainHermite(benchmark::State& state)
{
    CubicSpline shore = Shore(0);
    const int n = shore.get_number_points();
    std::vector<Vector3D> tangents(static_cast<size_t>(n));
    int hint = 0;
    for (int i = 0; i < n; ++i)
        tangents[size_t(i)] =
            shore.tangent(i == n - 1 ? 1.0 : shore.get_length_at(i) / shore.get_length(1.0), hint);
    std::vector<int> segments;
    std::vector<double> locals;
    hint = 0;
    for (int i = 0; i <= kSamples; ++i)
    {
        int k = 0;
        double t = 0;
        shore.segment_at(double(i) / kSamples, hint, k, t);
        segments.push_back(k);
        locals.push_back(t);
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const int k = segments[i];
            const double t = locals[i], t2 = t * t, t3 = t2 * t;
            const Vector3D p = (2 * t3 - 3 * t2 + 1) * shore.get_point(k - 1) +
                               (t3 - 2 * t2 + t) * tangents[size_t(k - 1)] +
                               (-2 * t3 + 3 * t2) * shore.get_point(k) +
                               (t3 - t2) * tangents[size_t(k)];
            benchmark::DoNotOptimize(p);
        }
    }
    Evaluations(state);
}

void SampleShores(benchmark::State& state)
{
    CubicSpline left = Shore(0), right = Shore(-100);
    for (auto _ : state)
    {
        MeshBuilder builder(left, right, kSamples, 2000.0);
        benchmark::DoNotOptimize(builder.count());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples));
}
} // namespace

BENCHMARK(SplineAlongCurve)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainHermite)->Unit(benchmark::kMicrosecond);
BENCHMARK(SampleShores)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const double ratio = reporter.ratio("SplineAlongCurve", "PlainHermite");
    if (ratio > 0)
        std::printf("spline evaluation along a curve %6.3f x the plain Hermite loop "
                    "(the arc-length search is the difference)\n",
                    ratio);
    benchmark::Shutdown();
    return 0;
}
