// The night layers and the cloud pattern over a 1920 x 1080 picture, on 1,
// 2, 4, 8 and all threads (one picture a thread). The stars (at their defaults
// and at 10 a cell) and the moon with a filtered picture are drawn per
// pixel into a depth-buffer picture beside a plain loop written here that
// writes one constant colour into every pixel of the same picture: the
// least any per-pixel layer does, so its rate is the fill bound. The cloud
// pattern (4.7 octaves) is evaluated once a pixel beside ten values of
// libnoise's coherent value noise a pixel (ten of our plain value noise
// where libnoise is not installed): the same work, since the pattern's
// five octaves each interpolate two smoothed lattice cells with value and
// gradient, ten cells' corner look-ups and blends of four values and two
// slopes, where each libnoise value interpolates one smoothed cell of eight
// corners. The altostratus clouds layer (the same 4.7 octaves) is drawn per
// pixel under one parallel light beside the same ten noise values a pixel:
// its pixel is one pattern evaluation, that is the anchor's noise work,
// with a shell crossing and one light's shading on top. Prints the ratios
// and the scaling from 1 to 8 threads.
#include "plugins/Patterna/ValueNoise.h"
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/CloudsVNoise.h"
#include "plugins/sky/Moon.h"
#include "plugins/sky/RandomStars.h"

#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "math/ViewportRecords.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/GRendererInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <benchmark/benchmark.h>
#ifdef MRV_HAVE_LIBNOISE
#include <libnoise/noisegen.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int W = 1920, H = 1080;
/// Noise values per pixel in the noise anchor.
constexpr int kAnchorValues = 10;

int Cores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int Threads(const benchmark::State& state)
{
    return state.range(1) ? int(state.range(1)) : Cores();
}

const Vector3D kMoonDir = Vector3D(0.2, 1, 0.35).normalized();

/// Looking at the moon, high enough for stars over most of the picture.
ProjectorInfo NightView()
{
    const CameraParameters_Info camera(Vector3D(0, 0, 0), kMoonDir, Vector3D(0, 0, 1), float(H),
                                       float(2 * std::atan(H / (2 * 900.0))));
    return ProjectorInfo(camera.convert_to_viewport_info(GPoint(W, H)), GPoint(W, H));
}

PixelMap& MoonPicture()
{
    static PixelMap picture = []
    {
        PixelMap p(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                p.set_pixel(x, y, RGB_Color(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
        return p;
    }();
    return picture;
}

std::unique_ptr<SkyLayer> Make(int kind)
{
    if (kind == 3)
    {
        // The clouds' one light, on for the program's life.
        static UniformLightSource3D* light = []
        {
            auto* l =
                new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(40, 100, 60),
                                         Vector3D(0, 0, 0), RGB_Color(255, 235, 210), 1.0);
            l->powerOn(true);
            return l;
        }();
        benchmark::DoNotOptimize(light);
        return std::make_unique<AltostratusClouds>();
    }
    if (kind == 2)
    {
        auto moon = std::make_unique<Moon>();
        moon->m_light_dir = kMoonDir;
        moon->m_disk_r = 0.05;
        moon->m_halo_r = 0.15;
        moon->m_moon_image_loc = PixelMapLocation(new MemoryPMSequence(&MoonPicture(), false));
        moon->prepare_geometry();
        return moon;
    }
    auto stars = std::make_unique<RandomStars>();
    if (kind == 1)
        stars->m_stars_per_cell = 10;
    return stars;
}

void Pixels(benchmark::State& state, int pictures)
{
    state.SetItemsProcessed(state.iterations() * int64_t(W) * H * pictures);
}

template <class Work> void OnThreads(int threads, Work work)
{
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back(work, i);
    for (auto& t : pool)
        t.join();
}

/// Arguments: layer (0 stars at defaults, 1 stars 10 a cell, 2 moon with a
/// filtered picture, 3 altostratus clouds), threads (0 for all).
void NightLayer(benchmark::State& state)
{
    const int threads = Threads(state);
    std::vector<std::unique_ptr<SkyLayer>> layers;
    std::vector<PixelMap> pictures;
    for (int i = 0; i < threads; ++i)
    {
        layers.push_back(Make(int(state.range(0))));
        pictures.emplace_back(W, H);
    }
    const ProjectorInfo view = NightView();
    for (auto _ : state)
    {
        OnThreads(threads,
                  [&](int i)
                  {
                      GRenderer r;
                      r.setProjectorInfo(view);
                      r.setIO(new GRendererPixelMapInputOutput(pictures[i], true), true);
                      rendertest::ConstantEvaluator evaluator;
                      r.setEvaluator(&evaluator, false);
                      layers[i]->draw(r, RendererType::SoftwarePixel);
                      r.setEvaluator(nullptr, false);
                  });
        benchmark::DoNotOptimize(pictures[0].get_pixel(0, 0));
    }
    Pixels(state, threads);
}

/// One constant colour into every pixel of a picture of the same size.
void ConstantFill(benchmark::State& state)
{
    PixelMap picture(W, H);
    const RGB_Color c(90, 140, 210);
    for (auto _ : state)
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                picture.set_pixel(x, y, c);
        benchmark::DoNotOptimize(picture.get_pixel(W / 2, H / 2));
    }
    Pixels(state, 1);
}

/// The pixel's noise coordinates: a 1920 x 1080 window of the pattern.
double Coordinate(int i)
{
    return 0.0037 * i + 0.5;
}

/// The anchor's ten noise values at the pixel (u, v), each at its own
/// scale and seed.
double AnchorNoise(double u, double v)
{
    double sum = 0;
    for (int k = 0; k < kAnchorValues; ++k)
#ifdef MRV_HAVE_LIBNOISE
        sum +=
            noise::ValueCoherentNoise3D(u * (k + 1), v * (k + 1), 0.5 + k, k, noise::QUALITY_STD);
#else
        sum += VNoise2D::value(u * (k + 1), v * (k + 1), k, 1.0);
#endif
    return sum;
}

/// Argument 0: 0 the cloud pattern, 1 the anchor; argument 1: threads.
void Noise(benchmark::State& state)
{
    const int threads = Threads(state);
    const bool anchor = state.range(0) == 1;
    CloudsVNoise clouds;
    std::vector<double> sums(size_t(threads), 0.0);
    for (auto _ : state)
    {
        OnThreads(threads,
                  [&](int t)
                  {
                      double sum = 0;
                      for (int y = 0; y < H; ++y)
                          for (int x = 0; x < W; ++x)
                          {
                              const double u = Coordinate(x), v = Coordinate(y);
                              if (anchor)
                                  sum += AnchorNoise(u, v);
                              else
                              {
                                  double density, opacity;
                                  Vector2D g;
                                  clouds.evaluate(u, v, 10.0 * x, density, opacity, g);
                                  sum += density + opacity + g.x;
                              }
                          }
                      sums[size_t(t)] = sum;
                  });
        benchmark::DoNotOptimize(sums[0]);
    }
    Pixels(state, threads);
}

BENCHMARK(NightLayer)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2, 4, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(Noise)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(ConstantFill)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string Name(const char* bench, int kind, int threads)
{
    return std::string(bench) + "/" + std::to_string(kind) + "/" + std::to_string(threads) +
           "/iterations:2/real_time";
}
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const std::string fill = "ConstantFill/iterations:3";
    const char* names[] = {"stars at defaults", "stars, 10 a cell", "moon with filtered picture"};
    auto print = [](const char* what, double value)
    {
        if (value > 0)
            std::printf("%s: %5.3f\n", what, value);
    };
    // The speed-ups on 2, 4 and 8 threads over the same work on one.
    auto scaling = [&reporter](const std::string& what, const char* bench, int kind)
    {
        std::printf("%s, 2, 4 and 8 threads over 1 (aim 6 on 8):", what.c_str());
        for (int threads : {2, 4, 8})
            if (const double r = reporter.ratio(Name(bench, kind, threads), Name(bench, kind, 1)))
                std::printf(" %5.3f", r);
        std::printf("\n");
    };
    for (int kind = 0; kind < 3; ++kind)
    {
        const std::string k = names[kind];
        print((k + ", 1 thread, x the fill bound (goal 0.1)").c_str(),
              reporter.ratio(Name("NightLayer", kind, 1), fill));
        print((k + ", all threads, x the fill bound per core").c_str(),
              reporter.ratio(Name("NightLayer", kind, 0), fill) / Cores());
        scaling(k, "NightLayer", kind);
    }
#ifdef MRV_HAVE_LIBNOISE
    std::printf("noise anchor: ten libnoise coherent value noise values a pixel\n");
#else
    std::printf(
        "noise anchor: libnoise not installed, ten of our own value noise values a pixel\n");
#endif
    print("cloud pattern, 1 thread, x the time of ten noise values (goal 1.5 at most)",
          reporter.ratio(Name("Noise", 1, 1), Name("Noise", 0, 1)));
    print("cloud pattern, all threads, x the time of ten noise values",
          reporter.ratio(Name("Noise", 1, 0), Name("Noise", 0, 0)));
    print("clouds layer per pixel, 1 thread, x the time of ten noise values (goal 1.5 at most)",
          reporter.ratio(Name("Noise", 1, 1), Name("NightLayer", 3, 1)));
    print("clouds layer per pixel, all threads, x the time of ten noise values",
          reporter.ratio(Name("Noise", 1, 0), Name("NightLayer", 3, 0)));
    scaling("clouds layer", "NightLayer", 3);
    scaling("cloud pattern", "Noise", 0);
    benchmark::Shutdown();
    return 0;
}
