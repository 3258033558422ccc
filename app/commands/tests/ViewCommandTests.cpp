// The view commands: a view change lands in the view port's own undo
// buffer, or in the scene's when the view looks through a camera; undone
// after its view port is gone it still moves the camera. "Zoom Extents"
// records a step only when the view changes and leaves out views it may
// not frame; "Zoom Extents All" frames every free view even when one is
// framed already, and records nothing.
#include "app/commands/ViewCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "platform/mfc/afximpl.h"
#include "scene3d/actions/BaseViewportContext.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/viewbase/RendererType.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using commandtest::SceneFixture;

namespace
{
void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage(&m);
}

/// Runs the class as a menu does: a fresh command built by the action's
/// own object.
bool ActivateView(const char* name)
{
    const GMetaClass* meta = GMetaClass::FindByName(GString(name));
    auto* action = meta ? dynamic_cast<AbstractCommand*>(meta->buildObject()) : nullptr;
    if (!action)
        return false;
    const bool done = action->activate();
    meta->destroyObject(action);
    return done;
}

bool Same(const CameraParameters_Info& a, const CameraParameters_Info& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// Wire-frame view ports (top, then front: the active one) over a scene of
/// one object.
struct Views : SceneFixture
{
    Views()
    {
        doc->insert(new G3D_Object);
        for (int type : {WorldViewPort::WVP_Top, WorldViewPort::WVP_Front})
            if (GProjection* frame = Open(type))
                if (WorldViewPort* port = frame->get_viewport())
                {
                    port->set_renderer_type(RendererType::Wireframe);
                    port->need_redraw_scene(false);
                    frames.push_back(frame);
                    ports.push_back(port);
                }
    }
    /// The view moved away from wherever it was, as it is drawn (a
    /// parallel view stands back from the scene).
    static void Move(WorldViewPort* port)
    {
        CameraParameters_Info c = port->getCameraInfo();
        c.position = c.position + Vector3D(517, -333, 25);
        port->setCameraInfo(c);
        AsDrawn(port);
    }
    static void AsDrawn(WorldViewPort* port)
    {
        port->update_viewport_parameters(port->get_renderer_type());
    }
    std::vector<GProjection*> frames;
    std::vector<WorldViewPort*> ports;
    std::unique_ptr<Camera, GStreamableDestroyer> camera{new Camera};
};
} // namespace

TEST_F(Views, ZoomExtentsRecordsAChangedViewInTheViewPortsOwnBuffer)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = WorldViewPort::GetFirst();
    ASSERT_EQ(port, ports[1]);
    Move(port);
    const CameraParameters_Info moved = port->getCameraInfo();

    EXPECT_TRUE(ActivateView("LookAtSceneCommand"));
    const CameraParameters_Info framed = port->getCameraInfo();
    EXPECT_FALSE(Same(framed, moved));
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);
    // Framed already: nothing is recorded.
    EXPECT_FALSE(ActivateView("LookAtSceneCommand"));
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    port->undo_buffer().Undo();
    EXPECT_TRUE(Same(port->getCameraInfo(), moved));
    port->undo_buffer().Redo();
    EXPECT_TRUE(Same(port->getCameraInfo(), framed));

    // Views it may not frame: through a camera, in a software rendering,
    // locked.
    struct Case
    {
        const char* what;
        void (*set)(WorldViewPort*, GObject*);
        void (*reset)(WorldViewPort*);
    } cases[] = {
        {"through a camera", [](WorldViewPort* p, GObject* c) { p->set_owner(c); },
         [](WorldViewPort* p) { p->set_owner(nullptr); }},
        {"rendered",
         [](WorldViewPort* p, GObject*) { p->set_renderer_type(RendererType::SoftwarePixel); },
         [](WorldViewPort* p) { p->set_renderer_type(RendererType::Wireframe); }},
        {"locked", [](WorldViewPort* p, GObject*) { p->lock_viewport(true); },
         [](WorldViewPort* p) { p->lock_viewport(false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Move(port);
        c.set(port, camera.get());
        AsDrawn(port);
        const CameraParameters_Info before = port->getCameraInfo();
        EXPECT_FALSE(ActivateView("LookAtSceneCommand"));
        EXPECT_TRUE(Same(port->getCameraInfo(), before));
        EXPECT_EQ(port->undo_buffer().get_current(), 0);
        EXPECT_EQ(undo.get_current(), -1);
        c.reset(port);
    }
}

TEST_F(Views, AViewThroughACameraIsUndoneInTheScenesBufferEvenWhenTheViewPortIsGone)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[0];
    ViewportChangeInfo record;
    record.camera_before = port->getCameraInfo();
    Move(port);
    record.camera_after = port->getCameraInfo();
    record.viewport = port;
    record.redraw_mask = ViewportCommand::kRedrawMask;
    record.cmd_mask = ViewportCommand::kUpdateMask;
    const unsigned long info = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&record));
    const GString name(BaseViewportContext::kViewportCommand);

    // A free view: its own buffer.
    ASSERT_TRUE(AbstractCommand::Execute(name, info, true));
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);
    port->undo_buffer().Undo();
    EXPECT_TRUE(Same(port->getCameraInfo(), record.camera_before));

    // Through a camera: the scene's buffer; once the view port is gone the
    // camera takes the view.
    port->set_owner(camera.get());
    ASSERT_TRUE(AbstractCommand::Execute(name, info, true));
    EXPECT_EQ(undo.get_current(), 0);
    frames[0]->DestroyWindow();
    Pump();
    undo.Undo();
    EXPECT_EQ(camera->get_center(), record.camera_before.position);
    undo.Redo();
    EXPECT_EQ(camera->get_center(), record.camera_after.position);

    // No block, no command.
    EXPECT_FALSE(AbstractCommand::Execute(name, 0, true));
}

TEST_F(Views, ZoomExtentsAllFramesEveryFreeViewAndRecordsNothing)
{
    ASSERT_EQ(ports.size(), 2u);
    ASSERT_TRUE(ActivateView("LookAtSceneAllCommand"));
    const CameraParameters_Info framed[2] = {ports[0]->getCameraInfo(), ports[1]->getCameraInfo()};
    // Either view moved while the other is framed already: both end framed.
    for (size_t moved = 0; moved < 2; ++moved)
    {
        SCOPED_TRACE(moved);
        Move(ports[moved]);
        EXPECT_TRUE(ActivateView("LookAtSceneAllCommand"));
        EXPECT_TRUE(Same(ports[0]->getCameraInfo(), framed[0]));
        EXPECT_TRUE(Same(ports[1]->getCameraInfo(), framed[1]));
    }
    // A view through a camera is left out.
    Move(ports[0]);
    ports[0]->set_owner(camera.get());
    AsDrawn(ports[0]);
    const CameraParameters_Info through = ports[0]->getCameraInfo();
    Move(ports[1]);
    EXPECT_TRUE(ActivateView("LookAtSceneAllCommand"));
    EXPECT_TRUE(Same(ports[0]->getCameraInfo(), through));
    EXPECT_TRUE(Same(ports[1]->getCameraInfo(), framed[1]));
    ports[0]->set_owner(nullptr);
    EXPECT_EQ(undo.get_current(), -1);
    EXPECT_EQ(ports[0]->undo_buffer().get_current(), -1);
    EXPECT_EQ(ports[1]->undo_buffer().get_current(), -1);
}
