/*
 * Edits one node of a spline, or the segment between two nodes, by dragging. The cursor works on
 * its own copies of the records, so a drag leaves the caller's records alone. Hit testing stores
 * the area under the mouse, a press turns that area into a mode and places the frame, and each
 * drag step then changes the copies as the mode demands. The mode is static and shared by all
 * these cursors, while the area belongs to one cursor. Records stay in the line's frame, so hit
 * tests and drawing first take off the cursor's own shift.
 */
#include "scene3d/lines/SplineCursor.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/GClippingVolume.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/lines/HSpline.h"
#include "scene3d/module/Scene3DMeta.h"

#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(SplineCursor, AddPointCursor, &::G3DStreamBuilder<SplineCursor>)

unsigned long SplineCursor::CursorMode = SplineCursor::move_mode;

namespace
{
constexpr double kSmallestMove = 0.00001;
constexpr double kSmallestSegmentDrag = 1.17549435e-35;
// Below this the segment drag's denominator is taken as zero: near
// s = (3 - sqrt 5) / 2 (and at the ends) the drag leaves the tangents.
constexpr double kSmallestSegmentDragDenominator = 1e-6;
constexpr float kHalfSegment = 0.49998f;
constexpr int kHandleTolerance = 4;
constexpr int kVertexBoxHalf = 4;
constexpr unsigned short kTab = 9, kShiftTab = 521;

std::unique_ptr<HVector3D> CopyOfRecord(const HVector3D* r)
{
    return r ? std::make_unique<HVector3D>(*r) : nullptr;
}

// `p` must be in the projector's frame. The box reaches 4 pixels to each side, so a node at pixel
// (100, 50) is hit from (96, 46) to (104, 54). A point outside the clipping volume is never hit.
bool SplineCursorInBox(const Projector& projector, const Vector3D& p, const GPoint& pixel)
{
    if (!projector.clipping_volume().contains(p))
        return false;
    const GPoint q = projector.getPixel(p);
    return std::abs(q.x - pixel.x) <= kVertexBoxHalf && std::abs(q.y - pixel.y) <= kVertexBoxHalf;
}

// The ends come by value because clipping shortens them; the caller's points stay whole.
bool SplineCursorOnLine(const Projector& projector, Vector3D a, Vector3D b, const GPoint& pixel)
{
    if (!projector.clipping_volume().clip_segment(a, b))
        return false;
    return GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b),
                                       kHandleTolerance, pixel) != 0;
}

// The rotation that turns a into b (none when they are parallel).
Matrix3D TurnBetween(const Vector3D& a, const Vector3D& b)
{
    const Vector3D axis = a * b;
    const double angle = a ^ b;
    // Opposite vectors have a zero cross product too and so give no turn. `tension` never passes
    // such a pair, since it has already refused a drag that reverses the tangent.
    if (axis.length() == 0 || angle == 0)
        return Matrix3D::scale(1, 1, 1);
    return Matrix3D::rot(axis, angle);
}

bool AllFinite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Writes a presence word, then the record if there is one. `ReadOptionalRecord` mirrors this and
// takes a nonzero word as present.
void WriteOptionalRecord(opstream& os, const HVector3D* r)
{
    os.writeWord(r ? 1 : 0);
    if (r)
        os << *r;
}

std::unique_ptr<HVector3D> ReadOptionalRecord(ipstream& is)
{
    const uint16_t present = is.readWord();
    // The stream is checked before the word decides whether a record follows.
    is.check();
    if (!present)
        return nullptr;
    auto r = std::make_unique<HVector3D>();
    is >> *r;
    return r;
}
} // namespace

SplineCursor::SplineCursor() : AddPointCursor() {}

SplineCursor::SplineCursor(StreamableInit init) : AddPointCursor(init) {}

// Makes a node cursor. Without a current record the tangents are switched off whatever the caller
// asked, because drawing them needs the node. Setting the static mode here affects every other
// spline cursor as well.
SplineCursor::SplineCursor(const HVector3D* left, const HVector3D* current, const HVector3D* right,
                           int subdivisions, long index, unsigned char auto_tangents,
                           unsigned char draw_tangents)
    : AddPointCursor(current ? current->point : Vector3D(), index, 0, nullptr),
      m_left(CopyOfRecord(left)), m_current(CopyOfRecord(current)), m_right(CopyOfRecord(right)),
      m_subdivisions(subdivisions), m_autoTangents(auto_tangents),
      m_drawTangents(current ? draw_tangents : 0)
{
    set_options(0x1000, true);
    set_flags(1);
    CursorMode = move_mode;
}

// Makes a segment cursor: the segment runs from `current` to `right`, while `left` and `far` serve
// only to draw the neighbouring pieces. `parameter` is the grabbed place, from 0 at `current` to 1
// at `right`.
SplineCursor::SplineCursor(const HVector3D* left, const HVector3D* current, const HVector3D* right,
                           const HVector3D* far, int subdivisions, long segment, float parameter)
    : AddPointCursor(current ? current->point : Vector3D(), segment, 0, nullptr),
      m_left(CopyOfRecord(left)), m_current(CopyOfRecord(current)), m_right(CopyOfRecord(right)),
      m_far(CopyOfRecord(far)), m_subdivisions(subdivisions), m_autoTangents(1), m_drawTangents(0),
      m_segmentParameter(parameter)
{
    set_options(0x1000, true);
    set_flags(1);
    CursorMode = segment_mode;
}

// Copies the records deeply, so the two cursors can be dragged apart. Unlike the constructors
// above, it leaves the shared mode as it is.
SplineCursor::SplineCursor(const SplineCursor& other)
    : AddPointCursor(other.m_current ? other.m_current->point : Vector3D(), other.get_index(), 0,
                     nullptr),
      m_left(CopyOfRecord(other.m_left.get())), m_current(CopyOfRecord(other.m_current.get())),
      m_right(CopyOfRecord(other.m_right.get())), m_far(CopyOfRecord(other.m_far.get())),
      m_subdivisions(other.m_subdivisions), m_autoTangents(other.m_autoTangents),
      m_drawTangents(other.m_drawTangents), m_segmentParameter(other.m_segmentParameter),
      m_lastArea(other.m_lastArea)
{
    set_options(0x1000, true);
    set_flags(other.get_flags());
}

SplineCursor::~SplineCursor() = default;

// --- modes -------------------------------------------------------------------------------

void SplineCursor::select_mode(unsigned long mode)
{
    CursorMode = mode;
    // Segment mode matches neither branch: it changes the shared mode without a message and
    // without touching the commands.
    if (mode == move_mode)
    {
        MsgBox::put_information("Click center point.");
        select_command(move_mode, true);
        // `set_state` disables the tangent commands when no tangents are drawn; such commands are
        // passed over here.
        for (unsigned long m : {tension_mode, continuity_mode, bias_mode})
            if (command_enabled(m))
                select_command(m, false);
    }
    else if (mode == tension_mode || mode == continuity_mode || mode == bias_mode)
    {
        MsgBox::put_information("Click one of direct point.");
        for (unsigned long m : {move_mode, tension_mode, continuity_mode, bias_mode})
            select_command(m, m == mode);
    }
}

void SplineCursor::set_regime(unsigned long regime)
{
    // A regime that is none of the cursor's modes leaves the mode alone and goes to the base class
    // only.
    if (regime == segment_mode || (regime >= move_mode && regime <= bias_mode))
        select_mode(regime);
    AddPointCursor::set_regime(regime);
}

void SplineCursor::set_state(unsigned long bits, unsigned char on)
{
    AddPointCursor::set_state(bits, on);
    if ((bits & 0x40) && on)
    {
        // The three tangent commands are offered only where handles are drawn, since they act on a
        // handle.
        for (unsigned long m : {tension_mode, continuity_mode, bias_mode})
            enable_command(m, m_drawTangents != 0);
        enable_command(move_mode);
    }
}

void SplineCursor::mouse_ran_round(const GEvent& event)
{
    if (CursorMode == move_mode)
        AddPointCursor::mouse_ran_round(event);
    else
        mouse_shape(const_cast<GEvent&>(event), CursorMode == tension_mode ||
                                                        CursorMode == continuity_mode ||
                                                        CursorMode == bias_mode
                                                    ? 5
                                                    : 0);
}

void SplineCursor::get_cursor_position()
{
    // A press on a handle moves the frame away from the node, so it is put back before the base
    // class works out the position.
    if (m_current)
        set_loc_matr(Matrix3D::shift(m_current->point));
    AddPointCursor::get_cursor_position();
}

// --- the drag steps ----------------------------------------------------------------------

Vector3D SplineCursor::grabbed_tangent() const
{
    if (!m_current)
        return Vector3D();
    // The out handle is drawn from the node towards minus the out tangent. The vector is negated
    // here so that the drag steps can treat either handle as pointing away from the node: an out
    // tangent of (2, 0, 0) is grabbed as (-2, 0, 0). Any area other than the out handle gives the
    // in tangent.
    return m_lastArea == spline_area_out_handle ? -m_current->out_tangent : m_current->in_tangent;
}

// The inverse of `grabbed_tangent`: it undoes the negation for the out handle. The answer is
// false, with nothing changed, when there is no node, the tangent is the same or a coordinate is
// not finite; `tension` relies on this to keep its two handles in step.
bool SplineCursor::store_grabbed(const Vector3D& t)
{
    if (!m_current || t == grabbed_tangent() || !AllFinite(t))
        return false;
    if (m_lastArea == spline_area_out_handle)
        m_current->out_tangent = -t;
    else
        m_current->in_tangent = t;
    return true;
}

// Moves the node. Tangents are vectors relative to it, so without automatic tangents they keep
// their values and the handles travel along.
void SplineCursor::move(const Vector3D& delta)
{
    if (!m_current || delta.length() <= kSmallestMove)
        return;
    m_current->point += delta;
    if (!m_autoTangents)
        return;
    // With one neighbour both tangents become half the chord: a left node at (0, 0, 0) and the
    // current one at (4, 0, 0) give (2, 0, 0).
    if (m_left && !m_right)
        m_current->in_tangent = m_current->out_tangent = (m_current->point - m_left->point) / 2;
    else if (m_right && !m_left)
        m_current->in_tangent = m_current->out_tangent = (m_right->point - m_current->point) / 2;
    else if (m_left && m_right)
    {
        // With both neighbours the order along the curve is right, left, current, the same as in
        // `draw`: `m_right` lies before `m_left` and the dragged node is the end. The left node
        // thus gets half the chord between its neighbours. For right, left and current at x = 0, 2
        // and 6, the left tangents are 3 and the current ones 2.
        m_left->in_tangent = m_left->out_tangent = (m_current->point - m_right->point) / 2;
        m_current->in_tangent = m_current->out_tangent = (m_current->point - m_left->point) / 2;
    }
}

// Changes both handles together. The part of the drag along the grabbed tangent sets its length,
// and the turn from the old tangent to the dragged one sets its direction. With a tangent (2, 0,
// 0), a drag of (1, 0, 0) gives (3, 0, 0) and makes the other handle 1.5 times as long; a drag of
// (0, 2, 0) keeps the lengths and turns both by 45 degrees.
void SplineCursor::tension(const Vector3D& delta)
{
    const Vector3D t = grabbed_tangent();
    const double l = t.length();
    // A zero tangent has no direction to divide out. The negated test also stops a length that is
    // not a number.
    if (!(l > 0))
        return;
    const Vector3D u = t / l;
    if (!(((t + (u & delta) * u) & u) > 0))
        return; // it would point against the old tangent
    const Matrix3D turn = TurnBetween(t, t + delta);
    const Vector3D grabbed = turn & (t + (u & delta) * u);
    const double scale = grabbed.length() / l;
    // The other tangent is used with its stored sign; turning and scaling give the same result
    // whether it is negated before or after.
    Vector3D& other =
        m_lastArea == spline_area_out_handle ? m_current->in_tangent : m_current->out_tangent;
    const Vector3D otherNew = turn & (other * scale);
    // The other tangent is tested before the grabbed one is stored, so either both change or
    // neither does.
    if (!AllFinite(otherNew) || !store_grabbed(grabbed))
        return;
    other = otherNew;
}

// Turns only the grabbed handle about the viewing direction and keeps its length; the other handle
// stays, so this can put a corner into the curve at the node.
void SplineCursor::continuity(const Vector3D& delta, const Vector3D& view)
{
    const Vector3D t = grabbed_tangent();
    double angle = t ^ (t + delta);
    // The angle between two vectors carries no sign. The cross product, compared with the viewing
    // direction, tells to which side the drag went.
    if ((((t * (t + delta)) & view)) < 0)
        angle = -angle;
    const Vector3D turned = Matrix3D::rot(view, angle) & t;
    store_grabbed(turned);
}

// Changes only the length of the grabbed handle. A tangent (2, 0, 0) dragged by (1, 5, 0) becomes
// (3, 0, 0), the sideways part being ignored. A drag of (-2, 0, 0) would leave no length and is
// refused, since the handle could not be grown again from zero.
void SplineCursor::bias(const Vector3D& delta)
{
    const Vector3D t = grabbed_tangent();
    const double l = t.length();
    if (!(l > 0))
        return;
    const Vector3D u = t / l;
    const Vector3D longer = t + (u & delta) * u;
    if (!((longer & u) > 0))
        return;
    store_grabbed(longer);
}

// Bends the segment by changing the two tangents that face it; the nodes themselves stay where
// they are.
void SplineCursor::tension_in_segment(const Vector3D& delta)
{
    if (!m_current || !m_right || !(delta.length() > kSmallestSegmentDrag))
        return;
    // A node counts as smooth when its tangents are within a hundredth of a degree. This must be
    // found out before the drag changes one of them, or the smoothness to be restored below would
    // already be lost.
    const double smooth = 0.01 * double(float(M_PI / 180));
    const bool currentSmooth = (m_current->out_tangent ^ m_current->in_tangent) < smooth;
    const bool rightSmooth = (m_right->out_tangent ^ m_right->in_tangent) < smooth;
    if (m_segmentParameter == 0.5f)
        m_segmentParameter = kHalfSegment;
    const double s = m_segmentParameter;
    const double m = s > 0.5 ? s : 1 - s;
    const double denominator = s * (1 - s) * ((1 - s) * m - s);
    if (!(std::fabs(denominator) > kSmallestSegmentDragDenominator))
        return;
    const Vector3D k = delta / denominator;
    // The new tangents are worked out in copies, so a result that is not finite leaves both nodes
    // untouched.
    Vector3D rightIn = m_right->in_tangent, currentOut = m_current->out_tangent;
    if (s > 0.5)
    {
        rightIn += k;
        currentOut -= m * k;
    }
    else
    {
        rightIn -= k;
        currentOut += m * k;
    }
    if (!AllFinite(rightIn) || !AllFinite(currentOut))
        return;
    m_right->in_tangent = rightIn;
    m_current->out_tangent = currentOut;
    if (currentSmooth)
    {
        // At a smooth node the tangent on the far side follows the new direction but keeps its own
        // length, so the neighbouring piece still joins without a corner.
        const double length = m_current->in_tangent.length();
        m_current->in_tangent = m_current->out_tangent.normalized() * length;
    }
    if (rightSmooth)
    {
        const double length = m_right->out_tangent.length();
        m_right->out_tangent = m_right->in_tangent.normalized() * length;
    }
}

// --- hit tests, events, dragging -------------------------------------------------------------

bool SplineCursor::define_parameter(const Projector& projector, const GPoint& pixel)
{
    if (!m_current || !m_right)
        return false;
    // The projector sees the cursor's frame; the records lie in the line's.
    const Matrix3D to_cursor = ~get_loc_matr();
    // The boxes round the two end nodes do not count as segment, and with fewer than two
    // subdivisions the segment cannot be grabbed at all.
    if (SplineCursorInBox(projector, to_cursor * m_current->point, pixel) ||
        SplineCursorInBox(projector, to_cursor * m_right->point, pixel) || m_subdivisions < 2)
        return false;
    const int n = m_subdivisions;
    // The search runs back from the right node, so where pieces overlap on the screen the one
    // nearest that node wins.
    for (int k = n - 1; k >= 0; --k)
    {
        const Vector3D a =
            to_cursor * HVector3D::interpolation(*m_current, *m_right, double(k) / n);
        const Vector3D b =
            to_cursor * HVector3D::interpolation(*m_current, *m_right, double(k + 1) / n);
        if (!SplineCursorOnLine(projector, a, b, pixel))
            continue;
        // The fraction is measured between points turned back from pixels, so it is the one seen
        // on the screen. With 10 subdivisions, a pixel halfway along piece 3 gives 0.3 + 0.5 / 10
        // = 0.35.
        const Vector3D pa = projector.pixelToLocal(projector.getPixel(a));
        const Vector3D pb = projector.pixelToLocal(projector.getPixel(b));
        const double piece = (pb - pa).length();
        // A piece that shrinks to almost nothing on the screen counts as hit at its start, which
        // avoids a division by zero.
        const double r =
            piece > kSmallestMove ? (projector.pixelToLocal(pixel) - pa).length() / piece : 0.0;
        // Only a hit writes the parameter, so moving the mouse over the segment updates it and a
        // miss keeps the last value.
        m_segmentParameter = float(double(k) / n + r / n);
        return true;
    }
    return false;
}

SplineCursor_LastArea SplineCursor::get_area(const Projector& projector, const GPoint& pixel)
{
    if (!m_current)
        return spline_area_none;
    if (CursorMode == segment_mode)
        return define_parameter(projector, pixel) ? spline_area_segment : spline_area_none;
    // The projector sees the cursor's frame; the records lie in the line's.
    const Matrix3D to_cursor = ~get_loc_matr();
    const Vector3D current = to_cursor * m_current->point;
    // The node is tested first because both handles start at it; otherwise its pixels would be
    // taken for a handle.
    if (SplineCursorInBox(projector, current, pixel))
        return spline_area_vertex;
    if (m_drawTangents)
    {
        if (SplineCursorOnLine(projector, current,
                               to_cursor * (m_current->point - m_current->out_tangent), pixel))
            return spline_area_out_handle;
        if (SplineCursorOnLine(projector, current,
                               to_cursor * (m_current->point + m_current->in_tangent), pixel))
            return spline_area_in_handle;
    }
    return spline_area_none;
}

// More than a query: the area stored here decides what the next press grabs and which tangent the
// drag steps change.
bool SplineCursor::in(const Projector& projector, const GPoint& mouse)
{
    m_lastArea = get_area(projector, mouse);
    return m_lastArea != spline_area_none;
}

void SplineCursor::handle_event(GEvent& event)
{
    if (event.what == GEvent::evKeyDown)
    {
        const uint16_t key = event.keyCode();
        // Zero means that the key selects no mode; the event then goes on to the base class.
        unsigned long mode = 0;
        if (key == 't')
            mode = tension_mode;
        else if (key == 'c')
            mode = continuity_mode;
        else if (key == 'b')
            mode = bias_mode;
        else if (key == kTab)
            mode = CursorMode == tension_mode      ? bias_mode
                   : CursorMode == bias_mode       ? continuity_mode
                   : CursorMode == continuity_mode ? move_mode
                                                   : 0;
        else if (key == kShiftTab)
            mode = CursorMode == tension_mode      ? move_mode
                   : CursorMode == continuity_mode ? bias_mode
                   : CursorMode == bias_mode       ? tension_mode
                                                   : 0;
        if (mode)
        {
            select_mode(mode);
            clear_event(event);
            return;
        }
    }
    if (event.what == GEvent::evCommand && event.command >= tension_mode &&
        event.command <= bias_mode)
    {
        select_mode(event.command);
        clear_event(event);
        return;
    }
    if (event.what == GEvent::evMouseDown && event.mouse.buttons != 2 && m_current)
    {
        const bool tangentMode =
            CursorMode == tension_mode || CursorMode == continuity_mode || CursorMode == bias_mode;
        // The press is not tested itself: it uses the area left by the last call of `in`.
        if (m_lastArea == spline_area_segment)
        {
            select_mode(segment_mode);
            // The parameter is taken again at the pressed pixel; with no viewport, or on a miss,
            // the one from the last hit test stays.
            if (const Projector* view = PointedViewport())
                define_parameter(*view, GPoint(event.mouse.x, event.mouse.y));
        }
        else if (m_lastArea == spline_area_in_handle || m_lastArea == spline_area_out_handle)
        {
            // A tangent mode that is already chosen survives the press; from another mode,
            // grabbing a handle starts tension.
            if (!tangentMode)
                select_mode(tension_mode);
            const Vector3D at = m_lastArea == spline_area_in_handle
                                    ? m_current->point + m_current->in_tangent
                                    : m_current->point + m_current->out_tangent;
            set_loc_matr(Matrix3D::shift(at));
        }
        else if (m_lastArea == spline_area_vertex)
        {
            select_mode(move_mode);
            set_loc_matr(Matrix3D::shift(m_current->point));
        }
    }
    // A press is not cleared above, so the base class receives it after the mode and the frame
    // have been set.
    AddPointCursor::handle_event(event);
}

void SplineCursor::when_3D_dragged(Projector& projector, const GPoint& to, const GPoint& from)
{
    // The frame is set here only by shifts, which cancel in a difference of points, so the drag
    // can be added to records in the line's frame as it is.
    const Vector3D delta = projector.pixelToLocal(to) - projector.pixelToLocal(from);
    switch (CursorMode)
    {
    case segment_mode:
        tension_in_segment(delta);
        break;
    case move_mode:
        move(delta);
        break;
    case tension_mode:
        tension(delta);
        break;
    case continuity_mode:
        continuity(delta, projector.getDir());
        break;
    case bias_mode:
        bias(delta);
        break;
    default:
        break;
    }
    AddPointCursor::when_3D_dragged(projector, to, from);
}

// --- drawing -----------------------------------------------------------------------------

void SplineCursor::draw_piece(GRenderer& renderer, const Matrix3D& to_cursor, const HVector3D& a,
                              const HVector3D& b, const RGB_Color& color)
{
    // At least one step is drawn, so a cursor with no subdivisions still shows a straight line
    // between its nodes.
    const int n = std::max(1, int(m_subdivisions));
    Vector3D previous = to_cursor * HVector3D::interpolation(a, b, 1.0);
    for (int k = n - 1; k >= 0; --k)
    {
        const Vector3D next = to_cursor * HVector3D::interpolation(a, b, double(k) / n);
        // Clipping works on copies. If it shortened `previous` itself, the next step would begin
        // at the clipping boundary instead of on the curve.
        Vector3D p = previous, q = next;
        previous = next;
        if (renderer.clipping_volume().clip_segment(p, q))
            renderer.putLine(p, q, color);
    }
}

void SplineCursor::draw(GRenderer& renderer, RendererType type)
{
    AddPointCursor::draw(renderer, type);
    if (!m_current)
        return;
    // The records lie in the line's frame and the renderer draws in the
    // cursor's, which its position shifts: the shift is taken off.
    const Matrix3D to_cursor = ~get_loc_matr();
    const RGB_Color green = get_color(RGB_Color(0, 255, 0));
    const RGB_Color magenta = get_color(RGB_Color(255, 0, 255));
    const RGB_Color cyan = get_color(RGB_Color(0, 255, 255));
    if (CursorMode == segment_mode)
    {
        if (m_left)
            draw_piece(renderer, to_cursor, *m_left, *m_current, green);
        if (m_right && m_far)
            draw_piece(renderer, to_cursor, *m_right, *m_far, green);
        // The edited segment is drawn after its neighbours.
        if (m_right)
            draw_piece(renderer, to_cursor, *m_current, *m_right, magenta);
    }
    else
    {
        if (m_left)
            draw_piece(renderer, to_cursor, *m_left, *m_current, magenta);
        if (!m_autoTangents && m_right)
            draw_piece(renderer, to_cursor, *m_current, *m_right, cyan);
        else if (m_autoTangents && m_right && m_left)
            draw_piece(renderer, to_cursor, *m_right, *m_left, green);
        else if (m_autoTangents && m_right)
            draw_piece(renderer, to_cursor, *m_current, *m_right, cyan);
    }
    if (m_drawTangents)
    {
        Vector3D a = to_cursor * m_current->point,
                 b = to_cursor * (m_current->point + m_current->in_tangent);
        if (renderer.clipping_volume().clip_segment(a, b))
            renderer.putLine(a, b, magenta);
        a = to_cursor * m_current->point;
        // The out handle lies at minus its tangent, as `get_area` tests it; the two must agree, or
        // the visible handle could not be grabbed.
        b = to_cursor * (m_current->point - m_current->out_tangent);
        if (renderer.clipping_volume().clip_segment(a, b))
            renderer.putLine(a, b, cyan);
    }
}

// --- records -----------------------------------------------------------------------------

void SplineCursor::write(opstream& os)
{
    // The version byte comes first, and the four records follow in the order in which `read` takes
    // them. The mode and the last area are not stored.
    os.writeByte(1);
    AddPointCursor::write(os);
    for (const HVector3D* r : {m_left.get(), m_current.get(), m_right.get(), m_far.get()})
        WriteOptionalRecord(os, r);
    os.writeDWord(uint32_t(m_subdivisions));
    os.writeByte(m_autoTangents);
    os.writeByte(m_drawTangents);
    os << m_segmentParameter;
}

// Reads versions 0 and 1. Version 0 holds the current record without a presence word and has
// neither a far record nor a segment parameter, which become null and 0.
void SplineCursor::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > 1)
        throw OldVersionOfClass_Exception(version, "SplineCursor");
    AddPointCursor::read(is);
    m_left = ReadOptionalRecord(is);
    if (version == 0)
    {
        m_current = std::make_unique<HVector3D>();
        is >> *m_current;
    }
    else
        m_current = ReadOptionalRecord(is);
    m_right = ReadOptionalRecord(is);
    m_far = version == 0 ? nullptr : ReadOptionalRecord(is);
    const int32_t subdivisions = int32_t(is.readDWord());
    m_autoTangents = is.readByte();
    m_drawTangents = is.readByte();
    float s = 0;
    if (version >= 1)
        is >> s;
    is.check();
    // The count is stored unsigned and read back as signed, so a value with the top bit set turns
    // negative and is refused together with counts above the spline's limit.
    if (subdivisions < 0 || subdivisions > HSpline::MaxSubdivisions || !std::isfinite(s))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_subdivisions = subdivisions;
    m_segmentParameter = s;
    // An area found on the former records says nothing about the new ones.
    m_lastArea = spline_area_none;
}
