// Drawing skeleton lines with scripted mouse and key events in the headless
// top view of the manipulation fixture (400 x 300 pixels, 0.1 units a
// pixel, looking down from z = 100; the fallback plane is z = 0): what a
// line holds when it enters the scene, the one undo step, the right-button
// menu, the keys, the pen and the surfaces.
#include "plugins/Spinecraft/SkeletonCreationContexts.h"
#include "plugins/Spinecraft/SpinecraftModule.h"

#include "app/commands/EnhancedMenu.h"
#include "app/viewports/tests/ManipulationFixture.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/viewports/VirtualTablet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace manipulationtest;

namespace
{
/// A click lands within a pixel of the point aimed at.
constexpr double kOnePixel = kPixel;

struct Drawing : Tool
{
    Drawing()
    {
        NamesMapper::InitializeFromMXM(g_hSpinecraftModule, 64500);
        UndoBuffer::SetUndoBufferSize(25);
    }
    ~Drawing() override { VirtualTablet::Set(nullptr, 0, 0, 0); }

    SkeletonCreationContext* Context()
    {
        return g_cast<SkeletonCreationContext>(ContextManager::GetCurrentContext());
    }
    /// The skeleton lines in the scene.
    std::vector<ProjectableBrokenLine3D*> Lines()
    {
        std::vector<ProjectableBrokenLine3D*> out;
        for (long i = 0; i < G3D_Object::Scene()->getCount(); ++i)
            if (auto* line = g_cast<ProjectableBrokenLine3D>(G3D_Object::Scene()->at(i)))
                out.push_back(line);
        return out;
    }
    /// The pixel of a point of the plane z = 0.
    GPoint On(double x, double y) const { return Pixel(Vector3D(x, y, 0)); }
    void RightClick(GPoint p) { contexts.onRButtonDown(MK_RBUTTON, p, port); }
    void Keys(const std::string& keys)
    {
        for (char k : keys)
            Key(unsigned(k));
    }
    static std::vector<Vector3D> Vertices(Abstract_BrokenLine3D& line)
    {
        std::vector<Vector3D> out;
        for (unsigned short i = 0; i < line.points_number(); ++i)
            out.push_back(line.make_global() * line.get_vertex(i));
        return out;
    }
};

/// The plane through a point with a normal, 40 units across, answered
/// analytically in world co-ordinates.
class Plate : public RenderableMesh
{
public:
    Plate(const Vector3D& point, const Vector3D& normal) : point(point), normal(normal) {}
    bool ray_intersects_mesh(const Vector3D& o, const Vector3D& d, Vector3D& hit, float& u,
                             float& v) override
    {
        const double facing = d & normal;
        if (facing == 0)
            return false;
        const double t = ((point - o) & normal) / facing;
        const Vector3D at = o + d * t;
        const Vector3D off = at - point;
        if (t < 0 || std::fabs(off.x) > 20 || std::fabs(off.y) > 20 || std::fabs(off.z) > 20)
            return false;
        hit = at;
        u = v = 0;
        return true;
    }
    Vector3D point, normal;
};

/// The texts of the right-button menu while it is open; it is then closed.
std::vector<std::string> gMenuTexts;
void CALLBACK NoteOpenMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    gMenuTexts.clear();
    if (HMENU open = MrvActiveMenu())
        for (int i = 0; i < ::GetMenuItemCount(open); ++i)
        {
            char text[128] = {};
            ::GetMenuStringA(open, UINT(i), text, int(sizeof text), MF_BYPOSITION);
            gMenuTexts.push_back(text);
        }
    MrvInjectKey(VK_ESCAPE, TRUE);
    MrvInjectKey(VK_ESCAPE, FALSE);
}
} // namespace

TEST_F(Drawing, ClicksThenARightClickPutOneLineWithTheirPointsIntoTheSceneInOneUndoStep)
{
    const std::vector<Vector3D> points = {{-5, 3, 0}, {2, -4, 0}, {8, 6, 0}};
    for (size_t clicks : {size_t(3), size_t(1)})
    {
        SCOPED_TRACE(testing::Message() << clicks << " clicks");
        UseTool("SkeletonCreationContext");
        ASSERT_NE(Context(), nullptr);
        undo.flush();
        const size_t before = Lines().size();
        for (size_t i = 0; i < clicks; ++i)
            Click(On(points[i].x, points[i].y));
        EXPECT_EQ(Lines().size(), before) << "nothing enters the scene before the right click";
        RightClick(On(0, 0));
        ASSERT_EQ(Lines().size(), before + 1);
        ProjectableBrokenLine3D* line = Lines().front() == Context()->get_last_committed_line()
                                            ? Lines().front()
                                            : Lines().back();
        EXPECT_EQ(line, Context()->get_last_committed_line());
        const std::vector<Vector3D> got = Vertices(*line);
        ASSERT_EQ(got.size(), clicks);
        for (size_t i = 0; i < clicks; ++i)
            ExpectNear(got[i], points[i], kOnePixel);
        EXPECT_EQ(undo.getCount(), 1);
        EXPECT_STREQ(Current(), "SkeletonCreationContext") << "the context stays";
        ASSERT_NE(Context()->get_current_line(), nullptr);
        EXPECT_EQ(Context()->get_current_line()->points_number(), 0) << "a new line is ready";
        undo.Undo();
        EXPECT_EQ(Lines().size(), before);
    }
}

TEST_F(Drawing, ARightClickWithNothingDrawnCreatesNothingAndOpensTheMenuOfTheCreationContexts)
{
    UseTool("SkeletonCreationContext");
    const size_t before = Lines().size();
    const long steps = undo.getCount();
    for (int round = 0; round < 2; ++round) // no line yet, then an empty one
    {
        SCOPED_TRACE(round);
        gMenuTexts.clear();
        ::SetTimer(nullptr, 0, 0, &NoteOpenMenu);
        RightClick(On(1, 1));
        EXPECT_EQ(Lines().size(), before);
        EXPECT_EQ(undo.getCount(), steps);
        ASSERT_GE(gMenuTexts.size(), 3u);
        const std::vector<std::string> last(gMenuTexts.end() - 3, gMenuTexts.end());
        EXPECT_EQ(last, (std::vector<std::string>{"New Free Skeleton", "New Surface Skeleton",
                                                  "New Road Template"}));
    }
    // Without a menu, or with one, modify_menu tells whether it added.
    EXPECT_FALSE(Context()->modify_menu(nullptr));
    GEnhancedMenu menu;
    menu.Attach(::CreatePopupMenu());
    EXPECT_TRUE(Context()->modify_menu(&menu));
    // The selection's twelve entries, then the creation menu's four.
    EXPECT_EQ(::GetMenuItemCount(menu.GetSafeHmenu()), 12 + 4);
}

TEST_F(Drawing, BackspaceTakesNodesFromTheEndAndShiftedMovesAddNothing)
{
    UseTool("SkeletonCreationContext");
    for (double x : {1.0, 2.0, 3.0})
        Click(On(x, 0));
    ProjectableBrokenLine3D* line = Context()->get_current_line();
    ASSERT_NE(line, nullptr);
    const struct
    {
        unsigned key;
        int count;
    } steps[] = {{8, 2}, {8, 1}, {8, 0}, {8, 0}};
    for (const auto& s : steps)
    {
        Key(s.key);
        EXPECT_EQ(line->points_number(), s.count);
    }
    // A press adds one vertex; dragging adds one per move, Shift none and
    // leaves the rubber band where it was.
    Draw();
    Press(On(1, 1));
    Move(On(2, 1));
    EXPECT_EQ(line->points_number(), 2);
    const Vector3D band = Context()->get_creator().current_point;
    {
        Held shift{VK_SHIFT};
        Move(On(4, 4));
        Move(On(5, 5));
    }
    EXPECT_EQ(line->points_number(), 2);
    ExpectNear(Context()->get_creator().current_point, band);
    Release(On(2, 1));
}

TEST_F(Drawing, PenDepthMovesInStepsAndStopsAtItsLimits)
{
    UseTool("SkeletonCreationContext");
    const struct
    {
        const char* keys;
        double depth;
    } cases[] = {
        {"ZZZZZZZZZZZ", 1000}, {"CCCCCCCCCC", -1000}, {"CCCCCCCCCCC", -1000},
        {"ZZZX", 0},           {"ZZZC", 200},         {"", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        Key('X');
        Keys(c.keys);
        EXPECT_EQ(Context()->get_pen_depth(), c.depth);
    }
}

TEST_F(Drawing, APenMovesTheNodeAlongTheViewAndLiftingAPressedPenEndsTheLine)
{
    UseTool("SkeletonCreationContext");
    // Without a pen the depth has no effect.
    Keys("ZZZ");
    Click(On(2, 2));
    ExpectNear(Context()->get_creator().current_point, Vector3D(2, 2, 0), kOnePixel);
    Key(27);
    const size_t before = Lines().size();

    VirtualTablet::Set(port, 1, 0.5, 0);
    Click(On(1, 1));
    // 300 a unit of pressure, half pressed: 150 further along the view.
    ExpectNear(Context()->get_creator().current_point, Vector3D(1, 1, -150), kOnePixel);
    EXPECT_EQ(Context()->get_pen_pressure(), 0.5);
    EXPECT_EQ(Lines().size(), before + 1) << "lifting the pressed pen ended the line";

    VirtualTablet::Set(port, 1, 0, 0);
    Click(On(3, 3));
    EXPECT_EQ(Lines().size(), before + 1) << "a stroke without pressure leaves it open";
    ASSERT_NE(Context()->get_current_line(), nullptr);
    EXPECT_EQ(Context()->get_current_line()->points_number(), 1);
}

TEST_F(Drawing, SurfacesArePickedInSurfaceModeAndTheStuckContextOnlyInATopView)
{
    // A floor at z = -4.5 that the top view sees, a wall at y = -3 that the
    // front view sees.
    doc->insert(new Plate(Vector3D(0, 0, -4.5), Vector3D(0, 0, 1)));
    doc->insert(new Plate(Vector3D(0, -3, -5), Vector3D(0, 1, 0)));
    const CameraParameters_Info top = port->getCameraInfo();
    const CameraParameters_Info front(Vector3D(0, -100, -5), Vector3D(0, 1, 0), Vector3D(0, 0, 1),
                                      float(kHeight * kPixel), 0.0f);
    const struct
    {
        const char* context;
        bool topView, pressL;
        double along; ///< the picked point's co-ordinate along the view
    } cases[] = {
        {"SkeletonCreationContext", true, false, 0},   // the fallback plane
        {"SkeletonCreationContext", true, true, -4.5}, // L: the floor
        {"SkeletonCreationContext", false, true, -3},  // L: the wall
        {"StuckSkeletonCreationContext", true, false, -4.5},
        {"StuckSkeletonCreationContext", false, true, 0}, // front view: the plane
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.context << (c.topView ? " top" : " front") << (c.pressL ? " L" : ""));
        port->setCameraInfo(c.topView ? top : front);
        UseTool(c.context);
        if (c.pressL)
            Key('L');
        Click(GPoint(kWidth / 2, kHeight / 2));
        const Vector3D p = Context()->get_creator().current_point;
        EXPECT_NEAR(c.topView ? p.z : p.y, c.along, 1e-6);
        Key(27);
        if (c.pressL)
            Key('L');
    }
}

TEST_F(Drawing, ALineDestroyedElsewhereIsNeverTouchedAgain)
{
    UseTool("SkeletonCreationContext");
    Click(On(1, 1));
    ProjectableBrokenLine3D* line = Context()->get_current_line();
    ASSERT_NE(line, nullptr);
    line->getMetaClass()->destroyObject(line);
    EXPECT_EQ(Context()->get_current_line(), nullptr);
    const size_t before = Lines().size();
    Key(8);
    Key(27); // would commit the destroyed line
    EXPECT_EQ(Lines().size(), before);
    Click(On(2, 2));
    ASSERT_NE(Context()->get_current_line(), nullptr);
    EXPECT_EQ(Context()->get_current_line()->points_number(), 1) << "a new line begins";
}

TEST_F(Drawing, TheCreatorsMakeTheirContextsCurrentAndCreateNoObject)
{
    const struct
    {
        const char* creator;
        const char* context;
        const char* text;
    } cases[] = {
        {"SkeletonLineCreator", "SkeletonCreationContext", "Free Skeleton Line"},
        {"StuckSkeletonLineCreator", "StuckSkeletonCreationContext", "Surface Skeleton Line"},
        {"RoadTemplateCreator", "RoadTemplateCreationContext", "Road Template"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.creator);
        UseTool("SelectionContext");
        GRTTIObject* built = GMetaClass::BuildByName(c.creator);
        auto* creator = built ? g_cast<G3D_Creator>(built) : nullptr;
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(creator->getObjectType(), 3);
        GString name;
        creator->menu_name(name);
        EXPECT_STREQ(name.c_str(), c.text);
        const long children = G3D_Object::Scene()->getCount();
        creator->create_it();
        EXPECT_STREQ(Current(), c.context);
        EXPECT_EQ(G3D_Object::Scene()->getCount(), children);
        creator->getMetaClass()->destroyObject(creator);
    }
    // The road context builds road templates.
    UseTool("RoadTemplateCreationContext");
    Click(On(1, 1));
    Click(On(3, 1));
    RightClick(On(0, 0));
    bool road = false;
    for (ProjectableBrokenLine3D* line : Lines())
        road = road || g_cast<RoadTemplateLine>(line) != nullptr;
    EXPECT_TRUE(road);
}
