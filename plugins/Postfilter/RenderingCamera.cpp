/*
 * Rebuilds each scene camera's projector and compares it with the rendering's, stopping at the
 * first match.
 */
#include "plugins/Postfilter/RenderingCamera.h"

#include "math/Projector.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"

namespace
{
bool SameView(const Projector& a, const Projector& b)
{
    const ProjectorInfo& ia = a.getProjectorInfo();
    const ProjectorInfo& ib = b.getProjectorInfo();
    // The centre is not compared, so a rendering of another tile, which differs in its centre,
    // still finds its camera through the first tile's view.
    return a.focusWorldPoint() == b.focusWorldPoint() && a.getWorldDir() == b.getWorldDir() &&
           ia.getRasterAngle() == ib.getRasterAngle() && ia.focus_distance() == ib.focus_distance();
}
} // namespace

Camera* FindRenderingCamera(const Projector& rendering)
{
    if (!G3D_Object::Scene())
        return nullptr;
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* camera = g_cast<Camera>(it.object()))
        {
            Projector view;
            view.setProjectorInfo(camera->GetParameters(0, 0));
            if (SameView(view, rendering))
                return camera;
        }
    return nullptr;
}
