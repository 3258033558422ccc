// The turtle geometry of a bracketed plant (STUMP, AXIS, FORCE, HERMITLEAF
// and branches) built through "PLANT::Builder" at depths 3 to 6, against a
// plain turtle loop that rewrites the same productions and composes the
// same frames into a flat array of segments. Prints cells per second of
// both, their ratio and the nanoseconds per cell of the build at each depth
// (it should stay flat: the cost grows with the number of cells). A
// render-time plant of the same source asked for its box at a new time
// each round, against the plant target's build of it; and asked at one
// time, against a built plant's box: within one time nothing is rebuilt.
#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/RenderTimePlant.h"

#include "animation/MovieController.h"
#include "math/GBox.h"

#include "platform/program/BenchmarkRatios.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
/// B(d): a stump, two bent side branches and the rest of the axis; a leaf
/// at the end of every axis.
std::string BenchSource(int depth)
{
    return "OBJECT Bench\nMEMBERS B(d);\nCONSTRUCTOR\n"
           "AXIS rotX=0, rotY=0, rotZ=0, scaleX=1, scaleY=0.1, scaleZ=0.1;\nB(" +
           std::to_string(depth) +
           ");\nEND\nMEMBER B IS\n"
           "IF (d > 0) THEN STUMP;\n"
           "[ AXIS rotZ=0.5, scaleX=0.8; FORCE dirZ=-1, strength=0.3; B(d - 1); ]\n"
           "[ AXIS rotZ=-0.5, scaleX=0.8; FORCE dirZ=-1, strength=0.3; B(d - 1); ]\n"
           "AXIS rotZ=0, scaleX=0.9; B(d - 1); ENDIF\n"
           "ALWAYS HERMITLEAF; END\nEND\nEND\n";
}

long CountCells(CellSuite* suite)
{
    long n = 0;
    for (long i = 0; suite && i < suite->getCount(); ++i)
        n += 1 + CountCells(suite->at(i)->branch);
    return n;
}

void PlantBuild(benchmark::State& state)
{
    const std::string source = BenchSource(int(state.range(0)));
    long cells = 0;
    for (auto _ : state)
    {
        PlantLSystemTarget target;
        if (!target.build_from(source.c_str(), nullptr, nullptr))
        {
            state.SkipWithError(target.error_message.str().c_str());
            return;
        }
        GOwned<Plant> plant(g_cast<Plant>(target.output.get()));
        target.output.reset();
        cells = CountCells(plant->root);
    }
    state.counters["cells"] = double(cells);
    state.counters["cells_per_second"] =
        benchmark::Counter(double(cells), benchmark::Counter::kIsIterationInvariantRate);
}

/// The anchor's turtle and what it leaves per cell.
struct BenchFrame
{
    Vector3D origin, apex;
    Axis axes;
};

struct BenchSegment
{
    Vector3D origin, apex;
    Axis axes;
};

/// AXIS as the command does it: normalised, turned about Z, scaled.
void BenchAxis(Axis& a, double rotZ, double sx, double sy, double sz)
{
    a.normalise();
    a.ZRot(rotZ);
    a.x *= sx;
    a.y *= sy;
    a.z *= sz;
}

/// FORCE toward (0, 0, -1) with its strength, as the command does it.
void BenchForce(BenchFrame& t, double strength)
{
    t.origin = t.apex;
    const Vector3D f(0, 0, -1), r = t.axes.x.normalized();
    const double theta = f ^ r, k = strength / (strength + 1);
    const Vector3D about = f * r;
    if (about.length() > 0)
        t.axes.Rotate(Matrix3D::rot(about, -k * theta));
}

void BenchGrow(BenchFrame& t, int d, std::vector<BenchSegment>& out)
{
    if (d <= 0)
    {
        t.origin = t.apex;
        t.apex = t.origin + t.axes.x;
        out.push_back({t.origin, t.apex, t.axes});
        return;
    }
    t.origin = t.apex;
    t.apex = t.origin + t.axes.x;
    out.push_back({t.origin, t.apex, t.axes});
    for (double turn : {0.5, -0.5})
    {
        const BenchFrame saved = t;
        out.push_back({t.apex, t.apex, t.axes});
        BenchAxis(t.axes, turn, 0.8, 0.1, 0.1);
        BenchForce(t, 0.3);
        BenchGrow(t, d - 1, out);
        t = saved;
    }
    BenchAxis(t.axes, 0, 0.9, 0.1, 0.1);
    BenchGrow(t, d - 1, out);
}

void TurtleLoop(benchmark::State& state)
{
    const int depth = int(state.range(0));
    std::vector<BenchSegment> segments;
    for (auto _ : state)
    {
        segments.clear();
        BenchFrame t;
        BenchAxis(t.axes, 0, 1, 0.1, 0.1);
        BenchGrow(t, depth, segments);
        benchmark::DoNotOptimize(segments.data());
    }
    state.counters["cells"] = double(segments.size());
    state.counters["cells_per_second"] =
        benchmark::Counter(double(segments.size()), benchmark::Counter::kIsIterationInvariantRate);
}

/// The clock the render-time plants read; frame `frame`.
void BenchClockAt(long frame)
{
    static MovieController* const clock = []
    {
        if (!MovieController::Get())
            MovieController::Set(new MovieController);
        return MovieController::Get();
    }();
    clock->setCurrentFrame(frame, GAnimationTrack::first_field, false);
}

void RenderTimeRebuild(benchmark::State& state)
{
    GOwned<RTLSystem> plant(new RTLSystem(GString(BenchSource(int(state.range(0))).c_str())));
    long frame = 0;
    for (auto _ : state)
    {
        BenchClockAt(++frame);
        benchmark::DoNotOptimize(plant->bounding_box());
    }
    state.counters["cells"] = double(CountCells(plant->root));
    state.counters["cells_per_second"] = benchmark::Counter(
        double(CountCells(plant->root)), benchmark::Counter::kIsIterationInvariantRate);
}

void RenderTimeSameTime(benchmark::State& state)
{
    GOwned<RTLSystem> plant(new RTLSystem(GString(BenchSource(int(state.range(0))).c_str())));
    BenchClockAt(1);
    plant->bounding_box();
    for (auto _ : state)
        benchmark::DoNotOptimize(plant->bounding_box());
    state.counters["rebuilds"] = double(plant->rebuild_count());
    state.counters["boxes_per_second"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BuiltPlantBox(benchmark::State& state)
{
    PlantLSystemTarget target;
    target.build_from(BenchSource(int(state.range(0))).c_str(), nullptr, nullptr);
    GOwned<Plant> plant(g_cast<Plant>(target.output.get()));
    target.output.reset();
    if (!plant)
    {
        state.SkipWithError("the source did not build");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(plant->bounding_box());
    state.counters["boxes_per_second"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(PlantBuild)->DenseRange(3, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderTimeRebuild)->Arg(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(RenderTimeSameTime)->Arg(5);
BENCHMARK(BuiltPlantBox)->Arg(5);
BENCHMARK(TurtleLoop)->DenseRange(3, 6)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("cells_per_second", {"boxes_per_second"});
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    double first = 0;
    for (int depth = 3; depth <= 6; ++depth)
    {
        const std::string ours = "PlantBuild/" + std::to_string(depth);
        const std::string anchor = "TurtleLoop/" + std::to_string(depth);
        const double rate = reporter.rate(ours);
        if (rate <= 0)
            continue;
        const double ns = 1e9 / rate;
        if (first == 0)
            first = ns;
        // The same work: both rewrite B(d) into the same stumps, joints and
        // leaves and compose the same AXIS and FORCE frames for each.
        std::printf("depth %d: %12.0f cells/s built, %12.0f by the turtle loop, %5.2f x the loop "
                    "(goal 0.5 x); %7.1f ns per cell (%+.0f %% from depth 3)\n",
                    depth, rate, reporter.rate(anchor), reporter.ratio(ours, anchor), ns,
                    (ns / first - 1) * 100);
    }
    // The same work: both parse, derive and load the materials of B(5)
    // once a round (the render-time plant for its new time).
    std::printf("render-time rebuild: %12.0f cells/s, %5.2f x the plant target's build "
                "(goal 0.9 x)\n",
                reporter.rate("RenderTimeRebuild/5"),
                reporter.ratio("RenderTimeRebuild/5", "PlantBuild/5"));
    // The same work: the box of the same cells, which both keep.
    auto& boxes = reporter.kept["boxes_per_second"];
    const double same = boxes["RenderTimeSameTime/5"], built = boxes["BuiltPlantBox/5"];
    if (same > 0 && built > 0)
        std::printf("render-time box at one time: %12.0f boxes/s, %5.2f x a built plant's box "
                    "(goal 0.3 x: a clock read and the lock more, no rebuild)\n",
                    same, same / built);
    benchmark::Shutdown();
    return 0;
}
