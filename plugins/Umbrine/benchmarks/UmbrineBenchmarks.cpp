// The noise shadow shader beside libnoise's Perlin module with the same
// octave count on the same points (z = 0); it prints its ratio (anchor
// time / our time).
#include "plugins/Umbrine/ShadowShader.h"

#include "math/Math.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
const std::vector<Vector2D>& ShadowPoints()
{
    static const std::vector<Vector2D> points = []
    {
        std::vector<Vector2D> p;
        Math::SetRand(4321);
        for (int i = 0; i < 200000; ++i)
            p.emplace_back(Math::Rand(500.0), Math::Rand(500.0));
        return p;
    }();
    return points;
}

void Least(double& best, double t)
{
    best = best > 0.0 ? std::min(best, t) : t;
}

template <class Work> double Seconds(Work work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ShadowShaderSamples(benchmark::State& state)
{
    const auto octaves = unsigned(state.range(0));
    const auto& pts = ShadowPoints();
    ShadowShader shader;
    shader.set_details(static_cast<unsigned short>(octaves));
    GRenderer renderer;
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(int(octaves));
    perlin.SetFrequency(shader.get_frequence());
    double ours = 0, anchor = 0;
    for (auto _ : state)
    {
        Least(ours, Seconds(
                        [&]
                        {
                            float sum = 0;
                            SurfaceLocalParameters s;
                            for (const Vector2D& p : pts)
                            {
                                s.position = Vector3D(p.x, p.y, 0);
                                s.output.color = GFColor(1, 1, 1);
                                shader.doit(s, renderer);
                                sum += s.output.color.red;
                            }
                            benchmark::DoNotOptimize(sum);
                        }));
        Least(anchor, Seconds(
                          [&]
                          {
                              double sum = 0;
                              for (const Vector2D& p : pts)
                                  sum += perlin.GetValue(p.x, p.y, 0.0);
                              benchmark::DoNotOptimize(sum);
                          }));
    }
    state.counters["samples_per_second"] = double(pts.size()) / ours;
    // Both sum the same number of octaves of lattice noise at each point.
    state.counters["ratio_to_libnoise_perlin"] = anchor / ours;
}
BENCHMARK(BM_ShadowShaderSamples)
    ->Arg(3)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
} // namespace

BENCHMARK_MAIN();
