// The arc-rotate tool: a press on a side box turns the view about the world
// Z axis only, by a quarter turn over the guide's radius; the pivot is the
// selection's centre; outside the circle a view through a camera rolls the
// camera as one scene command and no view command.
#include "app/viewports/ArcRotateContext.h"
#include "app/viewports/tests/ManipulationFixture.h"
#include "scene3d/cameras/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using manipulationtest::Tool;

namespace
{
void ExpectArcNear(const Vector3D& got, const Vector3D& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

ViewportRotateContext* Rotate()
{
    return dynamic_cast<ViewportRotateContext*>(ContextManager::GetCurrentContext());
}
} // namespace

TEST_F(Tool, APressOnTheSideBoxTurnsAboutWorldZOnly)
{
    ASSERT_NE(port, nullptr);
    UseTool("ViewportRotateContext");
    ASSERT_NE(Rotate(), nullptr);
    // The guide: a circle of 5/13 of the smaller side about the centre; the
    // right box sits on it.
    const double radius = 300 * 5.0 / 13.0;
    const GPoint box(200 + int(std::lround(radius)), 150), left(box.x - 60, box.y);
    const CameraParameters_Info before = port->getCameraInfo();
    Draw();
    Press(box);
    EXPECT_EQ(Rotate()->get_constraint(), ViewportRotateContext::TurnOnly);
    // Up and down along the box change nothing.
    Move(GPoint(box.x, box.y + 80));
    ExpectArcNear(port->getCameraInfo().up, before.up);
    Move(GPoint(left.x, box.y + 80));
    Release(GPoint(left.x, box.y + 80));
    // 60 pixels of 0.1 over the radius in view units, a quarter turn each.
    const double alpha = 60 * 0.1 * (std::acos(-1.0) / 4) / (radius * 0.1);
    const CameraParameters_Info after = port->getCameraInfo();
    ExpectArcNear(after.normal, before.normal);
    ExpectArcNear(after.up, Vector3D(-std::sin(alpha), std::cos(alpha), 0));
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);
}

TEST_F(Tool, TheViewOrbitsTheSelectionsCentreOrTheOrigin)
{
    ASSERT_NE(port, nullptr);
    const GPoint inside(200, 150);
    G3D_Object* a = Add(Vector3D(3, 4, 0));
    G3D_Object* b = Add(Vector3D(5, 4, 2));
    const struct
    {
        const char* what;
        std::vector<G3D_Object*> selection;
        Vector3D pivot;
    } cases[] = {
        {"nothing", {}, Vector3D()},
        {"one object", {a}, Vector3D(3, 4, 0)},
        {"two objects", {a, b}, Vector3D(4, 4, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        G3D_Object_List list;
        for (G3D_Object* o : c.selection)
            list.insert(o);
        auto* select = new SelectionCommand;
        select->Set(list, SelectionCommand::NewSelection);
        select->Do();
        UseTool("ViewportRotateContext");
        Draw();
        Press(inside);
        ASSERT_NE(Rotate(), nullptr);
        EXPECT_EQ(Rotate()->get_constraint(), ViewportRotateContext::Free);
        ExpectArcNear(Rotate()->get_pivot(), c.pivot);
        Release(inside);
    }
}

TEST_F(Tool, OutsideTheCircleACameraViewRollsTheCameraAsOneSceneCommand)
{
    ASSERT_NE(port, nullptr);
    Camera* camera = new Camera;
    doc->insert(camera);
    camera->AttachWVP(port);
    ASSERT_EQ(port->get_owner(), camera);
    const float roll = camera->get_careen();
    UseTool("ViewportRotateContext");
    Draw();
    Press(GPoint(10, 10));
    ASSERT_NE(Rotate(), nullptr);
    EXPECT_EQ(Rotate()->get_constraint(), ViewportRotateContext::Roll);
    Move(GPoint(390, 10));
    Release(GPoint(390, 10));
    EXPECT_NE(camera->get_careen(), roll);
    EXPECT_EQ(undo.get_current(), 0);
    EXPECT_EQ(port->undo_buffer().get_current(), -1);
    undo.Undo();
    EXPECT_FLOAT_EQ(camera->get_careen(), roll);

    // A right press during a roll gives the camera its roll back.
    Draw();
    Press(GPoint(10, 10));
    Move(GPoint(390, 10));
    contexts.onRButtonDown(MK_RBUTTON, GPoint(390, 10), port);
    EXPECT_FLOAT_EQ(camera->get_careen(), roll);
    camera->AttachWVP(nullptr);
}
