/*
 * Moves the camera of a view port directly while the mouse drags, and records the whole drag as
 * one command at the end. Each tool's during_dragging works out a new camera from the last point
 * and the present one, sets it, then calls ViewportContext::during_dragging, which redraws and
 * advances the last point. start_info, taken in start_dragging, serves cancelling, the test for a
 * real change and the command's old state. The region zoom differs: it draws just a rectangle
 * during the drag and moves the camera when the button is released.
 */
#include "app/viewports/ViewportContexts.h"

#include "app/commands/ViewCommands.h"
#include "gui/dialogs/GMenu.h"
#include "math/Projector.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

APP_ACTION_IMPLEMENT_ABSTRACT(ViewportContext, BackgroundContext)
APP_ACTION_IMPLEMENT(ViewportZoomContext, ViewportContext)
APP_ACTION_IMPLEMENT_HELP(ViewportZoomContext, 35066)
APP_ACTION_IMPLEMENT(ViewportFOVContext, ViewportContext)
APP_ACTION_IMPLEMENT_HELP(ViewportFOVContext, 35066)
// Its meta-class stands under ViewportContext, not under the zoom.
APP_ACTION_IMPLEMENT(ViewportZRotateContext, ViewportContext)
APP_ACTION_IMPLEMENT_HELP(ViewportZRotateContext, 35062)
APP_ACTION_IMPLEMENT(ViewportShiftContext, ViewportContext)
APP_ACTION_IMPLEMENT_HELP(ViewportShiftContext, 35063)
APP_ACTION_IMPLEMENT(ViewportSelectZoomContext, ViewportContext)
APP_ACTION_IMPLEMENT_HELP(ViewportSelectZoomContext, 35067)

namespace
{
constexpr double kDegree = std::numbers::pi / 180;
// A camera angle of 0 marks a parallel view throughout this code, so the lower limit keeps a drag
// from turning a perspective view into a parallel one. The upper limit stays below 180 degrees,
// where the half-angle tangent has no finite value.
constexpr double kMinAngle = 1 * kDegree, kMaxAngle = 178 * kDegree;
/// The window height of a parallel view stays within these.
constexpr double kMinHeight = 1e-10, kMaxHeight = 1e16;
/// A parallel zoom widens by e every 200 pixels downwards.
constexpr double kZoomPerPixel = 0.005;
/// A perspective zoom moves this share of the farther depth a pixel.
constexpr double kDepthPerPixel = 0.0025;

const GCursor gZoomCursor("IDC_UNZOOM_VP"), gFOVCursor("IDC_FOV_VP"), gShiftCursor("IDC_SHIFT_VP"),
    gShiftDragCursor("IDC_SHIFT_DRAG_VP"), gRegionCursor("IDC_ZOOM_VP");

// A cursor without a handle leaves the present one alone, since SetCursor with null would take the
// cursor off the screen.
void Show(const GCursor& cursor)
{
    if (HCURSOR c = cursor)
        SetCursor(c);
}

// The comparison is exact, with no tolerance: the smallest difference in one of these fields
// counts as a change and earns an undo step.
bool Same(const CameraParameters_Info& a, const CameraParameters_Info& b)
{
    return a.position == b.position && a.normal == b.normal && a.up == b.up &&
           a.height == b.height && a.angle == b.angle;
}

GPoint Centre(WorldViewPort* port)
{
    const GPoint size = port->get_resolution();
    return GPoint(size.x / 2, size.y / 2);
}

/// The view port shows a shadow map seen in perspective.
bool ShowsPerspectiveMap(WorldViewPort* port)
{
    auto* map = dynamic_cast<ShadowMap*>(port->get_owner());
    return map && port->isPerspective();
}
} // namespace

// --- the protocol -----------------------------------------------------------------------

ViewportContext::ViewportContext()
{
    set_style(AC_Backup | AC_Transient | AC_KeepOnVisibility, true);
}

ViewportContext::~ViewportContext() = default;

// In background mode the three keys must match exactly, so Ctrl+Shift+Alt does not pass for
// Ctrl+Alt. Outside it the arguments are ignored and the base decides.
bool ViewportContext::KeysAre(bool shift, bool ctrl, bool alt)
{
    if (!isBackgroundMode())
        return AbstractDraggingContext::isReservedKeys();
    return isShift() == shift && isCtrl() == ctrl && isAlt() == alt;
}

unsigned long ViewportContext::RedrawMask() const
{
    return CameraBound(get_viewport()) ? kRedrawAll : kRedraw;
}

// Needs a view port, as do SetCamera and FartherDepth. The drag steps rely on start_dragging
// having refused to begin without one.
CameraParameters_Info ViewportContext::Camera() const
{
    return get_viewport()->getCameraInfo();
}

void ViewportContext::SetCamera(const CameraParameters_Info& info)
{
    get_viewport()->setCameraInfo(info);
}

double ViewportContext::FartherDepth() const
{
    return BaseViewportContext::FartherDepth(get_viewport());
}

// Turns down events from a missing or locked view port, or from one whose renderer type is above
// the highest this tool accepts.
bool ViewportContext::preTranslateEvent(WorldViewPort* port)
{
    return port && port->get_renderer_type() <= getMaxRendererType() &&
           !port->viewport_locked(true);
}

bool ViewportContext::start_dragging(const GPoint& point)
{
    if (!get_viewport() || !BackgroundContext::start_dragging(point))
        return false;
    // Taken after the base has accepted the drag and before a step can move the camera. The last
    // point starts at the press, so the first step measures from there.
    start_info = Camera();
    setLastPoint(point);
    return true;
}

// Tools call this after they have set the camera. Called earlier, it would make the last point
// equal to the present one and their step would be zero.
bool ViewportContext::during_dragging(const GPoint& point)
{
    Redraw(RedrawMask(), true);
    setLastPoint(point);
    return BackgroundContext::during_dragging(point);
}

bool ViewportContext::cancel_dragging(const GPoint& point)
{
    // The mask is worked out before the base ends the drag; the view port is tested again
    // afterwards, before the camera is put back.
    const unsigned long mask = RedrawMask();
    BackgroundContext::cancel_dragging(point);
    if (get_viewport())
        SetCamera(start_info);
    Redraw(mask, false);
    return true;
}

bool ViewportContext::stop_dragging(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    if (!port)
        return BackgroundContext::stop_dragging(point);
    const CameraParameters_Info now = Camera();
    // A press and release that leaves the camera as it was, or a drag that returns exactly to its
    // start, goes the way of a cancelled one and leaves no undo step.
    if (Same(now, start_info))
        return cancel_dragging(point);
    unsigned long mask = RedrawMask();
    bool redraw = false;
    const bool software = [&]
    {
        return getMaxRendererType() > RendererType::OpenGL &&
               port->get_renderer_type() > RendererType::OpenGL;
    }();
    // Applies only when both the tool's limit and the view port's renderer lie above OpenGL. A
    // view with an owner then asks for its redraw through the command's flag; a free view has its
    // mask replaced by the full redraw.
    if (software)
    {
        if (port->get_owner())
            redraw = true;
        else
            mask = kFullRedraw;
    }
    auto* command = new ViewportCommand;
    command->set_mask(mask);
    command->set_WVP(port, redraw, kFullRedraw);
    command->set_oldinfo(start_info);
    command->set_newinfo(now);
    command->SetEnableUndo(true);
    command->Do();
    return BackgroundContext::stop_dragging(point);
}

bool ViewportContext::right_button(const GPoint&)
{
    RestoreContext();
    return true;
}

// Lets the tool that was active before keep drawing its own marks while this one is in use. The
// test against this context prevents endless recursion.
void ViewportContext::do_draw(GRenderer& renderer, RendererType type)
{
    if (AbstractContext* previous = getPreviousContext(); previous && previous != this)
        previous->do_draw(renderer, type);
}

// --- zoom -------------------------------------------------------------------------------

ViewportZoomContext::ViewportZoomContext() = default;
ViewportZoomContext::~ViewportZoomContext() = default;

bool ViewportZoomContext::isReservedKeys()
{
    return KeysAre(false, true, true);
}

void ViewportZoomContext::onSetCursor(const GPoint&)
{
    Show(gZoomCursor);
}

bool ViewportZoomContext::during_dragging(const GPoint& point)
{
    if (point == getLastPoint())
        return true;
    const double dy = point.y - getLastPoint().y;
    CameraParameters_Info c = Camera();
    // A perspective view travels along its normal: 10 pixels at a farther depth of 200 move it 10
    // × 200 × 0.0025 = 5 units. A parallel view scales its height instead: 100 pixels down
    // multiply it by e^0.5, about 1.65. Because the factor is exponential, dragging back by the
    // same distance undoes it, unless a limit was reached.
    if (c.angle != 0)
        c.position = c.position + c.normal * (dy * FartherDepth() * kDepthPerPixel);
    else
        c.height =
            float(std::clamp(c.height * std::exp(kZoomPerPixel * dy), kMinHeight, kMaxHeight));
    SetCamera(c);
    return ViewportContext::during_dragging(point);
}

// --- field of view ----------------------------------------------------------------------

ViewportFOVContext::ViewportFOVContext() = default;
ViewportFOVContext::~ViewportFOVContext() = default;

bool ViewportFOVContext::isEnable()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    return port && port->isPerspective();
}

bool ViewportFOVContext::isReservedKeys()
{
    return KeysAre(false, true, true);
}

void ViewportFOVContext::onSetCursor(const GPoint&)
{
    Show(gFOVCursor);
}

bool ViewportFOVContext::during_dragging(const GPoint& point)
{
    if (point == getLastPoint())
        return true;
    CameraParameters_Info c = Camera();
    // At 300 pixels a radian, 30 pixels down widen the angle by 0.1 radian, about 5.7 degrees. A
    // parallel view keeps its 0, so such a drag ends without a command.
    if (c.angle != 0)
        c.angle = float(std::clamp(c.angle + (point.y - getLastPoint().y) / kPixelsPerRadian,
                                   kMinAngle, kMaxAngle));
    SetCamera(c);
    return ViewportContext::during_dragging(point);
}

// --- roll -------------------------------------------------------------------------------

ViewportZRotateContext::ViewportZRotateContext() = default;
ViewportZRotateContext::~ViewportZRotateContext() = default;

bool ViewportZRotateContext::during_dragging(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    const Vector3D centre = port->pixelToWorld(Centre(port));
    const Vector3D a = (centre - port->pixelToWorld(getLastPoint())).normalized();
    const Vector3D b = (centre - port->pixelToWorld(point)).normalized();
    // The product of two unit vectors is perpendicular to both, and its length is the sine of the
    // angle between them. Its direction carries the sense of the turn, so the angle itself needs
    // no sign.
    const Vector3D axis = b * a;
    // Rounding can push the length slightly above 1, where asin has no value. A step of 10 degrees
    // gives a length of about 0.174 and comes back as 10 degrees.
    const double angle = std::asin(std::min(1.0, axis.length()));
    CameraParameters_Info c = Camera();
    // Only the up vector turns; position and normal stay, so the view rolls about its centre.
    c.up = Matrix3D::rot(axis, angle) & c.up;
    SetCamera(c);
    return ViewportContext::during_dragging(point);
}

// --- pan --------------------------------------------------------------------------------

ViewportShiftContext::ViewportShiftContext() = default;
ViewportShiftContext::~ViewportShiftContext() = default;

bool ViewportShiftContext::isEnable()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    return port && !ShowsPerspectiveMap(port);
}

bool ViewportShiftContext::isReservedKeys()
{
    return KeysAre(true, false, true);
}

void ViewportShiftContext::onSetCursor(const GPoint&)
{
    Show(gShiftCursor);
}

bool ViewportShiftContext::start_dragging(const GPoint& point)
{
    if (!ViewportContext::start_dragging(point))
        return false;
    if (!isBackgroundMode())
        Show(gShiftDragCursor);
    return true;
}

bool ViewportShiftContext::during_dragging(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    CameraParameters_Info c = Camera();
    if (point != getLastPoint())
    {
        // Both points are converted with the camera as it stands before this step. In perspective
        // the difference is scaled by the farther depth, and the camera then moves the opposite
        // way so that the scene follows the mouse.
        Vector3D d = port->pixelToWorld(point) - port->pixelToWorld(getLastPoint());
        if (c.angle != 0)
            d = d * FartherDepth();
        c.position = c.position - d;
    }
    SetCamera(c);
    return ViewportContext::during_dragging(point);
}

// --- region zoom ------------------------------------------------------------------------

ViewportSelectZoomContext::ViewportSelectZoomContext() = default;
ViewportSelectZoomContext::~ViewportSelectZoomContext() = default;

bool ViewportSelectZoomContext::isEnable()
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    return port && !ShowsPerspectiveMap(port);
}

bool ViewportSelectZoomContext::isReservedKeys()
{
    return KeysAre(true, true, false);
}

void ViewportSelectZoomContext::onSetCursor(const GPoint&)
{
    Show(gRegionCursor);
}

bool ViewportSelectZoomContext::start_dragging(const GPoint& point)
{
    if (!ViewportContext::start_dragging(point))
        return false;
    // Draws the first, still empty rectangle, so that each later step can begin by erasing the
    // previous one: an XOR rectangle drawn twice vanishes.
    get_viewport()->drawXORRect(getStartPoint(), point, true);
    return true;
}

// Erases the old rectangle, draws the new one and only then advances the last point, which the
// next erase depends on. The base step is left out because the camera has not moved and no redraw
// is wanted.
bool ViewportSelectZoomContext::during_dragging(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    port->drawXORRect(getStartPoint(), getLastPoint(), true);
    port->drawXORRect(getStartPoint(), point, true);
    setLastPoint(point);
    return true;
}

bool ViewportSelectZoomContext::stop_dragging(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    if (!port)
        return BackgroundContext::stop_dragging(point);
    // Removes the last rectangle before the camera changes. The rectangle passed on is then put in
    // order whichever way it was dragged: from (100, 80) to (40, 20) gives x 40, y 20 and sides of
    // 60.
    port->drawXORRect(getStartPoint(), getLastPoint(), true);
    const GPoint& from = getStartPoint();
    if (point != from)
        select_zoom(GRect(std::min(from.x, point.x), std::min(from.y, point.y),
                          std::abs(point.x - from.x), std::abs(point.y - from.y)));
    // With direct_command the new camera stands as it is, with a redraw but no undo step.
    // Otherwise the base compares it with start_info and makes the command.
    if (port->direct_command())
    {
        Redraw(RedrawMask(), false);
        return BackgroundContext::stop_dragging(point);
    }
    const bool software = port->get_renderer_type() > RendererType::OpenGL;
    ViewportContext::stop_dragging(point);
    if (software)
        if (ContextManager* manager = ContextManager::Get())
            manager->mask_redraw(port, kFullRedraw, false);
    return true;
}

void ViewportSelectZoomContext::select_zoom(const GRect& rect)
{
    // A rectangle this small is taken as a slip. The camera stays untouched, so no undo step
    // follows either.
    if (rect.w < kMinimumSide || rect.h < kMinimumSide)
        return;
    WorldViewPort* port = get_viewport();
    const GPoint size = port->get_resolution();
    const GPoint middle(rect.x + rect.w / 2, rect.y + rect.h / 2);
    CameraParameters_Info c = Camera();
    if (c.angle != 0)
    {
        // Both pixels are converted before the camera is set, so they refer to the view the
        // rectangle was drawn in. The camera shifts by their difference, scaled to the farther
        // depth, which brings the rectangle's middle to the centre.
        const Vector3D p = port->pixelToWorld(middle), q = port->pixelToWorld(Centre(port));
        c.position = c.position - (q - p) * FartherDepth();
        // Narrowed as a parallel view is: the half-angle tangent scaled by
        // the rectangle's height over the view's.
        const double tangent = std::tan(c.angle / 2) * rect.h / size.y;
        // With an angle of 90 degrees and a rectangle 100 high in a view of 400, the tangent
        // becomes 1 × 100 / 400 = 0.25 and the angle about 28 degrees. The rectangle's width plays
        // no part here.
        c.angle = float(std::clamp(2 * std::atan(tangent), kMinAngle, kMaxAngle));
    }
    else
    {
        // The larger ratio wins so that the whole rectangle fits. With the margin of 8, a 192 × 42
        // rectangle in a 400 × 200 view gives 0.5 and 0.25, so the height is halved. The
        // conversion to double avoids an integer division, which would give 0.
        const double s =
            std::max(double(rect.w + kMargin) / size.x, double(rect.h + kMargin) / size.y);
        c.height = float(s * c.height);
        // The new height is still only in the local copy, so this conversion uses the old view, as
        // it must.
        c.position = port->pixelToWorld(middle);
    }
    SetCamera(c);
}
