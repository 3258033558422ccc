// A default cloud rendered at 1920 x 1080 in a software rendering, on one
// thread and on every core (each thread its own renderer and picture), in
// puffs per second, beside the anchor: the same puffs' soft-sphere meshes
// (12 x 6, under the same matrices) drawn by the same rasteriser with a
// plain colour evaluator written here. It is the same work as the cloud's
// mesh part: the same triangles through the same scan conversion into the
// same depth buffer, without the cloud's sorting, shader copies, shading
// and coverage. Also the memory a rendering keeps for clouds of 7, 182 and
// 2282 puffs, which stays flat: one stamp per pixel, nothing per puff.
// --cloud_picture=WxH renders a smaller picture (sanitizer builds).
#include "plugins/Cloudform/G3DCloud.h"

#include "math/Matrix3D.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/meshes/SoftSphere.h"
#include "scene3d/shaders/Shader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define CLOUDFORM_BENCH_ASAN 1
#endif
#endif
#ifndef CLOUDFORM_BENCH_ASAN
#include <malloc.h>
#endif

namespace
{
int W = 1920, H = 1080;
const RGB_Color kBenchSky(40, 80, 160);

/// The camera before the cloud, as its drawing tests see it.
ProjectorInfo CloudBenchView()
{
    GViewportInfo v(
        GViewportPlaneInfo(Vector3D(50, -250, 50), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
        GViewportWindowInfo(Vector2D(-0.5, -0.28125), Vector2D(1, 0.5625)), 1, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    return ProjectorInfo(v, GPoint(W, H));
}

/// One thread's renderer and picture.
struct CloudBenchStage
{
    Z_Buffer picture{W, H};
    GFilledPolygonRenderer renderer;
    CloudBenchStage()
    {
        renderer.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        renderer.setProjectorInfo(CloudBenchView());
        renderer.setIO(new GRendererZBufferInputOutput(picture), true);
    }
};

/// Every sample one colour: the anchor's evaluator.
class PlainColourEvaluator : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(0.9f, 0.9f, 0.95f);
    }
};

size_t CloudBenchAllocated()
{
#ifdef CLOUDFORM_BENCH_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return size_t(mallinfo2().uordblks);
#endif
}

void CloudRendering(benchmark::State& state)
{
    G3DCloud cloud;
    CloudBenchStage stage;
    ShaderRendererEvaluator materials(nullptr, true);
    stage.renderer.setEvaluator(&materials, false);
    CloudPuffs puffs;
    cloud.build_ellipsoids(nullptr, puffs);
    for (auto _ : state)
    {
        stage.picture.ClearBuffer(kBenchSky);
        stage.renderer.setLocalCSMatrix(cloud.get_loc_matr());
        cloud.draw(stage.renderer, RendererType::SoftwarePixel);
    }
    stage.renderer.setEvaluator(nullptr, false);
    state.SetItemsProcessed(state.iterations() * int64_t(puffs.size()));
}

void PuffMeshes(benchmark::State& state)
{
    G3DCloud cloud;
    CloudBenchStage stage;
    PlainColourEvaluator plain;
    stage.renderer.setEvaluator(&plain, false);
    CloudPuffs puffs;
    cloud.build_ellipsoids(nullptr, puffs);
    for (auto _ : state)
    {
        stage.picture.ClearBuffer(kBenchSky);
        for (const CloudPuff& p : puffs)
        {
            SoftSphere sphere(Vector3D(0, 0, 0), float(p.radius), 200, Axis(), 210763);
            sphere.set_as_mesh(true);
            sphere.set_mesh_density(12, 6);
            stage.renderer.setLocalCSMatrix(G3DCloud::puff_matrix(p, cloud.get_loc_matr()));
            sphere.export_to_3ds(stage.renderer, false, true);
        }
    }
    stage.renderer.setEvaluator(nullptr, false);
    state.SetItemsProcessed(state.iterations() * int64_t(puffs.size()));
}

/// The bytes a rendering keeps (its renderer alive) for clouds of 0, 1
/// and 2 levels below the roots.
void RenderingMemory(benchmark::State& state)
{
    G3DCloud cloud;
    cloud.m_details = int32_t(state.range(0));
    CloudPuffs puffs;
    cloud.build_ellipsoids(nullptr, puffs);
    size_t kept = 0;
    for (auto _ : state)
    {
        const size_t before = CloudBenchAllocated();
        {
            CloudBenchStage stage;
            ShaderRendererEvaluator materials(nullptr, true);
            stage.renderer.setEvaluator(&materials, false);
            const size_t ready = CloudBenchAllocated();
            stage.renderer.setLocalCSMatrix(cloud.get_loc_matr());
            cloud.draw(stage.renderer, RendererType::SoftwarePixel);
            kept = CloudBenchAllocated() - ready;
            stage.renderer.setEvaluator(nullptr, false);
        }
        benchmark::DoNotOptimize(before);
    }
    state.counters["puffs"] = double(puffs.size());
    state.counters["bytes_kept"] = double(kept);
    state.counters["bytes_per_pixel"] = double(kept) / (double(W) * H);
}

const int kCores =
    int(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1);

BENCHMARK(CloudRendering)
    ->Threads(1)
    ->Threads(kCores)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PuffMeshes)->Threads(1)->Threads(kCores)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RenderingMemory)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Our own flag, taken out before the library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const char* flag = "--cloud_picture=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
        {
            int w = 0, h = 0;
            if (std::sscanf(argv[i] + std::strlen(flag), "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            {
                W = w;
                H = h;
            }
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    std::printf("picture %d x %d\n", W, H);
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (const std::string& threads : {std::string("1"), std::to_string(kCores)})
    {
        const std::string suffix = "/real_time/threads:" + threads;
        const double ratio = reporter.ratio("PuffMeshes" + suffix, "CloudRendering" + suffix);
        if (ratio > 0)
            std::printf("cloud on %s thread(s): %.2f x the time of its puffs' meshes alone "
                        "(goal 2 x)\n",
                        threads.c_str(), ratio);
    }
    benchmark::Shutdown();
    return 0;
}
