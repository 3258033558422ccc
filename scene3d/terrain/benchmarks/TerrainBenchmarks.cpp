// Height grids of 4097 x 4097: height and surface queries beside a plain
// bilinear loop, ray tests beside Embree on the same triangles (when
// Embree is installed), and the shielding pass beside the triangles it
// saves.
#include "math/ViewportRecords.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "scene3d/meshes/ParametricMeshRenderer.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/ProjectableMeshShielding.h"
#include "scene3d/meshes/water/SurfaceDetector.h"
#include "scene3d/terrain/benchmarks/RayRace.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using ray_race::Now;
using ray_race::Ray;

constexpr int kSide = 4097;

// Rolling hills with some roughness, the same for every run.
float Height(double x, double y)
{
    return float(60 * std::sin(x * 0.004) * std::cos(y * 0.003) +
                 15 * std::sin(x * 0.031 + y * 0.017) +
                 3 * std::sin(x * 0.21) * std::sin(y * 0.19));
}

ProjectableMesh* MakeGrid(int side)
{
    auto* m = new ProjectableMesh(static_cast<unsigned short>(side),
                                  static_cast<unsigned short>(side), 0, 0, 1, 1);
    for (int i = 0; i < side; ++i)
    {
        float* row = (*m)[i];
        for (int j = 0; j < side; ++j)
            row[j] = Height(i, j);
    }
    m->reset_bounding_box();
    return m;
}

ProjectableMesh& Grid()
{
    static ProjectableMesh* grid = MakeGrid(kSide);
    return *grid;
}

// The plain loop: heights in one array, row i along x.
struct Plain
{
    explicit Plain(ProjectableMesh& m) : n(m.get_nu()), z(size_t(n) * n)
    {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                z[size_t(i) * n + j] =
                    m.get_z(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
    }
    float at(double x, double y) const
    {
        int i = std::min(std::max(int(x), 0), n - 2), j = std::min(std::max(int(y), 0), n - 2);
        const double fx = x - i, fy = y - j;
        const float* r0 = &z[size_t(i) * n];
        const float* r1 = r0 + n;
        return float(((1 - fx) * r0[j] + fx * r1[j]) * (1 - fy) +
                     fy * ((1 - fx) * r0[j + 1] + fx * r1[j + 1]));
    }
    int n;
    std::vector<float> z;
};

std::vector<Vector3D> QueryPoints(size_t n)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<> c(0, kSide - 1);
    std::vector<Vector3D> p(n);
    for (Vector3D& v : p)
    {
        // y drawn before x, one a statement: arguments have no order.
        const double y = c(rng), x = c(rng);
        v = Vector3D(x, y, 0);
    }
    return p;
}

// A camera above one edge looking across the land, a 256 x 256 raster.
std::vector<Ray> CameraRays()
{
    std::vector<Ray> rays;
    const Vector3D eye(kSide / 2.0, -300, 400);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c)
        {
            const Vector3D target(kSide * (c + 0.5) / 256,
                                  kSide * 0.05 + kSide * 0.9 * (r + 0.5) / 256, 0);
            const Vector3D d = target - eye;
            rays.push_back({eye, d / d.length()});
        }
    return rays;
}

#ifdef MRV_HAVE_EMBREE
// The grid as an Embree grid geometry. Embree splits each cell along its
// second diagonal; with x running backwards that is the grid's diagonal
// (i, j)-(i+1, j+1).
void FillGrid(ProjectableMesh& m, RTCGeometry g)
{
    const int n = m.get_nu();
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
        g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), size_t(n) * n + 1));
    for (int j = 0; j < n; ++j)
        for (int xr = 0; xr < n; ++xr)
        {
            const int i = n - 1 - xr;
            float* p = v + 3 * (size_t(j) * n + xr);
            p[0] = m.get_x(static_cast<unsigned short>(i));
            p[1] = m.get_y(static_cast<unsigned short>(j));
            p[2] = m.get_z(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
        }
    auto* grid = static_cast<RTCGrid*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_GRID, 0, RTC_FORMAT_GRID, sizeof(RTCGrid), 1));
    grid->startVertexID = 0;
    grid->stride = unsigned(n);
    grid->width = static_cast<unsigned short>(n);
    grid->height = static_cast<unsigned short>(n);
}
#endif

void RayCase(benchmark::State& state, const std::vector<Ray>& rays)
{
    ProjectableMesh& m = Grid();
    m.bounding_box();
#ifdef MRV_HAVE_EMBREE
    static const ray_race::EmbreeScene embree(RTC_GEOMETRY_TYPE_GRID,
                                              [&](RTCGeometry g) { FillGrid(m, g); });
    const ray_race::EmbreeScene* theirs = &embree;
#else
    const ray_race::EmbreeScene* theirs = nullptr;
#endif
    const auto ours = [&](const Ray& r, Vector3D& hit)
    {
        float s, t;
        return m.ray_intersects_mesh(r.origin, r.direction, hit, s, t);
    };
    ray_race::Race(state, rays, ours, theirs);
}
} // namespace

/// make_z and put_on_surface beside the plain bilinear loop on random
/// points: *_vs_plain is the plain loop's time over ours (goal >= 0.8).
void BM_HeightQueries(benchmark::State& state)
{
    ProjectableMesh& m = Grid();
    static Plain plain(m);
    static const std::vector<Vector3D> points = QueryPoints(1 << 20);
    SurfaceDetector detector;
    detector.copy_from({&m});
    double tMake = 0, tSurface = 0, tPlain = 0, sink = 0;
    // The three take turns at going first.
    int turn = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int which = (k + turn) % 3;
            const double a = Now();
            if (which == 0)
                for (const Vector3D& p : points)
                    sink += plain.at(p.x, p.y);
            else if (which == 1)
                for (const Vector3D& p : points)
                    sink += m.make_z(p.x, p.y);
            else
                for (const Vector3D& p : points)
                    sink += detector.put_on_surface(p).z;
            (which == 0 ? tPlain : which == 1 ? tMake : tSurface) += Now() - a;
        }
        ++turn;
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(points.size()) * double(state.iterations());
    state.counters["plain_per_s"] = n / tPlain;
    state.counters["make_z_per_s"] = n / tMake;
    state.counters["put_on_surface_per_s"] = n / tSurface;
    state.counters["make_z_vs_plain"] = tPlain / tMake;
    state.counters["put_on_surface_vs_plain"] = tPlain / tSurface;
}
BENCHMARK(BM_HeightQueries)->Unit(benchmark::kMillisecond)->Iterations(6);

/// Coherent camera rays: ours_vs_embree is Embree's time over ours (goal
/// >= 1.0).
void BM_RaysCamera(benchmark::State& state)
{
    static const std::vector<Ray> rays = CameraRays();
    RayCase(state, rays);
}
BENCHMARK(BM_RaysCamera)->Unit(benchmark::kMillisecond)->Iterations(2);

/// Incoherent placing rays from above.
void BM_RaysPlacing(benchmark::State& state)
{
    // Objects placed from above, each with a slight random tilt.
    static const std::vector<Ray> rays = ray_race::RaysFromAbove(
        Vector3D(0, 0, 0), Vector3D(kSide - 1, kSide - 1, 0), 200, 0.3, 65536);
    RayCase(state, rays);
}
BENCHMARK(BM_RaysPlacing)->Unit(benchmark::kMillisecond)->Iterations(2);

/// The shielding pass of a perspective view: net_gain is the drawing time
/// without the pass over the pass and the drawing with it (above 1 is a
/// gain); the pass is off by default.
void BM_Shielding(benchmark::State& state)
{
    const int side = int(state.range(0));
    ProjectableMesh* m = side == kSide ? &Grid() : MakeGrid(side);
    const double scale = double(kSide - 1) / (side - 1);
    m->resize_xy_plan(float(scale), float(scale));
    const int w = 640, h = 480;
    Z_Buffer z(w, h);
    class White : public GRendererEvaluator
    {
    public:
        void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
        {
            s.output.color = GFColor(1, 1, 1);
            s.output.opacity = 1;
        }
    } white;
    class Counting : public GFilledPolygonRenderer
    {
    public:
        void putPolygon(GRenderablePolygon& p, bool clip, bool strip) override
        {
            ++triangles;
            GFilledPolygonRenderer::putPolygon(p, clip, strip);
        }
        long triangles = 0;
    } r;
    r.set_resolution(GPoint(w, h), true);
    const Vector3D eye(kSide / 2.0, -600, 900), dir = Vector3D(0, 1, -0.9).normalized();
    r.setCameraInfo(CameraParameters_Info(eye + dir, dir, Vector3D(0, 1, 0), 1.0f, 0.9f));
    r.setIO(new GRendererZBufferInputOutput(z), true);
    r.setEvaluator(&white, false);
    double tOff = 0, tOn = 0, tPass = 0;
    long off = 0, on = 0;
    for (auto _ : state)
    {
        z.FillDepth(1e30f);
        m->set_calculate_shielding(false);
        r.triangles = 0;
        double a = Now();
        ParametricMeshRenderer(*m, r).run();
        tOff += Now() - a;
        off += r.triangles;
        z.FillDepth(1e30f);
        m->set_calculate_shielding(true);
        r.triangles = 0;
        a = Now();
        ParametricMeshRenderer(*m, r).run();
        tOn += Now() - a;
        on += r.triangles;
        a = Now();
        ProjectableMeshShielding pass(m, r);
        tPass += Now() - a;
    }
    r.setEvaluator(nullptr, false);
    m->set_calculate_shielding(false);
    m->resize_xy_plan(1, 1);
    if (m != &Grid())
    {
        m->shut_down();
        delete m;
    }
    const double n = double(state.iterations());
    state.counters["triangles_off"] = double(off) / n;
    state.counters["triangles_on"] = double(on) / n;
    state.counters["pass_ms"] = 1000 * tPass / n;
    state.counters["net_gain"] = tOff / tOn;
}
BENCHMARK(BM_Shielding)->Arg(1025)->Arg(kSide)->Unit(benchmark::kMillisecond)->Iterations(1);
