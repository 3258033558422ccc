// The walk of a plant of 10^5 cells (joints, side branches, two deformers,
// culling against the view, the box), beside a plain loop that composes
// the same cell frames over a flat copy of the tree.
#include "math/Matrix3D.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int kCells = 100000;
constexpr int kSide = 256;

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A cell that grows along its X axis and draws nothing.
class WalkCell : public Cell
{
public:
    void update_apex() override
    {
        if (data.has_previous())
            data.origin = data.previous->apex;
        data.apex = data.origin + data.axes.x;
    }
    G_DECLARE_META()
};

// Bends every frame a little, as the wind does.
class Sway : public CellDeformer
{
public:
    explicit Sway(double angle) : m_turn(Matrix3D::rot(Vector3D(0, 0, 1), angle)) {}
    void apply(CellData& d) override { d.axes.Rotate(m_turn); }

private:
    Matrix3D m_turn;
};

} // namespace

G_IMPLEMENT_META(WalkCell, Cell, &g_h3DModule)

namespace
{
// One cell of the flat copy: its X axis at rest and where it starts (the
// cell whose apex it continues, -1 for the root point).
struct FlatCell
{
    Vector3D x;
    int from;
};

struct Plant
{
    std::unique_ptr<CellTree, GStreamableDestroyer> tree{new CellTree};
    std::vector<FlatCell> flat;
};

// A trunk of joints and step cells; every fourth cell carries a side
// branch of 8 step cells, each growing its own.
Plant& Grown()
{
    static Plant* plant = []
    {
        auto* p = new Plant;
        int made = 0;
        // `from` is the flat index of the cell the branch continues.
        std::function<CellSuite*(int, int)> grow = [&](int depth, int from)
        {
            auto* suite = new CellSuite;
            const int length = depth == 0 ? kCells : 8;
            int last = from;
            for (int i = 0; i < length && made < kCells; ++i)
            {
                const bool joint = depth == 0 && i % 2 == 1;
                Cell* c = joint ? new Cell : new WalkCell;
                const double a = 0.01 * made;
                c->data.rest_axes.x =
                    joint ? Vector3D() : Vector3D(0.01 * std::cos(a), 0.01, 0.002 * std::sin(a));
                c->data.axes = c->data.rest_axes;
                suite->insert(c);
                p->flat.push_back({c->data.rest_axes.x, last});
                last = made++;
                if (i % 4 == 3 && depth < 3 && made < kCells)
                    c->branch = grow(depth + 1, last);
            }
            return suite;
        };
        p->tree->root = grow(0, -1);
        p->tree->box = GBox(GBasicBox(Vector3D(128, 20, 10), Vector3D(129, 21, 11)));
        p->tree->deformers->insert(new Sway(0.001));
        p->tree->deformers->insert(new Sway(-0.0005));
        return p;
    }();
    return *plant;
}

// The same work as the walk's frames: each cell starts at the apex of the
// one it continues and ends one X axis further, over the same cells in the
// same order.
double PlainFrames(const std::vector<FlatCell>& flat, const Vector3D& root,
                   std::vector<Vector3D>& apex)
{
    double sum = 0;
    for (size_t i = 0; i < flat.size(); ++i)
    {
        const Vector3D origin = flat[i].from < 0 ? root : apex[size_t(flat[i].from)];
        apex[i] = origin + flat[i].x;
        sum += apex[i].z;
    }
    return sum;
}

void BM_PlantWalk(benchmark::State& state)
{
    Plant& plant = Grown();
    CellTree& tree = *plant.tree;
    rendertest::TestRenderer renderer(kSide, kSide);
    std::vector<Vector3D> apex(plant.flat.size());
    const Vector3D root = tree.get_root_point();
    double tWalk = 0, tPlain = 0, tBox = 0, sink = 0;
    int turn = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int which = (k + turn) % 3;
            const double a = Now();
            if (which == 0)
                sink += PlainFrames(plant.flat, root, apex);
            else if (which == 1)
                tree.draw(renderer, RendererType::SoftwarePixel);
            else
            {
                tree.invalidate();
                sink += tree.bounding_box().getOrigin().x;
            }
            (which == 0 ? tPlain : which == 1 ? tWalk : tBox) += Now() - a;
        }
        ++turn;
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(kCells) * double(state.iterations());
    state.counters["walk_cells_per_s"] = n / tWalk;
    state.counters["plain_cells_per_s"] = n / tPlain;
    state.counters["walk_vs_plain"] = tPlain / tWalk;
    state.counters["boxes_per_s"] = double(state.iterations()) / tBox;
}
BENCHMARK(BM_PlantWalk)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
