// The view ports' answers to area editing: preview windows are frames of a
// new scene document whose scene shows the previewer.
#include "base/GRTTIObject.h"
#include "math/ViewportRecords.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/AreaPreviewWindows.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

namespace
{
GProjection* FrameOf(GObject* window)
{
    return dynamic_cast<GProjection*>(window);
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
};

AreaPreviewFrames gAreaPreviewFrames;
GModuleCtor gInstallAreaPreviewFrames([] { AreaPreviewWindows::Install(&gAreaPreviewFrames); });
} // namespace
