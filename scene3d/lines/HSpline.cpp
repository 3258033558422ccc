/*
 * Keeps a 3-D line whose vertex records hold a point with an in and an out tangent, and bends each
 * segment between neighbouring records by those tangents. Segments count from 1: segment s joins
 * points s - 1 and s, and on a closed line of n points segment n leads back to point 0. Drawing
 * and hit testing walk the same m_subdivisions chords, and below two subdivisions the straight
 * base class takes over. Changed tangents make stored segment lengths stale, so set_tangents and
 * create_tangent drop them. A SplineCursor carries interactive edits, and its tangents are written
 * back when it moves or is accepted.
 */
#include "scene3d/lines/HSpline.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/GClippingVolume.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/lines/SplineCursor.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <cmath>
#include <memory>

G3D_IMPLEMENT_ANIMATABLE_META(HSpline, BrokenLine3D, &::G3DStreamBuilder<HSpline>)

namespace
{
// The base class holds records as void pointers, so deletion needs the real type back. Each
// constructor installs this function before it adds records of its own.
void DeleteHermiteRecord(void* record)
{
    delete static_cast<HVector3D*>(record);
}

// Spans no longer than this count as having no length, and the ratio becomes 0 instead of a
// division by almost nothing.
constexpr double kSplineRatioFloor = 0.00001;

// Scales v to length g; a zero vector stays zero.
void ScaleToLength(Vector3D& v, double g)
{
    const double d = v.length();
    if (d != 0)
        v *= g / d;
}
} // namespace

HSpline::HSpline(unsigned char creating, const RGB_Color& normal, const RGB_Color& select)
    : BrokenLine3D(creating, normal, select, 1)
{
    set_record_deleter(&DeleteHermiteRecord);
}

HSpline::HSpline(const Vector3D& creation_point, unsigned char creating, const RGB_Color& normal,
                 const RGB_Color& select)
    : BrokenLine3D(creation_point, creating, normal, select)
{
    set_record_deleter(&DeleteHermiteRecord);
}

// Leaves all tangents zero, because the qualified base call goes past this class's
// insert_at_vertex, which would derive them. create_tangent can fill them in afterwards.
HSpline::HSpline(const Vector3D* points, unsigned short n, const RGB_Color& normal,
                 const RGB_Color& select)
    : BrokenLine3D(0, normal, select, 1)
{
    set_record_deleter(&DeleteHermiteRecord);
    for (unsigned short i = 0; i < n; ++i)
        Abstract_BrokenLine3D::insert_at_vertex(new HVector3D(points[i], Vector3D(), Vector3D()), i,
                                                1);
}

// The given tangents survive for the same reason: the base insertion doesn't derive new ones. Both
// tangent arrays need n entries.
HSpline::HSpline(const Vector3D* points, const Vector3D* out_tangents, const Vector3D* in_tangents,
                 unsigned short n, const RGB_Color& normal, const RGB_Color& select)
    : BrokenLine3D(0, normal, select, 1)
{
    set_record_deleter(&DeleteHermiteRecord);
    for (unsigned short i = 0; i < n; ++i)
        Abstract_BrokenLine3D::insert_at_vertex(
            new HVector3D(points[i], out_tangents[i], in_tangents[i]), i, 1);
}

HSpline::HSpline(StreamableInit init) : BrokenLine3D(init)
{
    set_record_deleter(&DeleteHermiteRecord);
}

HSpline::~HSpline() = default;

// Replaces the points and tangents; m_subdivisions keeps its own value.
HSpline& HSpline::operator=(const HSpline& other)
{
    if (this == &other)
        return *this;
    while (points_number() > 0)
        delete_vertex(static_cast<unsigned short>(points_number() - 1));
    // Takes the other line's local coordinates to global ones and from there into this object's.
    // Tangents are directions, so they go through & and not through the * used for points.
    const Matrix3D m = make_local() * other.make_global();
    for (unsigned short i = 0; i < other.points_number(); ++i)
    {
        const HVector3D& r = *other.at(i);
        Abstract_BrokenLine3D::insert_at_vertex(
            new HVector3D(m * r.point, m & r.out_tangent, m & r.in_tangent), points_number(), 0);
    }
    fixation();
    return *this;
}

// Null for an index past the end. The cast holds as long as each record in the line was made as an
// HVector3D.
HVector3D* HSpline::at(unsigned short i) const
{
    return i < points_number() ? static_cast<HVector3D*>(vertex_record(i)) : nullptr;
}

// Limits the value to 1 to MaxSubdivisions, so 0 becomes 1. Lengths are dropped because the line
// may change between straight and curved, which are measured differently.
void HSpline::set_subdivisions(int n)
{
    m_subdivisions = std::max(1, std::min(n, MaxSubdivisions));
    destroy_segment_length();
}

// The index must be valid, since the record isn't tested for null.
Vector3D HSpline::get_vertex(unsigned short i)
{
    return at(i)->point;
}

// Moves the point only; its tangents and those of its neighbours stay until they are set or
// derived anew.
void HSpline::set_vertex(const Vector3D& v, unsigned short i)
{
    if (i >= points_number())
        return;
    at(i)->point = v;
    Abstract_BrokenLine3D::set_vertex(v, i);
}

void* HSpline::create_item(const Vector3D& v)
{
    return new HVector3D(v, Vector3D(), Vector3D());
}

// Gives the records at the start (a) and the end (b) of a segment. On false, for segment 0, a
// number too high or fewer than two points, a and b are left as they were.
bool HSpline::segment_records(unsigned short segment, HVector3D*& a, HVector3D*& b)
{
    if (segment == 0 || points_number() < 2 || segment > segment_number())
        return false;
    unsigned short first = 0, second = 0;
    number_points_segment(segment, first, second);
    a = at(first);
    b = at(second);
    return true;
}

// t runs from 0 at the segment's start to 1 at its end. A straight line or a bad segment number
// goes to the base class.
Vector3D HSpline::interpolation(unsigned short segment, float t)
{
    HVector3D *a = nullptr, *b = nullptr;
    if (!curved() || !segment_records(segment, a, b))
        return BrokenLine3D::interpolation(segment, t);
    return HVector3D::interpolation(*a, *b, t);
}

// Unlike interpolation, this and the two methods below don't ask curved(); they use the stored
// tangents and give a zero vector for a bad segment.
Vector3D HSpline::tangent(unsigned short segment, float t)
{
    HVector3D *a = nullptr, *b = nullptr;
    return segment_records(segment, a, b) ? HVector3D::tangent(*a, *b, t) : Vector3D();
}

Vector3D HSpline::main_normal(unsigned short segment, float t)
{
    HVector3D *a = nullptr, *b = nullptr;
    return segment_records(segment, a, b) ? HVector3D::main_normal(*a, *b, t) : Vector3D();
}

Vector3D HSpline::binormal(unsigned short segment, float t)
{
    HVector3D *a = nullptr, *b = nullptr;
    return segment_records(segment, a, b) ? HVector3D::binormal(*a, *b, t) : Vector3D();
}

double HSpline::calculate_segment_length(unsigned short segment)
{
    HVector3D *a = nullptr, *b = nullptr;
    if (!curved() || !segment_records(segment, a, b))
        return BrokenLine3D::calculate_segment_length(segment);
    return HVector3D::line_length(*a, *b, 0, 1);
}

// The share of the segment's arc length that lies before t. It differs from t where the curve
// isn't run through at even speed; a segment without length gives t itself.
double HSpline::length_fraction(unsigned short segment, double t)
{
    HVector3D *a = nullptr, *b = nullptr;
    if (!segment_records(segment, a, b))
        return t;
    const double whole = HVector3D::line_length(*a, *b, 0, 1);
    return whole > 0 ? HVector3D::line_length(*a, *b, 0, t) / whole : t;
}

// Takes the in tangent first, while the HVector3D constructor takes the out tangent first; mixing
// them up compiles silently.
void HSpline::set_tangents(unsigned short i, const Vector3D& in, const Vector3D& out)
{
    HVector3D* r = at(i);
    if (!r)
        return;
    r->in_tangent = in;
    r->out_tangent = out;
    destroy_segment_length();
    gl_set_dirty();
}

void HSpline::get_tangents(unsigned short i, Vector3D& in, Vector3D& out)
{
    if (const HVector3D* r = at(i))
    {
        in = r->in_tangent;
        out = r->out_tangent;
    }
}

// Looks at the inner vertices 1 to n - 2, so a line with fewer than three points passes.
bool HSpline::check_continuity()
{
    for (int i = 1; i + 1 < points_number(); ++i)
    {
        const HVector3D* r = at(static_cast<unsigned short>(i));
        if ((r->out_tangent ^ r->in_tangent) >= 1.1754944e-37)
            return false;
    }
    return true;
}

bool HSpline::find_vertex(unsigned short segment, float t, HVector3D& record)
{
    // The negated range test also turns away a t that is not a number.
    if (segment < 1 || segment > segment_number() || points_number() < 2 || !(t >= 0 && t <= 1))
        return false;
    record.point = interpolation(segment, t);
    // Both sides get the full tangent of the undivided segment; insert_vertex scales them to the
    // two parts.
    record.out_tangent = record.in_tangent = tangent(segment, t);
    return true;
}

// Gives the two tangents that shape a segment the mean of their lengths and keeps their
// directions: lengths 2 and 4 both become 3. A zero tangent has no direction and stays zero, while
// its partner is halved. Stored lengths aren't dropped here.
void HSpline::balance_segment(unsigned short first, unsigned short second)
{
    HVector3D *a = at(first), *b = at(second);
    if (!a || !b)
        return;
    const double g = (a->out_tangent.length() + b->in_tangent.length()) / 2;
    ScaleToLength(a->out_tangent, g);
    ScaleToLength(b->in_tangent, g);
}

// Each inner point gets half the vector between its neighbours, and the ends of an open line half
// the vector to their one neighbour. With x = 0, 2, 6 the tangents are 1, 3 and 2. Balancing then
// evens out each segment: 1 and 3 become 2, and 3 and 2 become 2.5, so the middle point has 2
// coming in and 2.5 going out, still in one direction.
void HSpline::create_tangent()
{
    const unsigned short n = points_number();
    if (n < 2)
        return;
    auto p = [this](int i) { return at(static_cast<unsigned short>(i))->point; };
    auto both = [this](int i, const Vector3D& t)
    {
        HVector3D* r = at(static_cast<unsigned short>(i));
        r->in_tangent = r->out_tangent = t;
    };
    both(0, (p(1) - (get_closed() ? p(n - 1) : p(0))) / 2);
    for (int i = 1; i + 1 < n; ++i)
    {
        const Vector3D t = (p(i + 1) - p(i - 1)) / 2;
        // Both neighbours lie at the same place, so the usual tangent vanishes. One-sided halves
        // make a turning point instead: x = 0, 2, 0 gives 1 coming in and -1 going out.
        if (t == Vector3D())
        {
            HVector3D* r = at(static_cast<unsigned short>(i));
            r->in_tangent = (p(i) - p(i - 1)) / 2;
            r->out_tangent = (p(i + 1) - p(i)) / 2;
        }
        else
            both(i, t);
    }
    both(n - 1, ((get_closed() ? p(0) : p(n - 1)) - p(n - 2)) / 2);
    for (int i = 1; i < n; ++i)
        balance_segment(static_cast<unsigned short>(i - 1), static_cast<unsigned short>(i));
    destroy_segment_length();
    gl_set_dirty();
}

// Hands the record to the base class, then overwrites its tangents with ones derived from the
// neighbours. A caller with tangents of its own must set them after this call, as insert_vertex
// does. A flag other than 0 keeps an append from changing the points before it.
void HSpline::insert_at_vertex(void* record, unsigned short index, unsigned char flag)
{
    const unsigned short before = points_number();
    Abstract_BrokenLine3D::insert_at_vertex(record, index, flag);
    const unsigned short n = points_number();
    // An unchanged count is the sign of refusal; the record must not be touched after it.
    if (n == before)
        return; // refused: the record is gone
    auto p = [this](int i) { return at(static_cast<unsigned short>(i))->point; };
    HVector3D* r = at(index);
    if (n == 1)
    {
        r->in_tangent = r->out_tangent = Vector3D();
        return;
    }
    if (index == 0)
    {
        r->in_tangent = r->out_tangent = (p(1) - p(0)) / 2;
        // The former first point now has a segment before it, so its in tangent begins to matter;
        // taking over the out tangent makes the join smooth.
        at(1)->in_tangent = at(1)->out_tangent;
        return;
    }
    if (index == n - 1)
    {
        const bool closing = get_closed() && n > 2;
        // On a closed line the new last point leads on to point 0. On an open one it leads
        // nowhere, and the vector comes from the point before.
        const Vector3D t = ((closing ? p(0) : p(index)) - p(index - 1)) / 2;
        r->in_tangent = r->out_tangent = t;
        if (flag != 0)
            return;
        HVector3D* previous = at(static_cast<unsigned short>(index - 1));
        if (index == 1)
        {
            previous->in_tangent = previous->out_tangent = t;
            return;
        }
        // The former last point has a successor now, so its tangent spans both neighbours, and the
        // segments on either side are balanced again. Appending x = 6 to 0 and 2 turns its tangent
        // of 1 into 3; balancing leaves 2 coming in and 2.5 going out, as create_tangent would.
        previous->in_tangent = previous->out_tangent = (p(index) - p(index - 2)) / 2;
        balance_segment(static_cast<unsigned short>(index - 2),
                        static_cast<unsigned short>(index - 1));
        balance_segment(static_cast<unsigned short>(index - 1), index);
        // Balancing may have changed the length of the in tangent; the copy makes both sides equal
        // again.
        r->out_tangent = r->in_tangent;
        if (get_closed())
        {
            HVector3D* first = at(0);
            ScaleToLength(first->in_tangent,
                          (first->in_tangent.length() + r->out_tangent.length()) / 2);
            balance_segment(0, 1);
        }
        return;
    }
    r->in_tangent = r->out_tangent = (p(index + 1) - p(index - 1)) / 2;
}

// Splits a segment at t. Each part covers only a share of the old one, so the tangents shrink by
// that share to keep the curve near its old shape.
void HSpline::insert_vertex(unsigned short segment, float t)
{
    HVector3D record;
    if (!find_vertex(segment, t, record))
        return;
    HVector3D *a = nullptr, *b = nullptr;
    segment_records(segment, a, b);
    // Must be measured before the tangents below change, because they define the curve being
    // measured. With c = 0.25, an out tangent of length 8 at the start becomes 2 and an in tangent
    // of length 8 at the end becomes 6.
    const double c = length_fraction(segment, t);
    record.in_tangent *= c;
    a->out_tangent *= c;
    record.out_tangent *= 1 - c;
    b->in_tangent *= 1 - c;
    const bool closing = get_closed() && segment == points_number();
    // A segment's number is also the index of its end point, so the new point goes in before that
    // one; in the closing segment it goes to the end of the list.
    const unsigned short index = closing ? points_number() : segment;
    const unsigned short before = points_number();
    insert_at_vertex(new HVector3D(record), index, 1);
    // insert_at_vertex has put derived tangents into the record; this brings the scaled ones back
    // and drops the stored lengths.
    if (points_number() != before)
        set_tangents(index, record.in_tangent, record.out_tangent);
}

// --- hit tests and drawing ---------------------------------------------------------------

bool HSpline::in(const Projector& projector, const GPoint& mouse)
{
    if ((get_state() & 0x40) && get_regime() == 5015)
        return in_line(projector, mouse) != 0;
    return Abstract_BrokenLine3D::in(projector, mouse);
}

// Gives the number k of the chord under the pixel, or -1. Chord k spans t from k / n to (k + 1) /
// n, so with ten subdivisions a result of 3 means 0.3 to 0.4. The walk goes from the end to the
// start, so the highest k wins where chords overlap.
int HSpline::in_segment(const Projector& projector, unsigned short segment, const GPoint& pixel)
{
    if (segment == 0 || segment > segment_number() || points_number() < 2)
        return -1;
    // read accepts 0 subdivisions, which would otherwise divide by zero below.
    const int n = std::max(1, int(m_subdivisions));
    Vector3D previous = interpolation(segment, 1.0f);
    for (int k = n - 1; k >= 0; --k)
    {
        const Vector3D next = interpolation(segment, float(k) / float(n));
        Vector3D a = previous, b = next;
        // Kept before clipping, since clip_segment may move a and b and the next chord has to
        // start at the true curve point.
        previous = next;
        if (!projector.clipping_volume().clip_segment(a, b))
            continue;
        if (GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b), 4, pixel))
            return k;
    }
    return -1;
}

// Returns the segment number, with 0 for a miss. Later segments win over earlier ones where they
// cross, and the closing segment is tried last.
unsigned short HSpline::in_line(const Projector& projector, const GPoint& mouse)
{
    if (m_subdivisions < 2)
        return Abstract_BrokenLine3D::in_line(projector, mouse);
    const unsigned short n = points_number();
    if (n < 2)
        return 0;
    for (int s = n - 1; s >= 1; --s)
        if (in_segment(projector, static_cast<unsigned short>(s), mouse) >= 0)
            return static_cast<unsigned short>(s);
    if (get_closed() && in_segment(projector, n, mouse) >= 0)
        return n;
    return 0;
}

// Turns a pixel on the segment into a point on the chord under it, not on the curve itself. The
// pixel has to be one that in_segment finds there.
Vector3D HSpline::set_vector(const Projector& projector, unsigned short segment,
                             const GPoint& pixel)
{
    if (m_subdivisions < 2)
        return BrokenLine3D::set_vector(projector, segment, pixel);
    const int n = m_subdivisions;
    const int k = static_cast<unsigned short>(in_segment(projector, segment, pixel));
    const Vector3D a = interpolation(segment, float(k) / float(n));
    const Vector3D b = interpolation(segment, float(k + 1) / float(n));
    // The chord's ends take the same way through pixels as the mouse position, so the three can be
    // compared; the ratio is then applied to the unprojected ends.
    const Vector3D pa = projector.pixelToLocal(projector.getPixel(a));
    const Vector3D pb = projector.pixelToLocal(projector.getPixel(b));
    const Vector3D c = projector.pixelToLocal(pixel);
    const double ab = (pb - pa).length();
    const double r = ab > kSplineRatioFloor ? (c - pa).length() / ab : 0.0;
    return a + r * (b - a);
}

// Gives -1 when the pixel misses the line. On a curved line the result is a length along it, up to
// the point hit.
float HSpline::set_params(const Projector& projector, const GPoint& pixel)
{
    const unsigned short s = in_line(projector, pixel);
    if (s == 0)
        return -1.0f;
    unsigned short first = 0, second = 0;
    number_points_segment(s, first, second);
    auto ratio = [&](const Vector3D& a, const Vector3D& b)
    {
        const Vector3D pa = projector.pixelToLocal(projector.getPixel(a));
        const Vector3D pb = projector.pixelToLocal(projector.getPixel(b));
        const double ab = (pb - pa).length();
        return ab > kSplineRatioFloor ? (projector.pixelToLocal(pixel) - pa).length() / ab : 0.0;
    };
    if (m_subdivisions < 2)
        return float(ratio(get_vertex(first), get_vertex(second)));
    const int n = m_subdivisions;
    // Ten times as many chords for one finer hit test. The field is set directly because
    // set_subdivisions would limit the value and drop the lengths. It must be put back before
    // anything else uses it.
    m_subdivisions = n * 10;
    // in_line found the pixel on the coarse chords, but the finer ones run a little differently
    // and may miss it; the segment's start then serves.
    const int k = std::max(0, in_segment(projector, s, pixel));
    m_subdivisions = n;
    // With n = 8 there are 80 chords: k = 20 spans 0.25 to 0.2625, and a ratio of 0.5 gives t =
    // 0.25625.
    const double t0 = double(k) / (10.0 * n), t1 = double(k + 1) / (10.0 * n);
    const double r = ratio(interpolation(s, float(t0)), interpolation(s, float(t1)));
    const double t = t0 + (t1 - t0) * r;
    // t is taken as an even share of the segment's length: between lengths 10 and 14, a t of
    // 0.25625 gives 11.025.
    const float l0 = get_length_to_vertex(static_cast<unsigned short>(s - 1));
    const float l1 = get_length_to_vertex(s);
    return float(l0 + (l1 - l0) * t);
}

void HSpline::draw_segment(unsigned short segment, GRenderer& renderer)
{
    if (!curved())
    {
        Abstract_BrokenLine3D::draw_segment(segment, renderer);
        return;
    }
    if (segment == 0 || segment > segment_number())
        return;
    // One colour for the whole segment. The chords are those of in_segment, so what can be hit is
    // what is drawn.
    const RGB_Color color = get_current_color(segment);
    const int n = m_subdivisions;
    Vector3D previous = interpolation(segment, 1.0f);
    for (int k = n - 1; k >= 0; --k)
    {
        const Vector3D next = interpolation(segment, float(k) / float(n));
        Vector3D a = previous, b = next;
        previous = next;
        if (renderer.clipping_volume().clip_segment(a, b))
            renderer.putLine(a, b, color);
    }
}

void HSpline::draw_lines(GRenderer& renderer)
{
    if (m_subdivisions < 2)
    {
        Abstract_BrokenLine3D::draw_lines(renderer);
        return;
    }
    const unsigned short n = points_number();
    for (int s = 1; s < n; ++s)
        draw_segment(static_cast<unsigned short>(s), renderer);
    if (get_closed())
        draw_segment(n, renderer);
}

bool HSpline::type_renderer(RendererType type)
{
    const int t = int(type);
    return t == 0 || t == 2 || t == 3;
}

// --- records -----------------------------------------------------------------------------

void HSpline::write_item(opstream& os, void* record)
{
    os << *static_cast<const HVector3D*>(record);
}

void* HSpline::read_item(ipstream& is)
{
    // The pointer owns the record while it is being filled, so an exception from the stream
    // doesn't leak it; after release it belongs to the caller.
    auto r = std::make_unique<HVector3D>();
    is >> *r;
    return r.release();
}

// The byte 1 tells read that the subdivisions follow directly.
void HSpline::write(opstream& os)
{
    BrokenLine3D::write(os);
    os.writeByte(1);
    os.writeDWord(uint32_t(m_subdivisions));
}

void HSpline::read(ipstream& is)
{
    BrokenLine3D::read(is);
    const uint8_t kind = is.readByte();
    is.check();
    if (kind > 1)
        return;
    // Kind 0 has a word and a byte before the subdivisions; they are skipped.
    if (kind == 0)
    {
        is.readWord();
        is.readByte();
    }
    const int32_t subdivisions = int32_t(is.readDWord());
    is.check();
    // A stored value of 2^31 or more turns negative in the cast and is refused here as well.
    if (subdivisions < 0 || subdivisions > MaxSubdivisions)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_subdivisions = subdivisions;
    destroy_segment_length();
}

// --- editing -----------------------------------------------------------------------------

bool HSpline::used_regime(unsigned long regime) const
{
    return regime == SegmentRegime || BrokenLine3D::used_regime(regime);
}

HVector3D HSpline::find_tangent_at_vector(const Vector3D& position, unsigned short left,
                                          unsigned short right, double& c)
{
    c = 0.5;
    const Vector3D t = (get_vertex(right) - get_vertex(left)) / 2;
    HVector3D record(position, t, t);
    Projector* view = ViewPortSettings::FirstProjector();
    if (!view || !curved())
        return record;
    // The right point's index is the segment's number except at the closing segment: with five
    // points, left 4 and right 0 mean segment 5.
    const unsigned short segment =
        right == 0 && get_closed() && left == points_number() - 1 ? points_number() : right;
    const int k = in_segment(*view, segment, view->getPixel(position));
    if (k < 0)
        return record;
    const int n = m_subdivisions;
    const Vector3D a = interpolation(segment, float(k) / float(n));
    const Vector3D b = interpolation(segment, float(k + 1) / float(n));
    const double ab = (b - a).length();
    const double r = ab > kSplineRatioFloor ? (position - a).length() / ab : 0.0;
    // Chord number plus the place within it: k = 3 and r = 0.5 with ten chords give 0.35.
    const double at = (k + r) / n;
    const Vector3D tangentThere = tangent(segment, float(at));
    c = length_fraction(segment, at);
    record.in_tangent = c * tangentThere;
    record.out_tangent = (1 - c) * tangentThere;
    return record;
}

// Builds a cursor from copies of the records around index, so trying out a position leaves the
// line alone. The first branch below serves a new point between two others, the second an existing
// inner point, and the last two the ends.
G3D_Object* HSpline::create_cursor(const Vector3D& position, long index, unsigned short left,
                                   bool has_left, unsigned short right, bool has_right)
{
    const unsigned short n = points_number();
    auto copy = [this](int i) -> std::unique_ptr<HVector3D>
    {
        const HVector3D* r = at(static_cast<unsigned short>(i));
        return r ? std::make_unique<HVector3D>(*r) : nullptr;
    };
    std::unique_ptr<HVector3D> l, c, r;
    unsigned char autoTangents = 0, drawTangents = 1;
    // Tells inserting from moving: a new point at index 2 has the right neighbour 2, while
    // existing point 2 has the right neighbour 3. On a closed line, index n means a new point in
    // the closing segment.
    if (has_left && has_right && (index == right || (get_closed() && index == n)))
    {
        double share = 0.5;
        c = std::make_unique<HVector3D>(find_tangent_at_vector(position, left, right, share));
        l = copy(left);
        r = copy(right);
        if (l)
            l->out_tangent *= share;
        if (r)
            r->in_tangent *= 1 - share;
        drawTangents = 0;
    }
    else if (has_left && has_right)
    {
        c = copy(int(index));
        l = copy(left);
        r = copy(right);
    }
    else if (has_left)
    {
        l = copy(left);
        // A new point past the end starts as a copy of the last one.
        if (index == n)
        {
            c = copy(left);
            if (create_line() && left > 0)
                r = copy(left - 1);
            autoTangents = 1;
            drawTangents = 0;
        }
        else
            c = copy(int(index));
    }
    else
    {
        if (has_right)
            r = copy(right);
        // A new point before the first starts as a copy of it.
        if (right == 0)
        {
            c = copy(0);
            autoTangents = 1;
            drawTangents = 0;
        }
        else
            c = copy(int(index));
    }
    // The local copies are freed when this method returns, so the pointers passed here are good
    // only until then.
    auto* cursor = new SplineCursor(l.get(), c.get(), r.get(), m_subdivisions, index, autoTangents,
                                    drawTangents);
    cursor->shouldWrite(false);
    return cursor;
}

// Writes the cursor's tangents back into the line; here the cursor's index is that of a vertex.
// Points aren't moved by this method.
void HSpline::change_position(G3D_Object* object)
{
    auto* cursor = g_cast<SplineCursor>(object);
    if (!cursor || !cursor->get_current())
        return;
    const long index = cursor->get_index();
    const unsigned short n = points_number();
    if (index < 0 || index >= n)
        return;
    const auto i = static_cast<unsigned short>(index);
    set_tangents(i, cursor->get_current()->in_tangent, cursor->get_current()->out_tangent);
    const bool ends = i == 0 || (!get_closed() && i == n - 1);
    // In the other regimes, and at the points counted as ends, the neighbours keep their tangents.
    if (get_regime() != 5030 || ends)
        return;
    if (const HVector3D* l = cursor->get_left())
        set_tangents(static_cast<unsigned short>(i - 1), l->in_tangent, l->out_tangent);
    if (const HVector3D* r = cursor->get_right())
        set_tangents(i == n - 1 ? 0 : static_cast<unsigned short>(i + 1), r->in_tangent,
                     r->out_tangent);
}

// Starts the reshaping of the segment under the pixel. It does nothing while a cursor exists, so
// one edit has to end before the next begins.
bool HSpline::tension(const Projector& projector, const GPoint& pixel)
{
    if (get_cursor())
        return false;
    const unsigned short a = in_line(projector, pixel);
    const unsigned short n = points_number();
    if (a == 0 || n < 2)
        return false;
    auto record = [this](int i) { return at(static_cast<unsigned short>(i)); };
    const bool closing = get_closed() && a == n;
    // The cursor also gets the points just outside the segment, or null where an open line ends.
    // On a closed line of five points, segment 2 joins 1 and 2 with 0 and 3 outside, and segment 5
    // joins 4 and 0 with 3 and 1 outside.
    const HVector3D* left = nullptr;
    if (a == 1)
        left = get_closed() ? record(n - 1) : nullptr;
    else
        left = record(closing ? n - 2 : a - 2);
    const HVector3D* far = nullptr;
    if (a == 1)
        far = n > 2 ? record(2) : nullptr;
    else if (closing)
        far = n > 2 ? record(1) : nullptr;
    else if (a == n - 1)
        far = get_closed() ? record(0) : nullptr;
    else
        far = record(a + 1);
    unsigned short first = 0, second = 0;
    number_points_segment(a, first, second);
    auto* cursor =
        new SplineCursor(left, record(first), record(second), far, m_subdivisions, a, 0.0f);
    cursor->shouldWrite(false);
    // A refused cursor has no owner and is destroyed here; set_cursor comes after success so that
    // the line doesn't point to a dead one.
    if (!insert_before(cursor, nullptr))
    {
        GStreamable::destroy(cursor);
        return false;
    }
    set_cursor(cursor);
    return true;
}

// Takes the tangents of both ends of the segment from the cursor. The order matters: the cursor is
// detached first, read next and condemned last.
void HSpline::end_tension_in_segment()
{
    auto* cursor = g_cast<SplineCursor>(get_cursor());
    if (!cursor)
        return;
    remove_cursor();
    unsigned short first = 0, second = 0;
    // tension stored a segment number here, not a vertex index. It is checked again because the
    // line may have changed while the cursor was active.
    const long segment = cursor->get_index();
    if (segment >= 1 && segment <= segment_number())
    {
        number_points_segment(static_cast<unsigned short>(segment), first, second);
        if (const HVector3D* c = cursor->get_current())
            set_tangents(first, c->in_tangent, c->out_tangent);
        if (const HVector3D* r = cursor->get_right())
            set_tangents(second, r->in_tangent, r->out_tangent);
    }
    cursor->condemn();
}

void HSpline::handle_event(GEvent& event)
{
    BrokenLine3D::handle_event(event);
    // Read after the base class has had the event, since that may have changed the regime.
    const bool segmentRegime = get_regime() == SegmentRegime;
    // Only the acceptance of this line's own cursor ends the edit; broadcasts from other cursors
    // pass by.
    if (event.what == PointCursor::kBroadcastKind && event.command == PointCursor::kAccepted &&
        segmentRegime && event.pointer() == static_cast<void*>(get_cursor()))
    {
        end_tension_in_segment();
        return;
    }
    if (event.what == GEvent::evMouseDown && segmentRegime && !get_cursor())
    {
        if (Projector* view = PointedViewport())
            tension(*view, GPoint(event.mouse.x, event.mouse.y));
        return;
    }
    if (event.what != GEvent::evCommand)
        return;
    switch (event.command)
    {
    case SegmentRegime:
        change_regime(SegmentRegime);
        break;
    case 5031:
        // Outside the segment regime the command isn't used up, so others can still act on it.
        if (!segmentRegime)
            return;
        change_regime(0);
        break;
    case 5016:
        gl_set_dirty();
        break;
    case 5017:
        create_tangent();
        break;
    default:
        return;
    }
    // Reached only by commands handled above; the default case returns and leaves its event as it
    // was.
    clear_event(event);
}
