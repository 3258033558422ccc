/*
 * Swallows mouse presses that reach a camera's target through the camera's own view window, and
 * streams the record of camera values. The behaviour finds that window by going from its owner to
 * the managing camera and on to the camera's port 0.
 */
#include "scene3d/cameras/CameraPath.h"

#include "base/pstream.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/viewports/WorldViewPort.h"

G_IMPLEMENT_META(TargetBehaviour, GBehaviour, &g_h3DModule)

TargetBehaviour::TargetBehaviour()
{
    shouldWrite(false);
}

TargetBehaviour::TargetBehaviour(const TargetBehaviour& other) : GBehaviour(other)
{
    shouldWrite(false);
}

TargetBehaviour::~TargetBehaviour() = default;

WorldViewPort* TargetBehaviour::viewport() const
{
    ViewTarget* t = g_cast<ViewTarget>(get_owner());
    Camera* c = t ? g_cast<Camera>(t->manager()) : nullptr;
    return c ? c->GetWVP(0) : nullptr;
}

void TargetBehaviour::handle_event(GEvent& e)
{
    if (e.what == GEvent::evMouseDown)
    {
        WorldViewPort* own = viewport();
        // The press is cleared before the base class sees the event; in other windows it passes
        // unchanged.
        if (own && own == WorldViewPort::GetFirst())
            if (GResponder* r = get_owner())
                r->clear_event(e);
    }
    GBehaviour::handle_event(e);
}

opstream& operator<<(opstream& os, const CameraPath_Info2& c)
{
    return os << c.roll << c.height << c.view_angle;
}

// Reads in the order of writing: roll, height, view angle.
ipstream& operator>>(ipstream& is, CameraPath_Info2& c)
{
    return is >> c.roll >> c.height >> c.view_angle;
}
