// The view ports' answers to area editing: preview windows are frames of a
// new scene document whose scene shows the previewer; top views of meshes
// are drawn in a frame of the scene's own document.
#include "base/GRTTIObject.h"
#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/AreaPreviewWindows.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <vector>

namespace
{
// Cameras are drawn while this state bit is set.
constexpr unsigned long kVisibleState = 0x1000;

GProjection* FrameOf(GObject* window)
{
    return dynamic_cast<GProjection*>(window);
}

/// Clears the visible bit of every camera under `object`, remembering each.
void HideCameras(GResponder* object, std::vector<GPointer>& hidden)
{
    for (GResponder* c = object ? object->first() : nullptr; c; c = c->next_view())
    {
        if (c->isKindOf("Camera") && (c->get_state() & kVisibleState))
        {
            c->set_state(kVisibleState, false);
            if (auto* g = dynamic_cast<GObject*>(c))
                hidden.emplace_back(g);
        }
        HideCameras(c, hidden);
    }
}

/// The picture the view port shows: its OpenGL renderer's first layer (a
/// bottom-up 24-bit picture) for the line and OpenGL types, else the
/// software renderings' picture.
PixelMap* ShownPicture(WorldViewPort& port)
{
    if (IsSoftware(port.get_renderer_type()))
    {
        const PixelMap* picture = port.get_picture();
        return picture ? new PixelMap(*picture) : nullptr;
    }
    const OpenGLRenderer* gl = port.opengl_renderer();
    const GLDIBLayer* layer = gl ? gl->getLayer(0) : nullptr;
    if (!layer)
        return nullptr;
    const int w = layer->getWidth(), h = layer->getHeight();
    auto* out = new PixelMap(w, h, AbstractImage::RGB);
    const int stride = ((w * 24 + 31) / 32) * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned char* p =
                layer->getBits() + size_t(h - 1 - y) * size_t(stride) + 3 * size_t(x);
            out->set_pixel(x, y, RGB_Color(p[2], p[1], p[0]));
        }
    return out;
}

class AreaPreviewFrames final : public AreaPreviewWindows
{
public:
    GObject* open(SIZE size, const CameraParameters_Info& camera, G3D_Object* shown) override
    {
        GProjection* frame =
            GProjection::CreateFrameWindow(nullptr, size, camera, true, nullptr, true);
        if (!frame)
            return nullptr;
        WorldViewPort* port = frame->get_viewport();
        G3D_Object* root = port ? port->getRootObject() : nullptr;
        if (!root || !shown || !root->insert(shown))
        {
            frame->DestroyWindow();
            return nullptr;
        }
        return frame;
    }
    void raise(GObject* window) override
    {
        if (GProjection* frame = FrameOf(window); frame && frame->GetSafeHwnd())
        {
            frame->BringWindowToTop();
            frame->ValidateRect(nullptr);
        }
    }
    void close(GObject* window) override
    {
        if (GProjection* frame = FrameOf(window); frame && frame->GetSafeHwnd())
            frame->DestroyWindow();
    }
    PixelMap* render(SIZE size, const CameraParameters_Info& camera, int type) override
    {
        GProjection* frame =
            GProjection::CreateFrameWindow(nullptr, size, camera, false, nullptr, true);
        if (!frame)
            return nullptr;
        GPointer alive(frame);
        PixelMap* picture = nullptr;
        if (WorldViewPort* port = frame->get_viewport())
        {
            if (type >= int(RendererType::Skeleton) && type <= int(RendererType::SoftwarePixel))
                port->set_renderer_type(RendererType(type));
            port->draw_axes(false);
            std::vector<GPointer> hidden;
            HideCameras(port->getRootObject(), hidden);
            // What the redraw message does, then the wait on the event.
            port->draw_scene(true);
            port->wait_rendering();
            picture = ShownPicture(*port);
            for (const GPointer& p : hidden)
                if (auto* camera = dynamic_cast<GResponder*>(p.get()))
                    camera->set_state(kVisibleState, true);
        }
        if (alive.get())
            frame->DestroyWindow();
        return picture;
    }
};

AreaPreviewFrames gAreaPreviewFrames;
GModuleCtor gInstallAreaPreviewFrames([] { AreaPreviewWindows::Install(&gAreaPreviewFrames); });
} // namespace
