// The Fresnel water's shading beside a plain loop of the same arithmetic,
// and the background cache's refill beside std::fill over a buffer of the
// same size; each prints its ratio (anchor time / our time).
#include "plugins/Aqualume/WaterPhotometryShader.h"

#include "image/PixelMap.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/LightSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int W = 256, H = 256;
const RGB_Color kBenchFloor(200, 30, 30);

/// The shortest of the times seen: the least disturbed by other load.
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

struct BenchFloorRenderer : GRenderer
{
    BenchFloorRenderer() : floor(W, H, AbstractImage::RGB)
    {
        ProjectorInfo info = getProjectorInfo();
        GViewportInfo v(
            GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
            GViewportWindowInfo(Vector2D(0, -H), Vector2D(W, H)), 0, 0.0f);
        v.setEyePosition(Vector3D(W / 2.0, -H / 2.0, 1.0));
        setProjectorInfo(ProjectorInfo(v, GPoint(W, H)));
        floor.FillDepth(20.0f);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                floor.SetPixel(x, y, kBenchFloor);
        setIO(new GRendererZBufferInputOutput(floor), true);
    }
    Z_Buffer floor;
};

SurfaceLocalParameters BenchSample(int x, int y)
{
    SurfaceLocalParameters s;
    s.output.x = x;
    s.output.y = y;
    s.output.depth = float(6.0 + 10.0 * x / W);
    s.output.coverage = 1.0f;
    s.output.color = GFColor(0.05f, 0.1f, 0.15f);
    s.position = Vector3D(x, -y, s.output.depth);
    s.normal = Vector3D((x - W / 2.0) / W, (y - H / 2.0) / H, -1.0).normalized();
    s.eye_direction = Vector3D(0, 0, -1);
    return s;
}

/// The reflectance, thickness colour, HSV adjustment and mix of the water,
/// written out from the same inputs: the surface's own light, the mirror
/// image and the background are handed in as the shader reads them.
float PlainWater(const SurfaceLocalParameters& s, const GFColor& B, double D0, const GFColor& E,
                 const GFColor& Dl)
{
    const double n = 1.33, P = 0.8;
    const double ci = std::clamp(-s.normal.z, -1.0, 1.0), th = std::acos(ci);
    double R;
    if (th <= 1e-12)
        R = (n - 1) * (n - 1) / ((n + 1) * (n + 1));
    else
    {
        const double st = std::sin(th) / n, ct = std::sqrt(1 - st * st);
        const double rs = (ci - n * ct) / (ci + n * ct), rp = (n * ci - ct) / (n * ci + ct);
        R = P * rp * rp + (1 - P) * rs * rs;
    }
    const double f = std::clamp((D0 - s.output.depth) / 10.0, 0.0, 1.0);
    const GFColor surface(RGB_Color(218, 218, 218)), deep(0.0f, 0.15f, 0.3f);
    auto channel = [&](float b, float sc, float dc)
    { return float(f * f * dc + (1 - f) * (1 - f * f * ((1 - f) * sc + f * dc)) * b); };
    const GFColor T(channel(B.red, surface.red, deep.red),
                    channel(B.green, surface.green, deep.green),
                    channel(B.blue, surface.blue, deep.blue));
    HSV_Color hsv{RGB_Color(T)};
    hsv.saturation = (unsigned char)std::min(255.0, std::trunc(hsv.saturation * 0.8));
    hsv.value = (unsigned char)std::min(255.0, std::trunc(hsv.value * 0.7));
    const GFColor Tp{RGB_Color(hsv)};
    return float((1 - R) * Tp.red + R * E.red + 0.4 * Dl.red);
}

PixelMap* BenchMirror()
{
    auto* map = new PixelMap(W, H, AbstractImage::RGB);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            map->set_pixel(x, y, RGB_Color(uint8_t(x), uint8_t(y), 180));
    return map;
}

void BM_FresnelWaterSamples(benchmark::State& state)
{
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.3f, 0.3f, 0.3f));
    PositionalLight sun(Vector3D(-200, -300, 400), GFColor(1, 1, 1), 1.0, true);
    WaterPhotometryShader w;
    w.setDeepColor(GFColor(0.0f, 0.15f, 0.3f));
    w.SetFace(0, BenchMirror());
    BenchFloorRenderer r;
    w.prepare_to_draw(nullptr, r);
    std::vector<SurfaceLocalParameters> samples;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            samples.push_back(BenchSample(x, y));
    const GFColor B(kBenchFloor), E(0.4f, 0.5f, 0.7f), Dl(0.1f, 0.1f, 0.1f);
    double ours = 0, anchor = 0;
    for (auto _ : state)
    {
        Least(ours, Seconds(
                        [&]
                        {
                            float sum = 0;
                            for (SurfaceLocalParameters s : samples)
                            {
                                w.doit(s, r);
                                sum += s.output.color.red;
                            }
                            benchmark::DoNotOptimize(sum);
                        }));
        Least(anchor, Seconds(
                          [&]
                          {
                              float sum = 0;
                              for (const SurfaceLocalParameters& s : samples)
                                  sum += PlainWater(s, B, 20.0, E, Dl);
                              benchmark::DoNotOptimize(sum);
                          }));
    }
    LightSource::Ambient(ambient);
    state.counters["samples_per_second"] = double(samples.size()) / ours;
    // The same reflectance, thickness colour, HSV adjustment and mix from
    // the same inputs; the shader adds the light walk and the map look-up.
    state.counters["ratio_to_plain_loop"] = anchor / ours;
}
BENCHMARK(BM_FresnelWaterSamples)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BackgroundCacheRefill(benchmark::State& state)
{
    constexpr int CW = 3840, CH = 2160;
    WaterBackgroundCache cache;
    cache.clear(CW, CH);
    std::vector<float> plain(size_t(CW) * CH);
    double ours = 0, anchor = 0;
    for (auto _ : state)
    {
        Least(ours, Seconds([&] { cache.clear(CW, CH); }));
        benchmark::DoNotOptimize(cache.buffer.GetDepth(CW - 1, CH - 1));
        Least(anchor, Seconds([&] { std::fill(plain.begin(), plain.end(), FLT_MAX); }));
        benchmark::DoNotOptimize(plain.back());
    }
    // Both write the largest float into every depth of a 3840 x 2160 buffer.
    state.counters["ratio_to_std_fill"] = anchor / ours;
    // A depth (float) and an RGB colour per pixel.
    state.counters["cache_MiB_per_renderer"] =
        double(CW) * CH * (sizeof(float) + 3) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BackgroundCacheRefill)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
