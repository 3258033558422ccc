/*
 * Keeps a target point and its Projector_Manager in step, each passing changes on to the other.
 * Moving the point makes the manager recompute its up vector through a class-wide call-back, while
 * state bits, regimes, drags, hiding and showing are handed over directly. Because the two objects
 * can call each other in turn, several methods test a flag or the current state before forwarding.
 * Without a manager the target falls back on the plain PointCursor or G3D_Object behaviour.
 */
#include "scene3d/projection/ViewTarget.h"

#include "base/pstream.h"
#include "render/GRenderer.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/projection/Projector_Manager.h"
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(ViewTarget, PointCursor, &::G3DStreamBuilder<ViewTarget>)

ViewTarget::ViewTarget() : ViewTarget(Vector3D(0, 0, 0), nullptr) {}

ViewTarget::ViewTarget(const Vector3D& position, Projector_Manager* manager)
    : PointCursor(position, RGB_Color(255, 0, 0))
{
    set_manager(manager);
    set_flags(1);
    set_options(0x0001 | 0x1000, true);
    // Registered last, so a position set while the base is being built does not reach the manager.
    register_moved();
}

ViewTarget::ViewTarget(const ViewTarget& other) : PointCursor(other)
{
    set_manager(other.manager());
    register_moved();
}

ViewTarget::ViewTarget(StreamableInit init) : PointCursor(init)
{
    register_moved();
}

ViewTarget::~ViewTarget()
{
    // Must repeat the same reason, function and data as register_moved, or the call-back would
    // keep pointing at a dead object.
    Point3D::UnRegisterCallback(Point3D::position_set, &Moved, this);
}

void ViewTarget::register_moved()
{
    Point3D::RegisterCallback(Point3D::position_set, &Moved, this);
}

void ViewTarget::Moved(GCallBackReason, void* info, void* data)
{
    // The list is class-wide, so this runs for the moves of other points too; only the target that
    // registered itself as data reacts.
    if (info != data)
        return;
    if (Projector_Manager* m = static_cast<ViewTarget*>(data)->manager())
        m->recalculate_up();
}

Projector_Manager* ViewTarget::manager() const
{
    // The typed pointer is handed out only while the guarded m_manager still yields an object, so
    // callers must expect null.
    return m_manager.get() ? m_managerObject : nullptr;
}

void ViewTarget::set_manager(Projector_Manager* m)
{
    m_manager = m;
    m_managerObject = m;
}

void ViewTarget::set_target(const Vector3D& p)
{
    G3D_Object* parent = g_cast<G3D_Object>(get_owner());
    // A position is stored relative to the owner: the owner's inverse placement takes p out of
    // world space. With no G3D_Object as owner, world and local are the same.
    set_pos(parent ? parent->make_local() * p : p);
}

void ViewTarget::set_state(unsigned long bits, unsigned char on)
{
    // Read before the base call changes the bit, so that only a real change starts or finishes the
    // manager's drag.
    const bool wasDragged = get_state(StateDragged);
    PointCursor::set_state(bits, on);
    Projector_Manager* m = manager();
    if ((bits & 0x40) && m)
        m->target_changed_focus_state(on != 0);
    // The drag of the target is its manager's.
    if ((bits & StateDragged) && m && wasDragged != bool(on))
    {
        if (on)
            m->TargetDragStart();
        else
            m->TargetDragFinish();
    }
}

unsigned long ViewTarget::get_regime() const
{
    return manager() ? manager()->get_regime() : PointCursor::get_regime();
}

void ViewTarget::set_regime(unsigned long regime)
{
    Projector_Manager* m = manager();
    if (!m)
    {
        G3D_Object::set_regime(regime);
        return;
    }
    // A call that finds the flag set clears it and stops, so a regime change coming back from the
    // manager does not go round again.
    if (m->get_recurse_event())
    {
        m->set_recurse_event(false);
        return;
    }
    m->set_recurse_event(true);
    m->set_regime(regime);
}

void ViewTarget::object_modified()
{
    if (Projector_Manager* m = manager())
        m->object_modified();
    PointCursor::object_modified();
}

void ViewTarget::shut_down()
{
    Projector_Manager* m = manager();
    if (m)
    {
        // The owner chains are walked both ways. If either object owns the other, the manager is
        // left to that ownership and is not destroyed here.
        bool related = false;
        for (GResponder* r = get_owner(); r && !related; r = r->get_owner())
            related = r == m;
        for (GResponder* r = m->get_owner(); r && !related; r = r->get_owner())
            related = r == this;
        if (!related)
        {
            // Both links are cut before the manager is destroyed, so its destruction cannot come
            // back to this target through them.
            set_manager(nullptr);
            if (m->target() == this)
                m->forget_target();
            GStreamable::destroy(m);
        }
    }
    PointCursor::shut_down();
}

void ViewTarget::hide()
{
    PointCursor::hide();
    // The is_shown() test ends the exchange if the manager hides its target in turn; show() does
    // the same.
    if (Projector_Manager* m = manager(); m && m->is_shown())
        m->hide();
}

void ViewTarget::show()
{
    PointCursor::show();
    if (Projector_Manager* m = manager(); m && !m->is_shown())
        m->show();
}

G3D_Dragger* ViewTarget::start_drag3D(GEvent& event)
{
    if (Projector_Manager* m = manager())
        m->DragStateSave(event);
    return PointCursor::start_drag3D(event);
}

void ViewTarget::when_3D_dragged(Projector& projector, const GPoint& from, const GPoint& to)
{
    Projector_Manager* m = manager();
    // Only a move shifts the point itself; in the other regimes the same mouse path changes the
    // manager's view.
    if (!m || get_regime() == Projector_Manager::RegimeMove)
    {
        PointCursor::when_3D_dragged(projector, from, to);
        object_modified();
    }
    else
        m->when_3D_dragged(projector, from, to);
    if (m)
        m->TargetDragging();
}

bool ViewTarget::in(const Projector& projector, const GPoint& mouse)
{
    const Vector3D origin(0, 0, 0);
    if (!projector.clipping_volume().contains(origin))
        return false;
    const GPoint p = projector.Point(origin);
    const long dx = long(p.x) - mouse.x, dy = long(p.y) - mouse.y;
    return dx * dx + dy * dy < 4;
}

void ViewTarget::draw(GRenderer& renderer, RendererType type)
{
    if (!IsLineDrawing(type))
        return;
    const ProjectorInfo& info = renderer.getProjectorInfo();
    // Scales the box with depth so that it keeps its size on screen. Depth 0 gives k = 1 and a
    // half edge of 4 pixel widths; a depth equal to the focus distance gives k = 2 and 8 widths.
    double k = 1;
    if (info.isPerspective() && info.focus_distance() > 0)
        k = renderer.getDepth(Vector3D(0, 0, 0)) / info.focus_distance() + 1;
    const double h = 4 * info.getPixelWidth() * k;
    renderer.putBox(GBox(Vector3D(-h, -h, -h), Vector3D(2 * h, 0, 0), Vector3D(0, 2 * h, 0),
                         Vector3D(0, 0, 2 * h)),
                    get_color_value());
}

GBox ViewTarget::bounding_box()
{
    if (Projector_Manager* m = manager())
    {
        GBox box = m->bounding_box();
        // Takes the manager's box from its local space through the world into the target's local
        // space.
        box.modify(make_local() * m->make_global());
        return box;
    }
    // Alone, the target gets a unit box: a local position of (2, 3, 4) gives a corner at (1.5,
    // 2.5, 3) and edges of 1.
    const Vector3D t = get_local_target();
    auto extent = [](double e) { return std::fabs(e) < 1.1754943508222875e-36 ? 1.0 : e; };
    return GBox(Vector3D(t.x - 0.5, t.y - 0.5, t.z - 1), Vector3D(extent(1), 0, 0),
                Vector3D(0, extent(1), 0), Vector3D(0, 0, extent(1)));
}

Vector3D ViewTarget::get_center()
{
    return make_local() * (make_global() * Vector3D(0, 0, 0));
}

void ViewTarget::write(opstream& os)
{
    // read() takes the byte, the base record and the manager in this same order.
    os.writeByte(0);
    PointCursor::write(os);
    os.writeStreamablePointer(manager(), false);
}

void ViewTarget::read(ipstream& is)
{
    is.readByte();
    PointCursor::read(is);
    // A manager is taken only when it names this target: a record that
    // names another object whose target is not this (say the object that
    // is reading it) must not give it to a target that deletes its
    // manager. The manager's own read binds its target either way.
    Projector_Manager* m = is.readPointer<Projector_Manager>();
    set_manager(m && m->target() == this ? m : nullptr);
    if (draw_with_trajectory())
        draw_with_trajectory(false);
    is.check();
}
