// The rainbow's samples over a 1920 x 1080 view filled by its board, on one
// thread and on every core, beside a plain loop written here that stores
// one constant sample per pixel into the same picture (the fill bound): the
// same pixels, the same store, only the bow's computation left out. Prints
// the bow's rate as a share of the fill bound's on as many threads.
#include "plugins/rainbow/ZivaBow.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int W = 1920, H = 1080;

std::vector<ZivaBowSample>& Picture()
{
    static std::vector<ZivaBowSample> picture(size_t(W) * H);
    return picture;
}

/// Rows of the view shared among the benchmark's threads.
template <class PerPixel> void BowRows(benchmark::State& state, PerPixel&& pixel)
{
    const int n = state.threads(), i = state.thread_index();
    for (auto _ : state)
        for (int y = i; y < H; y += n)
            for (int x = 0; x < W; ++x)
                pixel(x, y);
    state.SetItemsProcessed(state.iterations() * int64_t(W) * ((H - i + n - 1) / n));
}

void RainbowSampling(benchmark::State& state)
{
    static ZivaBow* bow = nullptr;
    if (state.thread_index() == 0 && !bow)
    {
        bow = new ZivaBow;
        bow->set_start_fade(20);
        bow->set_end_fade(20);
    }
    std::vector<ZivaBowSample>& picture = Picture();
    // The board fills the view: pixel (x, y) is the virtual picture's
    // point at the same share of its side.
    const double across = double(ZivaBow::kVirtualPictureSide) / W;
    const double up = double(ZivaBow::kVirtualPictureSide) / H;
    BowRows(state,
            [&](int x, int y)
            {
                picture[size_t(y) * W + x] =
                    bow->compute_picture_sample(int(x * across), int((H - 1 - y) * up));
            });
    benchmark::DoNotOptimize(picture.data());
}

void FillBound(benchmark::State& state)
{
    std::vector<ZivaBowSample>& picture = Picture();
    const ZivaBowSample constant{RGB_Color(237, 242, 130), 204};
    BowRows(state, [&](int x, int y) { picture[size_t(y) * W + x] = constant; });
    benchmark::DoNotOptimize(picture.data());
}

const int kBowCores =
    int(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1);

BENCHMARK(RainbowSampling)
    ->Threads(1)
    ->Threads(kBowCores)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FillBound)->Threads(1)->Threads(kBowCores)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (const std::string& threads :
         {std::string("/real_time/threads:1"), "/real_time/threads:" + std::to_string(kBowCores)})
    {
        const double ratio = reporter.ratio("RainbowSampling" + threads, "FillBound" + threads);
        if (ratio > 0)
            std::printf("Rainbow %-12s %6.3f x the fill bound (goal 0.1 x)\n", threads.c_str() + 11,
                        ratio);
        const double mpx = reporter.rate("RainbowSampling" + threads) / 1e6;
        if (mpx > 0)
            std::printf("Rainbow %-12s %8.1f Mpx/s\n", threads.c_str() + 11, mpx);
    }
    benchmark::Shutdown();
    return 0;
}
