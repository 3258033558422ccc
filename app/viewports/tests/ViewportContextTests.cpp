// The view navigation tools: each drag changes the view port's camera by
// its rule (checked against values worked out by hand), leaves one step in
// the view port's own buffer and none in the scene's, and a drag that
// changed nothing leaves none; a press the current tool refuses with the
// tools' modifier keys is taken for one drag and the tool comes back.
#include "app/viewports/ViewportContexts.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using manipulationtest::Held;
using manipulationtest::Tool;

namespace
{
constexpr double kViewportDegree = std::numbers::pi / 180;

// The angle is the full field of view in radians. The rows differ in it alone; eye, direction and
// height stay the same.
CameraParameters_Info Perspective(float angle)
{
    return CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1), Vector3D(0, 1, 0), 30.0f,
                                 angle);
}

void ExpectViewportNear(const Vector3D& got, const Vector3D& want, double tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}
} // namespace

// Rows share one port and one undo buffer, but each sets its own size and camera first, so no row
// depends on the view the previous one left.
TEST_F(Tool, EachNavigationDragChangesTheViewByItsRuleAsOneStepOfTheViewPort)
{
    ASSERT_NE(port, nullptr);
    const CameraParameters_Info parallel = port->getCameraInfo();
    struct Row
    {
        const char* what;
        const char* tool;
        CameraParameters_Info start;
        GPoint size, from, to;
        // How many steps the drag adds to the port's buffer: 1, or 0 where the drag must be
        // ignored.
        int steps;
        std::function<void(const CameraParameters_Info& before, const CameraParameters_Info& after,
                           WorldViewPort* port)>
            check;
    };
    // The zoom rows expect a factor of e for 200 pixels, growing downwards and shrinking upwards.
    // The field of view gains 1 radian over 300 pixels: 0.5 becomes 1.5, while 2.9 would become
    // 3.9 and is held at 178 degrees, about 3.107. The rectangle 5 pixels wide is refused although
    // it is 100 high; its check is empty because the step count does the testing. The last row's
    // rectangle is 150 of 300 pixels high but just 100 of 400 wide, so the height decides and the
    // tangent halves.
    const Row rows[] = {
        {"parallel zoom 200 px down",
         "ViewportZoomContext",
         parallel,
         {400, 300},
         {200, 50},
         {200, 250},
         1,
         [](auto& before, auto& after, auto*)
         { EXPECT_NEAR(after.height / before.height, std::numbers::e, 1e-6); }},
        {"parallel zoom 200 px up",
         "ViewportZoomContext",
         parallel,
         {400, 300},
         {200, 250},
         {200, 50},
         1,
         [](auto& before, auto& after, auto*)
         { EXPECT_NEAR(before.height / after.height, std::numbers::e, 1e-6); }},
        {"field of view 300 px",
         "ViewportFOVContext",
         Perspective(0.5f),
         {400, 300},
         {200, 0},
         {200, 300},
         1,
         [](auto&, auto& after, auto*) { EXPECT_NEAR(after.angle, 1.5, 1e-6); }},
        {"field of view held at 178 degrees",
         "ViewportFOVContext",
         Perspective(2.9f),
         {400, 300},
         {200, 0},
         {200, 300},
         1,
         [](auto&, auto& after, auto*) { EXPECT_NEAR(after.angle, 178 * kViewportDegree, 1e-6); }},
        {"parallel region zoom 92 x 92 in 800 x 600",
         "ViewportSelectZoomContext",
         parallel,
         {800, 600},
         {300, 200},
         {392, 292},
         1,
         [](auto& before, auto& after, auto* view)
         {
             // The expected 1/6 is 100/600, not 92/600: the parallel zoom takes in 8 pixels more
             // than the rectangle's side.
             EXPECT_NEAR(after.height / before.height, 1.0 / 6, 1e-6);
             // The rectangle's centre is the view's centre now.
             ExpectViewportNear(view->pixelToWorld(GPoint(400, 300)), after.position, 1e-3);
         }},
        {"region zoom 5 px wide",
         "ViewportSelectZoomContext",
         parallel,
         {400, 300},
         {100, 100},
         {105, 200},
         0,
         [](auto&, auto&, auto*) {}},
        {"perspective region zoom of half the height",
         "ViewportSelectZoomContext",
         Perspective(0.8f),
         {400, 300},
         {150, 75},
         {250, 225},
         1,
         [](auto& before, auto& after, auto*)
         { EXPECT_NEAR(std::tan(after.angle / 2), std::tan(before.angle / 2) / 2, 1e-6); }},
    };
    // get_current is the index of the last step, -1 while the buffer is empty. Over the seven rows
    // it runs 0, 1, 2, 3, 4, 4, 5.
    int steps = -1;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        port->set_resolution(row.size, true);
        // Setting the camera directly must leave no step of its own, or the count below would run
        // ahead of the drags.
        port->setCameraInfo(row.start);
        UseTool(row.tool);
        ASSERT_STREQ(Current(), row.tool);
        // Taken after the tool is current, so that the check measures the drag alone.
        const CameraParameters_Info before = port->getCameraInfo();
        Drag(row.from, row.to);
        row.check(before, port->getCameraInfo(), port);
        steps += row.steps;
        EXPECT_EQ(port->undo_buffer().get_current(), steps);
        // The scene's buffer stays empty throughout: navigation is undone per view port, apart
        // from edits to the scene.
        EXPECT_EQ(undo.get_current(), -1);
    }
    // The last step undone gives the view before it back.
    port->undo_buffer().Undo();
    // The last drag narrowed the angle from 0.8 to about 0.417; undoing it returns to the camera
    // the drag started from.
    EXPECT_NEAR(port->getCameraInfo().angle, 0.8, 1e-6);
}

TEST_F(Tool, APanKeepsTheWorldPointUnderTheMouse)
{
    ASSERT_NE(port, nullptr);
    const GPoint from(120, 80), to(260, 210);
    // Must be read before the drag, because pixelToWorld answers for the camera of the moment.
    const Vector3D grabbed = port->pixelToWorld(from);
    UseTool("ViewportShiftContext");
    Drag(from, to);
    ExpectViewportNear(port->pixelToWorld(to), grabbed, 1e-9);
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);
}

TEST_F(Tool, ARefusedPressWithTheToolsKeysIsOneDragAndTheToolComesBack)
{
    ASSERT_NE(port, nullptr);
    ASSERT_STREQ(Current(), "SelectionContext");
    const CameraParameters_Info before = port->getCameraInfo();
    {
        // The braces end the life of the held keys right after the drag, before the checks and the
        // second half of the test.
        Held keys{VK_SHIFT, VK_MENU};
        Drag(GPoint(100, 100), GPoint(150, 140));
    }
    EXPECT_STREQ(Current(), "SelectionContext");
    // The selection tool moves no camera, so a changed position shows that a navigation tool took
    // the drag.
    EXPECT_NE(port->getCameraInfo().position, before.position);
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    // A right press during the drag gives the view of its start back.
    port->setCameraInfo(before);
    // With the camera put back first, `before` is also the start of this drag.
    UseTool("ViewportZoomContext");
    Draw();
    Press(GPoint(200, 50));
    Move(GPoint(200, 150));
    contexts.onRButtonDown(MK_RBUTTON, GPoint(200, 150), port);
    // The move had zoomed by 100 pixels; the exact comparison asks for the saved height itself,
    // not one zoomed back with rounding.
    EXPECT_EQ(port->getCameraInfo().height, before.height);
    // Still 0, the step of the first drag: the cancelled one added nothing.
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
}
