// What area editing asks of the view ports' frame windows, a room above it:
// the preview window of an area, a frame of its own scene document that
// shows the previewer, and the top view of a mesh drawn in a frame of the
// scene. The view ports install the answers when the library loads; until
// then no window is made.
#pragma once

#include "base/InstalledHook.h"
#include "platform/windef.h"
#include "scene3d/module/Forward.h"

class GObject;
class PixelMap;
struct CameraParameters_Info;

class AreaPreviewWindows : public GInstalledHook<AreaPreviewWindows>
{
public:
    /// A frame window of `size` in a new scene document, looking with the
    /// camera, whose view port's scene takes `shown` as a child; null (and
    /// `shown` left alone) when none can be made.
    virtual GObject* open(SIZE size, const CameraParameters_Info& camera, G3D_Object* shown) = 0;
    /// Brings the window to the top and validates its client area.
    virtual void raise(GObject* window) = 0;
    /// Destroys the window (its document goes with it).
    virtual void close(GObject* window) = 0;
    /// The scene as a frame window of `size` in its own document draws it
    /// with the camera and renderer type `type` (outside 1 to 5 the view
    /// port's own), without axes and with the scene's visible cameras
    /// hidden meanwhile; waits for the rendering's end on its event and
    /// returns a copy of the picture (the caller owns it), then destroys
    /// the window. Null when no window can be made.
    virtual PixelMap* render(SIZE size, const CameraParameters_Info& camera, int type) = 0;

protected:
    ~AreaPreviewWindows() = default;
};
