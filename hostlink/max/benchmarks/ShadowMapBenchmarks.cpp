// How fast a support light asks its shadow maps: the shadow factor of one
// 1024 x 1024 map (a parallel light) at 10^6 points in filter mode 0
// (four depth tests, weighed bilinearly) and mode 1 (the reconstructed
// surface), in points per second, beside a plain loop that does mode 0's
// work on the same raster and points: the same projection of each point
// to the raster, its depth along the light's axis, the four depth tests
// with their bias and tolerance, and the bilinear weights; no clip volume
// and no list. Each iteration times both in turn, in processor time; the
// ratio is the median of the iterations'. The goal for mode 0 is at
// least 0.8 of the plain loop.
#include "hostlink/max/ShadowMaps.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace
{
constexpr int kCells = 1024;
constexpr int kPoints = 1000000;
constexpr float kBias = 1.0f;
/// Long enough for a median of many iterations.
constexpr double kSeconds = 3.0;

/// A light 100 units above z = 0 looking down over a window 100 wide.
LightShadowMap Map(int mode)
{
    const CameraParameters_Info camera(Vector3D(0, 0, 100), Vector3D(0, 0, -1), Vector3D(0, 1, 0),
                                       100.0f, 0.0f);
    LightShadowMap map;
    map.SetProjector(
        ProjectorInfo(camera.getViewportInfo(GPoint(kCells, kCells)), GPoint(kCells, kCells)));
    map.SetResolution(kCells);
    // A floor at depth 100 with blocks standing 20 units high.
    for (int x = 0; x < kCells; ++x)
        for (int y = 0; y < kCells; ++y)
            map.m_depths[x][y] = (x / 64 + y / 64) % 3 == 0 ? 80.0f : 100.0f;
    map.m_filterMode = mode;
    map.m_bias = kBias;
    return map;
}

/// Points on the floor and on the blocks' tops, spread over the raster.
std::vector<float> Points()
{
    std::vector<float> p;
    p.reserve(size_t(kPoints) * 3);
    for (int i = 0; i < kPoints; ++i)
    {
        const double u = std::fmod(i * 0.6180339887, 1.0), v = std::fmod(i * 0.7548776662, 1.0);
        p.push_back(float(-50 + 100 * u));
        p.push_back(float(50 - 100 * v));
        p.push_back(i % 5 == 0 ? 20.0f : 0.0f);
    }
    return p;
}

/// Mode 0's work written out: the same projection of each point to the
/// raster, its depth along the light's axis, the four depth tests with
/// their bias and tolerance, and the bilinear weights.
float PlainLoop(const LightShadowMap& map, const std::vector<float>& points)
{
    const Projector& projector = map.m_projector;
    const Vector3D axis = projector.getWorldNormal();
    const double offset = -projector.getWorldDepth(Vector3D(0, 0, 0));
    const auto test = [&](int x, int y, double depth)
    {
        if (x < 0 || y < 0 || x >= kCells || y >= kCells)
            return 1.0;
        const double diff = double(map.m_depths[x][y]) + kBias - depth;
        return diff > 0.0 || std::fabs(diff) / depth < 0.001 ? 1.0 : 0.0;
    };
    float sum = 0.0f;
    for (int i = 0; i < kPoints; ++i)
    {
        const float* q = &points[size_t(i) * 3];
        const Vector3D p(q[0], q[1], q[2]);
        const Vector2D uv = projector.getPoint(p);
        const int c = int(uv.x), r = int(uv.y);
        const double fx = uv.x - c, fy = uv.y - r, depth = (axis & p) - offset;
        const double t00 = test(c, r, depth), t10 = test(c + 1, r, depth);
        const double t01 = test(c, r + 1, depth), t11 = test(c + 1, r + 1, depth);
        sum += float(t11 * fx * fy + t00 * (1 - fx) * (1 - fy) + t01 * (fy - fx * fy) +
                     t10 * (fx - fx * fy));
    }
    return sum;
}

/// The processor time `f` takes, in seconds.
template <class F> double Seconds(F&& f)
{
    const std::clock_t start = std::clock();
    f();
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

/// The light's factor at every point and the plain loop over the same map
/// and points, taken in turns in each iteration so that both see the same
/// load of the machine.
void ShadowFactor(benchmark::State& state, int mode)
{
    LightShadowMapList list;
    list.Append(std::make_unique<LightShadowMap>(Map(mode)));
    const LightShadowMap& map = *list[0];
    const std::vector<float> points = Points();
    double ours = 0.0, plain = 0.0;
    std::vector<double> ratios;
    float sum = 0.0f;
    for (auto _ : state)
    {
        const double a = Seconds(
            [&]
            {
                for (int i = 0; i < kPoints; ++i)
                    sum += list.ShadowFactor(&points[size_t(i) * 3]);
            });
        const double b = Seconds([&] { sum += PlainLoop(map, points); });
        ours += a;
        plain += b;
        if (a > 0.0)
            ratios.push_back(b / a);
    }
    benchmark::DoNotOptimize(sum);
    const double n = double(state.iterations()) * kPoints;
    state.counters["points/s"] = n / ours;
    state.counters["plain_points/s"] = n / plain;
    // The median of the iterations' ratios, which a busy machine's
    // stalls in a few of them do not move.
    if (!ratios.empty())
    {
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        state.counters["ratio_to_plain"] = ratios[ratios.size() / 2];
    }
}
void ShadowFactorDepthTests(benchmark::State& state)
{
    ShadowFactor(state, LightShadowMap::kDepthTests);
}
BENCHMARK(ShadowFactorDepthTests)->Unit(benchmark::kMillisecond)->MinTime(kSeconds);
void ShadowFactorSurface(benchmark::State& state)
{
    ShadowFactor(state, LightShadowMap::kSurface);
}
BENCHMARK(ShadowFactorSurface)->Unit(benchmark::kMillisecond)->MinTime(kSeconds);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("ratio_to_plain");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const auto line = [&](const char* what, const std::string& ours, const char* goal)
    {
        // The run's name carries its minimum time.
        double r = 0.0;
        for (const auto& [name, rate] : reporter.rates)
            if (name.rfind(ours + "/", 0) == 0)
                r = rate;
        if (r > 0.0)
            std::printf("%-58s %6.2f x the plain loop's speed%s\n", what, r, goal);
    };
    line("ShadowFactor, mode 0, 1024 x 1024 map, 10^6 points", "ShadowFactorDepthTests",
         " (goal 0.8)");
    line("ShadowFactor, mode 1, 1024 x 1024 map, 10^6 points", "ShadowFactorSurface",
         " (more work a point)");
    return 0;
}
