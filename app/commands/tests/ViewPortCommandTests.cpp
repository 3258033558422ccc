// The commands that change what a view port shows: a standard view turns
// the camera to its direction and detaches the camera the view port looked
// through, attaching moves a camera between view ports, and each is one
// step of the view port's own buffer, never of the scene's.
#include "app/commands/ViewPortCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/RendererType.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using commandtest::SceneFixture;

namespace
{
struct DestroyObject
{
    void operator()(G3D_Object* object) const { GStreamable::destroy(object); }
};

/// Two wire-frame view ports (top, then front: the active one) over a scene
/// of one object, and a camera.
struct Ports : SceneFixture
{
    Ports()
    {
        doc->insert(new G3D_Object);
        for (int type : {WorldViewPort::WVP_Top, WorldViewPort::WVP_Front})
            if (GProjection* frame = Open(type))
                if (WorldViewPort* port = frame->get_viewport())
                {
                    port->set_renderer_type(RendererType::Wireframe);
                    port->need_redraw_scene(false);
                    ports.push_back(port);
                }
        camera->set_center(Vector3D(300, -400, 200));
    }
    ~Ports() override { camera->AttachWVP(nullptr); }
    /// Runs the class as the view port frame's menu does: by name, undo on.
    static bool Run(const char* name) { return AbstractCommand::Execute(GString(name), true); }
    std::vector<WorldViewPort*> ports;
    std::unique_ptr<Camera, DestroyObject> camera{new Camera};
};

void ExpectNear(const Vector3D& got, const Vector3D& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}
} // namespace

TEST_F(Ports, EachStandardViewLooksItsWayAndIsOneStepOfTheViewPortsBuffer)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    ASSERT_EQ(WorldViewPort::GetFirst(), port);
    // Directions and up vectors in a world with Z up.
    const struct
    {
        const char* name;
        Vector3D direction, up;
    } views[] = {
        {"SetAsFrontWVPCommand", {0, 1, 0}, {0, 0, 1}},
        {"SetAsBackWVPCommand", {0, -1, 0}, {0, 0, 1}},
        {"SetAsLeftWVPCommand", {1, 0, 0}, {0, 0, 1}},
        {"SetAsRightWVPCommand", {-1, 0, 0}, {0, 0, 1}},
        {"SetAsTopWVPCommand", {0, 0, -1}, {0, 1, 0}},
        {"SetAsBottomWVPCommand", {0, 0, 1}, {0, 1, 0}},
    };
    int steps = -1;
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.name);
        const CameraParameters_Info before = port->getCameraInfo();
        ASSERT_TRUE(Run(view.name));
        EXPECT_EQ(port->undo_buffer().get_current(), ++steps);
        const CameraParameters_Info set = port->getCameraInfo();
        ExpectNear(set.normal, view.direction);
        ExpectNear(set.up, view.up);
        EXPECT_EQ(set.angle, 0.0f);
        port->undo_buffer().Undo();
        EXPECT_EQ(port->getCameraInfo().normal, before.normal);
        EXPECT_EQ(port->getCameraInfo().up, before.up);
        port->undo_buffer().Redo();
        ExpectNear(port->getCameraInfo().normal, view.direction);
    }
    // The perspective view looks from its eye point towards the origin.
    ASSERT_TRUE(Run("SetAsPerspectiveWVPCommand"));
    const CameraParameters_Info perspective = port->getCameraInfo();
    EXPECT_GT(perspective.angle, 0.0f);
    ExpectNear(perspective.normal, -Vector3D(900, -1500, 450).normalized());
    // The plain class keeps the direction and shows it in parallel.
    ASSERT_TRUE(Run("SetAsWVPCommand"));
    ExpectNear(port->getCameraInfo().normal, perspective.normal);
    EXPECT_EQ(port->getCameraInfo().angle, 0.0f);
    EXPECT_EQ(port->undo_buffer().get_current(), steps + 2);
    EXPECT_EQ(undo.get_current(), -1);
}

TEST_F(Ports, GivenParametersAreSetExactlyAndANullAddressKeepsTheViewType)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    CameraParameters_Info given = port->getCameraInfo();
    given.position = Vector3D(12, 34, 56);
    given.normal = Vector3D(0, 0, -1);
    given.up = Vector3D(1, 0, 0);
    given.height = 321;
    given.angle = 0;
    const unsigned long address = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&given));
    ASSERT_TRUE(AbstractCommand::Execute(GString("SetAsWVPCommand"), address, true));
    const CameraParameters_Info set = port->getCameraInfo();
    // A parallel view stands back along its direction only.
    EXPECT_EQ(set.position.x, given.position.x);
    EXPECT_EQ(set.position.y, given.position.y);
    ExpectNear(set.normal, given.normal);
    ExpectNear(set.up, given.up);
    EXPECT_EQ(set.height, given.height);

    SetAsWVPCommand none;
    EXPECT_TRUE(none.SetAbstractInfo(0));
    EXPECT_TRUE(none.get_use_type());
    EXPECT_EQ(none.get_type(), WorldViewPort::WVP_User);
}

TEST_F(Ports, AStandardViewDetachesTheCameraAndUndoAttachesItAgain)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    ASSERT_TRUE(port->draw_axes());
    camera->AttachWVP(port);
    ASSERT_EQ(port->get_owner(), camera.get());
    EXPECT_FALSE(port->draw_axes());
    const CameraParameters_Info through = port->getCameraInfo();

    ASSERT_TRUE(Run("SetAsTopWVPCommand"));
    EXPECT_EQ(port->get_owner(), nullptr);
    EXPECT_EQ(camera->GetWVP(1), nullptr);
    EXPECT_TRUE(port->draw_axes()); // its own setting back
    ExpectNear(port->getCameraInfo().normal, Vector3D(0, 0, -1));
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);

    port->undo_buffer().Undo();
    EXPECT_EQ(port->get_owner(), camera.get());
    EXPECT_EQ(camera->GetWVP(1), port);
    EXPECT_EQ(port->getCameraInfo().position, through.position);
    EXPECT_EQ(undo.get_current(), -1);
    port->undo_buffer().Redo();
    EXPECT_EQ(port->get_owner(), nullptr);
}

TEST_F(Ports, AttachingACameraShownElsewhereMovesItAndUndoMovesItBack)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* first = ports[0];
    WorldViewPort* active = ports[1];
    camera->AttachWVP(first);
    const CameraParameters_Info own = active->getCameraInfo();

    auto* attach = new AttachWVPToObjectCommand;
    ASSERT_EQ(attach->get_WVP(), active);
    attach->set_owner(camera.get());
    ASSERT_TRUE(attach->isEnable());
    ASSERT_TRUE(attach->Do());
    EXPECT_EQ(first->get_owner(), nullptr);
    EXPECT_EQ(active->get_owner(), camera.get());
    EXPECT_EQ(camera->GetWVP(1), active);
    EXPECT_EQ(active->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);

    active->undo_buffer().Undo();
    EXPECT_EQ(first->get_owner(), camera.get());
    EXPECT_EQ(active->get_owner(), nullptr);
    EXPECT_EQ(active->getCameraInfo().position, own.position);
    active->undo_buffer().Redo();
    EXPECT_EQ(active->get_owner(), camera.get());
    EXPECT_EQ(first->get_owner(), nullptr);

    // Only cameras and shadow maps are attached.
    G3D_Object plain;
    auto* other = new AttachWVPToObjectCommand;
    other->set_owner(&plain);
    active->set_owner(&plain);
    EXPECT_FALSE(other->isEnable());
    delete other;
    active->set_owner(nullptr);
}

TEST_F(Ports, DisablingTurnsOverAndLocksTheViewCommands)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    DisableWVPCommand check;
    for (bool disabled : {true, false})
    {
        SCOPED_TRACE(disabled);
        ASSERT_TRUE(Run("DisableWVPCommand"));
        EXPECT_EQ(port->viewport_disabled(), disabled);
        EXPECT_EQ(check.getCheck(), disabled);
        EXPECT_TRUE(check.isEnable());
        SetAsTopWVPCommand top;
        EXPECT_EQ(top.isEnable(), !disabled);
    }
    // Locked: neither the switch nor a view.
    port->lock_viewport(true);
    EXPECT_FALSE(check.isEnable());
    const CameraParameters_Info before = port->getCameraInfo();
    EXPECT_FALSE(Run("SetAsTopWVPCommand"));
    EXPECT_EQ(port->getCameraInfo().normal, before.normal);
    port->lock_viewport(false);
    // Run by name with undo on, the switch lands in the scene's buffer as
    // steps that change nothing when undone.
    EXPECT_EQ(undo.get_current(), 1);
    undo.Undo();
    EXPECT_FALSE(port->viewport_disabled());
}
