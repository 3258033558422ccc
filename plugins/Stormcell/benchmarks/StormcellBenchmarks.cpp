// The cumulonimbus library's hot paths beside plain loops of the same run:
// trilinear lookups on a default cloud's 50 x 50 x 35 grid (a box of
// 147 x 147 x 102) beside a plain trilinear loop on the same array; the
// flux march, shading a 640 x 360 view on one and all cores, and unpacking
// a default cloud cached and cold, each reported beside the plain loop's
// lookup rate. Prints the ratios.
#include "plugins/Stormcell/StormcellFilter.h"

#include "math/Math.h"
#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
constexpr int W = 640, H = 360;

/// A built default cloud with one light, shared by the benchmarks.
Cumulonimbus& Cloud()
{
    static Cumulonimbus* cloud = []
    {
        auto* c = new Cumulonimbus(Cumulonimbus::Detached{});
        c->get_cloud_shader().add_direction(Vector3D(-0.5, -0.3, 0.8));
        c->get_cloud_shader().set_dir_to_light(0, Vector3D(-0.5, -0.3, 0.8));
        c->prepare_cloud(false);
        return c;
    }();
    return *cloud;
}

/// Positions inside the box, fixed.
const std::vector<Vector3D>& Positions()
{
    static const std::vector<Vector3D> p = []
    {
        std::vector<Vector3D> out(1 << 16);
        Math::SetRand(7);
        for (Vector3D& v : out)
        {
            // Drawn from the last coordinate to the first, one a statement.
            const double z = Math::Rand() * 102, y = Math::Rand() * 147, x = Math::Rand() * 147;
            v = Vector3D(x, y, z);
        }
        return out;
    }();
    return p;
}

void Lookups(benchmark::State& state)
{
    const MultipleScatteringShader& s = Cloud().get_cloud_shader();
    const FloatArray3DManager& g = s.get_mngr();
    const std::vector<Vector3D>& ps = Positions();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector3D& p : ps)
            sum += g.get_value_of(s.density_data(), p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ps.size()));
}

/// The same work written plainly: the cell of the position (the last one
/// on a far face) and the blend of its eight corners along x, y, then z,
/// the grid's shape read from it as the lookup reads it.
void PlainLookups(benchmark::State& state)
{
    const MultipleScatteringShader& s = Cloud().get_cloud_shader();
    const float* d = s.density_data();
    const std::vector<Vector3D>& ps = Positions();
    // The grid's shape as the lookup knows it, at run time.
    const FloatArray3DManager& g = s.get_mngr();
    const int ni = g.get_ijk_max().i, nj = g.get_ijk_max().j, nk = g.get_ijk_max().k;
    const double step = g.get_step();
    const double xmax = step * (ni - 1), ymax = step * (nj - 1), zmax = step * (nk - 1);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector3D& p : ps)
        {
            if (p.x < 0 || p.y < 0 || p.z < 0 || p.x > xmax || p.y > ymax || p.z > zmax)
                continue;
            const int i = std::min(int(p.x / step), ni - 2), j = std::min(int(p.y / step), nj - 2),
                      k = std::min(int(p.z / step), nk - 2);
            const double fx = p.x / step - i, fy = p.y / step - j, fz = p.z / step - k;
            const float* c = d + i + ni * (j + nj * k);
            const long sj = ni, sk = long(ni) * nj;
            const double x00 = c[0] + fx * (c[1] - c[0]), x10 = c[sj] + fx * (c[sj + 1] - c[sj]);
            const double x01 = c[sk] + fx * (c[sk + 1] - c[sk]),
                         x11 = c[sk + sj] + fx * (c[sk + sj + 1] - c[sk + sj]);
            const double y0 = x00 + fy * (x10 - x00), y1 = x01 + fy * (x11 - x01);
            sum += float(y0 + fz * (y1 - y0));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ps.size()));
}

void FluxMarch(benchmark::State& state)
{
    MultipleScatteringShader& s = Cloud().get_cloud_shader();
    for (auto _ : state)
        s.begin_render();
    state.SetItemsProcessed(state.iterations() * s.get_mngr().get_count());
}

/// A 640 x 360 view of the cloud from the side, rows split among threads.
void Shading(benchmark::State& state)
{
    const MultipleScatteringShader& s = Cloud().get_cloud_shader();
    const int threads = int(state.range(0)) > 0
                            ? int(state.range(0))
                            : int(std::max(1u, std::thread::hardware_concurrency()));
    const Vector3D eye(73, -200, 50);
    auto rows = [&](int first, int step)
    {
        double sum = 0.0;
        for (int y = first; y < H; y += step)
            for (int x = 0; x < W; ++x)
            {
                const Vector3D target(73 + (x - W / 2) * 0.5, 150, 50 - (y - H / 2) * 0.5);
                GFColor c;
                double t = 1.0;
                if (s.shade(eye, target, c, t))
                    sum += t;
            }
        benchmark::DoNotOptimize(sum);
    };
    for (auto _ : state)
    {
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i)
            pool.emplace_back(rows, i, threads);
        rows(0, threads);
        for (std::thread& t : pool)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(W) * H);
}

std::vector<char> PackedCloud(int seed)
{
    Cumulonimbus c{Cumulonimbus::Detached{}};
    c.set_random_seed(seed);
    c.get_cloud_shader().add_direction(Vector3D(0, 0, 1));
    Stormcell f;
    f.add_cloud(&c);
    std::vector<char> bytes(f.SizeOf());
    f.Pack(bytes.data());
    return bytes;
}

void UnpackCached(benchmark::State& state)
{
    const std::vector<char> bytes = PackedCloud(1);
    {
        Stormcell first; // makes the voxels the loop then takes
        first.UnpackChecked(bytes.data(), long(bytes.size()), nullptr);
    }
    for (auto _ : state)
    {
        Stormcell f;
        benchmark::DoNotOptimize(f.UnpackChecked(bytes.data(), long(bytes.size()), nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}

/// A new seed each time: the body and the flux are made anew.
void UnpackCold(benchmark::State& state)
{
    int seed = 1000;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<char> bytes = PackedCloud(++seed);
        state.ResumeTiming();
        Stormcell f;
        benchmark::DoNotOptimize(f.UnpackChecked(bytes.data(), long(bytes.size()), nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Lookups);
BENCHMARK(PlainLookups);
BENCHMARK(FluxMarch)->Unit(benchmark::kMillisecond);
BENCHMARK(Shading)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnpackCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnpackCold)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const double plain = reporter.rate("PlainLookups");
    if (plain > 0)
    {
        std::printf("trilinear lookups      %8.3f x the plain loop (goal 1.0 x)\n",
                    reporter.ratio("Lookups", "PlainLookups"));
        const auto beside = [&](const char* what, const char* name, const char* unit)
        {
            const double r = reporter.rate(name);
            if (r > 0)
                std::printf("%-22s %12.1f %s a second, %.3g of the plain loop's lookups\n", what, r,
                            unit, r / plain);
        };
        beside("flux march", "FluxMarch", "voxels");
        beside("shading, 1 core", "Shading/1/real_time", "pixels");
        beside("shading, all cores", "Shading/0/real_time", "pixels");
        beside("unpack, cached", "UnpackCached", "clouds");
        beside("unpack, cold", "UnpackCold", "clouds");
    }
    benchmark::Shutdown();
    return 0;
}
