// The creation tools in the headless top view of the manipulation fixture
// (400 x 300 pixels, 0.1 scene units a pixel, looking down from z = 100):
// where a press puts the new object, what a click and a drag of the aiming
// tools create, one undo step for a camera and its target, the right button
// and Esc, and the axes drawn during a drag.
#include "app/viewports/CreationContexts.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <tuple>

using namespace manipulationtest;

namespace
{
struct Creating : Tool
{
    std::vector<G3D_Object*> Children()
    {
        std::vector<G3D_Object*> out;
        for (long i = 0; i < G3D_Object::Scene()->getCount(); ++i)
            out.push_back(G3D_Object::Scene()->at(i));
        return out;
    }
    CreateObjectContext* Context()
    {
        return g_cast<CreateObjectContext>(ContextManager::GetCurrentContext());
    }
    /// The pixel at (dx, dy) pixels from the centre of the view.
    static GPoint At(int dx, int dy) { return GPoint(kWidth / 2 + dx, kHeight / 2 + dy); }
};

/// Keeps the colours of the lines drawn.
class LineColours : public GRenderer
{
public:
    void putLine(const Vector3D&, const Vector3D&, const RGB_Color& c) override
    {
        colours.insert(std::make_tuple(c.red, c.green, c.blue));
    }
    void putPolygon(GRenderablePolygon&, bool, bool) override {}
    std::set<std::tuple<int, int, int>> colours;
};
} // namespace

TEST_F(Creating, AClickPutsAPointLightOnTheHorizontalPlaneThroughTheFarPointInOneUndoStep)
{
    // The far point lies at the depth of the lowest scene corner (or 4
    // below the origin); the depth from the view plane at z = 100 is cut to
    // whole units.
    const struct
    {
        bool cube;   ///< a cube of side 1 about (0, 0, -7.3)
        int dx, dy;  ///< the click from the view's centre, pixels
        Vector3D at; ///< where the light stands
        const char* label;
    } cases[] = {
        {false, 0, 0, Vector3D(0, 0, -4), "Point_Light_0"},
        {false, 50, -50, Vector3D(5, 5, -4), "Point_Light_1"},
        {true, -30, 20, Vector3D(-3, -2, -7), "Point_Light_2"}, // 107.8 cut to 107
    };
    UseTool("CreatePointLightContext");
    ASSERT_STREQ(Current(), "CreatePointLightContext");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (c.cube)
            Add(Vector3D(0, 0, -7.3));
        const size_t before = Children().size();
        const long steps = undo.getCount();
        Click(At(c.dx, c.dy));
        ASSERT_EQ(Children().size(), before + 1);
        auto* light = g_cast<UniformLightSource3D>(Children().front());
        ASSERT_NE(light, nullptr);
        EXPECT_STREQ(light->get_label(), c.label);
        EXPECT_EQ(light->getLightType(), UniformLightSource3D::Point);
        EXPECT_FALSE(light->auxiliary());
        EXPECT_EQ(light->target()->get_owner(), nullptr) << "no target for a point light";
        ExpectNear(Shift(light), c.at, 1e-9);
        EXPECT_EQ(undo.getCount(), steps + 1);
        EXPECT_STREQ(Current(), "CreatePointLightContext") << "the tool stays";
    }
    const G3D_Object* last = Children().front();
    const size_t all = Children().size();
    undo.Undo();
    EXPECT_EQ(Children().size(), all - 1);
    for (G3D_Object* o : Children())
        EXPECT_NE(o, last);
}

// The flip board of the creation bar is named as the Create menu's are.
TEST_F(Creating, AClickMakesANamedFlipBoard)
{
    UseTool("CreateFlipBoardContext");
    ASSERT_STREQ(Current(), "CreateFlipBoardContext");
    const size_t before = Children().size();
    Click(At(0, 0));
    ASSERT_EQ(Children().size(), before + 1);
    const G3D_Object* board = Children().front();
    ASSERT_STREQ(board->getClassName(), "FlipBoard");
    EXPECT_STREQ(board->get_label(), "FlipBoard0");
}

TEST_F(Creating, ACameraNeedsADragOfTenPixelsAndComesWithItsTargetAtTheRelease)
{
    const struct
    {
        int dx, dy;
        bool created;
    } cases[] = {
        {0, 0, false}, {9, 9, false}, {-9, 0, false}, {10, 0, true}, {0, -10, true}, {40, 30, true},
    };
    UseTool("CreateCameraContext");
    ASSERT_STREQ(Current(), "CreateCameraContext");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        const size_t before = Children().size();
        const long steps = undo.getCount();
        const GPoint from = At(-20, 10), to = At(-20 + c.dx, 10 + c.dy);
        Drag(from, to);
        EXPECT_EQ(Context()->object_under_creation(), nullptr);
        if (!c.created)
        {
            EXPECT_EQ(Children().size(), before);
            EXPECT_EQ(undo.getCount(), steps);
            continue;
        }
        ASSERT_EQ(Children().size(), before + 2);
        EXPECT_EQ(undo.getCount(), steps + 1);
        auto* camera = g_cast<Camera>(Children().front());
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(Children()[1], camera->target());
        EXPECT_FALSE(camera->auxiliary());
        EXPECT_FALSE(camera->target()->auxiliary());
        // The target under the release, the camera one focus distance from
        // the press point towards the world origin.
        const Vector3D press(-2, -1, -4);
        ExpectNear(camera->target()->get_target(),
                   Vector3D(0.1 * (-20 + c.dx), -0.1 * (10 + c.dy), -4), 1e-9);
        ExpectNear(camera->get_center(),
                   press - press.normalized() * double(camera->get_focus_distance()), 1e-4);

        undo.Undo();
        EXPECT_EQ(Children().size(), before) << "one step takes both";
        undo.Redo();
        EXPECT_EQ(Children().size(), before + 2);
    }
}

TEST_F(Creating, TheRightButtonDuringADragLeavesTheSceneAsItWas)
{
    for (const char* tool : {"CreateCameraContext", "CreatePointLightContext",
                             "CreateSpotLightContext", "CreateParallelLightContext"})
    {
        SCOPED_TRACE(tool);
        UseTool(tool);
        ASSERT_STREQ(Current(), tool);
        const std::vector<G3D_Object*> before = Children();
        Draw();
        Press(At(0, 0));
        EXPECT_GT(Children().size(), before.size()) << "the new object stands in the scene";
        ASSERT_NE(Context()->object_under_creation(), nullptr);
        EXPECT_TRUE(Context()->object_under_creation()->auxiliary());
        Move(At(30, 30));
        contexts.onRButtonDown(MK_RBUTTON, At(30, 30), port);
        Release(At(30, 30));
        EXPECT_EQ(Children(), before);
        EXPECT_EQ(undo.getCount(), 0);
        EXPECT_STREQ(Current(), tool);
    }
}

TEST_F(Creating, EscIsIgnoredDuringADragAndLeavesTheToolAfterIt)
{
    UseTool("CreateSpotLightContext");
    Draw();
    Press(At(0, 0));
    Key(27);
    EXPECT_STREQ(Current(), "CreateSpotLightContext");
    Move(At(0, 40));
    Release(At(0, 40));
    ASSERT_EQ(undo.getCount(), 1);
    auto* light = g_cast<UniformLightSource3D>(Children().front());
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->get_label(), "Spot_Light0");
    EXPECT_EQ(light->getLightType(), UniformLightSource3D::Spot);
    Key(27);
    EXPECT_STREQ(Current(), "SelectionContext");

    // The right button when idle goes back to the tool before.
    UseTool("CreatePointLightContext");
    contexts.onRButtonDown(MK_RBUTTON, At(0, 0), port);
    EXPECT_STREQ(Current(), "SelectionContext");
}

TEST_F(Creating, TheThreeAxesAreDrawnOnlyDuringTheDrag)
{
    UseTool("CreatePointLightContext");
    const std::set<std::tuple<int, int, int>> axes = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    auto draw = [&]
    {
        LineColours lines;
        lines.setProjectorInfo(port->getProjectorInfo());
        Context()->do_draw(lines, RendererType::Wireframe);
        return lines.colours;
    };
    EXPECT_TRUE(draw().empty());
    Draw();
    Press(At(10, 10));
    EXPECT_EQ(draw(), axes);
    Release(At(10, 10));
    EXPECT_TRUE(draw().empty());
}

TEST_F(Creating, AnObjectItsSceneDestroysDuringTheDragIsForgotten)
{
    // As when the document closes while the button is held.
    UseTool("CreateCameraContext");
    Draw();
    Press(At(0, 0));
    auto* camera = g_cast<Camera>(Context()->object_under_creation());
    ASSERT_NE(camera, nullptr);
    ViewTarget* target = camera->target();
    G3D_Object::Scene()->remove(target);
    G3D_Object::Scene()->remove(camera);
    GStreamable::destroy(camera); // and its target, out of the tree now
    const size_t before = Children().size();
    Move(At(40, 40));
    Release(At(40, 40));
    EXPECT_EQ(Context()->object_under_creation(), nullptr);
    EXPECT_EQ(Children().size(), before);
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(Creating, TheViewTypeChoosesThePlaneThroughTheFarPoint)
{
    // Each view looks at the origin from 100 away; the empty scene's depth
    // is the box of 4 about the origin, so the plane lies 4 beyond it.
    const struct
    {
        const char* name;
        Vector3D eye, direction, up;
        int axis;     ///< the coordinate the plane fixes: 0 x, 1 y, 2 z
        double value; ///< its value there
    } cases[] = {
        {"front", {0, -100, 0}, {0, 1, 0}, {0, 0, 1}, 1, 4},
        {"back", {0, 100, 0}, {0, -1, 0}, {0, 0, 1}, 1, -4},
        {"left", {-100, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0, 4},
        {"right", {100, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 0, -4},
        {"top", {0, 0, 100}, {0, 0, -1}, {0, 1, 0}, 2, -4},
        {"bottom", {0, 0, -100}, {0, 0, 1}, {0, 1, 0}, 2, 4},
    };
    UseTool("CreatePointLightContext");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        port->setCameraInfo(
            CameraParameters_Info(c.eye, c.direction, c.up, float(kHeight * kPixel), 0.0f));
        const GPoint pixel = At(37, -23);
        Click(pixel);
        auto* light = g_cast<UniformLightSource3D>(Children().front());
        ASSERT_NE(light, nullptr);
        const Vector3D at = Shift(light);
        const double fixed[] = {at.x, at.y, at.z};
        EXPECT_NEAR(fixed[c.axis], c.value, 1e-9);
        // And under the mouse.
        const GPoint back = Pixel(at);
        EXPECT_LE(std::abs(back.x - pixel.x), 1);
        EXPECT_LE(std::abs(back.y - pixel.y), 1);
        undo.Undo(); // the next view sees the same empty scene
    }
}
