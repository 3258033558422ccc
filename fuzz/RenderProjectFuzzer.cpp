// Project files that load are rendered: the bytes are read as a project, and
// a project that loads is drawn once, 32 x 24 pixels, through the camera
// marked for rendering (else a view of the whole scene), so that faults that
// only show while drawing are found. Its corpus also keeps the inputs of a
// 30-minute run merged over the seeds (-merge=1 -use_counters=0) that add
// edges the seeds lack.
#include "base/GException.h"
#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/RendererType.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <string>

namespace
{
constexpr int kWidth = 32, kHeight = 24;
constexpr unsigned long kMarkedForRendering = 0x1000;

CScene& Document()
{
    static CScene* doc = []
    {
        static const mrvtest::MessageBoxAnswer quiet(IDOK,
                                                     mrvtest::MessageBoxAnswer::Kept::Nothing);
        MrvSetUnattended(TRUE);
        GForkRendering::m_CPUNumber = 1;
        return new CScene;
    }();
    return *doc;
}

WorldViewPort& Port()
{
    static WorldViewPort* port = new WorldViewPort;
    return *port;
}

Camera* MarkedCamera()
{
    GCollection cameras(10, 10, false);
    Camera::GetCameraList(cameras);
    for (long i = 0; i < cameras.getCount(); ++i)
        if (auto* camera = static_cast<Camera*>(cameras.at(i));
            camera && camera->get_state(kMarkedForRendering))
            return camera;
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScene& doc = Document();
    doc.destroy_all();
    impstream is(data, long(size));
    if (!doc.loadProjectFromStream(is))
        return 0;

    WorldViewPort& port = Port();
    G3D_ObjectListToRender list;
    list.mask(G3D_ObjectListToRender::WithSubObjects);
    list.insert(&doc);
    port.set_rendering_list(list);
    if (Camera* camera = MarkedCamera())
    {
        ProjectorInfo view = camera->GetParameters(0, 0);
        view.setResolutionRect(GRect(0, 0, kWidth, kHeight));
        port.setProjectorInfo(view);
        port.set_renderer_type(RendererType(camera->get_viewport_rendering_type()));
    }
    else
    {
        // A fresh view: nothing of the last input's camera stays.
        ProjectorInfo view;
        view.setResolutionRect(GRect(0, 0, kWidth, kHeight));
        port.setProjectorInfo(view);
        port.look_at_scene(false, false);
        port.set_renderer_type(RendererType::SoftwarePixel);
    }
    port.background_rendering(false);
    // A library exception is the drawing's refusal, which the message loop
    // reports; anything else is a finding.
    try
    {
        port.draw_list(port.rendering_list(), true);
    }
    catch (const GLibraryException&)
    {
    }
    port.wait_rendering();
    port.rendering_list().remove_all();
    return 0;
}
