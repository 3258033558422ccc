// The river's geometry, one thread. Spline evaluation in increasing x along
// a 200-point cubic beside a plain loop that evaluates the same Hermite
// segments at the same local parameters (found once beforehand), so the
// ratio is the price of the arc-length search. The 100 x 1000 grid of a
// river between two sampled 200-point shores beside a plain loop that fills
// the same vertices, (s, t) and faces from the same two point lists; the
// spline and sampling time of those shores is reported beside it. Prints
// the ratios. The waves of a set of 100 circular-wave items summed at 10^6
// water points beside a plain loop that sums the same closed formula over
// the same items and points. The software drawing of a 200 x 2000 river
// at 1920 x 1080 through 1, 2, 4 and all strips beside the same triangles
// with the same surface parameters fed to the same renderers by a plain
// loop, with the speed-up from one strip. One frame of a river's surf on
// the 100 x 1000 grid beside a plain loop of the same planar waves and
// fronts. The flowing-ripples shader at 10^6 samples of a river beside a
// plain loop that sums the same three octaves of the value noise with its
// gradient at the same points and tilts the same normal by them. A boat's
// wake on the 100 x 1000 river at T = 250, 500 and 1000 frames with every
// 3rd frame emitting, in frames per second, beside a plain loop that sums
// the same rings of the same emitters at the same vertices. A 1920 x 1080
// rendering of a river with both wave shaders and shore foam through 1, 2,
// 4 and all strips, with the speed-up from one strip.
#include "plugins/Vevuz/benchmarks/SurfBenchmarks.h"

#include "plugins/Patterna/ValueNoise.h"
#include "plugins/Vevuz/MeshBuilder.h"
#include "plugins/Vevuz/RiverFoamShader.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"
#include "plugins/Vevuz/Splines.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"
#include "plugins/Vevuz/WaveShaders.h"
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "math/ViewportRecords.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kShorePoints = 200;
constexpr int kSamples = 1000;

CubicSpline Shore(double offset)
{
    CubicSpline s;
    for (int i = 0; i < kShorePoints; ++i)
        s.set_point(i, {i * 10.0, offset + 40.0 * std::sin(i * 0.1), 0.0});
    s.coefficients();
    return s;
}

void Evaluations(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples + 1));
}

void SplineAlongCurve(benchmark::State& state)
{
    CubicSpline shore = Shore(0);
    for (auto _ : state)
    {
        int hint = 0;
        for (int i = 0; i <= kSamples; ++i)
            benchmark::DoNotOptimize(shore.interpolate(double(i) / kSamples, hint));
    }
    Evaluations(state);
}

// The same segments as Hermite end points and end tangents, the same local
// parameters as the spline's own search gives.
void PlainHermite(benchmark::State& state)
{
    CubicSpline shore = Shore(0);
    const int n = shore.get_number_points();
    std::vector<Vector3D> tangents(static_cast<size_t>(n));
    int hint = 0;
    for (int i = 0; i < n; ++i)
        tangents[size_t(i)] =
            shore.tangent(i == n - 1 ? 1.0 : shore.get_length_at(i) / shore.get_length(1.0), hint);
    std::vector<int> segments;
    std::vector<double> locals;
    hint = 0;
    for (int i = 0; i <= kSamples; ++i)
    {
        int k = 0;
        double t = 0;
        shore.segment_at(double(i) / kSamples, hint, k, t);
        segments.push_back(k);
        locals.push_back(t);
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const int k = segments[i];
            const double t = locals[i], t2 = t * t, t3 = t2 * t;
            const Vector3D p = (2 * t3 - 3 * t2 + 1) * shore.get_point(k - 1) +
                               (t3 - 2 * t2 + t) * tangents[size_t(k - 1)] +
                               (-2 * t3 + 3 * t2) * shore.get_point(k) +
                               (t3 - t2) * tangents[size_t(k)];
            benchmark::DoNotOptimize(p);
        }
    }
    Evaluations(state);
}

void SampleShores(benchmark::State& state)
{
    CubicSpline left = Shore(0), right = Shore(-100);
    for (auto _ : state)
    {
        MeshBuilder builder(left, right, kSamples, 2000.0);
        benchmark::DoNotOptimize(builder.count());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSamples));
}
// A river 9990 long and 990 wide at step 10: 100 columns, about 1000 rows.
constexpr int kGridColumns = 100;
constexpr double kRiverLength = 9990, kRiverWidth = 990, kRiverStep = 10;

struct SampledRiver
{
    RiverSurface river;
    int rows = 0;
    SampledRiver()
    {
        for (int i = 0; i < kShorePoints; ++i)
        {
            const double x = kRiverLength * i / (kShorePoints - 1), y = 30.0 * std::sin(i * 0.05);
            river.get_left_spline().set_point(i, {x, y, 0});
            river.get_right_spline().set_point(i, {x, y - kRiverWidth, 0});
        }
        river.get_left_spline().coefficients();
        river.get_right_spline().coefficients();
        const int n = int(river.getAverageLength() / kRiverStep + 0.5) + 1;
        const MeshBuilder builder(river.get_left_spline(), river.get_right_spline(), n,
                                  kRiverLength);
        river.compute_left_shore(builder);
        river.compute_right_shore(builder);
        rows = builder.count();
    }
};

void Grid(benchmark::State& state, int rows)
{
    state.SetItemsProcessed(state.iterations() * int64_t(rows) * kGridColumns);
}

void RiverGrid(benchmark::State& state)
{
    SampledRiver r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r.river.BuildRiverMesh(kGridColumns, r.rows));
    Grid(state, r.rows);
}

// The same vertices, (s, t) and two triangles per cell from the same rows.
void PlainGrid(benchmark::State& state)
{
    SampledRiver r;
    const int nx = kGridColumns, ny = r.rows;
    const TGVector<Vector3D>& left = r.river.get_left_points();
    const TGVector<Vector3D>& right = r.river.get_right_points();
    for (auto _ : state)
    {
        std::vector<Vector3D> vertices(size_t(nx) * ny);
        std::vector<float> st(2 * vertices.size());
        std::vector<int32_t> faces(size_t(6) * (nx - 1) * (ny - 1));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
            {
                const double s = double(i) / (nx - 1);
                const size_t v = size_t(j) * nx + i;
                vertices[v] = left[j] + s * (right[j] - left[j]);
                st[2 * v] = float(s);
                st[2 * v + 1] = float(double(j) / (ny - 1));
            }
        size_t f = 0;
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i)
            {
                const int32_t v = j * nx + i;
                for (int32_t c : {v, v + 1, v + nx + 1, v, v + nx + 1, v + nx})
                    faces[f++] = c;
            }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(faces.data());
    }
    Grid(state, r.rows);
}

void RiverShoreSampling(benchmark::State& state)
{
    for (auto _ : state)
    {
        SampledRiver r;
        benchmark::DoNotOptimize(r.rows);
    }
}
// --- the waves of a perturbation set --------------------------------------------------

constexpr int kWaveItems = 100;
constexpr int kWaterPoints = 1000 * 1000;
constexpr double kRingSpeed = 2.0, kRingLength = 4.0, kRingTime = 50.0;
constexpr int kRingGeneration = 16, kRingRelaxation = 1000;

// A set of rings whose items the benchmark lays itself, attached to no river.
class BenchRings : public CircularWavesOnRiver
{
public:
    BenchRings()
        : CircularWavesOnRiver(1.0, kRingSpeed, kRingLength, kRingGeneration, kRingRelaxation, 1)
    {
        for (int i = 0; i < kWaveItems; ++i)
        {
            PerturbationItem item(Vector2D(10.0 * (i % 10), 10.0 * (i / 10)), 1.0, 0.5, 0.5);
            item.phase = i % 7;
            items().push_back(item);
        }
    }
};

std::vector<Vector2D> WaterPoints()
{
    std::vector<Vector2D> points;
    points.reserve(kWaterPoints);
    for (int i = 0; i < kWaterPoints; ++i)
        points.emplace_back(-50.0 + 200.0 * (i % 1000) / 1000.0,
                            -50.0 + 200.0 * (i / 1000) / 1000.0);
    return points;
}

void WaterPointsDone(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * int64_t(kWaterPoints));
}

void SetWaves(benchmark::State& state)
{
    BenchRings rings;
    const std::vector<Vector2D> points = WaterPoints();
    const Vector2D uv(0.5, 0.5);
    for (auto _ : state)
    {
        double sum = 0;
        for (const Vector2D& p : points)
            sum += rings.add_wave(p, uv, kRingTime).z;
        benchmark::DoNotOptimize(sum);
    }
    WaterPointsDone(state);
}

// The same items' rings written out: the closed formula with the same
// bursts, amplitude limits and hole, over the same points and time.
void PlainWaves(benchmark::State& state)
{
    BenchRings rings;
    const std::vector<PerturbationItem> items = rings.get_items();
    const std::vector<Vector2D> points = WaterPoints();
    const double k = 2 * std::numbers::pi / kRingLength, nearA = 1 / (2 * std::numbers::pi);
    const long period = kRingGeneration + kRingRelaxation;
    for (auto _ : state)
    {
        double sum = 0;
        for (const Vector2D& p : points)
            for (const PerturbationItem& item : items)
            {
                const double dx = p.x - item.centre.x, dy = p.y - item.centre.y;
                const double rho = std::sqrt(dx * dx + dy * dy);
                if (rho < 0.05 * item.radius)
                    continue;
                const double tau = kRingTime + item.phase;
                const double phi = (rho - kRingSpeed * tau) * k;
                double a = 1 / (rho * k);
                if (phi > 0 || a < 0.001)
                    continue;
                if (1 / (2 * std::numbers::pi * a) < 1)
                    a = nearA;
                const long kk = long(tau) % period;
                bool active = false;
                for (int b = 0; b < 3 && !active; ++b)
                    active = rho >= double(kk + b * period - kRingGeneration) * kRingSpeed &&
                             rho < double(kk + b * period) * kRingSpeed;
                if (active)
                    sum += a - a * std::cos(phi);
            }
        benchmark::DoNotOptimize(sum);
    }
    WaterPointsDone(state);
}
// --- the surf of a river ------------------------------------------------------------------

// The surf of the 100 x 1000 river above, one frame; the flat grid is put
// back before each frame in both benchmarks.
struct SurfedRiver
{
    SampledRiver r;
    SurfOnRiverSurface* surf = new SurfOnRiverSurface;
    std::vector<Vector3D> flat;
    SurfedRiver()
    {
        r.river.BuildRiverMesh(kGridColumns, r.rows);
        r.river.attach_modifier(surf);
        surf->set_azimuth(20);
        surf->set_front_width(300);
        surf->set_quiet_width(400);
        for (long v = 0; v < r.river.get_vertices_count(); ++v)
            flat.push_back(r.river.ivector(v));
    }
    void restore()
    {
        for (size_t v = 0; v < flat.size(); ++v)
            r.river.ivector(long(v)) = flat[v];
    }
};

void SurfFrame(benchmark::State& state)
{
    SurfedRiver d;
    long frame = 0;
    for (auto _ : state)
    {
        d.restore();
        benchmark::DoNotOptimize(d.surf->surf(frame++, kGridColumns, d.r.rows));
    }
    Grid(state, d.r.rows);
}

// The same planar waves with the same amplitude swing and the same fronts
// (the surf's own harmonics and front offsets), written as a plain loop
// over the same vertices, without the shores' modulation and breaking.
void PlainSurfFrame(benchmark::State& state)
{
    SurfedRiver d;
    SurfOnRiverSurface& s = *d.surf;
    d.surf->surf(0, kGridColumns, d.r.rows);
    const double pi = std::numbers::pi;
    const double k0 = 2 * pi / s.get_wave_length(), az = s.get_azimuth() * pi / 180;
    const double kx = -std::sin(az) * k0, ky = std::cos(az) * k0;
    const double q =
        2 * pi / std::min(d.r.river.getAverageLength(), s.get_front_width() + s.get_quiet_width());
    const double omega = s.get_angular_frequency(), a0 = s.get_average_amp(), var = s.get_amp_var();
    long frame = 0;
    for (auto _ : state)
    {
        d.restore();
        s.compute_fourier_coeff();
        for (long v = 0; v < long(d.flat.size()); ++v)
        {
            Vector3D& p = d.r.river.ivector(v);
            const double phi = kx * p.x + ky * p.y - omega * double(frame);
            const double r = p.x * std::cos(az) + p.y * std::sin(az);
            const double front = s.get_front_amplitude(
                (r + s.get_front_offset(SurfOnRiverSurface::get_front_number(phi))) * q);
            const double a = (a0 + var * std::cos(phi / 9)) * front;
            p.z += a * (1 + std::cos(phi)) / 2;
        }
        ++frame;
        benchmark::DoNotOptimize(d.r.river.ivector(0));
    }
    Grid(state, d.r.rows);
}

// --- the software drawing of a river ------------------------------------------------------

// A river of 200 x 2000 vertices between two straight shore lines, drawn
// stretched over a 1920 x 1080 view.
constexpr int kDrawColumns = 200, kDrawRows = 2000;
constexpr double kDrawStep = 0.5;
constexpr int kViewW = 1920, kViewH = 1080;
const Matrix3D kDrawStretch =
    Matrix3D::shift(Vector3D(10, 1040, 50)) * Matrix3D::scale(1.9, 10.0, 1.0);

// The view's rows first to first + rows: local (x, y, z) lands on pixel
// (x, y - first) of the strip at depth z.
ProjectorInfo StripView(int first, int rows)
{
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                    GViewportWindowInfo(Vector2D(0, -double(first + rows)), Vector2D(kViewW, rows)),
                    0, 0.0f);
    v.setEyePosition(Vector3D(kViewW / 2.0, -(first + rows / 2.0), 1.0));
    return ProjectorInfo(v, GPoint(kViewW, rows));
}

// Keeps nothing of the samples.
class DroppingSink : public GRendererInputOutput
{
public:
    void set_pixel(int, int, float, const RGB_Color&) override {}
    void set_point(const SurfaceOutputParameters&) override {}
};

// One colour for every sample.
class FlatWater : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(0.2f, 0.4f, 0.9f);
    }
};

// One strip's renderer.
struct StripRenderer
{
    FlatWater water;
    GFilledPolygonRenderer r;
    StripRenderer(int first, int rows)
    {
        r.setProjectorInfo(StripView(first, rows));
        r.setIO(new DroppingSink, true);
        r.setEvaluator(&water, false);
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        r.setLocalCSMatrix(kDrawStretch);
    }
    ~StripRenderer() { r.setEvaluator(nullptr, false); }
};

struct DrawnRiver
{
    ProjectableBrokenLine3D* left = new ProjectableBrokenLine3D;
    ProjectableBrokenLine3D* right = new ProjectableBrokenLine3D;
    RiverSurface river;
    DrawnRiver()
    {
        const double length = kDrawStep * (kDrawRows - 1), width = kDrawStep * (kDrawColumns - 1);
        for (int i = 0; i <= 10; ++i)
        {
            left->insert_last({length * i / 10, 0, 0});
            right->insert_last({length * i / 10, -width, 0});
        }
        river.set_left_shore(left);
        river.set_right_shore(right);
        river.AssignSplines(0);
        river.AssignSplines(1);
        river.set_river_mesh_step(kDrawStep);
        river.set_state(GResponder::sfVisible, true);
        river.PrepareRiverMesh(RendererType::SoftwarePixel);
    }
    ~DrawnRiver()
    {
        river.set_left_shore(nullptr);
        river.set_right_shore(nullptr);
        GStreamableDestroyer()(left);
        GStreamableDestroyer()(right);
    }
};

// Runs draw on every strip renderer, one thread each.
template <class Draw> void OnStrips(std::vector<std::unique_ptr<StripRenderer>>& strips, Draw draw)
{
    if (strips.size() == 1)
    {
        draw(strips[0]->r);
        return;
    }
    std::vector<std::thread> threads;
    for (auto& strip : strips)
        threads.emplace_back([&draw, &strip] { draw(strip->r); });
    for (std::thread& t : threads)
        t.join();
}

std::vector<std::unique_ptr<StripRenderer>> Strips(int count)
{
    std::vector<std::unique_ptr<StripRenderer>> strips;
    for (int k = 0; k < count; ++k)
    {
        const int first = kViewH * k / count, next = kViewH * (k + 1) / count;
        strips.push_back(std::make_unique<StripRenderer>(first, next - first));
    }
    return strips;
}

void RiverDrawing(benchmark::State& state)
{
    DrawnRiver d;
    int nx = 0, ny = 0;
    d.river.getNxNyNumber(nx, ny);
    if (nx != kDrawColumns || ny != kDrawRows || d.river.get_vertices_count() != long(nx) * ny)
    {
        state.SkipWithError("the river did not build its grid");
        return;
    }
    auto strips = Strips(int(state.range(0)));
    for (auto _ : state)
        OnStrips(strips, [&](GRenderer& r) { d.river.draw(r, RendererType::SoftwarePixel); });
    state.SetItemsProcessed(state.iterations() * int64_t(2) * (nx - 1) * (ny - 1));
}

// The same triangles with the same corners' position, normal, (s, t) and
// derivatives along s and t, read from arrays and fed to the same renderer
// per strip, without patches or culling.
void PlainDrawing(benchmark::State& state)
{
    DrawnRiver d;
    const int nx = kDrawColumns, ny = kDrawRows;
    struct Corner
    {
        Vector3D p, n, ds, dt;
        float s, t;
    };
    std::vector<Corner> corners(size_t(nx) * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
        {
            const long v = long(j) * nx + i;
            const long a = i + 1 < nx ? v : v - 1, b = j + 1 < ny ? v : v - nx;
            Corner& c = corners[size_t(v)];
            c.p = d.river.ivector(v);
            c.n = d.river.normal(v);
            c.ds = double(nx - 1) * (d.river.ivector(a + 1) - d.river.ivector(a));
            c.dt = double(ny - 1) * (d.river.ivector(b + nx) - d.river.ivector(b));
            d.river.get_parametric_coordinates(v, c.s, c.t);
        }
    auto strips = Strips(int(state.range(0)));
    auto draw = [&](GRenderer& r)
    {
        GRenderablePolygon polygon(3);
        auto put = [&](long a, long b, long c)
        {
            polygon.setCount(3);
            const long abc[3] = {a, b, c};
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters& s = *polygon.at(k);
                s = SurfaceLocalParameters();
                const Corner& q = corners[size_t(abc[k])];
                s.position = q.p;
                s.normal = q.n;
                s.u = q.s;
                s.v = q.t;
                s.dPdu = q.ds;
                s.dPdv = q.dt;
            }
            r.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
        };
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i)
            {
                const long v = long(j) * nx + i;
                put(v, v + 1, v + nx + 1);
                put(v, v + nx + 1, v + nx);
            }
    };
    for (auto _ : state)
        OnStrips(strips, draw);
    state.SetItemsProcessed(state.iterations() * int64_t(2) * (nx - 1) * (ny - 1));
}

int AllStrips()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}
} // namespace

BENCHMARK(RiverGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(RiverShoreSampling)->Unit(benchmark::kMillisecond);
BENCHMARK(SplineAlongCurve)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainHermite)->Unit(benchmark::kMicrosecond);
BENCHMARK(SampleShores)->Unit(benchmark::kMillisecond);
BENCHMARK(SetWaves)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWaves)->Unit(benchmark::kMillisecond);
BENCHMARK(SurfFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSurfFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RiverDrawing)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(AllStrips())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PlainDrawing)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(AllStrips())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A lit river filling a 1920 x 1080 software rendering, its water with
// both wave shaders (ripples and a perturbation set switched on) and shore
// foam, rendered by a view port through n strips on as many threads; the
// speed-up from one strip is printed.
void RiverRendering(benchmark::State& state)
{
    const int cpus = GForkRendering::m_CPUNumber;
    const RendererType automatic = G3D_Object::WhatAutomaticRedraw();
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    {
        rivertest::RiverScene s;
        // The view port puts the world's origin at the middle of its picture.
        s.river->set_loc_matr(Matrix3D::shift(Vector3D(-kViewW / 2.0, kViewH / 2.0, 5)) *
                              Matrix3D::scale(kViewW / 300.0, kViewH / 100.0, 1));
        s.river->set_ripples_amp(1.0);
        s.scene.insert(new UniformLightSource3D(UniformLightSource3D::Parallel,
                                                Vector3D(60, 40, -70), Vector3D(0, 0, 0),
                                                RGB_Color(255, 255, 255), 1.0));
        Shader* water = rivertest::WaterMaterialOf(*s.river);
        water->insert(new ConstantColorShader(RGB_Color(40, 90, 170)));
        auto* foam = new RiverFoamShader;
        foam->enableFoamBesideShores(true);
        foam->setAddFoamPar(0.08, 0.08);
        water->insert(foam);
        auto* set = new RiverPerturbations;
        s.river->attach_behaviour(set);
        s.river->add_perturbation_set(set);
        set->set_on_off(1);
        GForkRendering::m_CPUNumber = int(state.range(0));
        WorldViewPort port;
        port.setProjectorInfo(rendertest::PixelAlignedView(kViewW, kViewH));
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.rendering_list().insert(s.river);
        for (auto _ : state)
        {
            port.background_rendering(true);
            port.draw_list(port.rendering_list(), true);
            port.wait_rendering();
        }
        port.rendering_list().remove_all();
        state.SetItemsProcessed(state.iterations() * int64_t(kViewW) * kViewH);
    }
    GForkRendering::m_CPUNumber = cpus;
    G3D_Object::WhatAutomaticRedraw(automatic);
    ViewPortSettings::NeedSaveLastRenderedPicture(true);
}
BENCHMARK(RiverRendering)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(AllStrips())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 10^6 samples over the river's (u, v), flat water with unit tangents.
constexpr int kRippleSide = 1000;

SurfaceLocalParameters RippleSample(int i, int j)
{
    SurfaceLocalParameters s;
    s.u = float((i + 0.5) / kRippleSide);
    s.v = float((j + 0.5) / kRippleSide);
    s.normal = Vector3D(0, 0, 1);
    s.dPdu = Vector3D(1, 0, 0);
    s.dPdv = Vector3D(0, 1, 0);
    return s;
}

void RipplesShader(benchmark::State& state)
{
    SampledRiver sampled;
    sampled.river.set_use_movie_ctrl(false);
    *sampled.river.get_time_ptr() = 12.5;
    GRenderer renderer;
    FlowingRipplesShader shader;
    shader.prepare_to_draw(&sampled.river, renderer);
    SurfaceLocalParameters s = RippleSample(0, 0);
    for (auto _ : state)
        for (int i = 0; i < kRippleSide; ++i)
            for (int j = 0; j < kRippleSide; ++j)
            {
                s.u = float((i + 0.5) / kRippleSide);
                s.v = float((j + 0.5) / kRippleSide);
                s.normal = Vector3D(0, 0, 1);
                shader.doit(s, renderer);
                benchmark::DoNotOptimize(s.normal);
            }
    state.SetItemsProcessed(state.iterations() * int64_t(kRippleSide) * kRippleSide);
}

// The same octaves, spacings, time, seed, drift and speed factor as the
// shader takes from the river, written out as one loop.
void PlainRipples(benchmark::State& state)
{
    SampledRiver sampled;
    RiverSurface& river = sampled.river;
    const double t = 12.5, amp = river.get_ripples_amp();
    const double across = 0.01 * river.get_x_wave_length(),
                 along = 0.001 * river.get_y_wave_length();
    const double drift = river.get_max_speed() / river.getAverageLength() * t;
    const long seed = river.get_random_seed();
    for (auto _ : state)
        for (int i = 0; i < kRippleSide; ++i)
            for (int j = 0; j < kRippleSide; ++j)
            {
                const double u = float((i + 0.5) / kRippleSide);
                double v = double(float((j + 0.5) / kRippleSide)) - drift;
                if (v < 0)
                    v += std::ceil(-v);
                const double k = river.getSpeedCoefficient(u);
                double gx = 0, gy = 0, ts = 0.1, xs = 1, a = amp;
                for (int o = 0; o < 3; ++o, ts *= 1.2, xs *= 2.3, a *= 0.7)
                {
                    double n = 0;
                    Vector2D g;
                    VNoise2D::get_value_and_grad(ts * t, xs * u / across, xs * v / along, seed, n,
                                                 g, 0);
                    const double w = -a * n * (n * n + 1);
                    gx += w * g.x;
                    gy += w * g.y;
                }
                Vector3D normal(k * gx, k * gy, 1);
                normal.normalize();
                benchmark::DoNotOptimize(normal);
            }
    state.SetItemsProcessed(state.iterations() * int64_t(kRippleSide) * kRippleSide);
}
BENCHMARK(RipplesShader)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRipples)->Unit(benchmark::kMillisecond);

// --- the wake of a boat ----------------------------------------------------------------

constexpr int kWakeEvery = 3;
constexpr double kWakeSpeed = 12, kWakeLength = 30, kBoatStep = 9;

// A 20 x 8 x 4 boat going downstream along the middle of the river, kBoatStep
// a frame.
class BenchBoat : public RenderableObject
{
public:
    BenchBoat()
    {
        set_center(Vector3D(0, 0, 0));
        for (long f : {0L, 1000L})
        {
            get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(f, Matrix3D()));
            get_position_track().insert_key(new GVector3DAnimatableParameter(
                f, Vector3D(100 + kBoatStep * double(f), -kRiverWidth / 2, 0)));
        }
    }
    GBox bounding_box() override
    {
        return GBox(Vector3D(-10, -4, 0), Vector3D(20, 0, 0), Vector3D(0, 8, 0), Vector3D(0, 0, 4));
    }
};

// The same rings the wake makes, bound to the river by the benchmark.
class BenchWakeRings : public CircularWavesOnRiver
{
public:
    explicit BenchWakeRings(RiverSurface* river)
        : CircularWavesOnRiver(1.0, kWakeSpeed, kWakeLength, 7, 10000, 1)
    {
        m_river = river;
        set_what_from(kSuppliedItems);
    }
};

struct WakedRiver
{
    SampledRiver r;
    BenchBoat boat;
    WakeTraceOnRiver* wake = new WakeTraceOnRiver;
    std::vector<Vector3D> flat;
    explicit WakedRiver(long frames)
    {
        r.river.set_river_mesh_step(kRiverStep);
        r.river.BuildRiverMesh(kGridColumns, r.rows);
        r.river.set_use_movie_ctrl(false);
        *r.river.get_time_ptr() = double(frames);
        r.river.attach_modifier(wake);
        wake->set_boat(&boat);
        wake->set_ignore_flow(1);
        wake->set_wave_speed(kWakeSpeed);
        wake->set_wave_length(kWakeLength);
        wake->set_every_nth(kWakeEvery);
        for (long v = 0; v < r.river.get_vertices_count(); ++v)
            flat.push_back(r.river.ivector(v));
    }
    void restore()
    {
        for (size_t v = 0; v < flat.size(); ++v)
            r.river.ivector(long(v)) = flat[v];
    }
};

void WakeFrame(benchmark::State& state)
{
    WakedRiver w(state.range(0));
    int nx = 0, ny = 0;
    w.r.river.getNxNyNumber(nx, ny);
    if (long(nx) * ny != w.r.river.get_vertices_count())
    {
        state.SkipWithError("the river's grid does not match its mesh");
        return;
    }
    for (auto _ : state)
    {
        w.restore();
        w.wake->do_apply();
        benchmark::DoNotOptimize(w.r.river.ivector(0));
    }
    // Items are frames: items per second are frames per second.
    state.SetItemsProcessed(state.iterations());
}

// The same rings of the same emitters (the boat's centre every 3rd frame,
// the same source size) summed at the same vertices with the same flow
// directions, as one plain loop: the wake's own work without its trace,
// band and bookkeeping.
void PlainWakeFrame(benchmark::State& state)
{
    const long frames = state.range(0);
    WakedRiver w(frames);
    RiverSurface& river = w.r.river;
    BenchWakeRings rings(&river);
    const Matrix3D m = river.make_local();
    const GBox box = w.boat.bounding_box();
    const double size =
        0.15 * ((m * w.boat.make_global()) & (box.getX() + box.getY() + box.getZ())).length();
    std::vector<Vector2D> emitters;
    for (long t = 0; t < frames; t += kWakeEvery)
    {
        const Vector3D at = m * (w.boat.get_loc_matr_for_frame(t) * w.boat.get_center());
        emitters.emplace_back(at.x, at.y);
    }
    const long count = river.get_vertices_count();
    for (auto _ : state)
    {
        w.restore();
        for (long g = 0; g < count; ++g)
        {
            float u = 0, v = 0;
            river.get_parametric_coordinates(g, u, v);
            Vector3D& p = river.ivector(g);
            PerturbationItem item(Vector2D(0, 0), size, 0, 0);
            item.flow_dir = river.getVelocityDir(u, v);
            double sum = 0;
            for (size_t e = 0; e < emitters.size(); ++e)
            {
                item.centre = emitters[e];
                item.start_time = double(e * kWakeEvery);
                sum += rings.add_wave(&item, Vector2D(p.x, p.y), Vector2D(u, v), double(frames)).z;
            }
            p.z += sum;
        }
        benchmark::DoNotOptimize(river.ivector(0));
    }
    // Items are frames: items per second are frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WakeFrame)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWakeFrame)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const double ratio = reporter.ratio("SplineAlongCurve", "PlainHermite");
    if (ratio > 0)
        std::printf("spline evaluation along a curve %6.3f x the plain Hermite loop "
                    "(the arc-length search is the difference)\n",
                    ratio);
    const double grid = reporter.ratio("RiverGrid", "PlainGrid");
    if (grid > 0)
        std::printf("river grid of 100 x 1000 %6.3f x the plain grid loop (goal 0.8 x)\n", grid);
    const double waves = reporter.ratio("SetWaves", "PlainWaves");
    if (waves > 0)
        std::printf("waves of 100 circular items at 10^6 points %6.3f x the plain formula loop "
                    "(goal 0.8 x)\n",
                    waves);
    const double surf = reporter.ratio("SurfFrame", "PlainSurfFrame");
    if (surf > 0)
        std::printf("surf of a 100 x 1000 river per frame %6.3f x the plain planar-wave loop "
                    "(goal 0.8 x; the surf also bends the waves at the shores)\n",
                    surf);
    const double ripples = reporter.ratio("RipplesShader", "PlainRipples");
    if (ripples > 0)
        std::printf("flowing ripples at 10^6 samples %6.3f x the plain three-octave noise loop "
                    "(goal 0.8 x; the same noise, speed factor and normal tilt)\n",
                    ripples);
    for (int t : {250, 500, 1000})
    {
        const std::string plain = "PlainWakeFrame/" + std::to_string(t);
        const double wake = reporter.ratio("WakeFrame/" + std::to_string(t), plain);
        if (wake > 0)
            std::printf("wake of a boat on a 100 x 1000 river at T = %4d, every 3rd frame: "
                        "%8.3f frames per second, %6.3f x the plain ring loop (goal 0.8 x; cost "
                        "grows with T / 3)\n",
                        t, reporter.rates.at("WakeFrame/" + std::to_string(t)), wake);
    }
    const std::string one = "RiverDrawing/1/real_time";
    for (int n : {1, 2, 4, AllStrips()})
    {
        const std::string ours = "RiverDrawing/" + std::to_string(n) + "/real_time";
        const std::string plain = "PlainDrawing/" + std::to_string(n) + "/real_time";
        const double drawing = reporter.ratio(ours.c_str(), plain.c_str());
        const double speedup = reporter.ratio(ours.c_str(), one.c_str());
        if (drawing > 0)
            std::printf(
                "drawing of a 200 x 2000 river at 1920 x 1080 on %2d strips %6.3f x the plain "
                "triangle loop (goal 0.9 x), %5.2f x faster than on 1 strip\n",
                n, drawing, speedup);
    }
    const std::string alone = "RiverRendering/1/real_time";
    for (int n : {1, 2, 4, AllStrips()})
    {
        const std::string ours = "RiverRendering/" + std::to_string(n) + "/real_time";
        if (const double speedup = reporter.ratio(ours, alone); speedup > 0)
            std::printf("rendering of a river with both wave shaders and shore foam at 1920 x 1080 "
                        "on %2d strips: %7.3f Mpixel/s, %5.2f x faster than on 1 strip\n",
                        n, reporter.rate(ours) / 1e6, speedup);
    }
    PrintSurfRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
