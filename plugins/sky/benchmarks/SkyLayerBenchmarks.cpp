// The ramp, sun and bitmap layers, and the default compound sky without its
// clouds (its ramp, then its sun over it), drawn per pixel into a 1920 x 1080
// depth-buffer picture, on one thread and on all (one picture a thread),
// beside a plain loop written here that writes one constant colour into
// every pixel of the same picture: the least any per-pixel layer does, so
// its rate is the fill bound. Prints each layer's rate as a ratio of the
// fill bound per core (goal: 0.1 x).
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "math/ViewportRecords.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/GRendererInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <benchmark/benchmark.h>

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

int Cores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

/// A level view a little above the horizon, towards the sun.
ProjectorInfo SkyView()
{
    const CameraParameters_Info camera(Vector3D(0, 0, 0), Vector3D(0.1, 1, 0.25).normalized(),
                                       Vector3D(0, 0, 1), float(H),
                                       float(2 * std::atan(H / (2 * 900.0))));
    return ProjectorInfo(camera.convert_to_viewport_info(GPoint(W, H)), GPoint(W, H));
}

void DrawOnce(SkyLayer& layer, const ProjectorInfo& view, PixelMap& picture)
{
    GRenderer r;
    r.setProjectorInfo(view);
    r.setIO(new GRendererPixelMapInputOutput(picture, true), true);
    rendertest::ConstantEvaluator evaluator;
    r.setEvaluator(&evaluator, false);
    layer.draw(r, RendererType::SoftwarePixel);
    r.setEvaluator(nullptr, false);
}

PixelMap& Cloudy()
{
    static PixelMap picture = []
    {
        PixelMap p(256, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                p.set_pixel(x, y, RGB_Color(uint8_t(x), uint8_t(2 * y), uint8_t(x ^ y)));
        return p;
    }();
    return picture;
}

std::unique_ptr<SkyLayer> Sun()
{
    auto sun = std::make_unique<SunDiskWithHalo>();
    sun->m_light_dir = Vector3D(0.1, 1, 0.25).normalized();
    sun->m_spikes_number = 250;
    sun->prepare_geometry();
    return sun;
}

/// The layers of a drawing, far to near.
std::vector<std::unique_ptr<SkyLayer>> Make(int kind)
{
    std::vector<std::unique_ptr<SkyLayer>> layers;
    switch (kind)
    {
    case 0:
        layers.push_back(std::make_unique<RampLayer>());
        break;
    case 1:
        layers.push_back(Sun());
        break;
    case 2:
    {
        auto bitmap = std::make_unique<BitmapSkyLayer>();
        bitmap->m_map_location = PixelMapLocation(new MemoryPMSequence(&Cloudy(), false));
        bitmap->m_fading_mode = BitmapSkyLayer::Radial;
        layers.push_back(std::move(bitmap));
        break;
    }
    default:
        // The default compound sky's layers but its clouds; its background
        // is hidden.
        layers.push_back(std::make_unique<RampLayer>());
        layers.push_back(Sun());
        layers.back()->set_blend_mode(SkyLayer::AddUsingOpacity);
    }
    return layers;
}

void Pixels(benchmark::State& state, int pictures)
{
    state.SetItemsProcessed(state.iterations() * int64_t(W) * H * pictures);
}

/// Arguments: layer (0 ramp, 1 sun with 250 spikes, 2 bitmap, 3 the
/// default compound sky without clouds), threads (0 for all), each drawing
/// a whole picture.
void Layer(benchmark::State& state)
{
    const int threads = state.range(1) ? int(state.range(1)) : Cores();
    std::vector<std::vector<std::unique_ptr<SkyLayer>>> layers;
    std::vector<PixelMap> pictures;
    for (int i = 0; i < threads; ++i)
    {
        layers.push_back(Make(int(state.range(0))));
        pictures.emplace_back(W, H);
    }
    const ProjectorInfo view = SkyView();
    for (auto _ : state)
    {
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i)
            pool.emplace_back(
                [&, i]
                {
                    for (auto& layer : layers[i])
                        DrawOnce(*layer, view, pictures[i]);
                });
        for (auto& t : pool)
            t.join();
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

BENCHMARK(Layer)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(ConstantFill)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const char* names[] = {"ramp", "sun, 250 spikes", "bitmap", "default compound sky"};
    const std::string fill = "ConstantFill/iterations:3";
    for (int kind = 0; kind < 4; ++kind)
    {
        const std::string one = "Layer/" + std::to_string(kind) + "/1/iterations:2/real_time";
        const std::string all = "Layer/" + std::to_string(kind) + "/0/iterations:2/real_time";
        const double single = reporter.ratio(one, fill);
        if (single > 0)
            std::printf("%s, one thread: %5.3f x the fill bound (goal 0.1 x)\n", names[kind],
                        single);
        const double many = reporter.ratio(all, fill) / Cores();
        if (many > 0)
            std::printf("%s, %d threads: %5.3f x the fill bound per core\n", names[kind], Cores(),
                        many);
    }
    benchmark::Shutdown();
    return 0;
}
