// The noise shadow shader beside a plain loop of 2-D gradient noise: the
// same octave count of four-corner lattice noise with the cubic fade at the
// same points, their absolute values summed at halving weights as the
// shader's turbulence sums them; it prints its ratio (anchor time / our
// time), and libnoise's 3-D Perlin module on the same points (z = 0) beside
// it for scale.
#include "plugins/Umbrine/ShadowShader.h"

#include "math/Math.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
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
        {
            // y drawn before x, one a statement: arguments have no order.
            const double y = Math::Rand(500.0), x = Math::Rand(500.0);
            p.emplace_back(x, y);
        }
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

/// The anchor's noise: 2-D gradient noise over a lattice of 256 cells a
/// side, hashed through a permutation table into 256 unit gradients.
struct PlainNoise2D
{
    int perm[512];
    double gx[256], gy[256];
    PlainNoise2D()
    {
        std::mt19937 rng(7);
        for (int i = 0; i < 256; ++i)
        {
            perm[i] = i;
            const double a = 6.283185307179586 * double(rng() % 65536) / 65536.0;
            gx[i] = std::cos(a);
            gy[i] = std::sin(a);
        }
        std::shuffle(perm, perm + 256, rng);
        for (int i = 0; i < 256; ++i)
            perm[256 + i] = perm[i];
    }
    double noise(double x, double y) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        const int ix = int(int64_t(fx) & 255), iy = int(int64_t(fy) & 255);
        const double rx = x - fx, ry = y - fy;
        const double sx = rx * rx * (3.0 - 2.0 * rx), sy = ry * ry * (3.0 - 2.0 * ry);
        auto dot = [&](int cx, int cy, double dx, double dy)
        {
            const int g = perm[perm[ix + cx] + iy + cy];
            return gx[g] * dx + gy[g] * dy;
        };
        const double a = dot(0, 0, rx, ry), b = dot(1, 0, rx - 1, ry);
        const double c = dot(0, 1, rx, ry - 1), d = dot(1, 1, rx - 1, ry - 1);
        const double e0 = a + sx * (b - a), e1 = c + sx * (d - c);
        return e0 + sy * (e1 - e0);
    }
    double turbulence(double x, double y, unsigned octaves) const
    {
        double sum = 0, f = 1;
        for (unsigned k = 0; k < octaves; ++k, f *= 2)
            sum += std::fabs(noise(x * f, y * f)) / f;
        return sum;
    }
};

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
    const PlainNoise2D plain;
    const double frequency = shader.get_frequence();
    double ours = 0, anchor = 0, libnoise = 0;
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
                                  sum +=
                                      plain.turbulence(p.x * frequency, p.y * frequency, octaves);
                              benchmark::DoNotOptimize(sum);
                          }));
        Least(libnoise, Seconds(
                            [&]
                            {
                                double sum = 0;
                                for (const Vector2D& p : pts)
                                    sum += perlin.GetValue(p.x, p.y, 0.0);
                                benchmark::DoNotOptimize(sum);
                            }));
    }
    state.counters["samples_per_second"] = double(pts.size()) / ours;
    // Both sum the same number of octaves of 2-D lattice noise at each
    // point; libnoise's are of 3-D noise, eight corners each.
    state.counters["ratio_to_plain_2d_noise"] = anchor / ours;
    state.counters["ratio_to_libnoise_3d_perlin"] = libnoise / ours;
}
BENCHMARK(BM_ShadowShaderSamples)
    ->Arg(3)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
} // namespace

BENCHMARK_MAIN();
