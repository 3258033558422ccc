// Shading cost: a rendering lit by the Phong shader with 1, 8 and 32 lights
// against the same rendering shaded by the renderer's Lambert test
// evaluator; and the light cache: the light walk of a second lighting
// shader on a sample against the first one's.
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/StockShaders.h"

#include "render/tests/fixtures/RenderFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kW = 512, kH = 512;

/// A fixed seeded set of triangles with tilted normals.
std::vector<std::unique_ptr<GRenderablePolygon>> Triangles()
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> x(40, kW - 40), y(40, kH - 40), z(5, 50), t(-0.5, 0.5);
    std::vector<std::unique_ptr<GRenderablePolygon>> out;
    for (int i = 0; i < 200; ++i)
    {
        auto p = std::make_unique<GRenderablePolygon>(3);
        const double cx = x(rng), cy = y(rng), cz = z(rng);
        for (int k = 0; k < 3; ++k)
        {
            const double a = k * 2.0943951023931953 + i;
            p->at(k)->position = Vector3D(cx + 35 * std::cos(a), cy + 35 * std::sin(a), cz);
            // y drawn before x, one a statement: arguments have no order.
            const double ny = t(rng), nx = t(rng);
            p->at(k)->normal = Vector3D(nx, ny, -1).normalized();
            p->at(k)->eye_direction = Vector3D(0, 0, -1);
        }
        out.push_back(std::move(p));
    }
    return out;
}

/// Seconds and samples of one rendering of the triangles.
double Render(GRendererEvaluator& evaluator, long& samples)
{
    static const auto triangles = Triangles();
    Z_Buffer z(kW, kH);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(kW, kH));
    r.setIO(new GRendererZBufferInputOutput(z), true);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setEvaluator(&evaluator, false);
    for (int i = 0; i < LightSource::getCount(); ++i)
        LightSource::at(i)->prepare_to_draw(r);
    GRenderablePolygon work(3);
    const long start = r.get_pixel_count();
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& p : triangles)
    {
        work = *p;
        r.putPolygon(work, GRenderer::kInsideView, GRenderer::kBothSides);
    }
    const auto t1 = std::chrono::steady_clock::now();
    samples = r.get_pixel_count() - start;
    r.setEvaluator(nullptr, false);
    return std::chrono::duration<double>(t1 - t0).count();
}

std::vector<std::unique_ptr<PositionalLight>> Lights(int n)
{
    std::vector<std::unique_ptr<PositionalLight>> lights;
    for (int i = 0; i < n; ++i)
        lights.push_back(std::make_unique<PositionalLight>(
            Vector3D(100.0 * std::cos(i), 100.0 * std::sin(i), -200.0),
            GFColor(1.0f / float(n), 1.0f / float(n), 1.0f / float(n)), 1.0, i % 2 == 0));
    return lights;
}

/// Phong samples per second beside the Lambert evaluator's in the same run.
void BM_PhongAgainstLambert(benchmark::State& state)
{
    const auto lights = Lights(int(state.range(0)));
    Shader material;
    material.insert(new ConstantColorShader(RGB_Color(200, 180, 160)));
    material.insert(new PhongPhotometricShader());
    ShaderRendererEvaluator phong(&material, false);
    rendertest::LambertEvaluator lambert(GFColor(0.8f, 0.7f, 0.6f), Vector3D(0, 0, -1), 0.2f);
    double tp = 0, tl = 0;
    long sp = 0, sl = 0;
    for (auto _ : state)
    {
        long n = 0;
        tp += Render(phong, n);
        sp += n;
        tl += Render(lambert, n);
        sl += n;
    }
    const double phongRate = double(sp) / tp, lambertRate = double(sl) / tl;
    state.counters["phong_samples/s"] = phongRate;
    state.counters["lambert_samples/s"] = lambertRate;
    state.counters["ratio_to_lambert"] = phongRate / lambertRate;
}
BENCHMARK(BM_PhongAgainstLambert)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

class PlainRenderer : public GRenderer
{
};

/// The light walks of two lighting shaders on each sample: the second finds
/// every light in the cache.
void BM_SecondLightWalk(benchmark::State& state)
{
    const auto lights = Lights(int(state.range(0)));
    PlainRenderer r;
    SurfaceLocalParameters s;
    s.normal = Vector3D(0, 0, -1);
    Shader owner;
    double first = 0, second = 0;
    GFColor sum;
    long k = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            s.position = Vector3D(double(++k), 1.0, 2.0);
            const auto t0 = std::chrono::steady_clock::now();
            for (Illuminance l(s, r, &owner); l; ++l)
                sum += l.color;
            const auto t1 = std::chrono::steady_clock::now();
            for (Illuminance l(s, r, &owner); l; ++l)
                sum += l.color;
            const auto t2 = std::chrono::steady_clock::now();
            first += std::chrono::duration<double>(t1 - t0).count();
            second += std::chrono::duration<double>(t2 - t1).count();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["first_walk_ns"] = first / double(k) * 1e9;
    state.counters["second_walk_ns"] = second / double(k) * 1e9;
    state.counters["second_to_first"] = second / first;
}
BENCHMARK(BM_SecondLightWalk)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
} // namespace
