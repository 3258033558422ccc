/*
 * Lets the user move a point in the scene with the mouse and then accept or cancel its place. A
 * mouse-down on a cursor starts a PointCursorDragger, which turns pixel moves into when_3D_dragged
 * calls; these pass through draw_on_new_local_position to do_local_shift, where a derived cursor
 * can correct its own data. Keys and commands end in get_cursor_position or cancel, the two hooks
 * that AddPointCursor turns into broadcasts to its owner. Geometry is in the cursor's own
 * coordinates, so the cursor itself is at (0, 0, 0) when it is drawn or measured.
 */
#include "scene3d/editing/PointCursor.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(PointCursor, Point3D, &::G3DStreamBuilder<PointCursor>)
G3D_IMPLEMENT_ANIMATABLE_META(LineCursor, PointCursor, &::G3DStreamBuilder<LineCursor>)
G3D_IMPLEMENT_ANIMATABLE_META(PulledLines, PointCursor, &::G3DStreamBuilder<PulledLines>)
G3D_IMPLEMENT_ANIMATABLE_META(AddPointCursor, PulledLines, &::G3DStreamBuilder<AddPointCursor>)
G_IMPLEMENT_ABSTRACT_META(PointCursorDragger, G3D_Dragger, &g_h3DModule)

unsigned char LineCursor::transposed = 0;

namespace
{
// The stream form of one anchor point (marker and three doubles).
const uint64_t kBytesPerAnchor = 28;

// Gives the axis-aligned box around the points. It starts from points[0], so count must be at
// least 1. Points (0, 0, 0) and (2, -1, 0) give the origin (0, -1, 0) and edges of length 2, 1 and
// 0; a zero edge is kept as it is.
GBox BoxOfPoints(const Vector3D* points, size_t count)
{
    Vector3D lo = points[0], hi = points[0];
    for (size_t i = 1; i < count; ++i)
    {
        lo = Vector3D(std::min(lo.x, points[i].x), std::min(lo.y, points[i].y),
                      std::min(lo.z, points[i].z));
        hi = Vector3D(std::max(hi.x, points[i].x), std::max(hi.y, points[i].y),
                      std::max(hi.z, points[i].z));
    }
    return GBox(lo, Vector3D(hi.x - lo.x, 0, 0), Vector3D(0, hi.y - lo.y, 0),
                Vector3D(0, 0, hi.z - lo.z));
}
} // namespace

// --- PointCursor ------------------------------------------------------------------------------

PointCursor::PointCursor() : Point3D(Vector3D(0, 0, 0), RGB_Color(0, 0, 0))
{
    set_options(0x20 | 0x04, true);
}

PointCursor::PointCursor(const Vector3D& position, const RGB_Color& color)
    : Point3D(position, color)
{
    set_options(0x20 | 0x04, true);
}

PointCursor::~PointCursor() = default;

void PointCursor::shut_down()
{
    Point3D::shut_down();
}

void PointCursor::write(opstream& os)
{
    Point3D::write(os);
    // Version 1 carries the two key codes after the flags. read() takes the fields in this same
    // order, Esc before Enter.
    os.writeByte(1);
    os.writeByte(m_cursorFlags);
    os.writeWord(m_esc);
    os.writeWord(m_enter);
}

void PointCursor::read(ipstream& is)
{
    Point3D::read(is);
    const uint8_t v = is.readByte();
    if (v > 1)
        throw OldVersionOfClass_Exception(v, "PointCursor");
    m_cursorFlags = is.readByte();
    // Version 0 has no key codes, so both start from zero. A zero m_esc means that no key cancels
    // in handle_event.
    m_esc = m_enter = 0;
    if (v >= 1)
    {
        m_esc = is.readWord();
        m_enter = is.readWord();
    }
    is.check();
}

// The hook runs before the event is cleared. Clearing also tells a running PointCursorDragger that
// the cursor has used the event, which ends the drag.
void PointCursor::accept_event(GEvent& event)
{
    get_cursor_position();
    clear_event(event);
}

void PointCursor::cancel_event(GEvent& event)
{
    cancel();
    clear_event(event);
}

void PointCursor::handle_event(GEvent& event)
{
    Point3D::handle_event(event);
    switch (event.what)
    {
    case GEvent::evKeyDown:
    {
        const uint16_t key = event.keyCode();
        if (key == 13 || key == 32)
            accept_event(event);
        else if (m_esc != 0 && key == m_esc)
            cancel_event(event);
        break;
    }
    case GEvent::evMouseDown:
        if (event.mouse.buttons == 2)
            cancel_event(event);
        else if (IsDoubleClick(event))
            accept_event(event);
        else
        {
            // Bit 0 of the flags is inverted for drag3D: flags 1 pass false, flags 0 or 2 pass
            // true.
            drag3D(event, !(m_cursorFlags & 1));
            clear_event(event);
        }
        break;
    case GEvent::evCommand:
        if (event.command == kCmdAccept)
            accept_event(event);
        else if (event.command == kCmdCancel)
            cancel_event(event);
        break;
    case kBroadcastKind:
        if (event.command == kStartDragAt && event.pointer())
        {
            // The pixel address is held in a local because the same event is then rewritten to
            // carry the mouse position that drag3D starts from.
            const int* pixel = static_cast<const int*>(event.pointer());
            event.mouse.x = pixel[0];
            event.mouse.y = pixel[1];
            drag3D(event, !(m_cursorFlags & 1));
            clear_event(event);
        }
        break;
    default:
        break;
    }
}

void PointCursor::mouse_ran_round(const GEvent& event)
{
    mouse_shape(const_cast<GEvent&>(event), 5);
}

// Gives null, and so no drag, while state bit 0x80 is set or when no view port is under the
// pointer.
G3D_Dragger* PointCursor::start_drag3D(GEvent& event)
{
    if ((get_state() & 0x80) || !PointedViewport())
        return nullptr;
    return new PointCursorDragger(*this, *PointedViewport(), event);
}

void PointCursor::when_3D_dragged(Projector& projector, const GPoint& to, const GPoint& from)
{
    // The pixels' points on the view plane, scaled to the cursor's depth so
    // that the cursor stays under the pointer.
    double k = 1;
    if (projector.isPerspective())
    {
        // With focus distance 100 and the cursor 50 behind the view plane, k is (100 + 50) / 100 =
        // 1.5, so 2 units on the plane move the cursor 3 units. Without perspective, or with a
        // distance not above zero, k stays 1.
        const double f = projector.getProjectorInfo().focus_distance();
        if (f > 0)
            k = (f + projector.getDepth(Vector3D(0, 0, 0))) / f;
    }
    const Vector3D a = projector.pixelToLocal(from);
    const Vector3D b = projector.pixelToLocal(to);
    const Vector3D v = (b - a) * k;
    if (!(v == Vector3D(0, 0, 0)))
        draw_on_new_local_position(v);
    MsgBox::PutVectorInfo(Vector3D(0, 0, 0));
}

// Goes through the virtual shift, so a drag also runs the correction that LineCursor makes there.
void PointCursor::draw_on_new_local_position(const Vector3D& v)
{
    do_local_shift(v);
}

void PointCursor::do_local_shift(const Vector3D& v)
{
    add_loc_shift(v);
}

GPoint PointCursor::cursor_new_position(GPoint pixel)
{
    const Projector* view = PointedViewport();
    if (!view)
        return pixel;
    const GPoint& r = view->get_resolution();
    // The last valid pixel is r - 1. The inner max keeps the upper bound from falling below 0 for
    // an empty view port, since std::clamp needs ordered bounds.
    pixel.x = std::clamp<int32_t>(pixel.x, 0, std::max<int32_t>(r.x - 1, 0));
    pixel.y = std::clamp<int32_t>(pixel.y, 0, std::max<int32_t>(r.y - 1, 0));
    return pixel;
}

void PointCursor::cancel()
{
    hide();
    condemn();
}

bool PointCursor::cursor_color(RGB_Color& out)
{
    return G3D_Scene::Object_Selector.get_color(out, this, 0);
}

void PointCursor::draw_cross(GRenderer& renderer, const RGB_Color& color)
{
    const Vector3D origin(0, 0, 0);
    // Only the cross depends on the origin being visible; derived cursors put their lines before
    // calling this, so those are still drawn.
    if (!renderer.clipping_volume().contains(origin))
        return;
    double s = 1;
    if (renderer.isPerspective())
    {
        const double f = renderer.getProjectorInfo().focus_distance();
        if (f > 0)
            s = 1 + renderer.getDepth(origin) / f;
    }
    // s undoes the perspective shrinking, so an arm stays 2 pixels long on the screen. At a depth
    // equal to the focus distance s is 2 and h is 4 pixel widths.
    const double h = 2 * renderer.getProjectorInfo().getPixelWidth() * s;
    // The arms are laid out in viewport coordinates and their ends brought back to local ones, so
    // turning the cursor does not tilt the cross.
    const Vector3D o = renderer.pointFromLocalToViewport(origin);
    renderer.putLine(renderer.pointFromViewportToLocal(o - Vector3D(h, 0, 0)),
                     renderer.pointFromViewportToLocal(o + Vector3D(h, 0, 0)), color);
    renderer.putLine(renderer.pointFromViewportToLocal(o - Vector3D(0, h, 0)),
                     renderer.pointFromViewportToLocal(o + Vector3D(0, h, 0)), color);
}

void PointCursor::draw(GRenderer& renderer, RendererType type)
{
    if (IsSoftware(type))
        return;
    RGB_Color c;
    if (cursor_color(c))
        draw_cross(renderer, c);
}

// --- LineCursor -------------------------------------------------------------------------------

LineCursor::LineCursor() : LineCursor(Vector3D(0, 0, 0), Vector3D(0, 0, 0), false) {}

LineCursor::LineCursor(const Vector3D& otherEnd, const Vector3D& position, bool bothEnds)
    : PointCursor(position, RGB_Color(0, 0, 255)), m_otherEnd(otherEnd)
{
    // This bit makes in() test the other end too; without it only the cursor's own point can be
    // picked up.
    if (bothEnds)
        m_cursorFlags |= 2;
}

LineCursor::~LineCursor() = default;

void LineCursor::write(opstream& os)
{
    PointCursor::write(os);
    os.writeByte(0);
    os << m_otherEnd;
}

void LineCursor::read(ipstream& is)
{
    PointCursor::read(is);
    const uint8_t v = is.readByte();
    if (v > 0)
        throw OldVersionOfClass_Exception(v, "LineCursor");
    is >> m_otherEnd;
    is.check();
}

void LineCursor::swap_ends()
{
    // The other end is kept in the cursor's own coordinates: the cursor
    // moves to it, and its former point becomes the other end.
    const Vector3D end = m_otherEnd;
    // With the other end at (3, 0, 0), the cursor moves 3 along its own x axis and the other end
    // becomes (-3, 0, 0), the old place. The shift is the right-hand factor, so it acts in local
    // coordinates.
    m_otherEnd = -end;
    assign_loc_matr(get_loc_matr() * Matrix3D::shift(end));
}

// Tests the cursor's point first, so it wins where both ends overlap. The result is left in
// transposed for when_3D_dragged to choose the end to move. The flag is static: it describes the
// latest test made by any line cursor.
bool LineCursor::in(const Projector& projector, const GPoint& mouse)
{
    transposed = 0;
    if (PointCursor::in(projector, mouse))
        return true;
    if (!(m_cursorFlags & 2))
        return false;
    transposed = 1;
    const Vector3D end = m_otherEnd;
    // A copy is shifted to the other end, because the caller's projector must stay unchanged for
    // its next test.
    Projector moved(projector);
    moved.addLocalCSMatrix(Matrix3D::shift(end));
    const bool hit = PointCursor::in(moved, mouse);
    if (!hit)
        transposed = 0;
    return hit;
}

void LineCursor::when_3D_dragged(Projector& projector, const GPoint& to, const GPoint& from)
{
    if (!transposed)
    {
        PointCursor::when_3D_dragged(projector, to, from);
        return;
    }
    // Move the second end: its displacement at its own depth.
    Projector atEnd(projector);
    atEnd.addLocalCSMatrix(Matrix3D::shift(m_otherEnd));
    // Between the swaps the base code drags the other end as if it were the cursor. With that end
    // at (3, 0, 0) and a shift of (1, 0, 0), the swap stores (-3, 0, 0), do_local_shift makes it
    // (-4, 0, 0), and the second swap leaves the cursor in place with the end at (4, 0, 0). Both
    // swaps are needed.
    swap_ends();
    PointCursor::when_3D_dragged(atEnd, to, from);
    swap_ends();
}

// Shifting by (2, 0, 0) with the other end at (5, 0, 0) stores (3, 0, 0): the cursor's origin
// moved by 2, so the same place is now 3 away.
void LineCursor::do_local_shift(const Vector3D& v)
{
    // The end that does not move stays where it is.
    PointCursor::do_local_shift(v);
    m_otherEnd = m_otherEnd - v;
}

void LineCursor::draw(GRenderer& renderer, RendererType type)
{
    if (IsSoftware(type))
        return;
    RGB_Color c;
    if (!cursor_color(c))
        return;
    renderer.putLine(m_otherEnd, Vector3D(0, 0, 0), c);
    draw_cross(renderer, c);
}

GBox LineCursor::bounding_box()
{
    const Vector3D points[2] = {Vector3D(0, 0, 0), m_otherEnd};
    return BoxOfPoints(points, 2);
}

// --- PulledLines ------------------------------------------------------------------------------

PulledLines::PulledLines() : PointCursor(Vector3D(0, 0, 0), RGB_Color(0, 0, 255)) {}

// m_ownsAnchors stays 0, so the destructor leaves the collection alone. The caller must keep it
// alive for as long as the cursor uses it.
PulledLines::PulledLines(const Vector3D& position, TGCollection<Vector3D>* anchors)
    : PointCursor(position, RGB_Color(0, 0, 255)), m_anchors(anchors)
{
}

// Copies the points into a collection that the cursor owns and deletes. A null points pointer
// gives an empty collection whatever count says, and the capacity asked for is at least 1.
PulledLines::PulledLines(const Vector3D& position, unsigned count, const Vector3D* points)
    : PointCursor(position, RGB_Color(0, 255, 255)), m_ownsAnchors(1),
      m_anchors(new TGCollection<Vector3D>(long(std::max(count, 1u)), 10, true))
{
    for (unsigned i = 0; points && i < count; ++i)
        m_anchors->insert(new Vector3D(points[i]));
}

PulledLines::~PulledLines()
{
    if (m_ownsAnchors)
        delete m_anchors;
}

void PulledLines::write(opstream& os)
{
    PointCursor::write(os);
    os.writeByte(0);
    const long n = m_anchors ? m_anchors->getCount() : 0;
    os.writeDWord(uint32_t(n));
    for (long i = 0; i < n; ++i)
        os << *m_anchors->at(i);
}

void PulledLines::read(ipstream& is)
{
    PointCursor::read(is);
    const uint8_t v = is.readByte();
    if (v > 0)
        throw OldVersionOfClass_Exception(v, "PulledLines");
    const uint32_t n = is.readDWord();
    is.check();
    // A count the rest of the stream cannot hold is damage, not a size.
    is.checkCount(n, kBytesPerAnchor);
    // An owned collection is emptied and used again. A borrowed one is left untouched for its
    // owner and replaced by a new one, which is why the ownership flag can be set to 1 below in
    // both cases.
    if (m_anchors && m_ownsAnchors)
        m_anchors->free_all();
    else
        m_anchors = new TGCollection<Vector3D>(10, 10, true);
    m_ownsAnchors = 1;
    for (uint32_t i = 0; i < n; ++i)
    {
        Vector3D p;
        is >> p;
        is.check();
        m_anchors->insert(new Vector3D(p));
    }
}

void PulledLines::draw(GRenderer& renderer, RendererType type)
{
    if (IsSoftware(type))
        return;
    RGB_Color c;
    if (!cursor_color(c))
        return;
    if (m_anchors)
        for (long i = m_anchors->getCount() - 1; i >= 0; --i)
            renderer.putLine(*m_anchors->at(i), Vector3D(0, 0, 0), c);
    draw_cross(renderer, c);
}

GBox PulledLines::bounding_box()
{
    std::vector<Vector3D> points{Vector3D(0, 0, 0)};
    if (m_anchors)
        for (long i = 0; i < m_anchors->getCount(); ++i)
            points.push_back(*m_anchors->at(i));
    GBox box = BoxOfPoints(points.data(), points.size());
    const Vector3D lo = box.getOrigin();
    const Vector3D hi = lo + box.getX() + box.getY() + box.getZ();
    const Vector3D d = hi - lo;
    if (d.x == 0 || d.y == 0 || d.z == 0)
    {
        Vector3D n = d;
        if (n.length() > 0)
            n = n / n.length();
        Vector3D extra = n * Vector3D(1, 0, 0);
        if (extra.length() <= 1e-12)
            extra = n * Vector3D(0, 1, 0);
        points.push_back(hi + extra);
        box = BoxOfPoints(points.data(), points.size());
    }
    return box;
}

// --- AddPointCursor ---------------------------------------------------------------------------

AddPointCursor::AddPointCursor() : PulledLines(Vector3D(0, 0, 0), 0u, nullptr)
{
    m_cursorFlags = 1;
    m_enter = 13;
    m_esc = 27;
}

AddPointCursor::AddPointCursor(const Vector3D& position, long index, unsigned count,
                               const Vector3D* anchors)
    : PulledLines(position, count, anchors), m_index(int32_t(index))
{
    m_cursorFlags = 1;
    m_enter = 13;
    m_esc = 27;
}

AddPointCursor::~AddPointCursor() = default;

void AddPointCursor::write(opstream& os)
{
    // Here the version byte comes before the base class data, unlike in the other cursors. read()
    // follows the same order, and the two must change together.
    os.writeByte(0);
    PulledLines::write(os);
    os.writeDWord(uint32_t(m_index));
}

void AddPointCursor::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > 0)
        throw OldVersionOfClass_Exception(v, "AddPointCursor");
    PulledLines::read(is);
    m_index = int32_t(is.readDWord());
    is.check();
}

void AddPointCursor::set_state(unsigned long bits, unsigned char on)
{
    // The owner is fetched before the base call and tested after it, since the state change may
    // have effects beyond this cursor.
    GPointer owner(get_owner());
    PulledLines::set_state(bits, on);
    if (GResponder* o = static_cast<GResponder*>(owner.get()); o && !on && (bits & 0x800))
    {
        o->set_current(nullptr);
        o->set_state(0x1, 1);
        o->select();
    }
}

void AddPointCursor::get_cursor_position()
{
    // The receiver gets a void pointer made from an AddPointCursor pointer and must cast it back
    // to that type.
    Message(get_owner(), kBroadcastKind, kAccepted, static_cast<void*>(this));
}

void AddPointCursor::cancel()
{
    // The owner is told first, while the cursor is not yet hidden or condemned, so it can still
    // read the index and position.
    Message(get_owner(), kBroadcastKind, kCancelled, static_cast<void*>(this));
    PulledLines::cancel();
}

// --- PointCursorDragger -----------------------------------------------------------------------

PointCursorDragger::PointCursorDragger(G3D_Object& cursor, Projector& projector, GEvent& event)
    : G3D_Dragger(&cursor, projector, event), m_startPixel(event.mouse.x, event.mouse.y)
{
    MsgBox::PutVectorInfo(Vector3D(0, 0, 0));
    PointCursor* pc = g_cast<PointCursor>(&cursor);
    m_cursorPixel = pc ? pc->cursor_new_position(m_startPixel) : m_startPixel;
}

PointCursorDragger::~PointCursorDragger() = default;

void PointCursorDragger::cancel_drag()
{
    if (PointCursor* pc = g_cast<PointCursor>(m_object))
        pc->cancel();
    // Moves the cursor back in one step, with the start pixel as the target: start (10, 10) and
    // present (14, 10) give a move of -4 pixels in x.
    if (!(m_cursorPixel == m_startPixel))
        when_3D_dragged(m_startPixel, m_cursorPixel);
    m_cursorPixel = m_startPixel;
    stop_dragging(false);
}

void PointCursorDragger::handle_event(GEvent& event)
{
    const GEvent::GEventType kind = event.what;
    const GEvent::GEventType ignored = 0x1 | 0x2 | 0x80 | 0x2000;
    // Drops events made up only of these kinds, unless the kind is one that can end the drag.
    if (!(kind & ~ignored) && !(kind & m_endMask))
        return;
    // Tested before keys are passed on, so key 27 cancels the drag even when the cursor's own
    // m_esc is zero or another key.
    if (kind == GEvent::evKeyDown && event.keyCode() == 27)
    {
        cancel_drag();
        return;
    }
    const GEvent::GEventType local = 0x1 | 0x2 | 0x40 | 0x80 | 0x100 | 0x2000;
    if (kind == GEvent::evKeyDown || (kind & ~local))
    {
        // The handler may destroy the cursor, so alive is tested before the drag is ended on its
        // behalf.
        GPointer alive(m_object);
        m_object->handle_event(event);
        if (event.what == GEvent::evNothing && alive)
            stop_dragging(true);
        return;
    }
    // Must come before the end test: where a mouse-down ends the drag, a right click would
    // otherwise drop the cursor instead of cancelling.
    if (kind == GEvent::evMouseDown && event.mouse.buttons == 2)
    {
        cancel_drag();
        return;
    }
    if (kind == m_endMask)
    {
        stop_dragging(true);
        return;
    }
    if (kind == GEvent::evMouseMove)
    {
        PointCursor* pc = g_cast<PointCursor>(m_object);
        const GPoint pixel(event.mouse.x, event.mouse.y);
        const GPoint p = pc ? pc->cursor_new_position(pixel) : pixel;
        // Clamped pixels are compared, so moves outside the view port may do nothing: with a width
        // of 800, x = 850 and x = 900 both become 799.
        if (p.x != m_lastX || p.y != m_lastY)
        {
            when_3D_dragged(p, GPoint(m_lastX, m_lastY));
            m_lastX = p.x;
            m_lastY = p.y;
            m_cursorPixel = p;
        }
    }
}

void PointCursorDragger::stop_dragging(bool accept)
{
    // A cursor dropped on its starting pixel counts as not moved, and no track modification is
    // applied.
    if (accept && !(m_cursorPixel == m_startPixel))
        if (MovieController* controller = MovieController::Get())
            controller->applyTrackModification(m_object->get_position_track());
    MsgBox::PutVectorInfo();
    G3D_Dragger::stop_dragging(accept);
}
