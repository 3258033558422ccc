// The rain's hot paths, each beside an anchor doing the same work in the
// same run:
// - the run-up of 200 frames (100 births a frame, one step a frame) onto a
//   1025 x 1025 terrain, drops and spinning flakes, in particle steps per
//   second, beside the waterfall benchmarks' structure-of-arrays loop over
//   the same births with the same bilinear ground test (a drop that goes
//   below the grid dies, as the terrain absorbs it): the same flights
//   without the engine's records and collision bookkeeping;
// - the depth order of 100,000 particles beside std::sort of the same
//   (depth, pointer) keys by greater depth: the same ordering;
// - the final drawing of drops at 1920 x 1080, through one renderer and
//   through eight strips on threads of their own, beside the same
//   anti-aliased segments (ends, widths, colour) handed to putAALine
//   directly, as the renderer benchmarks' anti-aliased line case does: the
//   same raster work without the rain's order and measures.
// Prints the ratios.
#include "plugins/Cataract/benchmarks/PlainFlights.h"
#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaDrawing.h"

#include "base/GCollection.h"
#include "math/ViewportRecords.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// The ground: 1025 x 1025 points one unit apart about the origin, rippled,
// 60 below the rain's plane.
constexpr int kRainGroundSide = 1025;
constexpr float kRainGround0 = -512;

float RainGroundHeight(int i, int j)
{
    return -60.0f + 0.5f * std::sin(0.05f * float(i)) * std::cos(0.07f * float(j));
}

ProjectableMesh* MakeRainGround()
{
    auto* land =
        new ProjectableMesh(kRainGroundSide, kRainGroundSide, kRainGround0, kRainGround0, 1, 1);
    for (int i = 0; i < kRainGroundSide; ++i)
        for (int j = 0; j < kRainGroundSide; ++j)
            land->set(i, j, RainGroundHeight(i, j));
    land->reset_bounding_box();
    return land;
}

/// A rain of 1000 x 1000 at the origin with the default run-up falling on
/// the ground; the gravity straight down.
std::unique_ptr<Ziva> MakeRain(ProjectableMesh* ground, int mode)
{
    auto rain = std::make_unique<Ziva>();
    rain->m_psys.mode = mode;
    rain->m_psg_dw0 = 45;
    rain->m_psg_v0 = 5;
    rain->m_psg_dv0 = 2;
    if (ground)
    {
        GCollection in(10, 10, false);
        in.insert(ground);
        rain->set_BC_objects(&in);
    }
    rain->rebuild();
    rain->go_to_frame(0, GAnimationTrack::Field(0));
    return rain;
}

void RainRunUp(benchmark::State& state, int mode)
{
    GOwned<ProjectableMesh> ground(MakeRainGround());
    std::unique_ptr<Ziva> rain = MakeRain(ground.get(), mode);
    int64_t steps = 0;
    for (auto _ : state)
    {
        ZivaParticleArray arr;
        PSysCallBackData data;
        rain->m_psys.eval(0, arr, nullptr, data);
        benchmark::DoNotOptimize(arr.records);
        steps = data.total * rain->m_psys.substeps;
    }
    state.SetItemsProcessed(state.iterations() * steps);
}

void DropsRunUpOnTerrain(benchmark::State& state)
{
    RainRunUp(state, 0);
}

void FlakesRunUpOnTerrain(benchmark::State& state)
{
    RainRunUp(state, ZivaEngineFields::kFlakes);
}

void PlainRunUpOnTerrain(benchmark::State& state)
{
    std::unique_ptr<Ziva> rain = MakeRain(nullptr, 0);
    const plainflights::Births b = plainflights::Draw<ZivaParticle>(
        rain->m_psg, rain->m_first_frame, 0, rain->m_psys.air_drag);
    plainflights::Ground ground;
    ground.side = kRainGroundSide;
    ground.x0 = ground.y0 = kRainGround0;
    ground.bounce = -1; // the terrain absorbs
    ground.heights.resize(size_t(kRainGroundSide) * kRainGroundSide);
    for (int i = 0; i < kRainGroundSide; ++i)
        for (int j = 0; j < kRainGroundSide; ++j)
            ground.heights[size_t(i) * kRainGroundSide + size_t(j)] = RainGroundHeight(i, j);
    int64_t steps = 0;
    for (auto _ : state)
    {
        float sum = 0;
        steps = plainflights::Run(b, rain->m_first_frame, 1, 25, -rain->m_grav, ground, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * steps);
}

// --- the depth order ------------------------------------------------------------------

constexpr size_t kSortedParticles = 100000;

std::vector<ZivaDepthPair> RandomPairs(std::vector<ZivaParticle>& records)
{
    records.resize(kSortedParticles);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(10.0f, 5000.0f);
    std::vector<ZivaDepthPair> pairs(kSortedParticles);
    for (size_t i = 0; i < kSortedParticles; ++i)
        pairs[i] = {&records[i], depth(random)};
    return pairs;
}

void RainDepthOrder(benchmark::State& state)
{
    std::vector<ZivaParticle> records;
    const std::vector<ZivaDepthPair> pairs = RandomPairs(records);
    for (auto _ : state)
    {
        std::vector<ZivaDepthPair> order = pairs;
        ZivaDraw::FarthestFirst(order);
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSortedParticles));
}

void StdSortDepthOrder(benchmark::State& state)
{
    std::vector<ZivaParticle> records;
    const std::vector<ZivaDepthPair> pairs = RandomPairs(records);
    for (auto _ : state)
    {
        std::vector<ZivaDepthPair> order = pairs;
        std::sort(order.begin(), order.end(),
                  [](const ZivaDepthPair& a, const ZivaDepthPair& b) { return a.depth > b.depth; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSortedParticles));
}

// --- the streaks -------------------------------------------------------------------------

constexpr int kStreakWidth = 1920, kStreakHeight = 1080, kStreakStrips = 8;

/// A parallel view of the full picture, a unit a pixel, looking down -z.
ProjectorInfo StreakView()
{
    ProjectorInfo info;
    info.setViewportWindowInfo(GViewportWindowInfo(Vector2D(-kStreakWidth / 2, -kStreakHeight / 2),
                                                   Vector2D(kStreakWidth, kStreakHeight)));
    info.setResolution(GPoint(kStreakWidth, kStreakHeight));
    return info;
}

/// A rain computed to frame 0 far in front of the view, its drops several
/// pixels long.
struct StreakScene
{
    std::unique_ptr<Ziva> rain;
    StreakScene()
    {
        rain = MakeRain(nullptr, 0);
        rain->assign_loc_matr(Matrix3D::shift({0, 0, 2000}) * Matrix3D::scale(1800, 1000, 1));
        rain->m_first_frame = -40;
        rain->m_psg_num = 500;
        rain->m_visual_time = 4;
        rain->m_grav = 0;
        rain->m_psg_v0 = 100;
        rain->m_psg_a0 = 80;
        rain->m_clip_size = 1;
        rain->rebuild();
        PSysCallBackData data;
        rain->m_psys.eval(0, rain->m_state, nullptr, data);
    }
};

struct StreakStrip
{
    Z_Buffer z;
    GRenderer r;
    StreakStrip(int start, int width) : z(width, kStreakHeight)
    {
        const ProjectorInfo whole = StreakView();
        r.setProjectorInfo(GForkRendering::StripInfo(whole, start, width));
        r.set_full_projector_info(whole, GRenderer::FullViewport);
        r.setIO(new GRendererZBufferInputOutput(z), true);
    }
};

void DrawStreaks(benchmark::State& state, int strips)
{
    StreakScene scene;
    std::vector<std::unique_ptr<StreakStrip>> parts;
    for (int i = 0; i < strips; ++i)
    {
        int start = 0, width = 0;
        GForkRendering::StripOf(kStreakWidth, strips, i, start, width);
        parts.push_back(std::make_unique<StreakStrip>(start, width));
    }
    for (auto _ : state)
    {
        if (strips == 1)
            scene.rain->draw(parts[0]->r, RendererType::SoftwarePixel);
        else
        {
            std::vector<std::thread> threads;
            for (auto& part : parts)
                threads.emplace_back([&scene, &part]
                                     { scene.rain->draw(part->r, RendererType::SoftwarePixel); });
            for (std::thread& t : threads)
                t.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * scene.rain->m_state.count);
}

void RainStreaksOneStrip(benchmark::State& state)
{
    DrawStreaks(state, 1);
}

void RainStreaksAllStrips(benchmark::State& state)
{
    DrawStreaks(state, kStreakStrips);
}

void PlainAALines(benchmark::State& state)
{
    StreakScene scene;
    StreakStrip part(0, kStreakWidth);
    const Ziva& z = *scene.rain;
    // The same segments in the same order, worked out once.
    struct Segment
    {
        Vector3D a, b;
        float wa, wb;
    };
    std::vector<ZivaDepthPair> order;
    for (int32_t i = 0; i < z.m_state.count; ++i)
    {
        const vec3f& p = z.m_state.records[i].pos;
        order.push_back({&z.m_state.records[i],
                         float(part.r.getDepth(Vector3D(p.x, p.y, p.z) + Vector3D(0, 0, 2000)))});
    }
    ZivaDraw::FarthestFirst(order);
    std::vector<Segment> segments;
    const double t = double(z.m_visual_time) / z.m_psys.fps;
    for (const ZivaDepthPair& pair : order)
    {
        const ZivaParticle& p = *pair.particle;
        const Vector3D a = Vector3D(p.pos.x, p.pos.y, p.pos.z) + Vector3D(0, 0, 2000);
        const Vector3D b = a + Vector3D(p.vel.x, p.vel.y, p.vel.z) * t;
        const float w = float(double(z.m_visual_size) * p.size);
        segments.push_back({a, b, w, w});
    }
    for (auto _ : state)
        for (const Segment& s : segments)
            part.r.putAALine(s.a, s.b, s.wa, s.wb, z.m_color, z.m_opacity);
    state.SetItemsProcessed(state.iterations() * int64_t(segments.size()));
}
} // namespace

BENCHMARK(DropsRunUpOnTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK(FlakesRunUpOnTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRunUpOnTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK(RainDepthOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(StdSortDepthOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(RainStreaksOneStrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RainStreaksAllStrips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainAALines)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    if (const double r = reporter.ratio("DropsRunUpOnTerrain", "PlainRunUpOnTerrain"))
        std::printf("drops' run-up onto a 1025 x 1025 terrain %6.3f x the plain loop's rate with "
                    "the same ground test (goal 0.8 x)\n",
                    r);
    if (const double r = reporter.ratio("FlakesRunUpOnTerrain", "PlainRunUpOnTerrain"))
        std::printf("spinning flakes' run-up onto the terrain %6.3f x the plain loop's rate\n", r);
    if (const double r = reporter.ratio("RainDepthOrder", "StdSortDepthOrder"))
        std::printf("depth order of 100,000 particles %6.3f x std::sort's rate (goal 1.0 x)\n", r);
    if (const double r = reporter.ratio("RainStreaksOneStrip/real_time", "PlainAALines/real_time"))
        std::printf("rain streaks at 1920 x 1080, one strip, %6.3f x plain putAALine's rate "
                    "(goal 0.8 x)\n",
                    r);
    if (const double r =
            reporter.ratio("RainStreaksAllStrips/real_time", "RainStreaksOneStrip/real_time"))
        std::printf("rain streaks through %d strips on threads: %6.3f x one strip's rate\n",
                    kStreakStrips, r);
    benchmark::Shutdown();
    return 0;
}
