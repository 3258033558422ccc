// The surf's catch-up and the breakers, one thread unless said. The river
// surf's catch-up after a jump of 250 frames on the 100 x 1000 river over a
// beach (intermediate frames in the surf bands, the backward flow and the
// flat mesh rebuilt after each) beside a plain loop that applies the same
// planar waves with the same fronts at every vertex for the same 250
// frames. 100,000 droplets advanced one frame over a 1025 x 1025 landscape
// beside a plain loop of the same flight with the same bilinear ground
// look-up and landing. 20,000 droplets drawn at 1920 x 1080 through 1 and
// all strips (the manager's lock is held while a strip draws), with the
// speed-up from one strip.
#include "plugins/Vevuz/benchmarks/SurfBenchmarks.h"

#include "plugins/Vevuz/MeshBuilder.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/WaterDroppletManager.h"

#include "math/Math.h"
#include "math/ViewportRecords.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/terrain/ZMatrix.h"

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
constexpr int kSurfColumns = 100;
constexpr double kSurfLength = 9990, kSurfWidth = 990, kSurfStep = 10;
constexpr long kJump = 250;

// A straight river 990 wide between beaches that rise out of the water
// 100 units inside either shore.
struct BeachedRiver
{
    // The land outlives the river; the wet sand goes with it.
    ZMatrix land{7, -100, -1100, 80, 10};
    RiverSurface river;
    SurfOnRiverSurface* surf = new SurfOnRiverSurface;
    int rows = 0;
    BeachedRiver()
    {
        for (int i = 0; i < 200; ++i)
        {
            const double x = kSurfLength * i / 199;
            river.get_left_spline().set_point(i, {x, 0, 0});
            river.get_right_spline().set_point(i, {x, -kSurfWidth, 0});
        }
        river.get_left_spline().coefficients();
        river.get_right_spline().coefficients();
        const int n = int(river.getAverageLength() / kSurfStep + 0.5) + 1;
        const MeshBuilder builder(river.get_left_spline(), river.get_right_spline(), n,
                                  kSurfLength);
        river.compute_left_shore(builder);
        river.compute_right_shore(builder);
        rows = builder.count();
        for (int i = 0; i < land.get_nu(); ++i)
            for (int j = 0; j < land.get_nv(); ++j)
            {
                const double y = land.get_y((unsigned short)j);
                const double fromShore = std::min(std::fabs(y), std::fabs(y + kSurfWidth));
                land.set(i, j, float(0.02 * (100 - fromShore)));
            }
        river.set_land(&land);
        river.BuildRiverMesh(kSurfColumns, rows);
        river.attach_modifier(surf);
        surf->set_front_width(300);
        surf->set_quiet_width(400);
    }
};

void CatchUpItems(benchmark::State& state, int rows)
{
    state.SetItemsProcessed(state.iterations() * int64_t(rows) * kSurfColumns * kJump);
}

// What the surf does after the movie jumped 250 frames ahead.
void SurfCatchUp(benchmark::State& state)
{
    BeachedRiver d;
    const int nx = kSurfColumns, ny = d.rows;
    for (auto _ : state)
    {
        d.surf->set_reset();
        d.surf->get_limits(nx, ny);
        for (long f = 1; f < kJump; ++f)
        {
            d.surf->surf(f, nx, ny, true);
            d.river.BuildRiverMesh(nx, ny);
        }
        benchmark::DoNotOptimize(d.surf->surf(kJump, nx, ny));
    }
    CatchUpItems(state, ny);
}

// The same planar waves with the same fronts at every vertex for the same
// 250 frames, the flat grid put back before each.
void PlainCatchUp(benchmark::State& state)
{
    BeachedRiver d;
    SurfOnRiverSurface& s = *d.surf;
    s.surf(0, kSurfColumns, d.rows);
    d.river.BuildRiverMesh(kSurfColumns, d.rows);
    std::vector<Vector3D> flat;
    for (long v = 0; v < d.river.get_vertices_count(); ++v)
        flat.push_back(d.river.ivector(v));
    const double pi = std::numbers::pi;
    const double k0 = 2 * pi / s.get_wave_length(), az = s.get_azimuth() * pi / 180;
    const double kx = -std::sin(az) * k0, ky = std::cos(az) * k0;
    const double q =
        2 * pi / std::min(d.river.getAverageLength(), s.get_front_width() + s.get_quiet_width());
    const double omega = s.get_angular_frequency(), a0 = s.get_average_amp(), var = s.get_amp_var();
    for (auto _ : state)
    {
        for (long frame = 1; frame <= kJump; ++frame)
        {
            s.compute_fourier_coeff();
            for (long v = 0; v < long(flat.size()); ++v)
            {
                Vector3D p = flat[size_t(v)];
                const double phi = kx * p.x + ky * p.y - omega * double(frame);
                const double r = p.x * std::cos(az) + p.y * std::sin(az);
                const double front = s.get_front_amplitude(
                    (r + s.get_front_offset(SurfOnRiverSurface::get_front_number(phi))) * q);
                const double a = (a0 + var * std::cos(phi / 9)) * front;
                p.z += a * (1 + std::cos(phi)) / 2;
                d.river.ivector(v) = p;
            }
            benchmark::DoNotOptimize(d.river.ivector(0));
        }
    }
    CatchUpItems(state, d.rows);
}

// --- droplets ----------------------------------------------------------------------------------

constexpr int kDroplets = 100000;
constexpr double kFlightTime = 3.0;

struct DropletField
{
    ZMatrix land{10, 0, 0, 1, 1};
    SurfModelState saved = SurfModelState::Get();
    std::vector<WaterDropplet> start;
    DropletField()
    {
        for (int i = 0; i < land.get_nu(); ++i)
            for (int j = 0; j < land.get_nv(); ++j)
                land.set(i, j, float(2 * std::sin(i * 0.02) * std::cos(j * 0.03)));
        SurfModelState& s = SurfModelState::Get();
        s.ground = &land;
        s.ground_to_world = s.world_to_ground = Matrix3D();
        s.water_level = -5;
        s.gravity = 0.5;
        Math::SetRand(5);
        for (int k = 0; k < kDroplets; ++k)
        {
            // Drawn from the last coordinate to the first, one a statement:
            // arguments have no order of their own.
            const double pz = 2 + 2 * Math::Rand(), py = 10 + 1000 * Math::Rand(),
                         px = 10 + 1000 * Math::Rand();
            const Vector3D p(px, py, pz);
            const double vz = Math::Rand(), vy = Math::Rand() - 0.5, vx = Math::Rand() - 0.5;
            const Vector3D v(vx, vy, vz);
            start.emplace_back(p, v, 1.0, 0.5, 0.0, 40.0);
        }
    }
    ~DropletField() { SurfModelState::Get() = saved; }
};

void DropletsFrame(benchmark::State& state)
{
    DropletField f;
    WaterDroppletManager m;
    for (auto _ : state)
    {
        state.PauseTiming();
        m.droplets() = f.start;
        state.ResumeTiming();
        m.update_droplets(kFlightTime);
        benchmark::DoNotOptimize(m.droplets().data());
    }
    state.SetItemsProcessed(state.iterations() * kDroplets);
}

// The same flight from the same start, the trail shifted, the same
// bilinear ground height under each droplet and the same landing, and the
// same fade, over arrays of the same records.
void PlainDroplets(benchmark::State& state)
{
    DropletField f;
    struct Flight
    {
        Vector3D origin, position, velocity, trail[5];
        double birth, life, peak, opacity;
        int state;
    };
    std::vector<Flight> start;
    for (const WaterDropplet& d : f.start)
        start.push_back({d.get_pos(), d.get_pos(), d.get_velocity(), {}, 0, 40, 1, 0.01, 0});
    std::vector<Flight> flights;
    const ZMatrix& land = f.land;
    const int rows = land.get_nu(), cols = land.get_nv();
    const double gravity = SurfModelState::Get().gravity, t = kFlightTime;
    for (auto _ : state)
    {
        state.PauseTiming();
        flights = start;
        state.ResumeTiming();
        for (Flight& d : flights)
        {
            for (int k = 4; k > 0; --k)
                d.trail[k] = d.trail[k - 1];
            d.trail[0] = d.position;
            d.position = d.origin + d.velocity * t;
            d.position.z -= 0.5 * gravity * t * t;
            const double qx = d.position.x, qy = d.position.y;
            const int i = std::clamp(int(qx), 0, rows - 2), j = std::clamp(int(qy), 0, cols - 2);
            const double fx = qx - i, fy = qy - j;
            const double zg = ((1 - fx) * land[i][j] + fx * land[i + 1][j]) * (1 - fy) +
                              fy * ((1 - fx) * land[i][j + 1] + fx * land[i + 1][j + 1]);
            if (d.position.z < zg)
            {
                d.position.z = zg + 0.1;
                d.origin = d.position;
                d.velocity.z = 0;
                d.velocity = d.velocity * 0.5;
                d.state = 2;
            }
            const double e = (t - d.birth) / d.life;
            d.opacity = e <= 0.1 ? d.peak * (e / 0.1) * (e / 0.1) * (3 - 2 * e / 0.1) : d.peak;
        }
        benchmark::DoNotOptimize(flights.data());
    }
    state.SetItemsProcessed(state.iterations() * kDroplets);
}

// --- drawing droplets --------------------------------------------------------------------------

constexpr int kDrawnDroplets = 20000;
constexpr int kSprayW = 1920, kSprayH = 1080;

class SpraySink : public GRendererInputOutput
{
public:
    void set_pixel(int, int, float, const RGB_Color&) override {}
    void set_point(const SurfaceOutputParameters&) override {}
};

class WhiteSpray : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(1, 1, 1);
    }
};

// Rows first .. first + rows of a parallel view of the 1920 x 1080 screen.
ProjectorInfo SprayView(int first, int rows)
{
    GViewportInfo v(
        GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
        GViewportWindowInfo(Vector2D(0, -double(first + rows)), Vector2D(kSprayW, rows)), 0, 0.0f);
    v.setEyePosition(Vector3D(kSprayW / 2.0, -(first + rows / 2.0), 1.0));
    return ProjectorInfo(v, GPoint(kSprayW, rows));
}

struct SprayStrip
{
    WhiteSpray spray;
    GFilledPolygonRenderer r;
    SprayStrip(int first, int rows)
    {
        r.setProjectorInfo(SprayView(first, rows));
        r.setIO(new SpraySink, true);
        r.setEvaluator(&spray, false);
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    }
    ~SprayStrip() { r.setEvaluator(nullptr, false); }
};

void DropletDrawing(benchmark::State& state)
{
    WaterDroppletManager m;
    Math::SetRand(9);
    for (int k = 0; k < kDrawnDroplets; ++k)
    {
        // Drawn from the last coordinate to the first, one a statement.
        const double z = 10 * Math::Rand(), y = kSprayH * Math::Rand(), x = kSprayW * Math::Rand();
        const Vector3D p(x, y, z);
        m.droplets().emplace_back(p, Vector3D(), 1.0, 4.0, 0.0, 40.0);
    }
    m.trail_length = 0;
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<SprayStrip>> strips;
    for (int k = 0; k < count; ++k)
    {
        const int first = kSprayH * k / count, next = kSprayH * (k + 1) / count;
        strips.push_back(std::make_unique<SprayStrip>(first, next - first));
    }
    for (auto _ : state)
    {
        if (count == 1)
            m.draw(strips[0]->r, RendererType::SoftwarePixel);
        else
        {
            std::vector<std::thread> threads;
            for (auto& strip : strips)
                threads.emplace_back([&m, &strip]
                                     { m.draw(strip->r, RendererType::SoftwarePixel); });
            for (std::thread& t : threads)
                t.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * kDrawnDroplets);
}

int SprayStrips()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}
} // namespace

BENCHMARK(SurfCatchUp)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCatchUp)->Unit(benchmark::kMillisecond);
BENCHMARK(DropletsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDroplets)->Unit(benchmark::kMillisecond);
BENCHMARK(DropletDrawing)->Arg(1)->Arg(SprayStrips())->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSurfRatios(const mrvbench::RateReporter& reporter)
{
    if (const double r = reporter.ratio("SurfCatchUp", "PlainCatchUp"); r > 0)
        std::printf("surf catch-up of 250 frames on a 100 x 1000 river %6.3f x the plain "
                    "planar-wave loop over the same frames (goal 0.8 x; the surf also keeps "
                    "the backward flow and rebuilds the flat mesh)\n",
                    r);
    if (const double r = reporter.ratio("DropletsFrame", "PlainDroplets"); r > 0)
        std::printf("100,000 droplets advanced one frame over a 1025 x 1025 landscape %6.3f x "
                    "the plain flight loop (goal 0.8 x)\n",
                    r);
    const std::string one = "DropletDrawing/1/real_time";
    const std::string all = "DropletDrawing/" + std::to_string(SprayStrips()) + "/real_time";
    if (const double r = reporter.ratio(all, one); r > 0)
        std::printf("20,000 droplets drawn at 1920 x 1080 on %d strips %5.2f x faster than on 1 "
                    "strip (the manager's lock is held while a strip draws)\n",
                    SprayStrips(), r);
}
