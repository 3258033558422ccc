#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"

#include "math/ViewportRecords.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kWidth = 1920, kHeight = 1080;

/// Counts the samples and keeps nothing.
class CountingSink : public GRendererInputOutput
{
public:
    void set_pixel(int, int, float, const RGB_Color&) override { ++samples; }
    void set_point(const SurfaceOutputParameters& s) override
    {
        ++samples;
        coverage += s.coverage;
    }
    long samples = 0;
    double coverage = 0;
};

class Flat : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(0.5f, 0.5f, 0.5f);
    }
};

/// Renders a fixed seeded set of triangles whose sides are about `size`
/// pixels, per-pixel shading with the 8 x 4 scheme; reports triangles and
/// shaded samples per second.
void BM_RasteriseTriangles(benchmark::State& state)
{
    const double size = double(state.range(0));
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> x(size, kWidth - size), y(size, kHeight - size),
        angle(0, 6.283185307179586), z(1.0, 100.0);
    GRenderablePolygonArray triangles;
    for (int i = 0; i < 256; ++i)
    {
        auto* t = new GRenderablePolygon(3);
        const double cx = x(rng), cy = y(rng), a = angle(rng);
        for (int k = 0; k < 3; ++k)
        {
            const double phi = a + k * 2.0943951023931953;
            t->at(k)->position = Vector3D(cx + size / std::sqrt(3.0) * std::cos(phi),
                                          cy + size / std::sqrt(3.0) * std::sin(phi), z(rng));
            t->at(k)->normal = Vector3D(0, 0, -1);
        }
        triangles.append(t);
    }
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
    auto* sink = new CountingSink;
    r.setIO(sink, true);
    Flat flat;
    r.setEvaluator(&flat, false);
    r.set_antialiasing_scheme(1);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    GRenderablePolygon work;
    long drawn = 0;
    for (auto _ : state)
        for (long i = 0; i < triangles.getCount(); ++i)
        {
            work = *triangles.at(i);
            r.putPolygon(work, GRenderer::kInsideView, GRenderer::kBothSides);
            ++drawn;
        }
    state.counters["triangles/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
    state.counters["samples/s"] =
        benchmark::Counter(double(sink->samples), benchmark::Counter::kIsRate);
    r.setEvaluator(nullptr, false);
}
BENCHMARK(BM_RasteriseTriangles)->Arg(4)->Arg(100)->Arg(600)->Unit(benchmark::kMicrosecond);

/// Draws `triangles` (x, y, z per corner) with the 8 x 4 scheme into a
/// depth buffer, per vertex or through a constant per-pixel evaluator, and
/// reports the time per sample and per triangle.
void DrawIntoDepthBuffer(benchmark::State& state, const std::vector<Vector3D>& corners,
                         bool perPixel)
{
    constexpr int w = 1024, h = 768;
    Z_Buffer z(w, h);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(w, h));
    r.setIO(new GRendererZBufferInputOutput(z), true);
    r.set_antialiasing_scheme(1);
    Flat flat;
    if (perPixel)
        r.setEvaluator(&flat, false);
    r.set_renderer_type(perPixel ? GFilledPolygonRenderer::PerPixel
                                 : GFilledPolygonRenderer::PerVertex);
    GRenderablePolygon work(3);
    const long start = r.get_pixel_count();
    long drawn = 0;
    for (auto _ : state)
        for (size_t i = 0; i + 2 < corners.size(); i += 3)
        {
            work.setCount(3);
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters* v = work.at(k);
                v->position = corners[i + size_t(k)];
                v->normal = Vector3D(0, 0, -1);
                v->output.color = GFColor(0.2f * float(k), 0.5f, 1.0f - 0.3f * float(k));
                v->output.opacity = 1.0f;
            }
            r.putPolygon(work, GRenderer::kInsideView, GRenderer::kBothSides);
            ++drawn;
        }
    const double samples = double(r.get_pixel_count() - start);
    state.counters["s/sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["s/triangle"] = benchmark::Counter(
        double(drawn), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    r.setEvaluator(nullptr, false);
}

/// Wholly covered pixels: a 700 x 700 square (its edges are 0.6 % of it).
void BM_InteriorPixel(benchmark::State& state)
{
    const double x0 = 100.25, y0 = 30.25, x1 = 800.25, y1 = 730.25;
    DrawIntoDepthBuffer(
        state, {{x0, y0, 10}, {x1, y0, 20}, {x1, y1, 30}, {x0, y0, 10}, {x1, y1, 30}, {x0, y1, 20}},
        state.range(0) != 0);
}
BENCHMARK(BM_InteriorPixel)->ArgName("evaluator")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Boundary pixels only: slivers less than a pixel high across 600 columns,
/// per vertex or through a constant per-pixel evaluator.
void BM_BoundaryPixel(benchmark::State& state)
{
    std::vector<Vector3D> corners;
    for (int row = 0; row < 100; ++row)
    {
        const double y = 20.0 + 7.0 * row;
        corners.insert(corners.end(),
                       {{100.3, y + 0.1, 10}, {700.6, y + 0.45, 12}, {100.2, y + 0.85, 14}});
    }
    DrawIntoDepthBuffer(state, corners, state.range(0) != 0);
}
BENCHMARK(BM_BoundaryPixel)->ArgName("evaluator")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Polygon set-up: triangles inside one pixel each, one sample apiece.
void BM_PolygonSetUp(benchmark::State& state)
{
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> unit(0.05, 0.95);
    std::vector<Vector3D> corners;
    for (int i = 0; i < 10000; ++i)
    {
        const double x = 10 + (i % 1000), y = 10 + 0.07 * i;
        for (int k = 0; k < 3; ++k)
        {
            // y drawn before x, one a statement: arguments have no order.
            const double dy = unit(rng), dx = unit(rng);
            corners.emplace_back(std::floor(x) + dx, std::floor(y) + dy, 10.0 + k);
        }
    }
    DrawIntoDepthBuffer(state, corners, false);
}
BENCHMARK(BM_PolygonSetUp)->Unit(benchmark::kMillisecond);
} // namespace
