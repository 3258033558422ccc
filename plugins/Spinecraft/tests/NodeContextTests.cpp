// The "Move Nodes" tool: with a skeleton line selected it hands the view
// ports to the move-nodes context registered for the line's item, with
// anything else nothing changes; a registration lasts while its
// registrator lives.
#include "plugins/Spinecraft/NodeContexts.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/ObjectClassItems.h"
#include "app/viewports/tests/ManipulationFixture.h"
#include "gui/dialogs/GMenu.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <vector>

namespace
{
// A move-nodes context, as a plug-in registers one.
class SkeletonNodeMover : public SelectionContext
{
public:
    GString getDefaultContext() const override { return GString("MoveNodesSkeletonEditorContext"); }
    APP_ACTION_FRAME()
};
} // namespace

APP_ACTION_IMPLEMENT(SkeletonNodeMover, SelectionContext)

namespace
{
struct MoveNodesTool : commandtest::SceneFixture
{
    MoveNodesTool() { contexts.Init(); }

    void Select(std::initializer_list<G3D_Object*> objects)
    {
        SelectorItemList chosen;
        for (G3D_Object* o : objects)
            chosen.insert(CreateObjectSelectorItemFor(o));
        selector.new_selection(chosen);
    }
    const char* Current() const
    {
        AbstractContext* current = ContextManager::GetCurrentContext();
        return current ? current->getMetaClass()->getName() : "";
    }
    void Use(const char* name) { contexts.activate_context(GString(name), false); }
};
} // namespace

TEST_F(MoveNodesTool, SwitchesToTheContextRegisteredForTheSelectedLine)
{
    auto* line = new ProjectableBrokenLine3D;
    line->insert_last(Vector3D(0, 0, 0));
    line->insert_last(Vector3D(5, 0, 0));
    doc->insert(line);
    auto* other = new G3D_Object;
    doc->insert(other);
    const struct
    {
        G3D_Object* selected;
        const char* current;
    } cases[] = {
        {line, "MoveSelectedSkeletonNodesContext"},
        {other, "SelectionContext"}, // nothing registered: the tool changes nothing
        {nullptr, "MoveNodesSkeletonEditorContext"},
    };
    for (const auto& c : cases)
    {
        Use("SelectionContext");
        if (c.selected)
            Select({c.selected});
        else
            selector.new_selection(SelectorItemList());
        Use("MoveNodesSkeletonEditorContext");
        EXPECT_STREQ(Current(), c.current);
    }
    // The tool's button stays down while the line's context works.
    Use("SelectionContext");
    Select({line});
    Use("MoveNodesSkeletonEditorContext");
    AbstractAction* tool =
        contexts.get_action_for_id(contexts.get_id(GString("MoveNodesSkeletonEditorContext")));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isActive());
}

TEST(MoveNodesRegistration, LastsWhileItsRegistratorLives)
{
    const GMetaClass& item = G3DObjectSelectorItem::gMetaClass_;
    EXPECT_EQ(MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(&item),
              nullptr);
    {
        MoveNodesSkeletonEditorContextRegistrator bound(&SkeletonNodeMover::gMetaClass_, &item);
        EXPECT_EQ(MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(&item),
                  &SkeletonNodeMover::gMetaClass_);
    }
    EXPECT_EQ(MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(&item),
              nullptr);
    EXPECT_EQ(MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(nullptr),
              nullptr);
}

// --- the node contexts with scripted mouse events in the headless top view
// of the manipulation fixture (0.1 units a pixel, looking down from z = 100).

namespace
{
struct NodeEditing : manipulationtest::Tool
{
    NodeEditing() { UndoBuffer::SetUndoBufferSize(25); }

    /// A skeleton line of the scene through the points.
    ProjectableBrokenLine3D* Line(std::initializer_list<Vector3D> points, bool closed = false)
    {
        auto* line = new ProjectableBrokenLine3D(closed ? 1 : 0);
        for (const Vector3D& p : points)
            line->insert_last(p);
        line->update_internal_data();
        doc->insert(line);
        return line;
    }
    static std::vector<Vector3D> Vertices(ProjectableBrokenLine3D& line)
    {
        std::vector<Vector3D> out;
        for (unsigned short i = 0; i < line.points_number(); ++i)
            out.push_back(line.get_vertex(i));
        return out;
    }
    GPoint Off(const Vector3D& p, int dx, int dy) const
    {
        const GPoint at = Pixel(p);
        return GPoint(at.x + dx, at.y + dy);
    }
};

/// The selection rules of the node contexts, reached through a context of
/// the kind the move-nodes context is.
class NodePicker : public SelectNodesSkeletonEditorContext
{
public:
    std::vector<int> Pick(ProjectableBrokenLine3D* line, WorldViewPort* port,
                          const std::vector<int>& before, int mode, GPoint from, GPoint to)
    {
        target_line = line;
        set_viewport(port);
        AbstractDraggingContext::start_dragging(from);
        previous_selection.assign(size_t(line->points_number()), false);
        for (int i : before)
            previous_selection[size_t(i)] = true;
        modifier_mode = mode;
        current_point = to;
        collect_selected_nodes(line);
        AbstractDraggingContext::stop_dragging(to);
        return std::vector<int>(selected_indices.begin(), selected_indices.end());
    }
};
} // namespace

TEST_F(NodeEditing, ACutClickCutsTheSegmentUnderItAndAClosedLineOnItsClosingSegment)
{
    ProjectableBrokenLine3D* open = Line({{-8, 5, 0}, {-4, 5, 0}, {0, 5, 0}, {4, 5, 0}, {8, 5, 0}});
    ProjectableBrokenLine3D* closed =
        Line({{-4, -4, 0}, {4, -4, 0}, {4, -10, 0}, {-4, -10, 0}}, true);
    // The tool cuts the selected line, which its view draws.
    Select({open});
    UseTool("CutSkeletonEditorContext");
    ASSERT_STREQ(Current(), "CutSkeletonEditorContext");
    const long lines = G3D_Object::Scene()->getCount();
    Click(Pixel(Vector3D(-2, 5, 0))); // segment 2
    EXPECT_EQ(Vertices(*open), (std::vector<Vector3D>{{-8, 5, 0}, {-4, 5, 0}}));
    EXPECT_EQ(G3D_Object::Scene()->getCount(), lines + 1) << "the piece joins the scene";
    Select({closed});
    UseTool("CutSkeletonEditorContext");
    Click(Pixel(Vector3D(-4, -7, 0))); // the closing segment, from vertex 3 to vertex 0
    EXPECT_FALSE(closed->get_closed());
    EXPECT_EQ(Vertices(*closed),
              (std::vector<Vector3D>{{-4, -4, 0}, {4, -4, 0}, {4, -10, 0}, {-4, -10, 0}}))
        << "cut at the vertex count: opened where it closed";
    // Beside the line's segments nothing is cut.
    Select({closed});
    UseTool("CutSkeletonEditorContext");
    Click(Pixel(Vector3D(0, -7, 0)));
    EXPECT_EQ(closed->points_number(), 4);
    EXPECT_EQ(G3D_Object::Scene()->getCount(), lines + 1);
}

TEST_F(NodeEditing, AddingOnASegmentTakesADepthBetweenItsEndsNearerTheCloserOne)
{
    // Vertices 2 and 3 at depths 2 and 10 below the plane z = 0.
    ProjectableBrokenLine3D* line =
        Line({{-12, 0, 0}, {-8, 0, -1}, {-4, 0, -2}, {4, 0, -10}, {8, 0, -3}});
    Select({line});
    UseTool("AddNodeSkeletonEditorContext");
    ASSERT_STREQ(Current(), "AddNodeSkeletonEditorContext");
    Drag(Pixel(Vector3D(0, 0, 0)), Pixel(Vector3D(-2, 2, 0)));
    ASSERT_EQ(line->points_number(), 6);
    const Vector3D added = line->get_vertex(3);
    EXPECT_LT(added.z, -2);
    EXPECT_GT(added.z, -6) << "nearer vertex 2, the closer one";
    EXPECT_NEAR(added.x, -2, manipulationtest::kPixel);
    EXPECT_NEAR(added.y, 2, manipulationtest::kPixel);
}

TEST_F(NodeEditing, DraggingFromTheLastNodeExtendsTheLineAtItsDepthAndFromAnInnerNodeNothing)
{
    // The corner at vertex 1 and the ends are picked just off their
    // segments, diagonally outside.
    ProjectableBrokenLine3D* line = Line({{-8, 0, -5}, {0, 0, -1}, {0, 8, -7}});
    Select({line});
    UseTool("AddNodeSkeletonEditorContext");
    Drag(Off(Vector3D(0, 0, -1), 3, 3), Pixel(Vector3D(3, -3, 0)));
    EXPECT_EQ(line->points_number(), 3) << "an inner node starts nothing";
    Select({line});
    UseTool("AddNodeSkeletonEditorContext");
    Drag(Off(Vector3D(0, 8, -7), 3, -3), Pixel(Vector3D(5, 12, 0)));
    ASSERT_EQ(line->points_number(), 4);
    const Vector3D added = line->get_vertex(3);
    EXPECT_NEAR(added.z, -7, 1e-9) << "at the end node's depth";
    EXPECT_NEAR(added.x, 5, manipulationtest::kPixel);
}

TEST_F(NodeEditing, ShiftExtendsTheRunCtrlTogglesAndABandSelectsWhatItHolds)
{
    std::initializer_list<Vector3D> row = {{-10, 0, 0}, {-8, 0, 0}, {-6, 0, 0}, {-4, 0, 0},
                                           {-2, 0, 0},  {0, 0, 0},  {2, 0, 0},  {4, 0, 0},
                                           {6, 0, 0},   {8, 0, 0},  {10, 0, 0}};
    ProjectableBrokenLine3D* line = Line(row);
    NodePicker picker;
    // A click beside a node: no pixel of a node in the empty band, the
    // node under the click counts.
    const GPoint node9 = Off(Vector3D(8, 0, 0), 1, 1), node3 = Off(Vector3D(-4, 0, 0), 1, 1);
    const struct
    {
        std::vector<int> before;
        int mode;
        GPoint from, to;
        std::vector<int> after;
    } cases[] = {
        {{2, 3, 4}, 1, node9, node9, {2, 3, 4, 5, 6, 7, 8, 9}},
        {{2, 3, 4}, 2, node3, node3, {2, 4}},
        {{2, 3, 4}, 0, node9, node9, {9}},
        {{}, 1, node9, node9, {9}},
        {{}, 0, Pixel(Vector3D(-7, 1, 0)), Pixel(Vector3D(-3, -1, 0)), {2, 3}},
        {{2}, 2, Pixel(Vector3D(-7, 1, 0)), Pixel(Vector3D(-3, -1, 0)), {3}}, // band XOR
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.after.size());
        EXPECT_EQ(picker.Pick(line, port, c.before, c.mode, c.from, c.to), c.after);
    }
}

TEST_F(NodeEditing, AnEmptyBandReleasedOverANodeDeletesThatNodeAlone)
{
    ProjectableBrokenLine3D* line =
        Line({{-10, 0, 0}, {-6, 0, 0}, {-2, 0, 0}, {2, 0, 0}, {6, 0, 0}, {10, 0, 0}, {14, 0, 0}});
    Select({line});
    UseTool("DeleteNodeSkeletonEditorContext");
    ASSERT_STREQ(Current(), "DeleteNodeSkeletonEditorContext");
    // From empty space to just off node 5: the band holds no node.
    Drag(Pixel(Vector3D(9, 3, 0)), Off(Vector3D(10, 0, 0), 0, -2));
    EXPECT_EQ(Vertices(*line),
              (std::vector<Vector3D>{
                  {-10, 0, 0}, {-6, 0, 0}, {-2, 0, 0}, {2, 0, 0}, {6, 0, 0}, {14, 0, 0}}));
    // A band over nodes 1 and 2 deletes both in one step.
    Drag(Pixel(Vector3D(-7, 1, 0)), Pixel(Vector3D(-1, -1, 0)));
    EXPECT_EQ(line->points_number(), 4);
    undo.Undo();
    EXPECT_EQ(line->points_number(), 6);
}

// --- moving the selected nodes, softly when the line asks for it ---------------------------------

namespace
{
/// A zigzag line of `count` vertices 0.75 apart along x, node 20 at x = 0,
/// odd nodes 1.5 below the even ones.
struct NodeMoving : NodeEditing
{
    ProjectableBrokenLine3D* Zigzag(int count, bool soft)
    {
        auto* line = new ProjectableBrokenLine3D(0);
        for (int i = 0; i < count; ++i)
            line->insert_last(Vector3D(0.75 * (i - 20), i % 2 ? -1.5 : 0.0, 0));
        line->update_internal_data();
        line->set_enable_soft_manipulation(soft);
        doc->insert(line);
        Select({line});
        UseTool("MoveNodesSkeletonEditorContext");
        return line;
    }
    MoveSelectedSkeletonNodesContext* Mover() const
    {
        return dynamic_cast<MoveSelectedSkeletonNodesContext*>(ContextManager::GetCurrentContext());
    }
    /// How far each vertex went along x.
    static std::vector<double> Shifts(ProjectableBrokenLine3D& line,
                                      const std::vector<Vector3D>& before)
    {
        std::vector<double> out;
        for (unsigned short i = 0; i < line.points_number(); ++i)
            out.push_back(line.get_vertex(i).x - before[i].x);
        return out;
    }
    /// Ten units, a hundred pixels, to the right.
    void DragRight(GPoint from) { Drag(from, GPoint(from.x + 100, from.y)); }
    void ExpectShifts(const std::vector<double>& got, const std::map<int, double>& moved)
    {
        for (size_t i = 0; i < got.size(); ++i)
        {
            const auto it = moved.find(int(i));
            EXPECT_NEAR(got[i], it == moved.end() ? 0.0 : it->second, 1e-4) << "node " << i;
        }
    }
};
} // namespace

TEST_F(NodeMoving, DraggingANodeMovesItsNeighboursByASmoothFalloffInOneUndoStep)
{
    const struct
    {
        int count;
        bool soft;
        int node;
        std::map<int, double> moved;
    } cases[] = {
        {40,
         true,
         20,
         {{20, 10}, {19, 200.0 / 27}, {21, 200.0 / 27}, {18, 70.0 / 27}, {22, 70.0 / 27}}},
        {9, true, 4, {{4, 10}}}, // the reach, 9 x 0.5 / 8, rounds down to none
        {40, false, 20, {{20, 10}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << (c.soft ? " soft" : " hard"));
        ProjectableBrokenLine3D* line = Zigzag(c.count, c.soft);
        ASSERT_STREQ(Current(), "MoveSelectedSkeletonNodesContext");
        const std::vector<Vector3D> before = Vertices(*line);
        const int steps = undo.get_current();
        DragRight(Pixel(before[size_t(c.node)]));
        ExpectShifts(Shifts(*line, before), c.moved);
        EXPECT_EQ(undo.get_current(), steps + 1);
        undo.Undo();
        EXPECT_EQ(Vertices(*line), before) << "one undo step restores every vertex exactly";
        undo.Redo();
        ExpectShifts(Shifts(*line, before), c.moved);
    }
}

TEST_F(NodeMoving, TwoSelectedNodesGiveTheNodeBetweenThemTheCappedSumAndEachDragUndoesAlone)
{
    ProjectableBrokenLine3D* line = Zigzag(40, true);
    const std::vector<Vector3D> before = Vertices(*line);
    {
        const manipulationtest::Held ctrl({VK_CONTROL});
        Click(Pixel(before[19]));
        Click(Pixel(before[21]));
    }
    ASSERT_EQ(std::vector<int>(Mover()->get_selected_indices().begin(),
                               Mover()->get_selected_indices().end()),
              (std::vector<int>{19, 21}));
    // On the manipulator at the mean of the two, below node 20.
    DragRight(Pixel((before[19] + before[21]) / 2));
    ExpectShifts(Shifts(*line, before), {{19, 10},
                                         {20, 10},
                                         {21, 10},
                                         {18, 200.0 / 27},
                                         {22, 200.0 / 27},
                                         {17, 70.0 / 27},
                                         {23, 70.0 / 27}});
    // A second drag on the manipulator, beside node 33 that now lies under
    // its centre, is undone to where the first ended.
    const std::vector<Vector3D> first = Vertices(*line);
    DragRight(Off((first[19] + first[21]) / 2, 0, -8));
    undo.Undo();
    EXPECT_EQ(Vertices(*line), first);
}

TEST_F(NodeMoving, AClickRecordsAnUnchangedMoveAndCancellingRestoresEveryVertex)
{
    ProjectableBrokenLine3D* line = Zigzag(40, true);
    const std::vector<Vector3D> before = Vertices(*line);
    const int steps = undo.get_current();
    Click(Pixel(before[20]));
    EXPECT_EQ(Vertices(*line), before);
    ASSERT_EQ(undo.get_current(), steps + 1);
    EXPECT_STREQ(undo.get_command(steps + 1)->getMetaClass()->getName(),
                 "MoveNodesSkeletonCommand");
    // A right press during the drag cancels it.
    Draw();
    Press(Pixel(before[20]));
    Move(GPoint(Pixel(before[20]).x + 60, Pixel(before[20]).y));
    ASSERT_NE(Vertices(*line), before);
    contexts.onRButtonDown(MK_RBUTTON, Pixel(before[22]), port);
    EXPECT_EQ(Vertices(*line), before) << "the neighbours come back too";
    EXPECT_EQ(undo.get_current(), steps + 1);
}

TEST_F(NodeMoving, TheDefaultContextAsksForSkeletonLinesOnlyAndFractalizingEmptiesTheSelection)
{
    ProjectableBrokenLine3D* line = Zigzag(10, false);
    EXPECT_STREQ(Mover()->getDefaultContext().c_str(), "MoveNodesSkeletonEditorContext");
    auto* camera = new Camera;
    doc->insert(camera);
    Select({line, camera});
    EXPECT_STREQ(MoveSelectedSkeletonNodesContext().getDefaultContext().c_str(),
                 "SelectionContext");
    Select({line});
    UseTool("MoveNodesSkeletonEditorContext");
    Click(Pixel(line->get_vertex(3)));
    ASSERT_EQ(Mover()->get_selected_indices().getCount(), 1);
    ASSERT_TRUE((new FractalSkeletonCommand(line))->Do());
    EXPECT_STREQ(Current(), "MoveSelectedSkeletonNodesContext");
    EXPECT_EQ(Mover()->get_selected_indices().getCount(), 0);
    EXPECT_EQ(Mover()->get_start_positions().getCount(), line->points_number())
        << "made current again: a fresh snapshot";
    // Its manipulator shows this module's move-nodes cursor.
    const GCursor* cursor = MoveSkeletonNodesSelectorItem().get_sel_cursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(HICON(*cursor), nullptr);
}
