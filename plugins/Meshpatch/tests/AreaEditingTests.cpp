// The move, rotate and scale tools and the move-nodes tool on an area line,
// driven by scripted mouse and key events in the headless top view of the
// manipulation fixture over a sheet 20 units wide whose (s, t) span the
// unit square: every node stays on the sheet with the (s, t) under it, an
// increment that would leave the sheet is dropped, a drag is one undo step
// and a cancelled drag gives back the polygon exactly. On a terrain seen in
// perspective an area turns in plan.
#include "plugins/Meshpatch/AreaEditingContexts.h"
#include "plugins/Meshpatch/MeshpatchModule.h"

#include "plugins/Meshpatch/tests/MeshpatchMeshes.h"

#include "app/viewports/tests/ManipulationFixture.h"
#include "platform/windows_ui.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

using namespace manipulationtest;

namespace
{
struct AreaEditing : Tool
{
    AreaEditing()
    {
        UndoBuffer::SetUndoBufferSize(25);
        meshpatchtest::FillGrid(*sheet, 5, 5, false, false,
                                [](double s, double t)
                                { return Vector3D(s * 20 - 10, t * 20 - 10, 0); });
        doc->insert(sheet);
        line = meshpatchtest::LineOn(*sheet, meshpatchtest::Square(0.25, 0.75));
        line->update_internal_data();
    }
    /// The tool made current with the line selected; the context it gave.
    MoveAreaNodesContext* Use(const char* tool)
    {
        Select({line});
        UseTool(tool);
        return g_cast<MoveAreaNodesContext>(ContextManager::GetCurrentContext());
    }
    GPoint On(double x, double y) const { return Pixel(Vector3D(x, y, 0)); }
    GPoint Node(int i) const { return Pixel(line->make_global_vector(i)); }
    /// Every vertex lies on the sheet where its stored (s, t) puts it.
    void ExpectOnSheet()
    {
        const std::vector<Vector2D> st = line->area_points();
        ASSERT_EQ(int(st.size()), line->points_number());
        for (int i = 0; i < line->points_number(); ++i)
        {
            EXPECT_FLOAT_EQ(line->point(i)->s, float(st[size_t(i)].x)) << i;
            ExpectNear(line->make_global_vector(i),
                       Vector3D(st[size_t(i)].x * 20 - 10, st[size_t(i)].y * 20 - 10, 0), 1e-3);
        }
    }
    meshpatchtest::Mesh* sheet = new meshpatchtest::Mesh;
    BrokenLineOnMesh* line = nullptr;
};

void ExpectPoints(const std::vector<Vector2D>& got, const std::vector<Vector2D>& want, double eps)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, want[i].x, eps) << i;
        EXPECT_NEAR(got[i].y, want[i].y, eps) << i;
    }
}
} // namespace

TEST_F(AreaEditing, ANodeDragStaysOnTheSheetStopsAtItsEdgeAndEscRestoresThePolygon)
{
    ASSERT_NE(Use("MoveNodesSkeletonEditorContext"), nullptr);
    const std::vector<Vector2D> before = line->area_points();
    const int steps = undo.get_current();
    // Node 0 at (-5, -5) two units right: s goes from 0.25 to 0.35.
    Drag(Node(0), On(-3, -5));
    EXPECT_EQ(undo.get_current(), steps + 1);
    ExpectPoints(
        line->area_points(),
        {Vector2D(0.35, 0.25), Vector2D(0.75, 0.25), Vector2D(0.75, 0.75), Vector2D(0.25, 0.75)},
        0.006);
    ExpectOnSheet();
    const std::vector<Vector2D> moved = line->area_points();
    undo.Undo();
    EXPECT_EQ(line->area_points(), before);
    undo.Redo();
    EXPECT_EQ(line->area_points(), moved);

    // Towards the left edge and past it: the node stays at the last place
    // on the sheet.
    Draw();
    Press(Node(0));
    Move(On(-9, -5));
    const Vector2D inside = line->area_points()[0];
    EXPECT_NEAR(line->point(0)->s, 0.05, 0.006);
    Move(On(-14, -5));
    EXPECT_NEAR(line->point(0)->s, 0.05, 0.006) << "the increment off the sheet is dropped";
    Move(On(-8, -5));
    EXPECT_NEAR(line->point(0)->s, 0.35, 0.006) << "the next increment goes on from there";
    EXPECT_EQ(line->area_points()[0], inside) << "the polygon waits for the end of the drag";
    Key(27);
    EXPECT_EQ(line->area_points(), moved);
    EXPECT_FLOAT_EQ(line->point(0)->s, float(moved[0].x));
    ExpectOnSheet();
    EXPECT_EQ(undo.get_current(), steps + 1);
}

TEST_F(AreaEditing, TheToolsGiveTheAreaContextsWhichMoveTurnAndScaleTheWholeArea)
{
    const std::pair<const char*, const char*> tools[] = {
        {"MoveNodesSkeletonEditorContext", "MoveAreaNodesContext"},
        {"MoveContext", "MoveAreaContext"},
        {"RotateContext", "RotateAreaContext"},
        {"ScaleContext", "ScaleAreaContext"}};
    for (const auto& [tool, context] : tools)
    {
        UseTool("SelectionContext");
        MoveAreaNodesContext* c = Use(tool);
        ASSERT_NE(c, nullptr) << tool;
        EXPECT_STREQ(Current(), context);
        EXPECT_EQ(c->GetHelpID(), 53u);
        EXPECT_EQ(c->getRestrictions(), 7);
    }
    // The whole-area contexts hold every node.
    EXPECT_EQ(Use("MoveContext")->get_selected_indices().getCount(), 4);

    // Each drag starts on the gizmo's square at the area's centre.
    const GPoint pivot = On(0, 0);
    ASSERT_NE(Use("MoveContext"), nullptr);
    Drag(pivot, On(2, 2));
    ExpectPoints(
        line->area_points(),
        {Vector2D(0.35, 0.35), Vector2D(0.85, 0.35), Vector2D(0.85, 0.85), Vector2D(0.35, 0.85)},
        0.006);
    EXPECT_EQ(line->points_number(), 4);
    ExpectOnSheet();
    undo.Undo();
    ExpectPoints(line->area_points(), meshpatchtest::Square(0.25, 0.75), 1e-6);

    // A quarter of the view's height down turns a quarter turn about the
    // centre (0.5, 0.5).
    ASSERT_NE(Use("RotateContext"), nullptr);
    Drag(pivot, GPoint(pivot.x, pivot.y + kHeight / 4));
    const std::vector<Vector2D> turned = line->area_points();
    ASSERT_EQ(turned.size(), 4u);
    for (const Vector2D& p : turned)
        EXPECT_NEAR(std::sqrt((p - Vector2D(0.5, 0.5)).sqlength()), std::sqrt(0.125), 0.01);
    EXPECT_NEAR(turned[0].x, 0.25, 0.01);
    EXPECT_NEAR(turned[0].y, 0.75, 0.01);
    ExpectOnSheet();
    undo.Undo();

    // Up grows, down shrinks, and shrinking stops at 0.1 % of the sheet.
    ASSERT_NE(Use("ScaleContext"), nullptr);
    auto* scale = g_cast<ScaleAreaContext>(ContextManager::GetCurrentContext());
    ASSERT_NE(scale, nullptr);
    Drag(pivot, GPoint(pivot.x, pivot.y - 10));
    const double grown = std::sqrt((line->area_points()[0] - Vector2D(0.5, 0.5)).sqlength());
    EXPECT_GT(grown, std::sqrt(0.125) * 1.1);
    Draw();
    Press(pivot);
    int y = pivot.y;
    for (int i = 1; i <= 40 && scale->may_shrink(); ++i)
        Move(GPoint(pivot.x, y += 60));
    EXPECT_FALSE(scale->may_shrink());
    const std::vector<Vector2D> smallest = line->area_points();
    const Vector3D corner = line->make_global_vector(0);
    // About 0.1 % of the sheet's half diagonal, 14.2.
    EXPECT_NEAR((corner - Vector3D(0, 0, 0)).length(), 0.014, 0.02);
    Move(GPoint(pivot.x, y += 60));
    ExpectNear(line->make_global_vector(0), corner, 1e-9);
    Release(GPoint(pivot.x, y));
    EXPECT_EQ(line->points_number(), 4);
    EXPECT_NE(line->area_points(), smallest) << "the polygon takes the drag at its end";
    ExpectOnSheet();
}

TEST_F(AreaEditing, RotatingAnAreaOnATerrainInAPerspectiveViewTurnsItInPlan)
{
    auto* terrain = new ZMatrix(2, -10, -10, 5, 5);
    terrain->set_option_rebuild_skin(0);
    terrain->attach_behaviour(new MeshAreaBehaviour(new AreaCollection, 0));
    doc->insert(terrain);
    line = new BrokenLineOnMesh;
    line->set_mesh(terrain);
    MeshAreaBehaviour* behaviour = Meshpatch::AreaBehaviourOf(terrain);
    Area* area = Meshpatch::MakeArea(false);
    behaviour->get_areas()->insert_area(area);
    line->set_area(area);
    line->set_behaviour(behaviour);
    terrain->insert(line);
    line->set_area_points({Vector2D(0.3, 0.4), Vector2D(0.7, 0.4), Vector2D(0.5, 0.7)});
    line->rebuild_from_area();
    line->set_closed(1);
    line->update_internal_data();
    // Looking down at the terrain from the side, in perspective.
    port->setCameraInfo(CameraParameters_Info(Vector3D(0, -20, 20), Vector3D(0, 1, -1).normalized(),
                                              Vector3D(0, 1, 1), 20.0f, 0.8f));
    ASSERT_TRUE(port->isPerspective());
    ASSERT_NE(Use("RotateContext"), nullptr);
    const std::vector<Vector2D> before = line->area_points();
    Vector2D centre(0, 0);
    for (const Vector2D& p : before)
        centre += p / double(before.size());
    // From the gizmo's square at the mean of the nodes.
    auto* context = g_cast<MoveAreaNodesContext>(ContextManager::GetCurrentContext());
    const GPoint from = Pixel(context->get_pivot_point());
    // A quarter of the view's height down: a quarter turn in plan.
    Drag(from, GPoint(from.x, from.y + kHeight / 4));
    const std::vector<Vector2D> turned = line->area_points();
    ASSERT_EQ(turned.size(), before.size());
    for (size_t i = 0; i < turned.size(); ++i)
    {
        const Vector2D a = before[i] - centre, b = turned[i] - centre;
        EXPECT_NEAR(b.sqlength(), a.sqlength(), 1e-3) << i << ": the distance to the pivot stays";
        EXPECT_NEAR(a & b, 0, 1e-3) << i << ": a quarter turn";
    }
}
