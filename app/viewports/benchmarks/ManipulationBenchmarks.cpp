// One mouse-move step of a move drag and of a rotate drag about the group
// pivot on 10,000 selected objects (their matrices changed, nothing
// redrawn), each beside a plain loop that applies the same translation or
// rotation to the same matrices; the program prints the ratios.
#include "app/viewports/MoveContexts.h"
#include "app/viewports/RotateContexts.h"

#include "platform/program/BenchmarkRatios.h"
#include "platform/windows.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kObjects = 10000;

/// 10,000 boxes in a scene, all selected, in a group tool of a top view
/// whose drag has started.
template <class Tool> struct Selected
{
    Selected() : gl(1000.0, RGB_Color(0, 0, 0))
    {
        MrvSetHeadless(TRUE);
        ObjectSelector::Install(&selector);
        SelectorItemList items;
        for (int i = 0; i < kObjects; ++i)
        {
            auto* box = new Box3D(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                                  Vector3D(0, 0, 1), RGB_Color(200, 60, 40));
            box->set_loc_matr(Matrix3D::shift(Vector3D(i % 100, i / 100, 0)));
            scene.insert(box);
            items.insert(CreateObjectSelectorItemFor(box));
        }
        selector.new_selection(items);
        view.set_resolution(GPoint(400, 300), true);
        view.setCameraInfo(CameraParameters_Info(Vector3D(50, 50, 100), Vector3D(0, 0, -1),
                                                 Vector3D(0, 1, 0), 120.0f, 0.0f));
        gl.SetWindow(nullptr);
        view.opengl_renderer(&gl);
        view.set_renderer_type(RendererType::Wireframe);
        tool.make_current();
        tool.set_viewport(&view);
        tool.start_dragging(GPoint(200, 150));
        tool.start_manipulation(GPoint(200, 150), 255);
    }
    ~Selected()
    {
        tool.cancel_dragging(GPoint(200, 150));
        view.opengl_renderer(nullptr);
        gl.FinishDrawing(nullptr);
        scene.destroy_all();
        ObjectSelector::Install(nullptr);
    }
    ObjectSelector selector;
    G3D_Scene scene;
    OpenGLRenderer gl;
    WorldViewPort view;
    Tool tool;
};

std::vector<Matrix3D> Placed()
{
    std::vector<Matrix3D> matrices;
    for (int i = 0; i < kObjects; ++i)
        matrices.push_back(Matrix3D::shift(Vector3D(i % 100, i / 100, 0)));
    return matrices;
}

void MoveStep(benchmark::State& state)
{
    Selected<GroupMoveContext> s;
    int x = 200;
    for (auto _ : state)
    {
        x = x == 200 ? 201 : 200;
        s.tool.during_dragging(GPoint(x, 150));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The same work by hand: each object's world displacement of one pixel
// carried into its own frame through the inverse of its global matrix, and
// its local matrix multiplied by that translation.
void PlainLoop(benchmark::State& state)
{
    std::vector<Matrix3D> matrices = Placed();
    double step = 0.4;
    for (auto _ : state)
    {
        step = -step;
        const Vector3D w(step, 0, 0);
        for (Matrix3D& m : matrices)
            m = m * Matrix3D::shift(m.inversed() & w);
        benchmark::DoNotOptimize(matrices.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void RotateStep(benchmark::State& state)
{
    Selected<GroupRotateContext> s;
    int x = 200;
    for (auto _ : state)
    {
        x = x == 200 ? 201 : 200;
        s.tool.during_dragging(GPoint(x, 150));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The same work by hand: one pixel across the 400-pixel view turns by
// pi / 400 about the world's Z through the group's centre, back and forth;
// each object's local matrix (its parent is the scene, at rest) is
// multiplied from the left by that rotation.
void PlainRotation(benchmark::State& state)
{
    std::vector<Matrix3D> matrices = Placed();
    const Vector3D centre(50, 50, 0.5);
    const double angle = double(3.14159274f) / 400;
    const Matrix3D turns[2] = {Matrix3D::rot(centre, Vector3D::gEz, angle),
                               Matrix3D::rot(centre, Vector3D::gEz, -angle)};
    int k = 0;
    for (auto _ : state)
    {
        const Matrix3D& r = turns[k ^= 1];
        for (Matrix3D& m : matrices)
            m = r * m;
        benchmark::DoNotOptimize(matrices.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
} // namespace

BENCHMARK(MoveStep)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(RotateStep)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRotation)->Unit(benchmark::kMillisecond);

const mrvbench::RatioLine kMoveLine("move drag step, 10,000 objects", "MoveStep", "PlainLoop");
const mrvbench::RatioLine kRotateLine("rotate drag step, 10,000 objects", "RotateStep",
                                      "PlainRotation");
