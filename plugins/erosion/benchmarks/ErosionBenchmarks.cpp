// The particle erosion, one thread, on a 1025 x 1025 terrain: the
// modifier's defaults (3000 particles) through its grid over the terrain,
// beside a plain droplet-erosion loop written here on the same heights,
// as doubles: 3000 droplets, each walking downhill at most 30 steps and
// eroding within a brush of radius 3 and depositing on the four cells
// under it. Both walk particles downhill over the grid and write cells
// along their paths, so cell writes per second (and steps per second)
// measure the same work; the counts are each loop's own. Prints the
// ratios and the peak memory of the two double grids.
#include "plugins/erosion/ErosionByParticle.h"

#include "math/FMatrix.h"
#include "math/Math.h"
#include "platform/program/BenchmarkRatios.h"
#include "scene3d/terrain/ZMatrix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr unsigned short kErosionBenchPower = 10; // 1025 nodes a side
constexpr int kErosionBenchSide = 1025;
constexpr int kErosionBenchReportedSide = 4097;
constexpr int kErosionBenchDroplets = ParticleErosion::DefaultNumberOfParticles;
constexpr int kErosionBenchDropletSteps = 30;
constexpr int kErosionBenchBrush = 3;

double ErosionBenchHeight(int i, int j)
{
    return 60 + 0.6 * i + 25 * std::sin(i * 0.011) * std::cos(j * 0.017) +
           4 * std::sin(j * 0.07 + i * 0.05);
}

struct ErosionBenchTerrain
{
    ErosionBenchTerrain() : z(new ZMatrix(kErosionBenchPower, 0, 0, 1, 1))
    {
        for (int i = 0; i < kErosionBenchSide; ++i)
            for (int j = 0; j < kErosionBenchSide; ++j)
                z->set(i, j, float(ErosionBenchHeight(i, j)));
        start = *static_cast<FMatrix*>(z);
    }
    ~ErosionBenchTerrain()
    {
        z->shut_down();
        delete z;
    }
    ZMatrix* z;
    FMatrix start;
};

ErosionBenchTerrain& ErosionTerrain()
{
    static ErosionBenchTerrain terrain;
    return terrain;
}

void ErosionReport(benchmark::State& state, long long writes, long long steps)
{
    state.SetItemsProcessed(writes);
    state.counters["steps_per_second"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void ParticleErosionDefaults(benchmark::State& state)
{
    ErosionBenchTerrain& t = ErosionTerrain();
    ErosionByParticle modifier;
    PlacingConditions conditions = modifier.getPlacingConditions();
    long long writes = 0, steps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        *static_cast<FMatrix*>(t.z) = t.start;
        ParticleErosion e = modifier.erosion();
        ZMatrixErosionInterface grid(*t.z, t.z, GRect(0, 0, kErosionBenchSide, kErosionBenchSide),
                                     1, nullptr, &conditions, nullptr);
        state.ResumeTiming();
        e.apply_erosion(grid);
        writes += grid.cellWrites;
        steps += e.stepsTaken;
        benchmark::DoNotOptimize((*t.z)[512][256]);
    }
    ErosionReport(state, writes, steps);
}

/// A plain droplet erosion: inertia 0.05, capacity 4 per unit of speed
/// and drop, erosion 0.3 and deposition 0.3 of the difference.
void PlainDroplets(benchmark::State& state)
{
    const int n = kErosionBenchSide;
    std::vector<double> h(size_t(n) * n);
    const auto at = [&](int i, int j) -> double& { return h[size_t(i) * n + size_t(j)]; };
    std::vector<int> di, dj;
    std::vector<double> w;
    double total = 0;
    for (int a = -kErosionBenchBrush; a <= kErosionBenchBrush; ++a)
        for (int b = -kErosionBenchBrush; b <= kErosionBenchBrush; ++b)
        {
            const double r = std::sqrt(double(a * a + b * b));
            if (r > kErosionBenchBrush)
                continue;
            di.push_back(a);
            dj.push_back(b);
            w.push_back(kErosionBenchBrush - r);
            total += kErosionBenchBrush - r;
        }
    for (double& x : w)
        x /= total;
    long long writes = 0, steps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                at(i, j) = ErosionBenchHeight(i, j);
        state.ResumeTiming();
        Math::SetRand(ParticleErosion::DefaultRandomSeed);
        for (int d = 0; d < kErosionBenchDroplets; ++d)
        {
            double x = Math::Rand() * (n - 2 * kErosionBenchBrush - 2) + kErosionBenchBrush + 1;
            double y = Math::Rand() * (n - 2 * kErosionBenchBrush - 2) + kErosionBenchBrush + 1;
            double vx = 0, vy = 0, speed = 1, water = 1, sediment = 0;
            for (int s = 0; s < kErosionBenchDropletSteps; ++s)
            {
                const int i = int(x), j = int(y);
                const double fx = x - i, fy = y - j;
                const double h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1),
                             h11 = at(i + 1, j + 1);
                const double gx = (h10 - h00) * (1 - fy) + (h11 - h01) * fy;
                const double gy = (h01 - h00) * (1 - fx) + (h11 - h10) * fx;
                const double here = h00 * (1 - fx) * (1 - fy) + h10 * fx * (1 - fy) +
                                    h01 * (1 - fx) * fy + h11 * fx * fy;
                vx = vx * 0.05 - gx * 0.95;
                vy = vy * 0.05 - gy * 0.95;
                const double len = std::hypot(vx, vy);
                if (len < 1e-12)
                    break;
                vx /= len;
                vy /= len;
                x += vx;
                y += vy;
                ++steps;
                if (x < kErosionBenchBrush + 1 || y < kErosionBenchBrush + 1 ||
                    x >= n - kErosionBenchBrush - 2 || y >= n - kErosionBenchBrush - 2)
                    break;
                const int ni = int(x), nj = int(y);
                const double gx2 = x - ni, gy2 = y - nj;
                const double there =
                    at(ni, nj) * (1 - gx2) * (1 - gy2) + at(ni + 1, nj) * gx2 * (1 - gy2) +
                    at(ni, nj + 1) * (1 - gx2) * gy2 + at(ni + 1, nj + 1) * gx2 * gy2;
                const double drop = here - there;
                const double capacity = std::max(drop, 0.01) * speed * water * 4;
                if (sediment > capacity || drop < 0)
                {
                    const double put =
                        drop < 0 ? std::min(-drop, sediment) : (sediment - capacity) * 0.3;
                    sediment -= put;
                    at(i, j) += put * (1 - fx) * (1 - fy);
                    at(i + 1, j) += put * fx * (1 - fy);
                    at(i, j + 1) += put * (1 - fx) * fy;
                    at(i + 1, j + 1) += put * fx * fy;
                    writes += 4;
                }
                else
                {
                    const double take = std::min((capacity - sediment) * 0.3, drop);
                    for (size_t k = 0; k < w.size(); ++k)
                        at(i + di[k], j + dj[k]) -= take * w[k];
                    writes += static_cast<long long>(w.size());
                    sediment += take;
                }
                speed = std::sqrt(std::max(speed * speed + drop * 4, 0.0));
                water *= 0.99;
            }
        }
        benchmark::DoNotOptimize(h[size_t(512) * n + 256]);
    }
    ErosionReport(state, writes, steps);
}
} // namespace

BENCHMARK(ParticleErosionDefaults)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainDroplets)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("items_per_second", {"steps_per_second"});
    std::map<std::string, double>& steps = reporter.kept["steps_per_second"];
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const char* ours = "ParticleErosionDefaults/iterations:3";
    if (const double r = reporter.ratio(ours, "PlainDroplets"))
        std::printf("particle erosion, defaults: %6.3f x the droplets' cell writes per second "
                    "(goal 0.8 x)\n",
                    r);
    if (steps[ours] > 0 && steps["PlainDroplets"] > 0)
        std::printf("particle erosion, defaults: %6.3f x the droplets' steps per second\n",
                    steps[ours] / steps["PlainDroplets"]);
    const auto grids = [](long long side) { return 2.0 * side * side * sizeof(double) / 1048576; };
    std::printf("two double grids: %.1f MiB at %d^2, %.1f MiB at %d^2\n", grids(kErosionBenchSide),
                kErosionBenchSide, grids(kErosionBenchReportedSide), kErosionBenchReportedSide);
    benchmark::Shutdown();
    return 0;
}
