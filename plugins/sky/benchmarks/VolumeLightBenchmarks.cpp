// The depth-buffer volume light on a 1920 x 1080 ground under one point
// light, per sampling mode, beside a plain loop written here that marches
// the same number of steps per pixel with one exp and one read of a plain
// depth array a step (the haze's sample count and its per-step reads).
// Prints each mode's pixel rate as a ratio of the plain loop's.
#include "plugins/sky/VolumetricHazeFilter.h"

#include "platform/program/BenchmarkRatios.h"
#include "render/GRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int W = 1920, H = 1080;
constexpr float MaxDepth = 60.0f, Steps = 80.0f;

ProjectorInfo GroundView()
{
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 2), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
                    GViewportWindowInfo(Vector2D(-W * 0.001 / 2, -H * 0.001 / 2),
                                        Vector2D(W * 0.001, H * 0.001)),
                    1, 1.0f);
    return ProjectorInfo(v, GPoint(W, H));
}

/// The finished depth-buffer picture of the ground.
void Fill(Z_Buffer& z)
{
    GRenderer r;
    r.setProjectorInfo(GroundView());
    const Vector3D eye = r.focusWorldPoint();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const Vector3D q = r.pixelToWorld(x, y), d = (q - eye).normalized();
            const double s = d.z < -1e-6 ? -q.z / d.z : 1e6;
            z.set_pixel(x, y, RGB_Color(60, 70, 50));
            z.SetDepth(x, y, float(std::min(s, 1e6) * std::fabs(d & r.getWorldNormal())));
        }
}

void Pixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * int64_t(W) * H);
}

void VolumeLight(benchmark::State& state)
{
    G3D_Scene scene;
    auto* light = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(3, 25, 6),
                                           Vector3D(0, 0, 0), RGB_Color(255, 240, 220), 1.0);
    light->powerOn(true);
    VolumetricHazeFilter f;
    f.m_max_depth = MaxDepth;
    f.m_min_steps = Steps;
    f.m_mask_size = int32_t(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        Z_Buffer z(W, H);
        Fill(z);
        state.ResumeTiming();
        f.postprocess(z, RFilterInfo{GroundView(), {}});
    }
    light->powerOn(false);
    delete light;
    Pixels(state);
}

/// The same steps a pixel: one exp and one depth read each.
void PlainMarch(benchmark::State& state)
{
    Z_Buffer z(W, H);
    Fill(z);
    std::vector<float> depth(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            depth[size_t(y) * W + x] = std::min(z.GetDepth(x, y), MaxDepth);
    std::vector<float> out(depth.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < depth.size(); ++i)
        {
            const float d = depth[i];
            const int s = int(Steps * d / MaxDepth) + 2;
            float sum = 0;
            for (int k = 0; k < s; ++k)
                sum += std::exp(-depth[(i + size_t(k)) % depth.size()] * float(k) / float(s));
            out[i] = sum / float(s);
        }
        benchmark::DoNotOptimize(out.data());
    }
    Pixels(state);
}

BENCHMARK(VolumeLight)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlainMarch)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (int mode = 0; mode <= 4; ++mode)
    {
        const double ratio = reporter.ratio("VolumeLight/" + std::to_string(mode) + "/iterations:1",
                                            "PlainMarch/iterations:1");
        if (ratio > 0)
            std::printf("mode %d: %5.2f x the plain march (goal: mode 0 0.5 x, mode 3 2.5 x)\n",
                        mode, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
