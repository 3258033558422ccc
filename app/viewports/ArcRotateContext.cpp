/*
 * Turns mouse drags into rotations of the current view about a pivot, or into a roll of the camera
 * behind it. start_dragging fixes the constraint, the pivot and the starting roll; during_dragging
 * then applies one small rotation per mouse move, and stop_dragging or cancel_dragging ends the
 * drag and lets go of owner_manager. GuideOf supplies the circle to both the hit test and the
 * drawing, so the two agree. A roll through a Projector_Manager changes that manager live and
 * becomes a command on release, while other rotations go through SetCamera and leave the end of
 * the drag to the base class.
 */
#include "app/viewports/ArcRotateContext.h"

#include "app/viewports/ManipulationCommands.h"
#include "app/viewports/SelectorItems.h"
#include "gui/dialogs/GMenu.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

APP_ACTION_IMPLEMENT(ViewportRotateContext, ViewportContext)
APP_ACTION_IMPLEMENT_HELP(ViewportRotateContext, 35062)

namespace
{
// Indexed by Constraint, so the order must stay Free, TiltOnly, TurnOnly, Roll.
const GCursor gCursors[] = {GCursor("IDC_ROTATE_VP"), GCursor("IDC_ROTATEX_VP"),
                            GCursor("IDC_ROTATEY_VP"), GCursor("IDC_ROTATEZ_VP")};
/// Where the guide is drawn, just before the view plane.
constexpr double kGuideDepth = -0.0001;
/// A camera roll redraws every view port.
constexpr unsigned long kRollMask = 0x31;

// Directions from the guide's centre to its boxes, in units of the radius: 0 and 1 are left and
// right, 2 and 3 bottom and top. ConstraintAxis relies on this order, and i must stay within 0 to
// 3.
const Vector3D& BoxOffset(int i)
{
    static const Vector3D offsets[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    return offsets[i];
}
} // namespace

ViewportRotateContext::ViewportRotateContext()
{
    set_style(AC_Redraw, true);
}

ViewportRotateContext::~ViewportRotateContext() = default;

ViewportRotateContext::Guide ViewportRotateContext::GuideOf(const Projector& view)
{
    const ProjectorInfo& info = view.getViewportInfo();
    Guide g;
    g.centre = Vector3D(info.getLeft() + info.getWidth() * 0.5,
                        info.getBottom() + info.getHeight() * 0.5, 0);
    // The radius is in view-port units, and pixel below is the width of one pixel in them. A
    // window of 1300 by 520 units gives 5/13 of 520, that is 200.
    g.radius = kRadiusShare * std::min(info.getWidth(), info.getHeight());
    g.pixel = info.getPixelWidth();
    return g;
}

int ViewportRotateContext::ConstraintAxis(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    if (!port || port->direct_command())
        return Free;
    const Vector3D p = port->pixelToViewport(point);
    const Guide g = GuideOf(*port);
    const double reach = kBoxReach * g.pixel;
    // The boxes are tested before the circle because their centres lie on it: part of each box
    // would otherwise count as Roll and the rest as Free. The reach is a disc of 8 pixel widths,
    // which covers the drawn box, whose corners lie 5 * sqrt(2), about 7.1, from its centre.
    auto near = [&](int i) { return (p - (g.centre + BoxOffset(i) * g.radius)).length() < reach; };
    if (near(0) || near(1))
        return TurnOnly;
    if (near(2) || near(3))
        return TiltOnly;
    return (p - g.centre).length() > g.radius ? Roll : Free;
}

bool ViewportRotateContext::isReservedKeys()
{
    return KeysAre(false, false, true);
}

void ViewportRotateContext::onSetCursor(const GPoint& point)
{
    const int kind = ConstraintAxis(point);
    if (HCURSOR c = gCursors[kind >= TiltOnly && kind <= Roll ? kind : Free])
        SetCursor(c);
}

Vector3D ViewportRotateContext::SelectionCentre()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_item(true) : nullptr;
    if (auto* item = dynamic_cast<G3DObjectSelectorItem*>(selected))
    {
        auto* object = dynamic_cast<G3D_Object*>(item->get_object());
        if (!object)
            return Vector3D();
        GBox box = object->bounding_box();
        // Takes the box from the object's own coordinates to the world before its centre is read.
        box.modify(object->make_global());
        return box.getCenter();
    }
    if (auto* list = dynamic_cast<SelectorItemList*>(selected))
    {
        // Tells whether bounds holds a real box yet: the first object's box replaces the default
        // one, which could otherwise stretch the union. A list without 3D objects falls through to
        // the origin.
        bool any = false;
        GBasicBox bounds;
        for (long i = 0; i < list->getCount(); ++i)
        {
            ObjectSelectorItem* item = list->at(i);
            auto* object = item && item->is_G3D_Item()
                               ? dynamic_cast<G3D_Object*>(item->get_object())
                               : nullptr;
            if (!object)
                continue;
            const GBasicBox b = object->get_bounds(object->make_global());
            if (any)
                bounds |= b;
            else
                bounds = b;
            any = true;
        }
        if (any)
            return GBox(bounds).getCenter();
    }
    return Vector3D();
}

bool ViewportRotateContext::start_dragging(const GPoint& point)
{
    if (!ViewportContext::start_dragging(point))
        return false;
    // Settled once, at the press, so a drag that began on a box stays a turn or a tilt even when
    // the pointer leaves that box.
    constraint = ConstraintAxis(point);
    pivot = Vector3D();
    owner_manager = dynamic_cast<Projector_Manager*>(get_viewport()->get_owner());
    start_roll = owner_manager ? owner_manager->get_careen() : 0.0f;
    pivot = SelectionCentre();
    return true;
}

bool ViewportRotateContext::during_dragging(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    const Vector3D a = port->pixelToViewport(getLastPoint());
    const Vector3D b = port->pixelToViewport(point);
    const Guide g = GuideOf(*port);
    const Matrix3D& toWorld = port->fromWorldToViewport().inverse();
    Matrix3D m = Matrix3D::gHI;
    bool turned = false;
    if (constraint == Free || constraint == TurnOnly)
    {
        // A drag over one radius turns by 45 degrees: with a radius of 200, moving 100 to the left
        // gives 100 * 0.785 / 200, about 0.39 radians or 22.5 degrees. A radius of zero gives no
        // turn instead of a division by zero.
        const double alpha = g.radius > 0 ? (a.x - b.x) * kQuarterPi / g.radius : 0;
        m = m * Matrix3D::rot(pivot, Vector3D(0, 0, 1), alpha);
        turned = true;
    }
    if (constraint == Free || constraint == TiltOnly)
    {
        const double beta = g.radius > 0 ? (b.y - a.y) * kQuarterPi / g.radius : 0;
        // The tilt axis is the view's own horizontal axis taken to the world, so tilting follows
        // the screen however far the view has been turned.
        m = m * Matrix3D::rot(pivot, toWorld & Vector3D(1, 0, 0), beta);
        turned = true;
    }
    if (constraint == Roll)
    {
        const Vector3D da = a - g.centre, db = b - g.centre;
        // The cross product of the two arms is perpendicular to the view plane, so n.z gives w its
        // sign and reversing the drag reverses the roll. With an owner_manager the roll goes there
        // and m stays the identity, which leaves the camera update below out.
        const Vector3D n = (db * da).normalized();
        const double w = (da ^ db) * n.z;
        if (owner_manager)
            owner_manager->set_careen(float(owner_manager->get_careen() - w));
        else
        {
            m = m * Matrix3D::rot(pivot, toWorld & Vector3D(0, 0, 1), w);
            turned = true;
        }
    }
    if (turned && m != Matrix3D::gHI)
    {
        CameraParameters_Info c = Camera();
        c.normal = m & c.normal;
        c.up = m & c.up;
        // Rotates the offset from the pivot and adds the pivot back, so the camera keeps its
        // distance from it.
        c.position = (m & (c.position - pivot)) + pivot;
        SetCamera(c);
    }
    ViewportContext::during_dragging(point);
    // The camera already holds the rotation so far, so the next move must measure from this point
    // and not from the press.
    setLastPoint(point);
    return true;
}

bool ViewportRotateContext::stop_dragging(const GPoint& point)
{
    // The roll was already applied during the drag; the command records its start and end values.
    // This path calls BackgroundContext directly, passing over ViewportContext's own handling of
    // the release. An unchanged roll takes the ordinary path below.
    if (owner_manager && constraint == Roll && start_roll != owner_manager->get_careen())
    {
        auto* roll = new ProjectorManagerRollCommand;
        roll->set_mask(kRollMask);
        roll->Set(owner_manager, start_roll, owner_manager->get_careen());
        roll->Do();
        owner_manager = nullptr;
        return BackgroundContext::stop_dragging(point);
    }
    owner_manager = nullptr;
    return ViewportContext::stop_dragging(point);
}

bool ViewportRotateContext::cancel_dragging(const GPoint& point)
{
    if (owner_manager && constraint == Roll)
        owner_manager->set_careen(start_roll);
    owner_manager = nullptr;
    return ViewportContext::cancel_dragging(point);
}

void ViewportRotateContext::do_draw(GRenderer& renderer, RendererType type)
{
    ViewportContext::do_draw(renderer, type);
    WorldViewPort* port = get_viewport();
    if (port && port->direct_command())
        return;
    // Looked up on the first draw that gets here and kept for the later ones.
    static RGB_Color colour = []
    {
        ObjectSelector* selector = ObjectSelector::Get();
        return selector ? selector->get_named_color("ViewportRotateContext", 0,
                                                    ViewPortSettings::BackAxisColor())
                        : ViewPortSettings::BackAxisColor();
    }();
    // Lets the guide be given in view-port coordinates, so it keeps its place on the screen while
    // the camera moves.
    renderer.setLocalCSMatrix(renderer.fromWorldToViewport().inverse());
    const Guide g = GuideOf(renderer);
    const Vector3D c(g.centre.x, g.centre.y, kGuideDepth);
    // Each of the 96 segments spans 3.75 degrees, and the last one ends where the first began.
    const Matrix3D step =
        Matrix3D::rot(c, Vector3D(0, 0, 1), 2 * 3.141592653589793 / kCircleSegments);
    Vector3D from = c + Vector3D(g.radius, 0, 0);
    for (int i = 0; i < kCircleSegments; ++i)
    {
        const Vector3D to = step * from;
        renderer.putLine(from, to, colour);
        from = to;
    }
    const double e = kBoxHalfSide * g.pixel;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3D m = c + BoxOffset(i) * g.radius;
        const Vector3D corners[] = {m + Vector3D(-e, -e, 0), m + Vector3D(e, -e, 0),
                                    m + Vector3D(e, e, 0), m + Vector3D(-e, e, 0)};
        for (int k = 0; k < 4; ++k)
            renderer.putLine(corners[k], corners[(k + 1) % 4], colour);
        renderer.putLine(corners[0], corners[2], colour);
        renderer.putLine(corners[1], corners[3], colour);
    }
}
