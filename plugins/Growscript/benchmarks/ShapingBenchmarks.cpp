// The speed of the shaping commands: SMOOTH_MESH and PLANAR_CRACK run by a
// script on a 1025 x 1025 bilinear mesh, each against the same sweep
// written as a plain loop over a flat array of the same vertices, and
// VORONOY_SHAPE per vertex and site.
#include "plugins/Growscript/ScriptGrammar.h"

#include "platform/program/BenchmarkRatios.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/BilinearMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int kShapingSide = 1025;
// One factor is a double before the product: 1025 x 1025 = 1050625.
constexpr double kShapingVertices = double(kShapingSide) * kShapingSide;
/// The crack's plane lies halfway between two columns, wider apart than
/// the crack: every vertex is pulled, none lies in the crack.
constexpr double kCrackWidth = 0.25;
// 129 x 129 vertices against 64 sites make 1065024 pairs, close to the vertex count of the other
// sweeps.
constexpr int kVoronoySide = 129;
constexpr int kVoronoySites = 64;

// x and y are the indices themselves, so column i lies at x = i and the crack's plane can be given
// as lying between 512 and 513. The waves in z stay within -1 and 1.
Vector3D ShapingBenchVertex(int i, int j)
{
    return Vector3D(i, j, std::sin(i * 0.05) * std::cos(j * 0.07));
}

/// The scene of a benchmark: the mesh "bench" and a line "sites".
struct ShapingScene
{
    explicit ShapingScene(int side)
    {
        // The sides are narrowed to unsigned short, so side may not exceed 65535.
        mesh =
            new BilinearMesh(static_cast<unsigned short>(side), static_cast<unsigned short>(side));
        mesh->set_label("bench");
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                (*mesh)[i][j] = ShapingBenchVertex(i, j);
        scene.insert(mesh);
        auto* line =
            new ProjectableBrokenLine3D(1, RGB_Color(0, 128, 0), RGB_Color(64, 255, 255), 0, 0);
        line->set_label("sites");
        // The sites wind through a box of 3 either way in x and y while z climbs from -3 to 3.3.
        for (int k = 0; k < kVoronoySites; ++k)
            line->insert_last(Vector3D(3 * std::cos(k * 0.7), 3 * std::sin(k * 1.3), k * 0.1 - 3));
        scene.insert(line);
    }
    G3D_Scene scene;
    BilinearMesh* mesh = nullptr;
};

// The labels have to match those set by ShapingScene, and a command may refer to the handles as m
// and k. Both are looked up in each run, even where the command uses one.
std::string ShapingScript(const std::string& command)
{
    return "//TARGET=LS_SCRIPT\nOBJECT S CONSTRUCTOR VAR m = HANDLE(\"bench\");"
           " VAR k = HANDLE(\"sites\"); " +
           command + " END END\n";
}

// The scene is made once, outside the timing, and is not reset: each iteration works on the mesh
// as the last one left it. The plain loops treat their arrays the same way. Reading and building
// the script is timed with the command.
void RunShapingScript(benchmark::State& state, int side, const std::string& command)
{
    ShapingScene shaping(side);
    const std::string text = ShapingScript(command);
    for (auto _ : state)
    {
        std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(text));
        if (!target || !target->build_from(text.c_str(), nullptr, nullptr))
        {
            state.SkipWithError("the script did not run");
            return;
        }
    }
}

void ScriptSmooth(benchmark::State& state)
{
    RunShapingScript(state, kShapingSide, "SMOOTH_MESH id = m, force = 0.5;");
    state.counters["vertices_per_second"] =
        benchmark::Counter(kShapingVertices, benchmark::Counter::kIsIterationInvariantRate);
}

void ScriptCrack(benchmark::State& state)
{
    // Width and plane repeat in PlainCrack, which takes 0 for the coordinates not given here; a
    // change to one side needs the other.
    RunShapingScript(state, kShapingSide,
                     "PLANAR_CRACK id = m, x0 = 512, x1 = 513, width = " +
                         std::to_string(kCrackWidth) + ", depth = 1;");
    state.counters["vertices_per_second"] =
        benchmark::Counter(kShapingVertices, benchmark::Counter::kIsIterationInvariantRate);
}

void ScriptVoronoy(benchmark::State& state)
{
    RunShapingScript(state, kVoronoySide, "VORONOY_SHAPE id = m, skeleton = k, R = 10;");
    state.counters["vertex_sites_per_second"] =
        benchmark::Counter(double(kVoronoySide) * kVoronoySide * kVoronoySites,
                           benchmark::Counter::kIsIterationInvariantRate);
}

/// The same vertices in one flat array, row after row.
std::vector<Vector3D> FlatShapingGrid()
{
    // size_t before the product, as in the indices. Vertex (1, 2) is element 1 * 1025 + 2 = 1027.
    std::vector<Vector3D> grid(size_t(kShapingSide) * kShapingSide);
    for (int i = 0; i < kShapingSide; ++i)
        for (int j = 0; j < kShapingSide; ++j)
            grid[size_t(i) * kShapingSide + j] = ShapingBenchVertex(i, j);
    return grid;
}

void PlainSmooth(benchmark::State& state)
{
    std::vector<Vector3D> grid = FlatShapingGrid();
    const int n = kShapingSide;
    const double force = 0.5;
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                // At a border the vertex stands in for its missing neighbour: i = 0 gives a = 0
                // and b = 1.
                const int a = i > 0 ? i - 1 : 0, b = i + 1 < n ? i + 1 : n - 1;
                const int c = j > 0 ? j - 1 : 0, d = j + 1 < n ? j + 1 : n - 1;
                // A reference into the array being read: the neighbours at i - 1 and j - 1 have
                // already moved in this sweep, those at i + 1 and j + 1 have not. Writing to a
                // second array would give other values.
                Vector3D& v = grid[size_t(i) * n + j];
                const Vector3D target = ((grid[size_t(a) * n + j] + grid[size_t(b) * n + j]) / 2 +
                                         (grid[size_t(i) * n + c] + grid[size_t(i) * n + d]) / 2) /
                                        2;
                // Halfway to the target. In the first sweep vertex (0, 0) has a target x of (0.5 +
                // 0) / 2 = 0.25 and moves to 0.125, so the border creeps inwards.
                v = v + (target - v) * force;
            }
        benchmark::DoNotOptimize(grid.data());
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(kShapingVertices, benchmark::Counter::kIsIterationInvariantRate);
}

void PlainCrack(benchmark::State& state)
{
    std::vector<Vector3D> grid = FlatShapingGrid();
    Vector3D P0(512, 0, 0), P1(513, 0, 0);
    // Hides the points' values from the compiler, which could otherwise work out the plane's
    // normal in advance and simplify the sweep.
    benchmark::DoNotOptimize(P0);
    benchmark::DoNotOptimize(P1);
    const auto w = float(kCrackWidth);
    for (auto _ : state)
    {
        // The centre of the vertices' box, then the plane's point nearest it.
        Vector3D lo = grid[0], hi = grid[0];
        // A full pass of its own, repeated in each iteration because the pull below moves the
        // vertices and with them the box.
        for (const Vector3D& v : grid)
        {
            lo = Vector3D(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
            hi = Vector3D(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
        }
        const Vector3D B = (lo + hi) / 2, U = (P1 - P0).normalized(), M = (P0 + P1) / 2;
        // Takes from B its distance to the plane, measured along U. At first B.x = 512 and M.x =
        // 512.5, so the distance is -0.5 and C.x = 512.5.
        const Vector3D C = B - U * ((B - M) & U);
        for (Vector3D& v : grid)
        {
            const auto a = float(U & (v - C));
            // How far the vertex lies beyond the crack on its own side; a's sign tells the side.
            const float outside = std::fabs(a) - w;
            if (outside > 0)
            {
                const double g2 = double(outside) * outside;
                // The pull grows with the distance but stays below w / 2 = 0.125. Column 512
                // starts with a = -0.5, so outside = 0.25, g2 = 0.0625 and q = 0.125 * 0.0625 /
                // 0.3125 = 0.025, which moves it to x = 512.025. q is smaller than outside, so a
                // vertex does not reach the crack in later sweeps either.
                const double q = 0.5 * w * g2 / (g2 + w);
                v = a > 0 ? v - U * q : v + U * q;
            }
        }
        benchmark::DoNotOptimize(grid.data());
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(kShapingVertices, benchmark::Counter::kIsIterationInvariantRate);
}

// Both runs of a pair need the same count of iterations, since each sweep starts from the last
// one's result. The count is also part of the names that PrintShapingRatios looks up.
BENCHMARK(ScriptSmooth)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(PlainSmooth)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(ScriptCrack)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(PlainCrack)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(ScriptVoronoy)->Unit(benchmark::kMillisecond)->Iterations(4);
} // namespace

// Outside the unnamed namespace, because main calls it from another source file.
void PrintShapingRatios(const mrvbench::RateReporter& reporter)
{
    const auto& vertices = reporter.kept.at("vertices_per_second");
    auto rate = [&](const char* name)
    {
        const auto it = vertices.find(name);
        return it == vertices.end() ? 0.0 : it->second;
    };
    // Each pair sweeps the same 1025 x 1025 vertices in place with the same
    // arithmetic: the neighbours' midpoints, or the box's centre and the
    // pull towards one plane.
    for (const auto& [script, plain, name] :
         {std::tuple{"ScriptSmooth/iterations:8", "PlainSmooth/iterations:8", "SMOOTH_MESH"},
          std::tuple{"ScriptCrack/iterations:8", "PlainCrack/iterations:8", "PLANAR_CRACK"}})
    {
        const double ours = rate(script), loop = rate(plain);
        // A missing run has rate 0, so the pair's line is left out and the division is not
        // reached.
        if (ours > 0 && loop > 0)
            std::printf("%s: %.0f vertices/s, the flat loop %.0f: %.2f x (goal 0.5 x)\n", name,
                        ours, loop, ours / loop);
    }
    // The rate turned round into time: 2e8 pairs per second print as 5.00 ns.
    const auto& sites = reporter.kept.at("vertex_sites_per_second");
    if (const auto it = sites.find("ScriptVoronoy/iterations:4");
        it != sites.end() && it->second > 0)
        std::printf("VORONOY_SHAPE: %.2f ns per vertex and site\n", 1e9 / it->second);
}
