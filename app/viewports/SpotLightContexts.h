// The tools of the three-dimensional lights. SpotLightDollyContext is the
// camera dolly under the light's texts. SpotLightHotspotContext drags a
// spot light's hot-spot angle (the hot radius of the other types) and
// SpotLightFalloffContext its fall-off angle (the radius of a light with a
// radius, nothing for the others), the hot value following the fall value
// below its start and back, never above it. Angles are held between 1 and
// 179.9 degrees, radii at 0 or above; a drag is one undo step of two
// commands, and the cross at the target spans the cone (or the radius).
//
// `SpotLightHotspotContext` and `SpotLightFalloffContext` drag a spot light's angles (the radii of
// the other types, 100 units per radian); the hot value follows the fall value below its start and
// back, never above it; start values are kept as doubles and a drag is one undo group of two
// commands (for radii the hot radius first, so undo widens the radius before it gives the hot
// radius back). The field-of-view context and the light tools on it take their gizmo's colours and
// cursor from `FOVContextSelectorItem` (the move cursor over the cross; the rotate tools' item
// shows the rotate cursor).
//
// The tool-bar lists "Camera" (57355: dolly, field of view, perspective, "Open Camera View") and
// "Spot Light" (57356) are loaded into the property editor's command bar by `GCameraHandler`
// (`app/object_nodes/cameras/CameraHandlers.h`) and, for spot and volume lights only,
// `GUniformLightSource3DHandler` (`app/object_nodes/lights/LightHandlers.h`); their pictures are
// two `GToolBarIL` sets of 16 × 15 (bitmaps 14083 and 14081) that the library keeps while it is
// loaded, and the tools' labels are the names table's entry 14326, which the application reads on
// its own while the run of entries from 14315 stops before it.
#pragma once

#include "app/viewports/CameraContexts.h"
#include "scene3d/module/Forward.h"

class SpotLightDollyContext : public ProjectorManagerDollyContext
{
public:
    SpotLightDollyContext();
    ~SpotLightDollyContext() override;

    APP_ACTION_FRAME_WITH_HELP()
};

class SpotLightHotspotContext : public ProjectorManagerFOVContext
{
public:
    SpotLightHotspotContext();
    ~SpotLightHotspotContext() override;

    void make_current() override;
    bool start_manipulation(const GPoint& point, int part) override;
    void change_loc_matr(Vector3D angles) override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    Vector3D calc_axis(GRenderer& renderer, const Vector3D& point) override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    UniformLightSource3D* light() const;
    /// The half size of the cross: the cone's radius at the target's
    /// distance for `angle`, else `radius`.
    Vector3D cross_for(double angle, double radius, bool cone);

    /// The values at the start of the drag: angles for a spot light, else
    /// radii; kept whole so that undo gives back exactly these.
    double hot_start = 0;
    double fall_start = 0;

    DECLARE_MESSAGE_MAP()
};

class SpotLightFalloffContext : public SpotLightHotspotContext
{
public:
    SpotLightFalloffContext();
    ~SpotLightFalloffContext() override;

    void change_loc_matr(Vector3D angles) override;
    Vector3D calc_axis(GRenderer& renderer, const Vector3D& point) override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    /// The X axis for a spot light or a light with a radius, else none.
    short get_restrictions(G3DObjectSelectorItem* item) override;

    DECLARE_MESSAGE_MAP()
};
