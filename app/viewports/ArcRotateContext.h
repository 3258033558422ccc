// The arc-rotate tool: orbits the view about the selection (or the world
// origin) by where the press lands on its guide, a circle in the middle of
// every view port with four crossed boxes: inside the circle it turns
// freely, on the side boxes about the world Z axis only, on the top and
// bottom boxes it only tilts, and outside it rolls; a view through a camera
// rolls the camera as a scene command.
//
// `ViewportRotateContext` draws its guide (a circle of 5/13 of the smaller side with four boxes)
// and orbits about the selection's centre; outside the circle a camera view rolls the camera as one
// `ProjectorManagerRollCommand` in the scene's buffer. `app_test_arc_rotate` shows the four panes
// with the guide, or with the first pane's caption menu open, on an Xvfb screen
// (`ArcRotateDisplay`).
#pragma once

#include "app/viewports/ViewportContexts.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

class Projector;

class ViewportRotateContext : public ViewportContext
{
public:
    /// What a press does.
    enum Constraint : int
    {
        Free = 0,
        TiltOnly = 1,
        TurnOnly = 2,
        Roll = 3
    };
    /// The guide's radius as a share of the smaller window side.
    static constexpr double kRadiusShare = 5.0 / 13.0;
    /// Half the side of a box and the reach of a press about it, in pixel
    /// widths.
    static constexpr double kBoxHalfSide = 5, kBoxReach = 8;
    static constexpr int kCircleSegments = 96;
    /// Turn and tilt over the whole radius, in radians.
    static constexpr double kQuarterPi = 0.7853981633974483;

    ViewportRotateContext();
    ~ViewportRotateContext() override;

    /// The rotation a press at the pixel of the current view port makes.
    int ConstraintAxis(const GPoint& point);
    /// In background mode: Alt alone.
    bool isReservedKeys() override;
    bool during_dragging(const GPoint& point) override;
    void onSetCursor(const GPoint& point) override;
    /// A camera roll becomes a scene command; any other change a view
    /// command.
    bool stop_dragging(const GPoint& point) override;
    bool start_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    /// The guide, over what the previous tool draws.
    void do_draw(GRenderer& renderer, RendererType type) override;

    const Vector3D& get_pivot() const { return pivot; }
    int get_constraint() const { return constraint; }

    APP_ACTION_FRAME_WITH_HELP()

private:
    struct Guide
    {
        Vector3D centre;
        double radius = 0, pixel = 0;
    };
    static Guide GuideOf(const Projector& view);
    /// The selection's centre, or the origin.
    static Vector3D SelectionCentre();

    Vector3D pivot;
    int constraint = Free;
    Projector_Manager* owner_manager = nullptr;
    float start_roll = 0;
};
