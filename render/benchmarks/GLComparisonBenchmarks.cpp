// The exact-coverage rasteriser against OpenGL on the platform's software
// renderer (one thread, 4 x multisampling into a multisample framebuffer,
// the nearest match for our 8 x 4 coverage masks), on the same seeded
// triangle sets at 1024 x 768 with colour and depth. The run ends with the
// rates of both and their ratio (goals: small 1.0, large 0.6, tiny 1.5,
// cut 1.0: small ones across the raster's edges, which the view volume cuts
// into new corners). Same work: the same triangles with the same colours
// and depths, clipped to the view volume as scene objects draw them, into
// colour and depth of the same size; llvmpipe on a memory context driven directly (no flush of
// the platform's layer in the way).
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"

#include "math/ViewportRecords.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "platform/opengl.h"

#include "platform/program/BenchmarkRatios.h"
#include "platform/program/GLAnchors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1024, kHeight = 768;

struct Triangle
{
    float x[3], y[3], z[3];
    unsigned char rgb[3][3];
};

struct TriangleSet
{
    const char* name;
    int count;
    double minArea, maxArea; // in pixels
    bool acrossEdge = false; // centred on a side of the raster
};
const TriangleSet kSets[] = {
    {"small", 10000, 20, 200},
    {"large", 1000, 5000, 50000},
    {"tiny", 100000, 0.5, 2},
    {"cut", 10000, 20, 200, true},
};
constexpr int kSetCount = int(sizeof kSets / sizeof kSets[0]);

/// Seeded triangles of areas in the set's range, well inside the raster or
/// across its sides.
const std::vector<Triangle>& Triangles(int set)
{
    static std::map<int, std::vector<Triangle>> made;
    auto it = made.find(set);
    if (it != made.end())
        return it->second;
    const TriangleSet& s = kSets[set];
    std::mt19937 rng(1900 + unsigned(set));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Triangle> v(size_t(s.count));
    for (Triangle& t : v)
    {
        const double area = s.minArea * std::pow(s.maxArea / s.minArea, unit(rng));
        const double a0 = unit(rng) * 6.283185307179586;
        double px[3], py[3];
        for (int k = 0; k < 3; ++k)
        {
            const double a = a0 + k * 2.0943951023931953 + (unit(rng) - 0.5) * 0.8;
            const double r = 0.6 + 0.4 * unit(rng);
            px[k] = r * std::cos(a);
            py[k] = r * std::sin(a);
        }
        const double unitArea =
            std::fabs((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0])) / 2;
        const double scale = std::sqrt(area / unitArea);
        const double margin = scale + 1;
        double cx = margin + unit(rng) * (kWidth - 2 * margin);
        double cy = margin + unit(rng) * (kHeight - 2 * margin);
        if (s.acrossEdge)
        {
            // On a side of the raster: part of it lies outside the view.
            const unsigned side = rng() % 4;
            (side < 2 ? cx : cy) = side % 2 == 0 ? 0.0 : (side < 2 ? kWidth : kHeight);
        }
        for (int k = 0; k < 3; ++k)
        {
            t.x[k] = float(cx + px[k] * scale);
            t.y[k] = float(cy + py[k] * scale);
            t.z[k] = float(1.0 + 99.0 * unit(rng));
            for (int c = 0; c < 3; ++c)
                t.rgb[k][c] = (unsigned char)(rng() & 0xFF);
        }
    }
    return made[set] = std::move(v);
}

/// Covered pixels of each set, as the rasteriser counted them.
std::map<int, double> gCovered;

void Rasteriser(benchmark::State& state)
{
    const int set = int(state.range(0));
    const std::vector<Triangle>& tris = Triangles(set);
    Z_Buffer z(kWidth, kHeight);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
    // The plain sink, as a user's depth buffer has it; the renderer counts
    // the samples it hands over.
    auto* sink = new GRendererZBufferInputOutput(z);
    r.setIO(sink, true);
    r.set_antialiasing_scheme(1);
    r.set_renderer_type(GFilledPolygonRenderer::PerVertex);
    GRenderablePolygon work(3);
    long drawn = 0, samples = 0;
    for (auto _ : state)
    {
        sink->clear_depth(1e30f);
        sink->clear_color(RGB_Color(0, 0, 0));
        samples = r.get_pixel_count();
        for (const Triangle& t : tris)
        {
            work.setCount(3);
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters* v = work.at(k);
                v->position = Vector3D(t.x[k], t.y[k], t.z[k]);
                v->normal = Vector3D(0, 0, -1);
                v->output.color =
                    GFColor(t.rgb[k][0] / 255.0f, t.rgb[k][1] / 255.0f, t.rgb[k][2] / 255.0f);
                v->output.opacity = 1.0f;
            }
            r.putPolygon(work, GRenderer::kClipToView, GRenderer::kBothSides);
        }
        drawn += long(tris.size());
    }
    gCovered[set] = double(r.get_pixel_count() - samples);
    state.counters["triangles/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] =
        benchmark::Counter(gCovered[set] * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(kSets[set].name);
}
BENCHMARK(Rasteriser)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

/// One OpenGL context over plain memory with a 4-sample framebuffer.
class GLTarget
{
public:
    GLTarget() : m_memory(kWidth, kHeight)
    {
        if (!m_memory.ready())
            return;
        m_fbo = MrvGLCreateMultisampleTarget(kWidth, kHeight, 4);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, 0, 101);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_MULTISAMPLE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
    }
    ~GLTarget()
    {
        if (m_fbo)
            MrvGLDeleteMultisampleTarget(m_fbo);
    }
    bool ready() const { return m_fbo != 0; }
    GLuint fbo() const { return m_fbo; }

private:
    mrvbench::GLMemoryTarget m_memory;
    GLuint m_fbo = 0;
};

GLTarget* Target()
{
    static std::unique_ptr<GLTarget> target(new GLTarget);
    return target.get();
}

void OpenGL(benchmark::State& state)
{
    const int set = int(state.range(0));
    GLTarget* target = Target();
    if (!target->ready())
    {
        state.SkipWithError("no multisample framebuffer");
        return;
    }
    const std::vector<Triangle>& tris = Triangles(set);
    std::vector<float> xyz;
    std::vector<unsigned char> rgb;
    for (const Triangle& t : tris)
        for (int k = 0; k < 3; ++k)
        {
            xyz.insert(xyz.end(), {t.x[k], t.y[k], -t.z[k]});
            rgb.insert(rgb.end(), {t.rgb[k][0], t.rgb[k][1], t.rgb[k][2], 255});
        }
    MrvGLBindMultisampleTarget(target->fbo());
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgb.data());
    // Once untimed, so that the renderer's code for this state is made.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(3 * std::min<size_t>(tris.size(), 100)));
    glFinish();
    long drawn = 0;
    for (auto _ : state)
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(3 * tris.size()));
        glFinish();
        drawn += long(tris.size());
    }
    state.counters["triangles/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
    auto covered = gCovered.find(set);
    if (covered != gCovered.end())
        state.counters["pixels/s"] = benchmark::Counter(
            covered->second * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(kSets[set].name);
}
BENCHMARK(OpenGL)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

/// The resolve of the 4 samples into the context's colour buffer, apart.
void OpenGLResolve(benchmark::State& state)
{
    GLTarget* target = Target();
    if (!target->ready())
    {
        state.SkipWithError("no multisample framebuffer");
        return;
    }
    for (auto _ : state)
    {
        MrvGLResolveMultisampleTarget(target->fbo(), kWidth, kHeight);
        glFinish();
        MrvGLBindMultisampleTarget(target->fbo());
    }
}
BENCHMARK(OpenGLResolve)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// Keeps the triangle rates and the per-sample and per-triangle costs.
class Reporter : public mrvbench::RateReporter
{
public:
    using RateReporter::RateReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RateReporter::ReportRuns(runs);
        for (const Run& run : runs)
            for (const char* counter : {"s/sample", "s/triangle"})
            {
                auto it = run.counters.find(counter);
                if (it != run.counters.end())
                    costs[run.benchmark_name() + " " + counter] = it->second.value;
            }
    }
    std::map<std::string, double> costs;
};
} // namespace

int main(int argc, char** argv)
{
    MrvGLSetRenderThreads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter("triangles/s", {"items_per_second"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int set = 0; set < kSetCount; ++set)
    {
        const std::string arg = "/" + std::to_string(set) + "/iterations:3/real_time";
        // The median of repetitions when there were some.
        const auto find = [&](const std::string& name)
        {
            auto it = reporter.rates.find(name + "_median");
            return it != reporter.rates.end() ? it : reporter.rates.find(name);
        };
        auto ours = find("Rasteriser" + arg);
        auto gl = find("OpenGL" + arg);
        if (ours == reporter.rates.end() || gl == reporter.rates.end() || gl->second <= 0)
            continue;
        const double covered = gCovered.count(set) ? gCovered[set] / kSets[set].count : 0;
        std::printf("%-6s triangles: rasteriser %9.0f/s, OpenGL 4x %9.0f/s, %.1f px each: "
                    "ratio %.2f\n",
                    kSets[set].name, ours->second, gl->second, covered, ours->second / gl->second);
    }
    // The per-sample and per-polygon costs (CPU time), against their targets.
    const auto cost = [&](const std::string& name, const char* counter, const char* what,
                          double target, double scale, const char* unit)
    {
        for (const std::string& key : {name + "_median " + counter, name + " " + counter})
        {
            auto it = reporter.costs.find(key);
            if (it == reporter.costs.end())
                continue;
            std::printf("%-36s %7.2f %s (target at most %.1f)\n", what, it->second * scale, unit,
                        target);
            return;
        }
    };
    cost("BM_InteriorPixel/evaluator:0", "s/sample", "interior pixel, plain:", 10, 1e9, "ns");
    cost("BM_InteriorPixel/evaluator:1", "s/sample", "interior pixel, constant evaluator:", 20, 1e9,
         "ns");
    cost("BM_BoundaryPixel/evaluator:0", "s/sample", "boundary pixel, plain:", 40, 1e9, "ns");
    cost("BM_BoundaryPixel/evaluator:1", "s/sample", "boundary pixel, constant evaluator:", 50, 1e9,
         "ns");
    cost("BM_PolygonSetUp", "s/triangle", "polygon set-up with its one sample:", 0.7, 1e6, "us");
    const std::map<std::string, double>& items = reporter.kept["items_per_second"];
    const auto queue = items.find("BM_RenderingQueueOrder"),
               sorted = items.find("BM_RenderingQueueOrderAnchor");
    if (queue != items.end() && sorted != items.end() && sorted->second > 0)
        std::printf("rendering queue of 100,000 elements against a stable sort: ratio %.2f\n",
                    queue->second / sorted->second);
    if (Target())
        std::printf("OpenGL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::Shutdown();
    return 0;
}
