// What area editing asks of the view ports' frame windows, a room above it:
// the preview window of an area, a frame of its own scene document that
// shows the previewer. The view ports install the answers when the library
// loads; until then no preview window is made.
#pragma once

#include "base/InstalledHook.h"
#include "platform/windef.h"

class G3D_Object;
class GObject;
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

protected:
    ~AreaPreviewWindows() = default;
};
