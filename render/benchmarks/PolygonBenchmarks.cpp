#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"

#include "math/ViewportRecords.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kWidth = 1920, kHeight = 1080;

ProjectorInfo FullHDView()
{
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                    GViewportWindowInfo(Vector2D(0, -kHeight), Vector2D(kWidth, kHeight)), 0, 0.0f);
    v.setEyePosition(Vector3D(kWidth / 2.0, -kHeight / 2.0, 1.0));
    return ProjectorInfo(v, GPoint(kWidth, kHeight));
}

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
    r.setProjectorInfo(FullHDView());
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
            r.putPolygon(work, false, false);
            ++drawn;
        }
    state.counters["triangles/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
    state.counters["samples/s"] =
        benchmark::Counter(double(sink->samples), benchmark::Counter::kIsRate);
    r.setEvaluator(nullptr, false);
}
BENCHMARK(BM_RasteriseTriangles)->Arg(4)->Arg(100)->Arg(600)->Unit(benchmark::kMicrosecond);
} // namespace
