// Selecting and moving with the mouse and keys in a headless top view of
// 400 x 300 pixels, 0.1 scene units a pixel: clicks and rubber bands pick by
// the code colours of the view port's layers, the move tool dispatches by
// the selected item's class, drags on the gizmo and arrow keys become one
// undo step each, the pivot tool moves only the pivot, the mode commands
// toggle the current tool's flags, and the gizmo keeps its size on screen.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/viewports/ModeCommands.h"
#include "app/viewports/MoveContexts.h"
#include "app/viewports/RotateContexts.h"
#include "app/viewports/ScaleContexts.h"
#include "app/viewports/SelectionCommands.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "gui/NamesMapper.h"
#include "gui/dialogs/GMenu.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace manipulationtest;

namespace
{
/// An object class whose items may move along X and Y only, and a move
/// context a plug-in registers for those items.
class FlatThing : public Cube
{
public:
    G_DECLARE_META()
};
class FlatItem : public G3DObjectSelectorItem
{
public:
    FlatItem() { shift_restrictions = AxisX | AxisY; }
    G_DECLARE_META()
};
class FlatMoveContext : public G3DObjectMoveContext
{
public:
    APP_ACTION_FRAME()
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(FlatThing, Cube, &::GDefaultBuilder<FlatThing>)
G_IMPLEMENT_META(FlatItem, G3DObjectSelectorItem, &g_hAppModule)
APP_ACTION_IMPLEMENT(FlatMoveContext, G3DObjectMoveContext)

namespace
{
const ObjectSelectorItemRegistrator gFlatItems(FlatItem::gMetaClass_, FlatThing::gMetaClass_);
const MoveContextRegistrator gFlatMoves(&FlatMoveContext::gMetaClass_, &FlatItem::gMetaClass_);

/// Lets a test reach the picking of the selection context.
class Probe : public SelectionContext
{
public:
    using SelectionContext::get_item_list;
};

} // namespace

TEST_F(Tool, ClicksSelectByColourWithCtrlTogglingAndAltIgnored)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* a = Add(Vector3D(-5, 0, 0));
    G3D_Object* b = Add(Vector3D(5, 0, 0));
    // The left edge of a lies 50 pixels left of the centre; 2 pixels off it
    // still hits.
    const GPoint edgeA = Pixel(Vector3D(-5.5, 0, 0));
    const GPoint edgeB = Pixel(Vector3D(5.5, 0, 0));
    Click(GPoint(edgeA.x - 2, edgeA.y));
    EXPECT_TRUE(IsSelected(a));
    EXPECT_EQ(Selected(), 1);
    {
        Held ctrl{VK_CONTROL};
        Click(edgeB);
        EXPECT_TRUE(IsSelected(a) && IsSelected(b));
        Click(edgeA);
        EXPECT_FALSE(IsSelected(a));
        EXPECT_TRUE(IsSelected(b));
    }
    {
        Held alt{VK_MENU};
        Click(edgeA);
        EXPECT_FALSE(IsSelected(a));
    }
    // Empty space drops the selection; four pixels off is empty space.
    Click(GPoint(edgeA.x - 5, edgeA.y));
    EXPECT_EQ(Selected(), 0);
}

TEST_F(Tool, ARubberBandListsEachObjectOnceAndReadsOnlyTheLayersOwnSize)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* cubes[3] = {Add(Vector3D(-2, 2, 0)), Add(Vector3D(2, 2, 0)),
                            Add(Vector3D(0, -2, 0))};
    G3D_Object* outside = Add(Vector3D(8, 0, 0));
    const GPoint centre = Pixel(Vector3D(0, 0, 0));
    const GPoint from(centre.x - 50, centre.y - 50), to(centre.x + 50, centre.y + 50);
    Drag(from, to);
    EXPECT_EQ(Selected(), 3);
    for (G3D_Object* o : cubes)
        EXPECT_TRUE(IsSelected(o));
    EXPECT_FALSE(IsSelected(outside));

    Draw();
    Probe probe;
    probe.set_viewport(port);
    SelectorItemList items;
    EXPECT_TRUE(probe.get_item_list(-1, from, to, items, nullptr));
    EXPECT_EQ(items.getCount(), 3);
    // The view port grows before its layers are made again: the band over
    // the new size reads the layers only where they are.
    port->set_resolution(GPoint(2 * kWidth, 2 * kHeight), true);
    items.remove_all();
    EXPECT_TRUE(probe.get_item_list(-1, GPoint(0, 0), GPoint(2 * kWidth - 1, 2 * kHeight - 1),
                                    items, nullptr));
    EXPECT_EQ(items.getCount(), 4);
}

TEST_F(Tool, EachToolDispatchesByTheSelectedItemsClass)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* a = Add(Vector3D(-5, 0, 0));
    G3D_Object* b = Add(Vector3D(5, 0, 0));
    G3D_Object* flat = Place(new FlatThing, Vector3D(0, 5, 0));
    const struct
    {
        const char* tool;
        std::vector<G3D_Object*> selected;
        const char* context;
    } cases[] = {{"MoveContext", {}, "MoveContext"},
                 {"MoveContext", {a}, "G3DObjectMoveContext"},
                 {"MoveContext", {a, b}, "GroupMoveContext"},
                 {"MoveContext", {flat}, "FlatMoveContext"},
                 {"ScaleContext", {}, "ScaleContext"},
                 {"ScaleContext", {flat}, "G3DObjectScaleContext"},
                 {"ScaleContext", {a, b}, "GroupScaleContext"},
                 {"RotateContext", {}, "RotateContext"},
                 {"RotateContext", {flat}, "G3DObjectRotateContext"},
                 {"RotateContext", {a, b}, "GroupRotateContext"}};
    for (const auto& c : cases)
    {
        UseTool("SelectionContext");
        G3D_Object_List list;
        for (G3D_Object* o : c.selected)
            list.insert(o);
        auto* command = new SelectionCommand;
        command->Set(list, c.selected.empty() ? SelectionCommand::DropSelection
                                              : SelectionCommand::NewSelection);
        command->Do();
        UseTool(c.tool);
        EXPECT_STREQ(Current(), c.context);
        AbstractAction* tool = contexts.get_action_for_id(contexts.get_id(GString(c.tool)));
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(tool->isActive()) << c.context;
    }
    // In the plain move tool a click selects and the object's tool follows.
    UseTool("SelectionContext");
    auto* drop = new SelectionCommand;
    drop->Set(SelectionCommand::DropSelection);
    drop->Do();
    UseTool("MoveContext");
    ASSERT_STREQ(Current(), "MoveContext");
    Click(Pixel(Vector3D(-5.5, 0, 0)));
    EXPECT_TRUE(IsSelected(a));
    EXPECT_STREQ(Current(), "G3DObjectMoveContext");
    // Over the gizmos the cursors of the scene library show.
    for (const GCursor* cursor :
         {&MoveContextSelectorItem::MoveCursor(), &ScaleContextSelectorItem::ScaleCursor(),
          &RotateContextSelectorItem::RotateCursor()})
        EXPECT_NE(HICON(*cursor), nullptr);
}

TEST_F(Tool, ADragOnTheYAxisMovesAlongYAloneAsOneUndoStepAndARightClickRestores)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* a = Add(Vector3D(3, -2, 0));
    Select({a});
    UseTool("MoveContext");
    ASSERT_STREQ(Current(), "G3DObjectMoveContext");
    const Matrix3D before = a->get_loc_matr();
    const int steps = undo.get_current();
    // The Y axis runs 75 pixels up the screen from the pivot.
    const GPoint pivot = Pixel(Vector3D(3, -2, 0));
    const GPoint onY(pivot.x, pivot.y - 40);
    Drag(onY, GPoint(onY.x + 37, onY.y - 50));
    ExpectNear(Shift(a), Vector3D(3, -2 + 50 * kPixel, 0));
    EXPECT_EQ(undo.get_current(), steps + 1);
    EXPECT_STREQ(undo.get_UndoCmdName().c_str(), "Manipulate Object");
    undo.Undo();
    EXPECT_TRUE(a->get_loc_matr() == before);

    // A right click in the middle of a drag puts the object back.
    Draw();
    Press(onY);
    Move(GPoint(onY.x, onY.y - 30));
    EXPECT_NEAR(Shift(a).y, -2 + 30 * kPixel, 1e-9);
    contexts.onRButtonDown(MK_RBUTTON, GPoint(onY.x, onY.y - 30), port);
    Release(GPoint(onY.x, onY.y - 30));
    EXPECT_TRUE(a->get_loc_matr() == before);
    EXPECT_EQ(undo.get_current(), steps);
}

TEST_F(Tool, ArrowKeysStepOnePixelEachAndWaitForARunningDrag)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* a = Add(Vector3D(0, 0, 0));
    Select({a});
    UseTool("MoveContext");
    Draw();
    const int steps = undo.get_current();
    Key(VK_RIGHT);
    ExpectNear(Shift(a), Vector3D(kPixel, 0, 0));
    Key(VK_RIGHT);
    ExpectNear(Shift(a), Vector3D(2 * kPixel, 0, 0));
    EXPECT_EQ(undo.get_current(), steps + 2);

    // During a drag the key does nothing, so undo returns to the press.
    const Matrix3D atPress = a->get_loc_matr();
    const GPoint onX(Pixel(Shift(a)).x + 40, Pixel(Shift(a)).y);
    Draw();
    Press(onX);
    Key(VK_UP);
    Move(GPoint(onX.x + 10, onX.y));
    Release(GPoint(onX.x + 10, onX.y));
    ExpectNear(Shift(a), Vector3D(12 * kPixel, 0, 0));
    undo.Undo();
    EXPECT_TRUE(a->get_loc_matr() == atPress);

    // Two objects that may move along different axes have no common axis:
    // the key neither moves them nor changes the selection.
    G3D_Object* flat = Place(new FlatThing, Vector3D(5, 5, 0));
    Select({a, flat});
    UseTool("MoveContext");
    ASSERT_STREQ(Current(), "GroupMoveContext");
    const int before = undo.get_current();
    Key(VK_LEFT);
    EXPECT_EQ(undo.get_current(), before);
    EXPECT_TRUE(IsSelected(a) && IsSelected(flat));
}

TEST_F(Tool, ThePivotToolMovesThePivotAndUndoRestoresIt)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* a = Add(Vector3D(2, 1, 0));
    Select({a});
    UseTool("MoveContext");
    Draw();
    Key(VK_INSERT);
    ASSERT_STREQ(Current(), "PivotPointMoveContext");
    const Matrix3D matrix = a->get_loc_matr();
    const Vector3D centre = a->get_center();
    // The press lands in the pivot square.
    const GPoint pivot = Pixel(Vector3D(2, 1, 0));
    Drag(GPoint(pivot.x + 3, pivot.y + 3), GPoint(pivot.x + 23, pivot.y - 7));
    ExpectNear(a->get_center(), centre + Vector3D(20 * kPixel, 10 * kPixel, 0));
    EXPECT_TRUE(a->get_loc_matr() == matrix);
    undo.Undo();
    ExpectNear(a->get_center(), centre);
    EXPECT_TRUE(a->get_loc_matr() == matrix);
    Key(VK_INSERT);
    EXPECT_STREQ(Current(), "G3DObjectMoveContext");
}

TEST_F(Tool, ObjectsHeldByOtherSelectedObjectsMoveOnce)
{
    ASSERT_NE(port, nullptr);
    auto* group = new G3D_Group;
    doc->insert(group);
    auto* inner = new G3D_Group;
    group->insert(inner);
    G3D_Object* child = Add(Vector3D(1, 0, 0), group);
    G3D_Object* grandchild = Add(Vector3D(-1, 0, 0), inner);
    for (G3D_Object* member : {child, grandchild})
    {
        const Vector3D start = Shift(member);
        Select({group, member});
        UseTool("MoveContext");
        ASSERT_STREQ(Current(), "GroupMoveContext");
        Key(VK_RIGHT);
        ExpectNear(Shift(member), start + Vector3D(kPixel, 0, 0));
    }
    // Inside a turned and scaled parent each object still moves by one
    // pixel along the world's X.
    auto* turned = new G3D_Group;
    doc->insert(turned);
    turned->set_loc_matr(Matrix3D::shift(Vector3D(3, 3, 0)) *
                         Matrix3D::rot(Vector3D(0, 0, 1), 1.0) * Matrix3D::scale(2, 2, 2));
    G3D_Object* left = Add(Vector3D(-1, 0, 0), turned);
    G3D_Object* right = Add(Vector3D(1, 0, 0), turned);
    right->add_loc_matr(Matrix3D::rot(Vector3D(1, 0, 0), 0.5));
    const Vector3D starts[2] = {Shift(left), Shift(right)};
    Select({left, right});
    UseTool("MoveContext");
    Key(VK_RIGHT);
    ExpectNear(Shift(left), starts[0] + Vector3D(kPixel, 0, 0));
    ExpectNear(Shift(right), starts[1] + Vector3D(kPixel, 0, 0));
}

TEST_F(Tool, ModeCommandsActOnlyOnAManipulationToolAndNeverEnterTheUndoBuffer)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* a = Place(new FlatThing, Vector3D(0, 0, 0));
    Select({a});
    UseTool("SelectionContext");
    RestrictToXCommand x;
    RestrictToZCommand z;
    ManipulateInWorldCSCommand world;
    SelectAndManipulateCommand manipulate;
    for (ManipulationModeCommand* c :
         std::initializer_list<ManipulationModeCommand*>{&x, &z, &world, &manipulate})
    {
        EXPECT_FALSE(c->isEnable());
        EXPECT_FALSE(c->getCheck());
        EXPECT_FALSE(c->execute_command());
    }
    UseTool("MoveContext");
    auto* tool = ManipulationModeCommand::CurrentManipulator();
    ASSERT_NE(tool, nullptr);
    // The object may not move along Z: Z can be neither freed nor fixed.
    EXPECT_TRUE(x.isEnable() && x.getCheck());
    EXPECT_FALSE(z.isEnable());
    EXPECT_TRUE(world.isEnable());
    const int steps = undo.get_current();
    const short flags = tool->get_MC_Flag();
    auto* toggle = new RestrictToXCommand;
    EXPECT_TRUE(toggle->Do());
    EXPECT_EQ(tool->get_MC_Flag(), short(flags ^ 1));
    EXPECT_FALSE(x.getCheck());
    EXPECT_EQ(undo.get_current(), steps);
}

TEST_F(Tool, InPerspectiveAFreeDragKeepsThePivotUnderTheCursorNearAndFar)
{
    ASSERT_NE(port, nullptr);
    port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                              Vector3D(0, 1, 0), 30.0f, 0.8f));
    ASSERT_TRUE(port->isPerspective());
    for (const Vector3D& at : {Vector3D(2, 1, 90), Vector3D(-30, 20, -400)})
    {
        G3D_Object* a = Add(at);
        Select({a});
        UseTool("MoveContext");
        ASSERT_STREQ(Current(), "G3DObjectMoveContext");
        const GPoint pivot = Pixel(at);
        const GPoint to(pivot.x + 60, pivot.y + 40);
        // The press lands in the pivot square: a free drag on X and Y.
        Drag(pivot, to);
        const Vector2D seen = port->getPoint(port->pointFromWorldToLocal(Shift(a)));
        EXPECT_NEAR(seen.x, to.x, 1.0) << at.z;
        EXPECT_NEAR(seen.y, to.y, 1.0) << at.z;
        EXPECT_NEAR(Shift(a).z, at.z, 1e-9);
    }
}

namespace
{
/// Keeps the lines and filled faces drawn into it, in local coordinates.
class Recorder : public GRenderer
{
public:
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color&) override
    {
        lines.push_back({a, b});
    }
    void putPolygon(GRenderablePolygon& polygon, bool, bool) override
    {
        std::vector<Vector3D> face;
        for (long i = 0; i < polygon.getCount(); ++i)
            face.push_back(polygon.at(i)->position);
        faces.push_back(face);
    }
    /// The on-screen height of the faces' vertices, in pixels.
    double ScreenHeight() const
    {
        double low = 1e30, high = -1e30;
        for (const auto& face : faces)
            for (const Vector3D& v : face)
            {
                low = std::min(low, getPoint(v).y);
                high = std::max(high, getPoint(v).y);
            }
        return high - low;
    }
    std::vector<std::pair<Vector3D, Vector3D>> lines;
    std::vector<std::vector<Vector3D>> faces;
};

double FaceArea(const std::vector<Vector3D>& face)
{
    Vector3D sum(0, 0, 0);
    for (size_t i = 1; i + 1 < face.size(); ++i)
        sum = sum + (face[i] - face[0]) * (face[i + 1] - face[0]);
    return sum.length() / 2;
}
} // namespace

TEST(Gizmo, HeadsKeepTheirSizeOnScreenAtEveryDepth)
{
    // Looking along +Y; the axes run across the view along X.
    for (const double depth : {5.0, 400.0})
    {
        Recorder r;
        r.set_resolution(GPoint(kWidth, kHeight), true);
        r.setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 0), Vector3D(0, 1, 0),
                                              Vector3D(0, 0, 1), 3.0f, 0.8f));
        const Vector3D origin(-1, depth, 0);
        CommonManipulatorContext::draw_axis(r, origin, Vector3D(1, 0, 0), RGB_Color(255, 0, 0), 0,
                                            75, 1.0f);
        ASSERT_EQ(r.lines.size(), 1u);
        ASSERT_EQ(r.faces.size(), 4u);
        const Vector2D a = r.getPoint(r.lines[0].first), b = r.getPoint(r.lines[0].second);
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 75, 1) << depth;
        // The arrow's base is 8 pixels across.
        EXPECT_NEAR(r.ScreenHeight(), 8, 0.5) << depth;
    }
}

TEST(Gizmo, EveryHeadIsWellFormedInEveryDirection)
{
    // A top view of 0.1 units a pixel.
    auto look = [](Recorder& r)
    {
        r.set_resolution(GPoint(kWidth, kHeight), true);
        r.setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                              Vector3D(0, 1, 0), 30.0f, 0.0f));
    };
    const struct
    {
        int head;
        size_t faces;
    } heads[] = {{0, 4}, {1, 6}, {2, 80}, {7, 0}};
    for (const Vector3D& d : {Vector3D(-1, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, 1),
                              Vector3D(1, 2, 2) / 3.0, Vector3D(-1, 0, 1e-20)})
    {
        // In a parallel view an axis is 75 pixel widths long in any direction.
        Recorder p;
        look(p);
        EXPECT_NEAR(
            (CommonManipulatorContext::calc_axis(p, Vector3D(1, 2, 3), d, 75) - Vector3D(1, 2, 3))
                .length(),
            75 * kPixel, 1e-9);
        for (const auto& h : heads)
        {
            Recorder q;
            look(q);
            CommonManipulatorContext::draw_axis(q, Vector3D(0, 0, 0), d, RGB_Color(0, 0, 255),
                                                h.head, 75, 1.0f);
            ASSERT_EQ(q.faces.size(), h.faces) << h.head;
            for (const auto& face : q.faces)
                EXPECT_GT(FaceArea(face), 1e-6 * kPixel * kPixel) << h.head << " " << d.x;
        }
    }
}

TEST(Gizmo, AnAxisRunningTowardsTheEyeIsShortenedToItsLengthOnScreen)
{
    Recorder r;
    r.set_resolution(GPoint(kWidth, kHeight), true);
    // A wide view, and an axis from close to the eye coming nearer sideways.
    r.setCameraInfo(
        CameraParameters_Info(Vector3D(0, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1), 3.0f, 1.5f));
    const Vector3D origin(0.4, 2, 0.1);
    const Vector3D towards = Vector3D(0.7, -0.7, 0.1).normalized();
    const double nominal = 75 * CommonManipulatorContext::PixelSize(r, origin);
    const Vector2D a = r.getPoint(origin);
    const Vector2D far = r.getPoint(origin + towards * nominal);
    ASSERT_GT(std::hypot(far.x - a.x, far.y - a.y), 80); // it would look longer
    const Vector3D end = CommonManipulatorContext::calc_axis(r, origin, towards, 75);
    const Vector2D b = r.getPoint(end);
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 75, 1.5);
    EXPECT_LT((end - origin).length(), nominal);
    // Across the view it is 75 pixels long as well, hardly shortened.
    const Vector3D across = CommonManipulatorContext::calc_axis(r, origin, Vector3D(1, 0, 0), 75);
    const Vector2D c = r.getPoint(across);
    EXPECT_NEAR(std::hypot(c.x - a.x, c.y - a.y), 75, 1.5);
    EXPECT_NEAR((across - origin).length(), nominal, 0.02 * nominal);
}

TEST_F(Tool, AnObjectThatMayNotMoveAlongZShowsTwoAxesInItsOwnFrame)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* flat = Place(new FlatThing, Vector3D(0, 0, 0));
    Select({flat});
    UseTool("MoveContext");
    auto* tool = ManipulationModeCommand::CurrentManipulator();
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->get_MC_Flag() & CommonManipulatorContext::ObjectFrame);
    tool->set_viewport(port);
    Recorder r;
    r.assignProjector(*port);
    selector.set_draw_mode(ObjectSelector::ContextDrawNormal);
    tool->do_draw(r, RendererType::Wireframe);
    selector.set_draw_mode(ObjectSelector::DrawNormal);
    // The X and Y axes with their arrows and the four sides of the pivot square.
    EXPECT_EQ(r.lines.size(), 2u + 4u);
    EXPECT_EQ(r.faces.size(), 8u);
    EXPECT_TRUE(tool->get_MC_Flag() & CommonManipulatorContext::ObjectFrame);
}

TEST_F(Tool, DirectCommandModeAndAClearedSelectionModeSelectNothing)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* a = Add(Vector3D(0, 0, 0));
    const GPoint edge = Pixel(Vector3D(-0.5, 0, 0));
    const GPoint centre = Pixel(Vector3D(0, 0, 0));
    selector.setSelectionMode(2);
    Click(edge);
    Drag(GPoint(centre.x - 30, centre.y - 30), GPoint(centre.x + 30, centre.y + 30));
    EXPECT_EQ(Selected(), 0);
    selector.setSelectionMode(3);
    Draw();
    port->direct_command(true);
    Press(edge);
    Release(edge);
    Press(GPoint(centre.x - 30, centre.y - 30));
    Move(GPoint(centre.x + 30, centre.y + 30));
    Release(GPoint(centre.x + 30, centre.y + 30));
    EXPECT_FALSE(IsSelected(a));
    port->direct_command(false);
    Click(edge);
    EXPECT_TRUE(IsSelected(a));
}
