// The parametric mesh renderer on a 2049 x 2049 grid at 1920 x 1080 beside
// a bare loop that hands the same triangles to the same polygon renderer.
#include "scene3d/meshes/ParametricMeshRenderer.h"

#include "math/ViewportRecords.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int kWidth = 1920, kHeight = 1080, kPoints = 2049;

// A grid computed on the fly: a gently sloping plane over the raster; rows
// [v0, v0 + nv) of it when it is a strip.
class FunctionGrid : public ParametricMesh
{
public:
    using ParametricMesh::get_vertex;
    explicit FunctionGrid(int v0 = 0, int nv = kPoints) : m_v0(v0), m_nv(nv)
    {
        set_double_sided(1);
    }
    unsigned short get_nu() const override { return kPoints; }
    unsigned short get_nv() const override { return static_cast<unsigned short>(m_nv); }
    Vector3D get_vertex(unsigned short u, unsigned short v) override { return At(u, m_v0 + v); }
    Vector3D Normal(unsigned short, unsigned short) override { return Vector3D(0, 0, 1); }

    static Vector3D At(int u, int v)
    {
        const double x = 2 + u * (kWidth - 4.0) / (kPoints - 1);
        const double y = 2 + v * (kHeight - 4.0) / (kPoints - 1);
        return Vector3D(x, y, 10 + 0.001 * x + 0.002 * y);
    }

private:
    int m_v0, m_nv;
};

class White : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(1, 1, 1);
        s.output.opacity = 1;
    }
};

struct Target
{
    Target() : z(kWidth, kHeight)
    {
        r.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
        r.setIO(new GRendererZBufferInputOutput(z), true);
        r.setEvaluator(&white, false);
    }
    ~Target() { r.setEvaluator(nullptr, false); }
    Z_Buffer z;
    White white;
    GFilledPolygonRenderer r;
};

void RenderMesh(FunctionGrid& mesh, Target& t)
{
    ParametricMeshRenderer(mesh, t.r).run();
}

void RenderFrame(FunctionGrid& mesh, Target& t)
{
    t.z.FillDepth(1e30f);
    RenderMesh(mesh, t);
}

// The same triangles, each vertex computed in place, for the rows of
// faces [v0, v1).
void RenderBare(Target& t, int v0 = 0, int v1 = kPoints - 1)
{
    GRenderablePolygon poly(3);
    const double f = 1.0 / (kPoints - 1);
    const auto set = [&](long i, int u, int v)
    {
        SurfaceLocalParameters& p = *poly.at(i);
        p.position = FunctionGrid::At(u, v);
        p.normal = Vector3D(0, 0, 1);
        p.u = float(u * f);
        p.v = float(v * f);
        p.dPdu = (FunctionGrid::At(u + 1, v) - p.position) * kPoints;
        p.dPdv = (FunctionGrid::At(u, v + 1) - p.position) * kPoints;
    };
    for (int v = v0; v < v1; ++v)
        for (int u = 0; u + 1 < kPoints; ++u)
        {
            poly.setCount(3);
            set(0, u, v);
            set(1, u + 1, v);
            set(2, u + 1, v + 1);
            t.r.putPolygon(poly, GRenderer::kInsideView, GRenderer::kBothSides);
            poly.setCount(3);
            set(0, u, v);
            set(1, u + 1, v + 1);
            set(2, u, v + 1);
            t.r.putPolygon(poly, GRenderer::kInsideView, GRenderer::kBothSides);
        }
}

double Seconds(const std::chrono::steady_clock::time_point& a,
               const std::chrono::steady_clock::time_point& b)
{
    return std::chrono::duration<double>(b - a).count();
}

/// The calling thread's processor time: the machine's other load does not
/// count.
double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}
} // namespace

/// mesh_vs_bare: the mesh renderer's processor time over the bare loop's
/// (goal at most 1.2). The frame is drawn in strips of rows, the two taking
/// turns strip by strip and at going first, so that both meet the same load
/// of the machine.
void BM_ParametricMeshRenderer(benchmark::State& state)
{
    constexpr int kStrips = 32, kRows = (kPoints - 1) / kStrips;
    std::vector<std::unique_ptr<FunctionGrid>> strips;
    for (int i = 0; i < kStrips; ++i)
        strips.push_back(std::make_unique<FunctionGrid>(i * kRows, kRows + 1));
    Target target;
    double tMesh = 0, tBare = 0;
    bool meshFirst = true;
    int frames = 0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < 2; ++frame, ++frames)
        {
            for (int i = 0; i < kStrips; ++i)
            {
                for (int pass = 0; pass < 2; ++pass)
                {
                    const bool mesh = (pass == 0) == meshFirst;
                    target.z.FillDepth(1e30f);
                    const double t0 = ThreadSeconds();
                    if (mesh)
                        RenderMesh(*strips[size_t(i)], target);
                    else
                        RenderBare(target, i * kRows, (i + 1) * kRows);
                    (mesh ? tMesh : tBare) += ThreadSeconds() - t0;
                }
                meshFirst = !meshFirst;
            }
        }
    }
    for (auto& strip : strips)
        strip->shut_down();
    const double n = 2.0 * (kPoints - 1) * (kPoints - 1) * frames;
    state.counters["mesh_triangles_per_s"] = n / tMesh;
    state.counters["bare_triangles_per_s"] = n / tBare;
    state.counters["mesh_vs_bare"] = tMesh / tBare;
}
BENCHMARK(BM_ParametricMeshRenderer)->Unit(benchmark::kMillisecond)->Iterations(1);

/// One renderer per thread, each drawing the whole grid into its own
/// buffer: efficiency = one thread's time over the time of as many
/// threads as cores.
void BM_ParametricMeshRendererThreads(benchmark::State& state)
{
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    FunctionGrid mesh;
    double t1 = 0, tn = 0;
    for (auto _ : state)
    {
        {
            Target t;
            const auto a = std::chrono::steady_clock::now();
            RenderFrame(mesh, t);
            t1 += Seconds(a, std::chrono::steady_clock::now());
        }
        std::vector<Target> targets(n);
        std::vector<std::thread> threads;
        const auto a = std::chrono::steady_clock::now();
        for (unsigned i = 0; i < n; ++i)
            threads.emplace_back([&mesh, &targets, i] { RenderFrame(mesh, targets[i]); });
        for (std::thread& th : threads)
            th.join();
        tn += Seconds(a, std::chrono::steady_clock::now());
    }
    mesh.shut_down();
    state.counters["threads"] = n;
    state.counters["efficiency"] = t1 / tn;
}
BENCHMARK(BM_ParametricMeshRendererThreads)->Unit(benchmark::kMillisecond)->Iterations(1);
