// The particle engine, one thread: a waterfall's default run-in (100
// births a frame from frame -200, 2,010,000 particle-frames of 2 steps) to
// frame 0 without collision objects, in particle steps per second, beside a
// structure-of-arrays loop written here that flies the same particles from
// the same births with the same exact-drag formulas, step for step: the same
// work without the engine's records, traces, foam and collision bookkeeping.
// The rain form (spinning flakes braking by their face) runs the same
// births and is reported against the same loop. The same run-in onto one
// 1025 x 1025 terrain as collision object runs beside that loop extended by
// the ground test every landscape object makes: a bilinear height of the
// grid at the end of each step and a bounce off it. Prints the ratios.
#include "plugins/Cataract/benchmarks/PlainFlights.h"

#include "plugins/Cataract/WaterFall2Emitter.h"
#include "plugins/Cataract/psys/LandBCObject.h"
#include "plugins/Cataract/psys/PSys.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int32_t kFrame = 0;
const vec3f kGravity{0, 0, -10};

template <class Engine> void SetUpEngine(Engine& engine)
{
    engine.gravity = kGravity;
    engine.air_drag = 0.1f;
    engine.substeps = 2;
    engine.fps = 25;
    engine.life_time = 40.0f;
}

void ReportSteps(benchmark::State& state, int64_t particle_frames)
{
    state.SetItemsProcessed(state.iterations() * particle_frames * 2);
}

/// Times the engine's run-in to the benchmark frame into a fresh array.
template <class Array, class Engine> void TimeEngineRunIn(benchmark::State& state, Engine& engine)
{
    int64_t frames = 0;
    for (auto _ : state)
    {
        Array arr;
        PSysCallBackData data;
        engine.eval(kFrame, arr, nullptr, data);
        benchmark::DoNotOptimize(arr.records);
        frames = data.total;
    }
    ReportSteps(state, frames);
}

void EngineRunIn(benchmark::State& state)
{
    WaterFall2Emitter emitter;
    PSys engine;
    SetUpEngine(engine);
    engine.generator = &emitter;
    TimeEngineRunIn<ParticleArray>(state, engine);
}

// The waterfall's births with the flake fields of the rain: an orientation
// and a spin about a tilted axis.
class FlakeEmitter : public ZivaPSysGenerator
{
public:
    int32_t first_frame() override { return m_inner.first_frame(); }
    int32_t count(int32_t frame) override { return m_inner.count(frame); }
    float init(ZivaParticle& p) override
    {
        WF2Particle drop;
        const float tau = m_inner.init(drop);
        p.pos = drop.pos;
        p.vel = drop.vel;
        p.size = drop.size;
        p.age = drop.age;
        p.orientation[0] = 1;
        p.spin = 2.0f;
        p.spin_axis = {0.6f, 0, 0.8f};
        return tau;
    }

private:
    WaterFall2Emitter m_inner;
};

void FlakeRunIn(benchmark::State& state)
{
    FlakeEmitter emitter;
    ZivaPSys engine;
    SetUpEngine(engine);
    engine.mode = ZivaEngineFields::kFlakes;
    engine.generator = &emitter;
    TimeEngineRunIn<ZivaParticleArray>(state, engine);
}

// The births of every frame, drawn once from the same emitter.
plainflights::Births DrawBirths()
{
    WaterFall2Emitter emitter;
    return plainflights::Draw<WF2Particle>(emitter, emitter.first_frame(), kFrame, 0.1f);
}

void PlainRunIn(benchmark::State& state)
{
    const plainflights::Births b = DrawBirths();
    const int32_t first = kFrame - int32_t(b.first_of_frame.size()) + 1;
    int64_t frames = 0;
    for (auto _ : state)
    {
        float sum = 0;
        frames = plainflights::Run(b, first, 2, 25, kGravity.z, plainflights::NoGround, sum);
        benchmark::DoNotOptimize(sum);
    }
    ReportSteps(state, frames);
}

// The ground under the stream: 1025 x 1025 points one unit apart from
// (-100, -512), 20 below the emitter, falling gently away and rippled.
constexpr int kGroundSide = 1025;
constexpr float kGroundX0 = -100, kGroundY0 = -512;
constexpr float kGroundBounce = 0.1f;

float GroundHeight(int i, int j)
{
    return -20.0f - 0.02f * float(i) +
           0.5f * std::sin(0.05f * float(i)) * std::cos(0.07f * float(j));
}

ProjectableMesh* MakeGround()
{
    auto* land = new ProjectableMesh(kGroundSide, kGroundSide, kGroundX0, kGroundY0, 1, 1);
    for (int i = 0; i < kGroundSide; ++i)
        for (int j = 0; j < kGroundSide; ++j)
            land->set(i, j, GroundHeight(i, j));
    land->reset_bounding_box();
    return land;
}

void EngineRunInOnTerrain(benchmark::State& state)
{
    WaterFall2Emitter emitter;
    PSys engine;
    SetUpEngine(engine);
    engine.generator = &emitter;
    G3D_Object owner;
    GOwned<ProjectableMesh> land(MakeGround());
    auto* object = new LandBCObject(&owner, land.get());
    object->bounce = kGroundBounce;
    object->friction = 0.1f;
    object->update_transform(0);
    engine.bc_objects.append(object);
    TimeEngineRunIn<ParticleArray>(state, engine);
}

// The plain loop's flights, each step followed by the bilinear height of
// the same grid under its end and a bounce of the vertical speed when the
// particle went below it.
void PlainRunInOnTerrain(benchmark::State& state)
{
    const plainflights::Births b = DrawBirths();
    plainflights::Ground ground;
    ground.side = kGroundSide;
    ground.x0 = kGroundX0;
    ground.y0 = kGroundY0;
    ground.bounce = kGroundBounce;
    ground.heights.resize(size_t(kGroundSide) * kGroundSide);
    for (int i = 0; i < kGroundSide; ++i)
        for (int j = 0; j < kGroundSide; ++j)
            ground.heights[size_t(i) * kGroundSide + size_t(j)] = GroundHeight(i, j);
    const int32_t first = kFrame - int32_t(b.first_of_frame.size()) + 1;
    int64_t frames = 0;
    for (auto _ : state)
    {
        float sum = 0;
        frames = plainflights::Run(b, first, 2, 25, kGravity.z, ground, sum);
        benchmark::DoNotOptimize(sum);
    }
    ReportSteps(state, frames);
}
} // namespace

BENCHMARK(EngineRunIn)->Unit(benchmark::kMillisecond);
BENCHMARK(FlakeRunIn)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRunIn)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineRunInOnTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRunInOnTerrain)->Unit(benchmark::kMillisecond);

// The waterfall's drawing (WaterfallDrawingBenchmarks.cpp): its thread
// counts, its llvmpipe child and its table.
void RegisterWaterfallDrawing();
bool RunWaterfallDrawingChild(int argc, char** argv);
void PrintWaterfallDrawing(const mrvbench::RateReporter& reporter);

int main(int argc, char** argv)
{
    if (RunWaterfallDrawingChild(argc, argv))
        return 0;
    RegisterWaterfallDrawing();
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    if (const double r = reporter.ratio("EngineRunIn", "PlainRunIn"))
        std::printf("waterfall run-in to frame 0 %6.3f x the plain exact-drag loop's rate "
                    "(goal 0.5 x)\n",
                    r);
    if (const double r = reporter.ratio("FlakeRunIn", "PlainRunIn"))
        std::printf("spinning flakes' run-in to frame 0 %6.3f x the plain exact-drag loop's "
                    "rate\n",
                    r);
    if (const double r = reporter.ratio("EngineRunInOnTerrain", "PlainRunInOnTerrain"))
        std::printf("waterfall run-in onto a 1025 x 1025 terrain %6.3f x the plain loop's rate "
                    "with the same bilinear ground test (goal 0.8 x)\n",
                    r);
    benchmark::Shutdown();
    return 0;
}
