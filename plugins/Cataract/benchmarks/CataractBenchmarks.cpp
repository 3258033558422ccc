// The particle engine, one thread: a waterfall's default run-in (100
// births a frame from frame -200, 2,010,000 particle-frames of 2 steps) to
// frame 0 without collision objects, in particle steps per second, beside a
// structure-of-arrays loop written here that flies the same particles from
// the same births with the same exact-drag formulas, step for step: the same
// work without the engine's records, traces, foam and collision bookkeeping.
// The rain form (spinning flakes braking by their face) runs the same
// births and is reported against the same loop. Prints the ratios.
#include "plugins/Cataract/WaterFall2Emitter.h"
#include "plugins/Cataract/psys/PSys.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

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

void EngineRunIn(benchmark::State& state)
{
    WaterFall2Emitter emitter;
    PSys engine;
    SetUpEngine(engine);
    engine.generator = &emitter;
    int64_t frames = 0;
    for (auto _ : state)
    {
        ParticleArray arr;
        PSysCallBackData data;
        engine.eval(kFrame, arr, nullptr, data);
        benchmark::DoNotOptimize(arr.records);
        frames = data.total;
    }
    ReportSteps(state, frames);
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
    int64_t frames = 0;
    for (auto _ : state)
    {
        ZivaParticleArray arr;
        PSysCallBackData data;
        engine.eval(kFrame, arr, nullptr, data);
        benchmark::DoNotOptimize(arr.records);
        frames = data.total;
    }
    ReportSteps(state, frames);
}

// The births of every frame, drawn once from the same emitter.
struct Births
{
    std::vector<int32_t> first_of_frame;
    std::vector<float> px, py, pz, vx, vy, vz, drag, age, tau;
};

Births DrawBirths()
{
    WaterFall2Emitter emitter;
    Births b;
    for (int32_t g = emitter.first_frame(); g < kFrame; ++g)
    {
        b.first_of_frame.push_back(int32_t(b.px.size()));
        const int32_t n = emitter.count(g);
        for (int32_t i = 0; i < n; ++i)
        {
            WF2Particle p;
            b.tau.push_back(emitter.init(p));
            b.px.push_back(p.pos.x);
            b.py.push_back(p.pos.y);
            b.pz.push_back(p.pos.z);
            b.vx.push_back(p.vel.x);
            b.vy.push_back(p.vel.y);
            b.vz.push_back(p.vel.z);
            b.drag.push_back(0.1f / p.size);
            b.age.push_back(p.age);
        }
    }
    b.first_of_frame.push_back(int32_t(b.px.size()));
    return b;
}

struct Flights
{
    std::vector<float> px, py, pz, vx, vy, vz, drag, age;

    void fly(size_t i, float h)
    {
        const float k = drag[i];
        const float e = std::exp(-k * h);
        const float wz = kGravity.z / k; // the wind is 0: the terminal velocity
        const float c = (1.0f - e) / k;
        px[i] += vx[i] * c;
        py[i] += vy[i] * c;
        pz[i] += (vz[i] - wz) * c + wz * h;
        vx[i] *= e;
        vy[i] *= e;
        vz[i] = (vz[i] - wz) * e + wz;
        age[i] += h;
    }
};

void PlainRunIn(benchmark::State& state)
{
    const Births b = DrawBirths();
    const int32_t first = kFrame - int32_t(b.first_of_frame.size()) + 1;
    const double dt = 1.0 / 50;
    int64_t frames = 0;
    for (auto _ : state)
    {
        Flights f{b.px, b.py, b.pz, b.vx, b.vy, b.vz, b.drag, b.age};
        frames = 0;
        size_t live = 0;
        for (size_t g = 0; g + 1 < b.first_of_frame.size(); ++g)
        {
            const double tg = double(first + int32_t(g)) / 25;
            for (size_t i = 0; i < live; ++i)
                for (int k = 0; k < 2; ++k)
                    f.fly(i, float(dt));
            frames += int64_t(live);
            const size_t end = size_t(b.first_of_frame[g + 1]);
            for (size_t i = live; i < end; ++i)
            {
                const float tau = b.tau[i];
                const int kb = int(std::ceil(2.0 * tau));
                const double tb = double(tau) / 25 + tg, tend = kb * dt + tg;
                if (tend > tb)
                    f.fly(i, float(tend - tb));
                for (int k = 0; k < 2 - kb; ++k)
                    f.fly(i, float(dt));
            }
            frames += int64_t(end - live);
            live = end;
        }
        benchmark::DoNotOptimize(f.pz.data());
    }
    ReportSteps(state, frames);
}
} // namespace

BENCHMARK(EngineRunIn)->Unit(benchmark::kMillisecond);
BENCHMARK(FlakeRunIn)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRunIn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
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
    benchmark::Shutdown();
    return 0;
}
