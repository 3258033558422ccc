// The depth-buffer volume light on a 1920 x 1080 ground under one parallel
// light whose shadow map takes a row of posts, per sampling mode, on one
// thread and on all, beside a plain loop written here that marches the
// same number of steps per pixel with one exp and one read of a plain depth
// array a step (the haze's sample count and its per-step reads). Prints
// each mode's one-thread pixel rate as a ratio of the plain loop's, and the
// scaling over the cores.
#include "plugins/sky/VolumetricHazeFilter.h"

#include "platform/program/BenchmarkRatios.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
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

int Cores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

/// Posts 3 high in a row across the view, 20 ahead, casting the shafts.
class Posts : public RenderableObject
{
public:
    void draw(GRenderer& r, RendererType) override
    {
        GRenderablePolygon quad(4);
        for (int i = -10; i <= 10; ++i)
        {
            const double x = 1.5 * i;
            const Vector3D corners[4] = {Vector3D(x, 20, 0), Vector3D(x + 0.4, 20, 0),
                                         Vector3D(x + 0.4, 20, 3), Vector3D(x, 20, 3)};
            quad.setCount(4);
            for (int k = 0; k < 4; ++k)
            {
                quad.at(k)->position = corners[k];
                quad.at(k)->normal = Vector3D(0, -1, 0);
            }
            r.putPolygon(quad, GRenderer::kClipToView, GRenderer::kBothSides);
        }
    }
    GBox bounding_box() override
    {
        return GBox(GBasicBox(Vector3D(-16, 19, 0), Vector3D(16, 21, 3)));
    }
};

/// The scene of the posts and its light, low ahead of the camera.
struct LitPosts
{
    LitPosts() : light(Vector3D(4, 60, 12), GFColor(1, 0.95f, 0.85f), 1.0, true)
    {
        G3D_Object::SetScene(&scene);
        scene.insert(new Posts);
        auto* map = static_cast<ShadowMap*>(light.shadowMap(0));
        map->size(1024);
        map->initial_view(light.get_camera_info());
        map->use_shadow(1);
        light.powerOn(true);
        light.shadowOn(true);
        Projector view;
        light.initShadowMap(view);
    }
    ~LitPosts()
    {
        light.powerOn(false);
        G3D_Object::SetScene(nullptr);
        scene.shut_down();
    }
    G3D_Scene scene;
    PositionalLight light;
};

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

/// Arguments: sampling mode, threads (0 for all).
void VolumeLight(benchmark::State& state)
{
    LitPosts scene;
    VolumetricHazeFilter f;
    f.m_max_depth = MaxDepth;
    f.m_min_steps = Steps;
    f.m_mask_size = int32_t(state.range(0));
    const int saved = GForkRendering::m_CPUNumber;
    GForkRendering::m_CPUNumber = state.range(1) ? int(state.range(1)) : Cores();
    Z_Buffer source(W, H);
    Fill(source);
    for (auto _ : state)
    {
        state.PauseTiming();
        Z_Buffer z(source);
        state.ResumeTiming();
        f.postprocess(z, RFilterInfo{GroundView(), {}});
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    GForkRendering::m_CPUNumber = saved;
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

BENCHMARK(VolumeLight)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(PlainMarch)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (int mode = 0; mode <= 4; ++mode)
    {
        const std::string one = "VolumeLight/" + std::to_string(mode) + "/1/iterations:1/real_time";
        const std::string all = "VolumeLight/" + std::to_string(mode) + "/0/iterations:1/real_time";
        const double ratio = reporter.ratio(one, "PlainMarch/iterations:1");
        if (ratio > 0)
            std::printf("mode %d, one thread: %5.2f x the plain march (goal: mode 0 0.5 x, mode 3 "
                        "2.5 x)\n",
                        mode, ratio);
        const double scaling = reporter.ratio(all, one);
        if (scaling > 0)
            std::printf("mode %d, %d threads: %5.2f x one thread\n", mode, Cores(), scaling);
    }
    benchmark::Shutdown();
    return 0;
}
