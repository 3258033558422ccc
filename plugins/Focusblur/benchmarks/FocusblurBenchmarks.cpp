// The depth-of-field filter on a 1920 x 1080 picture of a ground with near
// posts, at accuracies 1, 2 and 10, on one thread and on all, beside a brute
// loop written here that walks the same rays (from the same near to the
// same far offsets, through the same mapped depths) pixel step by pixel
// step without the pyramid, taking the colour where a ray first passes
// behind the surface. Prints the ratios and the scaling over the cores.
#include "plugins/Focusblur/DOF2Filter.h"

#include "math/ViewportRecords.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/Z_Buffer.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
constexpr int W = 1920, H = 1080;
constexpr double F = 1.0, Focus = 40.0, Aperture = 2.0;

Z_Buffer Picture()
{
    Z_Buffer z(W, H, AbstractImage::RGBAlpha);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const bool post = (x / 120) % 3 == 0 && y > 300;
            z.SetRGBAPixel(x, y,
                           RGBA_Color((unsigned char)(x * 7 + y), (unsigned char)(y * 3),
                                      (unsigned char)(x ^ y), 255));
            z.SetDepth(x, y, post ? 12.0f + float(x % 7) : 10.0f + 200000.0f / float(y + 20));
        }
    return z;
}

int Cores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void Pixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * int64_t(W) * H);
}

/// Arguments: accuracy, threads (0 for all).
void DepthOfField(benchmark::State& state)
{
    const Z_Buffer source = Picture();
    DOF2Filter filter;
    filter.set_Accuracy(int32_t(state.range(0)));
    filter.set_FocusDistance(Focus);
    filter.set_ApertureSize(Aperture);
    const ProjectorInfo view(
        GViewportInfo(GViewportPlaneInfo(), GViewportWindowInfo(), 1, float(F)), GPoint(W, H));
    const int saved = GForkRendering::m_CPUNumber;
    GForkRendering::m_CPUNumber = state.range(1) ? int(state.range(1)) : Cores();
    for (auto _ : state)
    {
        state.PauseTiming();
        Z_Buffer z(source);
        state.ResumeTiming();
        filter.postprocess(z, RFilterInfo{view, {}});
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    GForkRendering::m_CPUNumber = saved;
    Pixels(state);
}

/// One thread; argument: accuracy.
void BruteRays(benchmark::State& state)
{
    const Z_Buffer source = Picture();
    const int N = int(state.range(0));
    const double b = Focus / F + 1, zf = 1 - 1 / b;
    std::vector<double> depth(size_t(W) * H);
    std::vector<RGBA_Color> colour(size_t(W) * H);
    const double R = Aperture * 0.5 * std::hypot(double(W), double(H)) * 0.01;
    for (auto _ : state)
    {
        state.PauseTiming();
        Z_Buffer z(source);
        state.ResumeTiming();
        // The mapped depths and the colour copy, as the filter makes them.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                depth[size_t(y) * W + x] = 1 - 1 / (std::max(0.0f, z.GetDepth(x, y)) / F + 1);
                colour[size_t(y) * W + x] = z.get_rgba(x, y);
            }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const RGBA_Color own = colour[size_t(y) * W + x];
                int sum[4] = {own.red, own.green, own.blue, own.alpha}, n = 1;
                for (int i = -N; i <= N; ++i)
                    for (int j = -N; j <= N; ++j)
                    {
                        if ((i == 0 && j == 0) || i * i + j * j > N * N)
                            continue;
                        // From (x, y) - (j, i) R zf / N at depth 0 to
                        // (x, y) + (j, i) R (1 - zf) / N at depth 1.
                        const double x0 = x - j * R * zf / N, y0 = y - i * R * zf / N;
                        const double dx = j * R / N, dy = i * R / N;
                        const int steps = int(std::max(std::fabs(dx), std::fabs(dy))) + 1;
                        for (int s = 0; s <= steps; ++s)
                        {
                            const double t = double(s) / steps;
                            const int px = int(x0 + dx * t), py = int(y0 + dy * t);
                            if (px < 0 || py < 0 || px >= W || py >= H)
                                break;
                            if (depth[size_t(py) * W + px] <= t)
                            {
                                const RGBA_Color c = colour[size_t(py) * W + px];
                                sum[0] += c.red, sum[1] += c.green, sum[2] += c.blue;
                                sum[3] += c.alpha, ++n;
                                break;
                            }
                        }
                    }
                z.SetRGBAPixel(x, y,
                               RGBA_Color((unsigned char)(sum[0] / n), (unsigned char)(sum[1] / n),
                                          (unsigned char)(sum[2] / n),
                                          (unsigned char)(sum[3] / n)));
            }
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    Pixels(state);
}

BENCHMARK(DepthOfField)
    ->ArgsProduct({{1, 2, 10}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BruteRays)->Arg(1)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (int n : {1, 2, 10})
    {
        const std::string one = "DepthOfField/" + std::to_string(n) + "/1/iterations:1/real_time";
        const std::string all = "DepthOfField/" + std::to_string(n) + "/0/iterations:1/real_time";
        const std::string brute = "BruteRays/" + std::to_string(n) + "/iterations:1";
        const double ratio = reporter.ratio(one, brute);
        if (ratio > 0)
            std::printf("accuracy %2d, one thread: %5.2f x the brute ray loop (goal %s)\n", n,
                        ratio, n == 1 ? "1.0 x" : "more than at accuracy 1");
        const double scaling = reporter.ratio(all, one);
        if (scaling > 0)
            std::printf("accuracy %2d, %d threads: %5.2f x one thread (aim 6 x on 8)\n", n, Cores(),
                        scaling);
    }
    benchmark::Shutdown();
    return 0;
}
