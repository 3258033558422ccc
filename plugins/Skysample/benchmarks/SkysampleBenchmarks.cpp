// The sky geometries' samples of a 1920 x 1080 view, on one thread and on
// every core, beside a plain loop written here that makes one sample of a
// constant colour per pixel from the same pools (the fill bound). Prints
// each geometry's rate as a share of the fill bound's on as many threads.
#include "plugins/Skysample/MoonGeometry.h"
#include "plugins/Skysample/RampGeometry.h"
#include "plugins/Skysample/StarsGeometry.h"
#include "plugins/Skysample/SunGeometries.h"

#include "base/FixedAlloc.h"
#include "math/Projector.h"
#include "math/ViewportRecords.h"
#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

namespace
{
// Rows() hands these out pixel by pixel, and View() and Pools() are sized from them, so the three
// must keep to the same pair.
constexpr int W = 1920, H = 1080;
// In pixels. View() turns it into the angle the height spans, 2 * atan(540 / 1400), about 42
// degrees.
constexpr double Focal = 1400.0;

/// Looking north, a little above the horizon.
Projector View()
{
    const CameraParameters_Info camera(Vector3D(0, 0, 0), Vector3D(0, 1, 0.3).normalized(),
                                       Vector3D(0, 0, 1), float(H),
                                       float(2 * std::atan(H / (2 * Focal))));
    Projector p;
    p.setProjectorInfo(ProjectorInfo(camera.convert_to_viewport_info(GPoint(W, H)), GPoint(W, H)));
    return p;
}

// One registry serves all threads and benchmarks. A function-local static is initialised once even
// when several threads arrive together: the first builds it and the others wait.
FixedAlloc::PoolManagerRegistry& Pools()
{
    static std::unique_ptr<FixedAlloc::PoolManagerRegistry> pools(
        FixedAlloc::PoolManagerRegistry::buildPoolManagerRegistry(W, H));
    return *pools;
}

// Shared by the sun and the halo. It lies about 6 degrees aside of the view's centre and 2.5 above
// it, so the disk, rim and halo are sampled as well as empty sky.
const Vector3D kSunDir = Vector3D(0.1, 1, 0.35).normalized();

std::unique_ptr<ABG_SkyLayer> Ramp()
{
    ABG_RampLayer defaults;
    return std::make_unique<ABG_RampLayer>(1e8, 0, 0.6f, 0.0f, 0.0f, 0.0f, 1.0f, false,
                                           defaults.ramp());
}

std::unique_ptr<ABG_SkyLayer> Sun()
{
    // Radii in half-turns: the disk's 0.01 is 1.8 degrees, the halo's 0.08 is 14.4. The spikes
    // below ascend by 2 pi / 250 from 0, the order set_spike asks for.
    auto sun = std::make_unique<ABG_Sun>(1e8 - 100, 0, kSunDir, GFColor(1, 0.95f, 0.8f),
                                         GFColor(1, 0.8f, 0.5f), 0.01, 0.01, 0.08, 0.08, 0.6, 0.2,
                                         0.8, 0.02, 0.7);
    // 250 spikes of lengths between 0.5 and 1.
    for (int i = 0; i < 250; ++i)
        sun->set_spike(2 * std::numbers::pi * i / 250, 0.5 + 0.5 * std::fabs(std::sin(i * 1.7)));
    return sun;
}

std::unique_ptr<ABG_SkyLayer> Halo()
{
    return std::make_unique<ABG_Halo>(1e8 - 200, 0, kSunDir, GFColor(0.9f, 0.9f, 1), 0.01, 0.01,
                                      0.1, 0.1, 0.5, 0.2);
}

std::unique_ptr<ABG_SkyLayer> Moon()
{
    PixelMap picture(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            picture.set_pixel(x, y, RGB_Color((unsigned char)(x ^ y), (unsigned char)x, 200));
    // A radius of 0.2 half-turns is 36 degrees, more than half the view's height, so the picture
    // and its filter of radius 2 are exercised over much of the image.
    return std::make_unique<ABG_Moon>(1e8 - 300, 0, Vector3D(-0.2, 1, 0.3), GFColor(1, 1, 0.9f),
                                      GFColor(0.5f, 0.5f, 0.6f), GFColor(0.1f, 0.1f, 0.15f), false,
                                      0.2, 0.2, 0.3, 0.3, 0.4, 0.1, 2.0, 0.3, true, true, 2.0,
                                      &picture);
}

/// The stars at the sky layer's defaults.
std::unique_ptr<ABG_SkyLayer> Stars()
{
    return std::make_unique<ABG_RandomStars>(1e8 - 400, 1, 12345, 40, 3.0, 1.0, 0.004, 0.5, 1.0,
                                             0.0, 0.0, 0.0, true, GFColor(0.8f, 0.8f, 0.8f),
                                             GFColor(0.2f, 0.2f, 0.2f));
}

/// Rows of the view shared among the benchmark's threads.
template <class PerPixel> void Rows(benchmark::State& state, PerPixel&& pixel)
{
    // Rows are dealt out in turn, thread i taking i, i + n, i + 2n and so on, so a costly patch of
    // sky is spread over the threads instead of falling to one.
    const int n = state.threads(), i = state.thread_index();
    for (auto _ : state)
        for (int y = i; y < H; y += n)
            for (int x = 0; x < W; ++x)
                pixel(x, y);
    // The quotient is this thread's row count, rounded up. With 16 threads, threads 0 to 7 have 68
    // rows and 8 to 15 have 67, together 1080; the library sums the threads' items.
    state.SetItemsProcessed(state.iterations() * int64_t(W) * ((H - i + n - 1) / n));
}

void Geometry(benchmark::State& state, std::unique_ptr<ABG_SkyLayer> (*make)())
{
    // Static so that the threads of a run see one layer and one view. Only thread 0 writes them;
    // the others first read them inside the timed loop, which starts behind the library's barrier.
    static std::unique_ptr<ABG_SkyLayer> shared;
    static Projector view;
    if (state.thread_index() == 0)
    {
        shared = make();
        view = View();
    }
    FixedAlloc::PoolManagerRegistry& pools = Pools();
    // Setting up is done before any thread's first iteration.
    Rows(state,
         [&](int x, int y)
         {
             // A layer gives null where it has no sample, and such a pixel costs no destroy.
             // Destroying at once hands the sample back, so samples don't pile up over the
             // iterations.
             if (ABV_C* s = shared->getABV(x, y, view, &pools))
                 s->destroy(&pools);
         });
}

void FillBound(benchmark::State& state)
{
    FixedAlloc::PoolManagerRegistry& pools = Pools();
    const GFColor c(0.4f, 0.6f, 0.9f);
    Rows(state,
         [&](int, int)
         {
             ABV_C* s = ABV_C::create(&pools, 1e8f, 1.0f, c);
             // Keeps the compiler from dropping the sample as unused, which would make the bound
             // meaningless.
             benchmark::DoNotOptimize(s);
             s->destroy(&pools);
         });
}

// hardware_concurrency() may return 0 when the count is unknown. This must stand above the
// registrations, which read it during the same start-up initialisation, in order of definition.
const int kCores =
    int(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1);

#define SKY_BENCHMARK(name, make)                                                                  \
    BENCHMARK_CAPTURE(Geometry, name, make)                                                        \
        ->Threads(1)                                                                               \
        ->Threads(kCores)                                                                          \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond)

SKY_BENCHMARK(Ramp, Ramp);
SKY_BENCHMARK(Sun250Spikes, Sun);
SKY_BENCHMARK(Halo, Halo);
SKY_BENCHMARK(Moon, Moon);
SKY_BENCHMARK(Stars, Stars);
BENCHMARK(FillBound)->Threads(1)->Threads(kCores)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // These must match the names the library builds: UseRealTime() adds "/real_time" and Threads()
    // adds "/threads:N", as in "Geometry/Moon/real_time/threads:1".
    const std::string one = "/real_time/threads:1",
                      all = "/real_time/threads:" + std::to_string(kCores);
    for (const char* name : {"Ramp", "Sun250Spikes", "Halo", "Moon", "Stars"})
        for (const std::string& threads : {one, all})
        {
            const std::string ours = std::string("Geometry/") + name + threads;
            const double ratio = reporter.ratio(ours, "FillBound" + threads);
            // The + 11 in the print skips the eleven characters of "/real_time/", leaving
            // "threads:1".
            if (ratio > 0)
                std::printf("%-14s %-22s %6.3f x the fill bound (goal 0.1 x)\n", name,
                            threads.c_str() + 11, ratio);
        }
    benchmark::Shutdown();
    return 0;
}
