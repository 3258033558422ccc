// The mesh generation of the example tree (branches to levels 1 to 4 in
// tube mode at lod 1, with leaves), in triangles per second, against a
// plain tube sweep written here: rings of 13 points, 12 per unit of path,
// placed around the same kind of cached path curve and shape function, the
// same triangles written into plain arrays. It is the same work because
// every branch of the tree is such a tube; what the engine adds (the walk,
// materials, leaves, normals, transforms, the skeleton) is what is measured.
// Also: the share of the build spent in the script's model call, the
// insertions per second of the unit-square triangulation for 10^5 random
// points, and the parent triangles the weld tests per child with and
// without its window.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/Branch.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"
#include "plugins/Greenfetch/PlantEngine/SimplePrims.h"
#include "plugins/Greenfetch/PlantEngine/Triangulation2D.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace
{
std::string treeScript(int levels)
{
    std::ifstream in(std::string(GREENFETCH_ENGINE_FOLDER) + "/Tree.py");
    std::stringstream text;
    text << in.rdbuf() << "\nmodel.levels = " << levels << "\nmodel.geom = 1\nmodel.lod = 1.0\n";
    return text.str();
}

bool compileTree(int levels)
{
    PlantEngine& engine = PlantEngine::instance();
    const std::string script = treeScript(levels);
    engine.clear();
    engine.setSearchPath(GREENFETCH_ENGINE_FOLDER);
    engine.setScript(script.data(), unsigned(script.size()));
    return engine.compile("benchmark");
}

/// Builds the compiled tree once; its triangle count (0 on failure).
int64_t buildOnce()
{
    PlantEngine& engine = PlantEngine::instance();
    try
    {
        if (!engine.build(nullptr, true))
            return 0;
    }
    catch (const VerifyException&)
    {
        return 0;
    }
    PlantGeom* g = engine.takeGeometry(true);
    if (!g)
        return 0;
    int64_t triangles = 0;
    for (int m = 0; m < g->getMeshCount(); ++m)
        triangles += g->getMesh(m)->getTriangleCount();
    g->release();
    return triangles;
}

std::map<int, int64_t> g_triangles;

void TreeMesh(benchmark::State& state)
{
    const int levels = int(state.range(0));
    if (!compileTree(levels))
        return state.SkipWithError("the tree did not compile");
    int64_t triangles = 0;
    for (auto _ : state)
        triangles = buildOnce();
    if (triangles == 0)
        return state.SkipWithError("the tree did not build");
    g_triangles[levels] = triangles;
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(TreeMesh)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

/// The anchor: tubes of 13 rings of 13 points along a cached curve, as many
/// as make the triangles of the level-3 tree.
void PlainTubeSweep(benchmark::State& state)
{
    SplineCurve3D path;
    path.assign(2,
                {Vec3f(-0.5f, 0.1f, 0), Vec3f(0, 0, 0), Vec3f(0.5f, 0.1f, 0.05f), Vec3f(1, 0, 0)},
                {Vec3f(0.5f, 0.1f, 0), Vec3f(0.5f, 0.05f, 0.05f), Vec3f(0.5f, -0.1f, 0)});
    SplineFunction shape;
    shape.assign({{0, 1, -0.65f}, {1, 0.35f, -0.65f}});
    constexpr int kRings = 13, kPoints = 13;
    constexpr int kTubeTriangles = 2 * (kRings - 1) * (kPoints - 1);
    const int64_t wanted = g_triangles.count(3) ? g_triangles[3] : 20000;
    const int tubes = int((wanted + kTubeTriangles - 1) / kTubeTriangles);
    std::vector<PlantVertex> vertices;
    std::vector<PlantTriangle> triangles;
    for (auto _ : state)
    {
        vertices.clear();
        triangles.clear();
        for (int tube = 0; tube < tubes; ++tube)
        {
            const uint32_t base = uint32_t(vertices.size());
            for (int j = 0; j < kRings; ++j)
            {
                const float f = float(j) / float(kRings - 1), t = path.arcToParam(f);
                const Vec3f C = path.position(t), T = path.tangent(t);
                const Vec3f N = path.sideVector(t, T), B = cross(N, T);
                const float r = 0.1f * shape.evaluate(f);
                for (int p = 0; p < kPoints; ++p)
                {
                    const float w = float(p) / float(kPoints - 1), a = 6.2831855f * w;
                    PlantVertex v;
                    v.setPosition(C + (B * std::cos(a) + N * std::sin(a)) * r);
                    v.u = w;
                    v.v = f;
                    vertices.push_back(v);
                }
                if (j == 0)
                    continue;
                const uint32_t a = base + uint32_t((j - 1) * kPoints), b = a + kPoints;
                for (uint32_t p = 0; p + 1 < kPoints; ++p)
                {
                    triangles.push_back({a + p, a + p + 1, b + p + 1, 0});
                    triangles.push_back({a + p, b + p + 1, b + p, 0});
                }
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(triangles.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(triangles.size()));
}
BENCHMARK(PlainTubeSweep)->Unit(benchmark::kMillisecond);

void TriangulationInsert(benchmark::State& state)
{
    constexpr int kPoints = 100000;
    std::mt19937 random(89);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Vec2f> points;
    for (int i = 0; i < kPoints; ++i)
    {
        // y drawn before x, one a statement: arguments have no order.
        const float y = unit(random), x = unit(random);
        points.emplace_back(x, y);
    }
    for (auto _ : state)
    {
        Triangulation2D t;
        t.points.insert(t.points.end(), points.begin(), points.end());
        t.insertAll();
        benchmark::DoNotOptimize(t.triangles.size());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(TriangulationInsert)->Unit(benchmark::kMillisecond);

/// The seconds of one model call and of one build of the level-3 tree.
void pythonShare(double& modelSeconds, double& buildSeconds)
{
    modelSeconds = buildSeconds = 0;
    if (!compileTree(3))
        return;
    PlantEngine& engine = PlantEngine::instance();
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 5;
    for (int i = 0; i < kRounds; ++i)
    {
        const auto t0 = Clock::now();
        buildOnce();
        const auto t1 = Clock::now();
        {
            PlantEngine::Session session;
            PyObject* root = PyObject_CallNoArgs(engine.model());
            Py_XDECREF(root);
            PyErr_Clear();
        }
        const auto t2 = Clock::now();
        buildSeconds += std::chrono::duration<double>(t1 - t0).count();
        modelSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
}

/// Triangle tests of the weld for one sideways child, and what the whole
/// parent would cost its rays.
void weldTests(size_t& windowed, size_t& whole)
{
    windowed = whole = 0;
    const std::string script =
        "class M(PE.Group):\n    def __call__(self):\n        return self.root\n"
        "model = M()\n"
        "model.root = PE.Branch(2.0, 0.5, shape=PE.Spline(((0, 1), (1, 1))), geom=2, lod=1.0)\n"
        "model.child = PE.Branch(1.0, 0.1, geom=2, lod=1.0)\n"
        "model.child.jpoint = PE.JPoint(0.5, 2, 0.0, 1.5707963)\n";
    PlantEngine& engine = PlantEngine::instance();
    engine.clear();
    engine.setSearchPath(GREENFETCH_ENGINE_FOLDER);
    engine.setScript(script.data(), unsigned(script.size()));
    if (!engine.compile("weld"))
        return;
    PlantEngine::Session session;
    const pyvalues::Site site{"benchmark", 0};
    PyObjectRef parentObject = pyvalues::attribute(engine.model(), "root", site);
    PyObjectRef childObject = pyvalues::attribute(engine.model(), "child", site);
    RCPtr<PE::Component> parent = PE::make<PE::Branch>(RCPtr<PE::Component>(), parentObject.get());
    parent->initFromScript(parentObject.get());
    RCPtr<PE::Component> child = PE::make<PE::Branch>(parent, childObject.get());
    child->initFromScript(childObject.get());
    parent->children.push_back(child);
    PlantGeom g;
    parent->emit(g, PlantMatrix());
    const auto& p = static_cast<const PE::Branch&>(*parent);
    windowed = p.weldTriangleTests;
    child->emit(g, child->localMatrix());
    whole =
        (static_cast<const PE::Branch&>(*child).baseRing.size() - 1) * g.meshes[0].triangles.size();
    parent->detachTree();
}
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const double anchor = reporter.rate("PlainTubeSweep");
    for (int level = 1; level <= 4; ++level)
    {
        const std::string name = "TreeMesh/" + std::to_string(level);
        const double rate = reporter.rate(name);
        if (rate > 0)
            std::printf("tree to level %d: %lld triangles, %.1f ns per triangle, %.2f x the plain "
                        "tube sweep\n",
                        level, (long long)g_triangles[level], 1e9 / rate,
                        anchor > 0 ? rate / anchor : 0.0);
    }
    if (anchor > 0)
        std::printf("plain tube sweep: %.1f ns per triangle\n", 1e9 / anchor);
    const double inserts = reporter.rate("TriangulationInsert");
    if (inserts > 0)
        std::printf("triangulation: %.2f million insertions/s for 10^5 random points\n",
                    inserts / 1e6);
    double modelSeconds = 0, buildSeconds = 0;
    pythonShare(modelSeconds, buildSeconds);
    if (buildSeconds > 0)
        std::printf("python share of the level-3 build (the model call): %.0f %%\n",
                    100 * modelSeconds / buildSeconds);
    size_t windowed = 0, whole = 0;
    weldTests(windowed, whole);
    std::printf("weld: %zu parent triangle tests per child with the window, %zu without\n",
                windowed, whole);
    benchmark::Shutdown();
    return 0;
}
