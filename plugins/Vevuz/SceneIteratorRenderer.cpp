/*
 * Fits a parallel top view to the scene box and forwards each box drawn through it to the
 * perturbation set in the river's local coordinates.
 */
#include "plugins/Vevuz/SceneIteratorRenderer.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "math/GBox.h"
#include "math/ViewportRecords.h"

#include <algorithm>

SceneIteratorRenderer::SceneIteratorRenderer(RiverSurface* river, RiverPerturbations* set,
                                             const GBox& scene)
    : m_river(river), m_set(set)
{
    // Lengths are raised to at least 1, so an empty or flat scene still gives a window with an
    // area.
    const double w = std::max(scene.getXlen(), 1.0), h = std::max(scene.getYlen(), 1.0);
    const double distance = std::max((scene.getX() + scene.getY() + scene.getZ()).length(), 1.0);
    const Vector3D centre = scene.getCenter();
    // Looking down from the diagonal's height above the scene's centre; the
    // plane's normal points at the eye.
    const Vector3D origin = centre + Vector3D(0, 0, distance);
    GViewportInfo v(GViewportPlaneInfo(origin, Vector3D(0, 0, 1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(-w / 2, -h / 2), Vector2D(w, h)), 0, 0.0f);
    v.setEyePosition(origin + Vector3D(0, 0, 1));
    // The pixel size follows the scene up to 4096 a side; a scene 10000 wide gets 4096.
    setProjectorInfo(ProjectorInfo(v, GPoint(int(std::min(w, 4096.0)), int(std::min(h, 4096.0)))));
}

bool SceneIteratorRenderer::isBoxVisible(const GBox&) const
{
    return true;
}

void SceneIteratorRenderer::putBox(const GBox& box)
{
    // Read from right to left: the box's current local system goes to world, then to the river's
    // local system.
    m_set->collect_area_objects(box, m_river->make_local() * fromLocalToWorld().forward());
}

void SceneIteratorRenderer::putBox(const GBox& box, const RGB_Color&)
{
    putBox(box);
}
