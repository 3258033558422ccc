// Scaling and turning with the mouse and keys in the headless top view of
// the manipulation fixture (400 x 300 pixels, 0.1 scene units a pixel): a
// vertical drag scales by the growth of one pixel of the object's box on
// screen per pixel of motion, never below 2 pixels, about the object's own
// centre along its own axes; a drag across the whole view turns by π about
// the object's own or the world's axis through its centre; groups turn
// rigidly about their centre; items that allow only some axes keep them.
#include "app/viewports/ManipulationCommands.h"
#include "app/viewports/RotateContexts.h"
#include "app/viewports/ScaleContexts.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/module/Scene3DMeta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace manipulationtest;

namespace
{
/// Objects whose items scale only uniformly, and objects whose items turn
/// only about Z (as a vista point's do).
class EvenThing : public Cube
{
public:
    G_DECLARE_META()
};
class EvenItem : public G3DObjectSelectorItem
{
public:
    EvenItem() { scale_restrictions = UniformOnly; }
    G_DECLARE_META()
};
class UprightThing : public Cube
{
public:
    G_DECLARE_META()
};
class UprightItem : public G3DObjectSelectorItem
{
public:
    UprightItem() { rotate_restrictions = AxisZ; }
    G_DECLARE_META()
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(EvenThing, Cube, &::GDefaultBuilder<EvenThing>)
G_IMPLEMENT_META(EvenItem, G3DObjectSelectorItem, &g_hAppModule)
G3D_IMPLEMENT_ANIMATABLE_META(UprightThing, Cube, &::GDefaultBuilder<UprightThing>)
G_IMPLEMENT_META(UprightItem, G3DObjectSelectorItem, &g_hAppModule)

namespace
{
const ObjectSelectorItemRegistrator gEvenItems(EvenItem::gMetaClass_, EvenThing::gMetaClass_);
const ObjectSelectorItemRegistrator gUprightItems(UprightItem::gMetaClass_,
                                                  UprightThing::gMetaClass_);

const double kPi = std::acos(-1.0);

/// The world length of the object's own axis i.
double Edge(G3D_Object* o, int i)
{
    const Vector3D axes[3] = {Vector3D::gEx, Vector3D::gEy, Vector3D::gEz};
    return (o->make_global() & axes[i]).length();
}

/// The world image of a point of the object's own frame.
Vector3D World(G3D_Object* o, const Vector3D& local)
{
    return o->make_global() * local;
}

/// The corners of the cube, its centre and one odd point, in its frame.
const Vector3D kProbes[] = {Vector3D(-0.5, -0.5, -0.5), Vector3D(0.5, 0.5, 0.5),
                            Vector3D(0.5, -0.5, 0.5), Vector3D(0.2, 0.1, -0.3)};

/// p turned by π about the line through c along the unit vector u.
Vector3D HalfTurn(const Vector3D& p, const Vector3D& c, const Vector3D& u)
{
    const Vector3D d = p - c;
    return c + u * (2 * (d & u)) - d;
}

struct Scaling : Tool
{
    /// The extents the scale tool measures on the object's world box, in
    /// pixels: from the box's first corner, each edge's length added along
    /// all three axes.
    Vector3D Measured(G3D_Object* o)
    {
        GBox box = o->bounding_box();
        box.modify(o->make_global());
        const Vector3D a = box.get_vertex(0);
        const double lengths[3] = {box.getXlen(), box.getYlen(), box.getZlen()};
        double n[3];
        for (int i = 0; i < 3; ++i)
        {
            const Vector3D b = a + Vector3D(lengths[i], lengths[i], lengths[i]);
            // A top view: screen x and y are the world's, 10 pixels a unit.
            n[i] = std::hypot(b.x - a.x, b.y - a.y) / kPixel;
        }
        return Vector3D(n[0], n[1], n[2]);
    }
    /// Presses at `from` and moves by dy pixels in steps of `step`.
    void DragDown(GPoint from, int dy, int step)
    {
        Draw();
        Press(from);
        for (int y = step; std::abs(y) <= std::abs(dy); y += step)
            Move(GPoint(from.x, from.y + y));
        Release(GPoint(from.x, from.y + dy));
    }
};

/// The manipulation command last recorded, or its child.
G3DObjectManipulationCommand* LastRecorded(UndoBuffer& undo, int child = -1)
{
    AbstractCommand* top = undo.get_command(undo.get_current());
    if (top && child >= 0)
        top = top->at(child);
    return top ? g_cast<G3DObjectManipulationCommand>(top) : nullptr;
}
} // namespace

TEST_F(Scaling, OneEventTenPixelsDownShrinksByTheGrowthOfTheLargestExtent)
{
    ASSERT_NE(port, nullptr);
    // A box 100, 50 and 25 pixels across its diagonal from above.
    const double side = 10 / std::sqrt(2.0);
    G3D_Object* a = Add(Vector3D(2, 1, 0));
    a->add_loc_matr(Matrix3D::scale(side, side / 2, side / 4));
    ASSERT_NEAR(Measured(a).x, 100, 1e-9);
    Select({a});
    UseTool("ScaleContext");
    ASSERT_STREQ(Current(), "G3DObjectScaleContext");
    const int steps = undo.get_current();
    // The press lands on the pivot square: all three axes scale.
    DragDown(Pixel(Vector3D(2, 1, 0)), 10, 10);
    const double f = std::pow(100.0 / 102.0, 10);
    EXPECT_NEAR(Edge(a, 0), side * f, 1e-9);
    EXPECT_NEAR(Edge(a, 1), side / 2 * f, 1e-9);
    EXPECT_NEAR(Edge(a, 2), side / 4 * f, 1e-9);
    ExpectNear(Shift(a), Vector3D(2, 1, 0));
    EXPECT_EQ(undo.get_current(), steps + 1);
    ASSERT_NE(LastRecorded(undo), nullptr);
    EXPECT_EQ(LastRecorded(undo)->get_flags(), unsigned(G3DObjectManipulationCommand::Scale));
}

TEST_F(Scaling, HandlesFlagsAndTheUniformRestrictionChooseTheAxes)
{
    ASSERT_NE(port, nullptr);
    const struct
    {
        bool uniformItem;
        short flags;
        int handle; // 0 the pivot square, else the axis bit
        bool scaled[3];
    } cases[] = {
        {false, 0x707, 0, {true, true, true}},  {false, 0x707, 2, {false, true, false}},
        {false, 0x705, 0, {true, false, true}}, {true, 0x707, 2, {true, true, true}},
        {true, 0x701, 0, {true, true, true}},
    };
    double x = -14;
    for (const auto& c : cases)
    {
        const Vector3D at(x, 0, 0);
        x += 7;
        G3D_Object* o = c.uniformItem ? Place(new EvenThing, at) : Add(at);
        Select({o});
        UseTool("ScaleContext");
        auto* tool = g_cast<CommonScaleContext>(ContextManager::GetCurrentContext());
        ASSERT_NE(tool, nullptr);
        tool->add_MC_Flag(0x707, false);
        tool->add_MC_Flag(c.flags, true);
        const GPoint pivot = Pixel(at);
        // The X handle runs right of the pivot, the Y handle up.
        const GPoint from = c.handle == 2 ? GPoint(pivot.x, pivot.y - 40) : pivot;
        DragDown(from, -6, -3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Edge(o, i) > 1 + 1e-9, c.scaled[i])
                << c.uniformItem << " " << c.flags << " " << c.handle << " axis " << i;
        if (c.scaled[0] && c.scaled[1] && c.scaled[2])
            EXPECT_NEAR(Edge(o, 0), Edge(o, 2), 1e-12);
    }
}

TEST_F(Scaling, ShrinkingStopsAtTwoPixelsOnTheObjectWhereverItIsMovedAndTurned)
{
    ASSERT_NE(port, nullptr);
    // Turned a quarter about Z: its own X runs up the screen.
    G3D_Object* a = Add(Vector3D(-6, 4, 1));
    a->add_loc_matr(Matrix3D::rot(Vector3D(0, 0, 1), kPi / 2));
    const Vector3D centre = World(a, a->get_center());
    Select({a});
    UseTool("ScaleContext");
    ASSERT_STREQ(Current(), "G3DObjectScaleContext");
    const GPoint pivot = Pixel(Vector3D(-6, 4, 1));
    DragDown(GPoint(pivot.x, pivot.y - 40), 60, 1);
    // Its own X shrank until one more pixel's step would leave it at 2
    // pixels or less; the others stayed.
    const Vector3D n = Measured(a);
    EXPECT_GT(n.x, 2);
    EXPECT_LE(n.x * n.y / (n.y + 2), 2);
    EXPECT_NEAR(Edge(a, 1), 1, 1e-9);
    EXPECT_NEAR(Edge(a, 2), 1, 1e-9);
    ExpectNear(World(a, a->get_center()), centre);
    // Enlarging from there works.
    const double small = Edge(a, 0);
    DragDown(GPoint(pivot.x, pivot.y - 40), -5, -5);
    EXPECT_GT(Edge(a, 0), small);
    ExpectNear(World(a, a->get_center()), centre);
}

TEST_F(Scaling, ArrowKeysStepByOnePixelsGrowthAndAGroupRecordsItsPivotMove)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* a = Add(Vector3D(0, 0, 0));
    Select({a});
    UseTool("ScaleContext");
    // Default flags: Right enlarges uniformly by one pixel's growth of the
    // cube's 14.14-pixel diagonal, Up shrinks by it.
    const double n = 10 * std::sqrt(2.0), s = (n + 2) / n;
    Key(VK_RIGHT);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Edge(a, i), s, 1e-9);
    Key(VK_UP);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Edge(a, i), s * (s * n) / (s * n + 2), 1e-9);

    G3D_Object* b = Add(Vector3D(4, 0, 0));
    Select({a, b});
    UseTool("ScaleContext");
    ASSERT_STREQ(Current(), "GroupScaleContext");
    auto* group = g_cast<GroupScaleContext>(ContextManager::GetCurrentContext());
    ASSERT_TRUE(group->uses_group_pivot());
    const Vector3D before[2] = {Shift(a), Shift(b)};
    Key(VK_RIGHT);
    // About the group's centre the objects move apart: type 3.
    EXPECT_GT(Shift(b).x - Shift(a).x, before[1].x - before[0].x);
    ASSERT_NE(LastRecorded(undo, 0), nullptr);
    EXPECT_EQ(LastRecorded(undo, 0)->get_flags(), unsigned(G3DObjectManipulationCommand::Scale |
                                                           G3DObjectManipulationCommand::Position));
    Key(VK_TAB);
    EXPECT_FALSE(group->uses_group_pivot());
    const Vector3D placed[2] = {Shift(a), Shift(b)};
    Key(VK_RIGHT);
    ExpectNear(Shift(a), placed[0]);
    ExpectNear(Shift(b), placed[1]);
    EXPECT_EQ(LastRecorded(undo, 1)->get_flags(), unsigned(G3DObjectManipulationCommand::Scale));
    Key(VK_TAB);
}

TEST_F(Tool, AFullWidthDragTurnsHalfAroundTheOwnOrTheWorldAxisThroughTheCentre)
{
    ASSERT_NE(port, nullptr);
    const struct
    {
        bool tab;
        bool ownAxis;
        Vector3D at;
    } cases[] = {{false, true, Vector3D(3, 2, 1)}, {true, false, Vector3D(-3, -2, 1)}};
    for (const auto& c : cases)
    {
        // Tilted about X, so that its own Z is not the world's, and its
        // centre off its origin.
        G3D_Object* a = Add(c.at);
        a->add_loc_matr(Matrix3D::rot(Vector3D(1, 0, 0), 0.6));
        a->set_center(Vector3D(0.2, 0, 0));
        Select({a});
        UseTool("RotateContext");
        ASSERT_STREQ(Current(), "G3DObjectRotateContext");
        if (c.tab)
            Key(VK_TAB);
        const Vector3D axis =
            c.ownAxis ? (a->make_global() & Vector3D::gEz).normalized() : Vector3D::gEz;
        const Vector3D centre = World(a, a->get_center());
        std::vector<Vector3D> expected;
        for (const Vector3D& p : kProbes)
            expected.push_back(HalfTurn(World(a, p), centre, axis));
        // Vertical motion turns nothing with Z alone free.
        const GPoint pivot = Pixel(centre);
        Draw();
        Press(pivot);
        Move(GPoint(pivot.x + kWidth / 2, pivot.y + 37));
        Move(GPoint(pivot.x + kWidth, pivot.y + 37));
        Release(GPoint(pivot.x + kWidth, pivot.y + 37));
        for (size_t i = 0; i < expected.size(); ++i)
            ExpectNear(World(a, kProbes[i]), expected[i], 1e-6);
        if (c.tab)
            Key(VK_TAB);
    }
}

TEST_F(Tool, AChildTurnsAboutItsWorldCentreAndItsParentStays)
{
    ASSERT_NE(port, nullptr);
    auto* parent = new G3D_Group;
    doc->insert(parent);
    parent->set_loc_matr(Matrix3D::shift(Vector3D(2, -1, 0)) *
                         Matrix3D::rot(Vector3D(0, 1, 1).normalized(), 0.8) *
                         Matrix3D::scale(1.5, 1.5, 1.5));
    const Matrix3D parentBefore = parent->get_loc_matr();
    G3D_Object* child = Add(Vector3D(1, 0.5, 0), parent);
    Select({child});
    UseTool("RotateContext");
    ASSERT_STREQ(Current(), "G3DObjectRotateContext");
    Key(VK_TAB); // the world's axes
    const Vector3D centre = World(child, child->get_center());
    std::vector<Vector3D> expected;
    for (const Vector3D& p : kProbes)
        expected.push_back(HalfTurn(World(child, p), centre, Vector3D::gEz));
    const GPoint pivot = Pixel(centre);
    Draw();
    Press(pivot);
    Move(GPoint(pivot.x - kWidth, pivot.y));
    Release(GPoint(pivot.x - kWidth, pivot.y));
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectNear(World(child, kProbes[i]), expected[i], 1e-6);
    EXPECT_TRUE(parent->get_loc_matr() == parentBefore);
    Key(VK_TAB);
}

TEST_F(Tool, AGroupTurnsRigidlyAboutItsPivotOrEachObjectInPlace)
{
    ASSERT_NE(port, nullptr);
    G3D_Object* objects[3] = {Add(Vector3D(-3, 0, 0)), Add(Vector3D(2, 2, 0)),
                              Add(Vector3D(1, -4, 0))};
    objects[1]->add_loc_matr(Matrix3D::rot(Vector3D(1, 0, 0), kPi / 2));
    Select({objects[0], objects[1], objects[2]});
    UseTool("RotateContext");
    ASSERT_STREQ(Current(), "GroupRotateContext");
    auto* tool = g_cast<GroupRotateContext>(ContextManager::GetCurrentContext());
    // The centre of the box around the three cubes.
    const Vector3D pivot(-0.5, -1, 0);
    const double step = double(tool->get_angle_sensitivity()) / kHeight;
    auto turned = [&](const Vector3D& p)
    {
        const Vector3D d = p - pivot;
        return pivot + Vector3D(d.x * std::cos(step) - d.y * std::sin(step),
                                d.x * std::sin(step) + d.y * std::cos(step), d.z);
    };
    std::vector<Vector3D> expected;
    for (G3D_Object* o : objects)
        for (const Vector3D& p : kProbes)
            expected.push_back(turned(World(o, p)));
    const struct
    {
        bool groupPivot;
        unsigned long type;
    } cases[] = {{true, 5}, {false, 4}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(tool->uses_group_pivot(), c.groupPivot);
        const Vector3D centres[3] = {Shift(objects[0]), Shift(objects[1]), Shift(objects[2])};
        Key(VK_RIGHT);
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_NE(LastRecorded(undo, k), nullptr);
            EXPECT_EQ(LastRecorded(undo, k)->get_flags(), c.type);
            if (c.groupPivot)
                for (size_t i = 0; i < std::size(kProbes); ++i)
                    ExpectNear(World(objects[k], kProbes[i]), expected[size_t(k) * 4 + i], 1e-9);
            else
                ExpectNear(Shift(objects[k]), centres[k]);
        }
        Key(VK_TAB);
    }
    // Tab during a drag leaves the switch alone.
    Draw();
    Press(Pixel(pivot));
    Key(VK_TAB);
    Release(Pixel(pivot));
    EXPECT_TRUE(tool->uses_group_pivot());
}

TEST_F(Tool, ArrowKeysNeverTiltAnObjectThatTurnsOnlyAboutZ)
{
    ASSERT_NE(port, nullptr);
    // X and Y are freed while an object that may turn every way is selected.
    G3D_Object* free = Add(Vector3D(-4, 0, 0));
    Select({free});
    UseTool("RotateContext");
    auto* tool = g_cast<CommonRotateContext>(ContextManager::GetCurrentContext());
    ASSERT_NE(tool, nullptr);
    const short flags = tool->get_MC_Flag();
    tool->add_MC_Flag(CommonManipulatorContext::FreeAxes, true);
    Key(VK_UP);
    EXPECT_GT((free->make_global() & Vector3D::gEz).z, 1 - 1e-3);
    EXPECT_LT((free->make_global() & Vector3D::gEz).z, 1 - 1e-6);

    G3D_Object* upright = Place(new UprightThing, Vector3D(4, 0, 0));
    Select({upright});
    UseTool("RotateContext");
    ASSERT_EQ(ContextManager::GetCurrentContext(), tool);
    for (short free_axes : {short(CommonManipulatorContext::FreeAxes), short(0x4)})
    {
        tool->add_MC_Flag(CommonManipulatorContext::FreeAxes, false);
        tool->add_MC_Flag(free_axes, true);
        for (unsigned key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})
        {
            Key(key);
            ExpectNear(upright->make_global() & Vector3D::gEz, Vector3D::gEz, 1e-12);
        }
    }
    // With Z alone free, Right and Left turn about Z by one pixel's angle.
    const Vector3D x0 = upright->make_global() & Vector3D::gEx;
    Key(VK_RIGHT);
    const Vector3D x1 = upright->make_global() & Vector3D::gEx;
    EXPECT_NEAR(x0 ^ x1, kPi / kHeight, 1e-6);
    tool->add_MC_Flag(0x7, false);
    tool->add_MC_Flag(short(flags & 0x7), true);
}
