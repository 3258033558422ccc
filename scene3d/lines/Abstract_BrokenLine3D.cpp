/*
 * Holds a line of straight segments through numbered vertices and handles its lengths, hit tests,
 * drawing, streaming and editing. Vertex records sit in m_vertices, and vertex edits drop the
 * length table, mark the object dirty and fire line_changed; the table is rebuilt when a length is
 * next asked for. Segments count from 1: segment s joins vertices s-1 and s, a closed line of n
 * vertices has segment n from vertex n-1 back to 0, and segment 0 means none. CreationPoint,
 * CreatingLine, StartCreationOnActivate and LineRegime are static, so a change made through one
 * line is seen by the others.
 */
#include "scene3d/lines/Abstract_BrokenLine3D.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/GBox.h"
#include "math/GClippingVolume.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/editing/PointCursor.h"
#include "scene3d/lines/LinePointCreator.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

G_IMPLEMENT_RTTI2(Abstract_BrokenLine3D, G3D_Object, GAnimatableObject)
const ::GMetaClass Abstract_BrokenLine3D::gMetaClass_(&g_h3DModule,
                                                      Abstract_BrokenLine3D::gTypeInfo_,
                                                      "Abstract_BrokenLine3D", nullptr,
                                                      &::GDefaultDestroyer<Abstract_BrokenLine3D>,
                                                      &G3D_Object::gMetaClass_);
const ::GMetaClass* Abstract_BrokenLine3D::getMetaClass() const
{
    return &gMetaClass_;
}

// These four are class-wide state, not per line. Constructing, reading or even writing one line
// can change them for the rest.
Vector3D Abstract_BrokenLine3D::CreationPoint(0, 0, 0);
unsigned char Abstract_BrokenLine3D::CreatingLine = 1;
unsigned char Abstract_BrokenLine3D::StartCreationOnActivate = 1;
unsigned long Abstract_BrokenLine3D::LineRegime = 0;

namespace
{
// Vertex indices and counts travel as unsigned short, so this is the largest count they can
// express. insert_at_vertex() and read() both enforce it.
constexpr unsigned short kMaxVertices = 65535;

// Reads a pointer and answers its object only when this read built it (a
// new object, or the first owning pointer to one met before without
// owner): an object owned elsewhere is never taken. A claim of an object
// that cannot be taken (the line itself, while it is read) is refused.
GStreamable* ReadOwnedPointer(ipstream& is)
{
    constexpr uint8_t kNewObject = 0xB2, kFirstOwner = 0xB5;
    const long start = is.tellg();
    uint8_t tag = 0;
    // A stream that cannot tell its position leaves tag at 0, and the pointer is then read as one
    // owned elsewhere.
    if (start >= 0)
    {
        tag = is.readByte();
        is.check();
        // The tag is only peeked at. Seeking back lets whichever pointer reader runs below find
        // the record from its first byte.
        is.seekg(start);
    }
    if (tag == kNewObject || tag == kFirstOwner)
        return is.readOwnedPointer();
    is.readPointer();
    return nullptr;
}
} // namespace

Abstract_BrokenLine3D::Vertices::~Vertices()
{
    shut_down();
}

// Records are untyped here, so only the deleter knows how to destroy one. With no deleter set, the
// item is left alone.
void Abstract_BrokenLine3D::Vertices::freeItem(void* item)
{
    if (item && deleter)
        deleter(item);
}

// The two colours are accepted but ignored. The other arguments go to the static members, so
// building a line this way also resets CreationPoint to the origin for all lines.
Abstract_BrokenLine3D::Abstract_BrokenLine3D(unsigned char creating, const RGB_Color&,
                                             const RGB_Color&, unsigned char start_creation)
    : m_vertices(*this), m_cursorCreator(new LinePointCreator)
{
    CreatingLine = creating;
    StartCreationOnActivate = start_creation;
    CreationPoint = Vector3D(0, 0, 0);
    init_options();
}

// Unlike the constructor above, this one leaves StartCreationOnActivate as it was.
Abstract_BrokenLine3D::Abstract_BrokenLine3D(const Vector3D& creation_point, unsigned char creating,
                                             const RGB_Color&, const RGB_Color&)
    : m_vertices(*this), m_cursorCreator(new LinePointCreator)
{
    CreationPoint = creation_point;
    CreatingLine = creating;
    init_options();
}

// Used for lines about to be filled by read(). It touches no static member; read() sets those from
// the record.
Abstract_BrokenLine3D::Abstract_BrokenLine3D(StreamableInit init)
    : G3D_Object(init), m_vertices(*this), m_cursorCreator(new LinePointCreator)
{
    init_options();
}

Abstract_BrokenLine3D::~Abstract_BrokenLine3D()
{
    // The cursor is a child of the line.
    if (G3D_Object* cursor = get_cursor(); cursor && cursor->get_owner() == this)
    {
        remove(cursor);
        delete cursor;
    }
    delete m_cursorCreator;
    // Kinds free their records through the deleter they set.
    m_vertices.free_all();
}

void Abstract_BrokenLine3D::init_options()
{
    set_options(0x0002, false);
    set_options(0x0001 | 0x1000 | 0x4000, true);
}

// --- vertices ----------------------------------------------------------------------------

unsigned short Abstract_BrokenLine3D::segment_number() const
{
    const unsigned short n = points_number();
    return m_closed ? n : static_cast<unsigned short>(n - 1);
}

// With 4 vertices, segment 2 gives vertices 1 and 2; if the line is closed, segment 4 gives 3 and
// 0. Segment 0 leaves both outputs untouched, so callers set them beforehand.
void Abstract_BrokenLine3D::number_points_segment(unsigned short segment, unsigned short& first,
                                                  unsigned short& second) const
{
    if (segment == 0)
        return;
    first = static_cast<unsigned short>(segment - 1);
    second = segment;
    if (m_closed && segment == points_number())
        second = 0;
}

// Only the bookkeeping of a moved vertex is done here; no coordinates are stored. Code that does
// store them needs these three steps too, or lengths, picture and listeners go stale.
void Abstract_BrokenLine3D::set_vertex(const Vector3D&, unsigned short)
{
    destroy_segment_length();
    gl_set_dirty();
    EvokeCallback(line_changed, this);
}

// Takes ownership of the record in every case: a refused one is freed here, so the caller must not
// use it after a failed insert. An index equal to the vertex count appends; a larger one is
// refused, as is growth past the limit.
void Abstract_BrokenLine3D::insert_at_vertex(void* record, unsigned short index, unsigned char)
{
    if (!record)
        return;
    if (points_number() >= kMaxVertices || index > points_number())
    {
        m_vertices.freeItem(record);
        return;
    }
    destroy_segment_length();
    m_vertices.at_insert(index, record);
    gl_set_dirty();
    EvokeCallback(line_changed, this);
}

void Abstract_BrokenLine3D::insert_last(const Vector3D& v)
{
    insert_at_vertex(create_item(v), points_number(), 1);
}

void Abstract_BrokenLine3D::insert_point(const Vector3D& v, unsigned short index,
                                         unsigned char flag)
{
    insert_at_vertex(create_item(v), index, flag);
}

void Abstract_BrokenLine3D::insert_vertex(float x)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(x >= 0 && x <= 1))
        return;
    float t = 0;
    // Zero stands for "no segment found": line_parameter_to_segment() leaves its outputs untouched
    // when no table entry reaches x.
    unsigned short segment = 0;
    line_parameter_to_segment(x, t, segment);
    if (segment > 0)
        insert_vertex(segment, t);
}

void Abstract_BrokenLine3D::delete_vertex(unsigned short i)
{
    if (i >= points_number())
        return;
    destroy_segment_length();
    m_vertices.at_free(i);
    gl_set_dirty();
    EvokeCallback(line_changed, this);
}

// Unlike delete_vertex(), this hands the record to the caller, who then owns it and has to free it
// or insert it again.
void* Abstract_BrokenLine3D::take_vertex(unsigned short i)
{
    if (i >= points_number())
        return nullptr;
    void* record = m_vertices.at(i);
    destroy_segment_length();
    m_vertices.at_remove(i);
    gl_set_dirty();
    EvokeCallback(line_changed, this);
    return record;
}

void Abstract_BrokenLine3D::set_closed(unsigned char closed)
{
    // Closing or opening changes the number of segments and with it the size of the length table,
    // so the table is dropped although no vertex moved.
    m_closed = closed;
    destroy_segment_length();
    gl_set_dirty();
    EvokeCallback(line_changed, this);
}

Vector3D Abstract_BrokenLine3D::make_global_vector(unsigned short i)
{
    return make_global() * get_vertex(i);
}

void Abstract_BrokenLine3D::update_internal_data()
{
    destroy_segment_length();
    calculate_length();
}

// --- lengths -----------------------------------------------------------------------------

void Abstract_BrokenLine3D::calculate_length()
{
    const unsigned short n = points_number();
    if (n == 0)
    {
        m_totalLength = 0;
        return;
    }
    const int last = m_closed ? n : n - 1;
    m_lengths.assign(size_t(last) + 1, 0.0f);
    double sum = 0;
    // Sums are kept in double and divided only once the total is known. The last entry is then the
    // sum over itself, exactly 1, with no rounding drift for lookups near the end of the line.
    std::vector<double> cumulative(size_t(last) + 1, 0.0);
    for (int i = 1; i <= last; ++i)
    {
        sum += calculate_segment_length(static_cast<unsigned short>(i));
        cumulative[size_t(i)] = sum;
    }
    m_totalLength = float(sum);
    // A line whose vertices all coincide: the vertices share the parameter
    // evenly, so that every table entry stays defined.
    for (int i = 0; i <= last; ++i)
        m_lengths[size_t(i)] =
            sum > 0 ? float(cumulative[size_t(i)] / sum) : (last ? float(i) / float(last) : 0.0f);
    m_haveLengths = true;
}

float Abstract_BrokenLine3D::get_total_lenght()
{
    // A negative total counts as not yet computed, just like a missing table.
    if (!m_haveLengths || m_totalLength < 0)
        calculate_length();
    return m_totalLength;
}

float Abstract_BrokenLine3D::get_length_to_vertex(unsigned short i)
{
    if (!m_haveLengths)
        calculate_length();
    if (m_lengths.empty() || points_number() == 0)
        return 0;
    // Index n is valid only on a closed line, where it means the whole way round. On an open line
    // it is pulled back to the last vertex, so too large an index gives that vertex's entry
    // instead of reading past the table.
    const size_t last = size_t(points_number()) - 1;
    size_t k = i;
    if (!(m_closed && i == points_number()))
        k = std::min(k, last);
    k = std::min(k, m_lengths.size() - 1);
    return m_lengths[k];
}

// The result is a fraction of the whole line, not a distance: multiply by get_total_lenght() for
// that. With the table 0, 0.25, 1, segment 2 gives 0.75.
float Abstract_BrokenLine3D::get_segment_length(unsigned short segment)
{
    if (segment == 0)
        return 0;
    return get_length_to_vertex(segment) -
           get_length_to_vertex(static_cast<unsigned short>(segment - 1));
}

// Turns a position t within a segment into a fraction of the whole line. With the table 0, 0.25,
// 1, segment 2 and t = 0.5 give 0.25 + 0.75 * 0.5 = 0.625.
float Abstract_BrokenLine3D::segment_parameter_to_line(unsigned short segment, float t)
{
    const float a = get_length_to_vertex(static_cast<unsigned short>(segment ? segment - 1 : 0));
    const float b = get_length_to_vertex(segment);
    return a + (b - a) * t;
}

// The reverse of segment_parameter_to_line(): with the table 0, 0.25, 1, x = 0.625 gives segment 2
// and t = 0.5. A value exactly on a vertex belongs to the segment that ends there, so 0.25 gives
// segment 1 and t = 1. Zero and negative values give the start of segment 1.
void Abstract_BrokenLine3D::line_parameter_to_segment(float x, float& t, unsigned short& segment)
{
    if (x < 1.17549435e-36f)
    {
        segment = 1;
        t = 0;
        return;
    }
    const unsigned short n = points_number();
    const int last = m_closed ? n : n - 1;
    for (int i = 1; i <= last; ++i)
    {
        const float li = get_length_to_vertex(static_cast<unsigned short>(i));
        if (x <= li)
        {
            const float lp = get_length_to_vertex(static_cast<unsigned short>(i - 1));
            segment = static_cast<unsigned short>(i);
            t = li > lp ? (x - lp) / (li - lp) : 0.0f;
            return;
        }
    }
}

// Here x is a segment number plus a fraction, not a share of the length: 2.25 means a quarter of
// the way along segment 2. Values up to 1, and NaN, give vertex 0; values from n on give the last
// vertex. Do not confuse it with Interpolation() below, which differs only in its capital letter.
Vector3D Abstract_BrokenLine3D::interpolation(float x)
{
    const unsigned short n = points_number();
    if (n == 0)
        return Vector3D();
    if (!(x > 1))
        return get_vertex(0);
    if (x >= n)
        return get_vertex(static_cast<unsigned short>(n - 1));
    const float k = std::floor(x);
    return interpolation(static_cast<unsigned short>(k), x - k);
}

// Here x is a fraction of the total length. With the table 0, 0.25, 1, x = 0.625 falls in segment
// 2 and becomes (0.625 - 0.25) / 0.75 = 0.5 within it.
Vector3D Abstract_BrokenLine3D::Interpolation(float x)
{
    const unsigned short n = points_number();
    if (n == 0)
        return Vector3D();
    if (!(x > 0) || n == 1)
        return get_vertex(0);
    if (x >= 1)
        return get_vertex(static_cast<unsigned short>(n - 1));
    get_total_lenght();
    const int last = m_closed ? n : n - 1;
    int segment = last;
    for (int i = 1; i <= last; ++i)
        if (get_length_to_vertex(static_cast<unsigned short>(i - 1)) <= x &&
            x < get_length_to_vertex(static_cast<unsigned short>(i)))
        {
            segment = i;
            break;
        }
    const float lp = get_length_to_vertex(static_cast<unsigned short>(segment - 1));
    const float d = get_length_to_vertex(static_cast<unsigned short>(segment)) - lp;
    if (d != 0)
        return interpolation(static_cast<unsigned short>(segment), (x - lp) / d);
    return get_vertex(static_cast<unsigned short>(segment == n ? 0 : segment));
}

// --- hit tests ---------------------------------------------------------------------------

bool Abstract_BrokenLine3D::vertex_at(const Projector& projector, unsigned short i,
                                      const GPoint& mouse)
{
    const Vector3D v = get_vertex(i);
    if (!projector.clipping_volume().contains(v))
        return false;
    const GPoint p = projector.getPixel(v);
    // The comparison is strict and made per axis: a mouse 3 pixels away still hits, 4 pixels away
    // does not.
    return std::abs(p.x - mouse.x) < 4 && std::abs(p.y - mouse.y) < 4;
}

bool Abstract_BrokenLine3D::segment_hit(const Projector& projector, unsigned short segment,
                                        const GPoint& mouse)
{
    unsigned short first = 0, second = 0;
    number_points_segment(segment, first, second);
    Vector3D a = get_vertex(first), b = get_vertex(second);
    // Clipping shortens a and b in place, so only the part inside the view volume is projected and
    // tested against the mouse.
    if (!projector.clipping_volume().clip_segment(a, b))
        return false;
    return GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b), 4, mouse) != 0;
}

// Answers the vertex index, or -1 for none. Vertex 0 is a valid hit, so test the result with >= 0.
// Where several vertices overlap on screen, the lowest index wins.
int Abstract_BrokenLine3D::in_item(const Projector& projector, const GPoint& mouse)
{
    for (unsigned short i = 0; i < points_number(); ++i)
        if (vertex_at(projector, i, mouse))
            return i;
    return -1;
}

// Answers the segment number, or 0 for none. On a closed line the closing segment is tried first
// and so wins where segments overlap on screen.
unsigned short Abstract_BrokenLine3D::in_line(const Projector& projector, const GPoint& mouse)
{
    const unsigned short n = points_number();
    if (n < 2)
        return 0;
    if (m_closed && segment_hit(projector, n, mouse))
        return n;
    for (unsigned short s = 1; s < n; ++s)
        if (segment_hit(projector, s, mouse))
            return s;
    return 0;
}

bool Abstract_BrokenLine3D::in(const Projector& projector, const GPoint& mouse)
{
    // Child objects, the cursor among them, count as part of the line and are tried before its own
    // geometry.
    if (getCount() > 0 && G3D_Object::in(projector, mouse))
        return true;
    const unsigned short n = points_number();
    if (n == 0)
        return false;
    if (n == 1)
        return vertex_at(projector, 0, mouse);
    // Without state bit 0x40 only the segments react. With it the regime decides: 5024 and 5025
    // accept vertices alone, while 5030 accepts the two end vertices as well as the segments.
    if (!(get_state() & 0x40))
        return in_line(projector, mouse) != 0;
    const unsigned long regime = get_regime();
    if (regime == 5024 || regime == 5025)
        return in_item(projector, mouse) >= 0;
    if (regime == 5030 && (vertex_at(projector, 0, mouse) ||
                           vertex_at(projector, static_cast<unsigned short>(n - 1), mouse)))
        return true;
    return in_line(projector, mouse) != 0;
}

GBox Abstract_BrokenLine3D::bounding_box()
{
    const unsigned short n = points_number();
    if (n == 0)
        return GBox();
    Vector3D lo = get_vertex(0), hi = lo;
    for (unsigned short i = 1; i < n; ++i)
    {
        const Vector3D v = get_vertex(i);
        lo = Vector3D(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3D(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    double origin[3] = {lo.x, lo.y, lo.z};
    double extent[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const double top[3] = {hi.x, hi.y, hi.z};
    for (int k = 0; k < 3; ++k)
    {
        // A line lying in a plane or along an axis would give a box with no thickness. Such an
        // axis is widened to size 1 around its place: a line lying wholly at z = 10 gets a box
        // from 9.5 to 10.5. The flatness test is relative to the lower bound, or absolute when
        // that bound is 0, to avoid dividing by zero.
        const bool flat =
            origin[k] != 0 ? std::fabs(extent[k] / origin[k]) < 1e-6 : std::fabs(top[k]) < 1e-6;
        if (flat)
        {
            origin[k] -= 0.5;
            extent[k] = 1;
        }
    }
    return GBox(Vector3D(origin[0], origin[1], origin[2]), Vector3D(extent[0], 0, 0),
                Vector3D(0, extent[1], 0), Vector3D(0, 0, extent[2]));
}

// --- drawing -----------------------------------------------------------------------------

void Abstract_BrokenLine3D::draw(GRenderer& renderer, RendererType type)
{
    G3D_Object::draw(renderer, type);
    const unsigned short n = points_number();
    if (!type_renderer(type) || n == 0)
        return;
    // A single vertex has no segment to show it, so it is drawn even when m_drawPoints is off.
    if (n == 1)
    {
        draw_vertex(0, renderer);
        return;
    }
    draw_lines(renderer);
    if (m_drawPoints)
        for (int i = n - 1; i >= 0; --i)
            draw_vertex(static_cast<unsigned short>(i), renderer);
}

void Abstract_BrokenLine3D::draw_segment(unsigned short segment, GRenderer& renderer)
{
    // The count test is needed besides the range test, because segment_number() wraps to 65535 on
    // an empty open line.
    if (segment == 0 || segment > segment_number() || points_number() < 2)
        return;
    unsigned short first = 0, second = 0;
    number_points_segment(segment, first, second);
    Vector3D a = get_vertex(first), b = get_vertex(second);
    if (renderer.clipping_volume().clip_segment(a, b))
        renderer.putLine(a, b);
}

void Abstract_BrokenLine3D::draw_vertex(unsigned short i, GRenderer& renderer)
{
    const Vector3D v = get_vertex(i);
    if (!renderer.clipping_volume().contains(v))
        return;
    // The marker is a square in the XY plane at the vertex's own z, reaching 4 units to each side
    // in the line's coordinates. It therefore scales with the view, unlike the pixel tolerance in
    // vertex_at().
    const Vector3D c[4] = {v + Vector3D(-4, -4, 0), v + Vector3D(4, -4, 0), v + Vector3D(4, 4, 0),
                           v + Vector3D(-4, 4, 0)};
    for (int k = 0; k < 4; ++k)
        renderer.putLine(c[k], c[(k + 1) % 4]);
}

void Abstract_BrokenLine3D::draw_lines(GRenderer& renderer)
{
    const unsigned short n = points_number();
    // With two vertices the closing segment would only retrace segment 1, so it is left out.
    if (m_closed && n > 2)
        draw_segment(n, renderer);
    for (int s = n - 1; s >= 1; --s)
        draw_segment(static_cast<unsigned short>(s), renderer);
}

// Redraws what touches one vertex: segment i arrives at vertex i and segment i + 1 leaves it. On a
// closed line of 4 vertices, vertex 3 gets segments 4 and 3, and vertex 0 gets 4 and 1.
void Abstract_BrokenLine3D::draw_around_vertex(unsigned short i, GRenderer& renderer)
{
    const unsigned short n = points_number();
    if (i >= n)
        return;
    if ((get_state() & 0x40) && m_drawPoints)
        draw_vertex(i, renderer);
    if (!m_drawLine)
        return;
    if (i == 0)
    {
        if (m_closed && n > 2)
            draw_segment(n, renderer);
        draw_segment(1, renderer);
        return;
    }
    if (m_closed || i + 1 < n)
        draw_segment(static_cast<unsigned short>(i + 1), renderer);
    draw_segment(i, renderer);
}

void Abstract_BrokenLine3D::show_points()
{
    if (m_drawPoints)
        return;
    // The line flag is off only while draw_all_line() runs and then gets its former value back, so
    // switching the points never changes whether the line itself is drawn.
    const unsigned char line = m_drawLine;
    m_drawLine = 0;
    m_drawPoints = 1;
    draw_all_line();
    m_drawLine = line;
}

void Abstract_BrokenLine3D::hide_points()
{
    if (!m_drawPoints)
        return;
    const unsigned char line = m_drawLine;
    m_drawLine = 0;
    m_drawPoints = 0;
    draw_all_line();
    m_drawLine = line;
}

void Abstract_BrokenLine3D::draw_all_line()
{
    gl_set_dirty();
}

void Abstract_BrokenLine3D::draw_segment(unsigned short segment)
{
    m_segmentToDraw = segment;
    m_drawingSegment = 1;
    gl_set_dirty();
    m_drawingSegment = 0;
}

void Abstract_BrokenLine3D::draw_lines_near_vertex(unsigned short i)
{
    m_vertexToDraw = i;
    m_drawingNearVertex = 1;
    gl_set_dirty();
    m_drawingNearVertex = 0;
}

// --- editing state -----------------------------------------------------------------------

G3D_Object* Abstract_BrokenLine3D::get_cursor() const
{
    return static_cast<G3D_Object*>(m_cursor.get());
}

// Takes ownership of the creator and deletes the former one. Passing the current creator again has
// to be a no-op, or it would be deleted while still in use. cursor_definition() and
// create_cursor() use the creator without a null test, so do not set a null one.
void Abstract_BrokenLine3D::set_cursor_creator(LinePointCreator* creator)
{
    if (creator == m_cursorCreator)
        return;
    delete m_cursorCreator;
    m_cursorCreator = creator;
}

bool Abstract_BrokenLine3D::used_regime(unsigned long regime) const
{
    return regime == 5024 || regime == 5025 || regime == 5030 || regime == 5093;
}

G_IMPLEMENT_CLASS_CALLBACKS(Abstract_BrokenLine3D)

// --- records -----------------------------------------------------------------------------

void Abstract_BrokenLine3D::shut_down()
{
    // The object's own regime only: the regime of all lines stays.
    G3D_Object::set_regime(0);
    G3D_Object::shut_down();
    m_vertices.free_all();
    destroy_segment_length();
}

void Abstract_BrokenLine3D::write(opstream& os)
{
    // The version byte that read() branches on. The fields after it have no tags, so their order
    // and sizes must match read(); any change of layout needs a new version number and a branch
    // there.
    os.writeByte(5);
    G3D_Object::write(os);
    m_vertices.write(os);
    os.writeByte(m_drawPoints);
    os.writeByte(m_drawLine);
    os.writeStreamablePointer(get_cursor(), false);
    os << CreationPoint;
    // Writing an empty line also clears the shared CreatingLine flag, not just the written byte.
    if (points_number() == 0)
        CreatingLine = 0;
    os.writeByte(CreatingLine);
    // read() loads this slot into LineRegime. Because it is written as zero, reading such a record
    // sets the shared regime to 0.
    os.writeDWord(0);
    os.writeByte(m_closed);
    os.writeStreamablePointer(m_cursorCreator, true);
}

void Abstract_BrokenLine3D::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    // Checked before anything else is taken from the stream, since a newer layout could not be
    // followed.
    if (version > 5)
        throw OldVersionOfClass_Exception(version, "Abstract_BrokenLine3D");
    G3D_Object::read(is);
    // The old length table must go before new vertices arrive, or lengths of the former line would
    // be answered for the new one.
    destroy_segment_length();
    m_vertices.read(is);
    // More records than an unsigned short can index would leave some out of reach, so they are
    // freed and the stream is refused.
    if (m_vertices.getCount() > kMaxVertices)
    {
        m_vertices.free_all();
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
    // Records before version 4 carry two colours at this point. They have to be consumed to keep
    // the stream in step, and they live on as palette entries 14 and 15.
    if (version < 4)
    {
        RGB_Color select, normal;
        is >> select >> normal;
        is.check();
        set_palette_entry(14, select);
        set_palette_entry(15, normal);
    }
    m_drawPoints = is.readByte();
    m_drawLine = is.readByte();
    // Cursors are not written; one that a record holds is dropped.
    m_cursor = nullptr;
    if (GStreamable* cursor = ReadOwnedPointer(is))
        GStreamable::destroy(cursor);
    if (version < 2)
        CreatingLine = 0;
    else
    {
        is >> CreationPoint;
        CreatingLine = is.readByte();
        LineRegime = is.readDWord();
    }
    m_closed = version < 3 ? 0 : is.readByte();
    is.check();
    // Applied after the base part has been read, so that the option bits set at construction hold
    // whatever the record contained.
    init_options();
    G3D_Object::set_regime(0);
    if (version >= 5)
    {
        GStreamable* object = ReadOwnedPointer(is);
        is.check();
        auto* creator = g_cast<LinePointCreator>(object);
        if (object && !creator)
            GStreamable::destroy(object);
        // An absent creator, or an object of another class, is replaced by a default one, so the
        // pointer is never left null here. Records before version 5 hold no creator and keep the
        // one from construction.
        set_cursor_creator(creator ? creator : new LinePointCreator);
    }
}

// --- editing -----------------------------------------------------------------------------

namespace
{
constexpr unsigned long kLineChangedRegime = 5036;
constexpr GEvent::GEventType kLineSceneNotice = 2048;
constexpr unsigned long kEditingMouseShape = 5;
// A question with OK and Cancel.
constexpr unsigned long kCopyQuestion = 3075;

// Where labels are looked up: the scene, else the root of the line's tree.
GResponder* LabelSearchRoot(GResponder* object)
{
    if (GResponder* scene = G3D_Object::Scene())
        return scene;
    while (object->get_owner())
        object = object->get_owner();
    return object;
}
} // namespace

// Detaches the cursor without destroying it. Whoever calls this directly must still hold the
// pointer, as m_cursor no longer does.
void Abstract_BrokenLine3D::remove_cursor()
{
    if (G3D_Object* cursor = get_cursor(); cursor && cursor->get_owner() == this)
        remove(cursor);
    m_cursor = nullptr;
}

void Abstract_BrokenLine3D::delete_cursor()
{
    // The pointer is fetched first because remove_cursor() clears m_cursor, and the cursor is
    // still needed for condemn().
    G3D_Object* cursor = get_cursor();
    if (!cursor)
        return;
    remove_cursor();
    cursor->condemn();
}

G3D_Object* Abstract_BrokenLine3D::create_cursor(const Vector3D& position, long index,
                                                 unsigned short left, bool has_left,
                                                 unsigned short right, bool has_right)
{
    // Neighbours are packed from slot 0: with only a right neighbour, that one comes first and
    // count is 1. Flagged neighbours whose index lies past the last vertex are dropped.
    Vector3D neighbours[2];
    unsigned count = 0;
    if (has_left && left < points_number())
        neighbours[count++] = get_vertex(left);
    if (has_right && right < points_number())
        neighbours[count++] = get_vertex(right);
    PointCursor* cursor = m_cursorCreator->create(position, index, count, neighbours);
    // Marks the cursor as not to be written, so this temporary editing aid stays out of saved
    // lines.
    if (cursor)
        cursor->shouldWrite(false);
    return cursor;
}

// Chooses the cursor's index and the neighbours it is tied to. When adding, a is a segment number:
// with 5 vertices, a = 3 and b = 3 give neighbours 2 and 3. Otherwise a is mostly the vertex being
// moved: a = 2 and b = 2 give neighbours 1 and 3. The special pair a = 1, b = 0 means vertex 0, so
// the tests on both values must stay ahead of those on a alone.
G3D_Object* Abstract_BrokenLine3D::cursor_definition(unsigned short a, unsigned char adding,
                                                     unsigned short b)
{
    const unsigned short n = points_number();
    Vector3D position = CreationPoint;
    auto alone = [&](long index, unsigned count) -> G3D_Object*
    {
        PointCursor* cursor = m_cursorCreator->create(position, index, count, &position);
        if (cursor)
            cursor->shouldWrite(false);
        return cursor;
    };
    auto make = [&](unsigned short index, int left, int right)
    {
        return create_cursor(position, index, static_cast<unsigned short>(std::max(left, 0)),
                             left >= 0, static_cast<unsigned short>(std::max(right, 0)),
                             right >= 0);
    };
    constexpr int none = -1;
    if (n == 0)
    {
        if (Projector* view = ViewPortSettings::FirstProjector();
            view && !view->clipping_volume().contains(CreationPoint))
        {
            const Vector3D centre = view->getCenter();
            const Vector3D direction = view->getDir().normalized();
            // A creation point out of view is moved onto the view axis at the same depth. Seen
            // from the origin along z, (50, 0, 10) becomes (0, 0, 10). A point at or behind the
            // centre gets depth 1. The shared CreationPoint is updated too, so later uses start
            // from the visible place.
            double g = (CreationPoint - centre) & direction;
            if (!(g > 0))
                g = 1;
            CreationPoint = centre + g * direction;
            position = CreationPoint;
        }
        return alone(b, 1);
    }
    if (adding)
    {
        if (n == 1)
            return alone(b, 1);
        // Adding past the last vertex leaves only one neighbour: with 4 vertices, a = 3 and b = 4
        // give vertex 3 alone.
        if (a == n - 1 && b == n)
            return make(b, b - 1, none);
        if (a == n - 1 && b == 0)
            return make(0, none, 0);
        if (a == n - 1)
            return make(b, b - 1, b);
        if (a == 1 && b == 0)
            return make(0, none, 0);
        if (a == 1)
            return make(b, 0, 1);
        // On the closing segment the neighbours are the last vertex and the first one.
        if (m_closed && a == n)
            return make(b, n - 1, 0);
        return make(b, a - 1, a);
    }
    if (a == 1 && b == 0)
    {
        if (n == 1)
            return alone(0, 0);
        if (m_closed && n > 2)
            return make(0, n - 1, 1);
        return make(0, none, 1);
    }
    if (a == 1 && b == n - 1)
        return make(b, 0, none);
    if (a == 1)
        return make(b, 0, 2);
    if (a == n - 1 && b == n - 1)
        return b == 0 ? alone(0, 0) : make(b, n - 2, m_closed ? 0 : none);
    return make(b, a - 1, a + 1);
}

// Splits an open line in two and returns the second half, which is not inserted anywhere and
// belongs to the caller. With 5 vertices and segment 2, this line keeps vertices 0 and 1 and the
// new one gets 2, 3 and 4. A closed line is only opened at the segment, so null is the normal
// answer there and not just a sign of refusal.
Abstract_BrokenLine3D* Abstract_BrokenLine3D::cut_on_segment(unsigned short segment)
{
    const unsigned short n = points_number();
    if (segment == 0 || segment > segment_number() || n < 2)
        return nullptr;
    if (m_closed)
    {
        // Vertex segment becomes vertex 0; the closing segment stays, opened.
        std::vector<void*> records;
        // With 4 vertices and segment 2 the new order is 2, 3, 0, 1. All pointers are collected
        // before any is put back, as rotating in place would overwrite records not yet moved.
        for (unsigned short i = 0; i < n; ++i)
            records.push_back(m_vertices.at((segment + i) % n));
        for (unsigned short i = 0; i < n; ++i)
            m_vertices.at_put(i, records[i]);
        set_closed(0);
        update_internal_data();
        return nullptr;
    }
    auto* clone = g_cast<Abstract_BrokenLine3D>(GStreamable::clone(true));
    if (!clone)
        return nullptr;
    clone->destroy_all();
    // The clone must not keep a pointer to a cursor after its children have been destroyed.
    clone->m_cursor = nullptr;
    // Both loops run downwards so that the indices still to be deleted do not shift.
    for (int i = n - 1; i >= segment; --i)
        delete_vertex(static_cast<unsigned short>(i));
    for (int i = segment - 1; i >= 0; --i)
        clone->delete_vertex(static_cast<unsigned short>(i));
    update_internal_data();
    clone->update_internal_data();
    return clone;
}

bool Abstract_BrokenLine3D::copy()
{
    if (MsgBox::message_box(GString(g_h3DModule, IDS_LINE_COPY_ASK).c_str(), kCopyQuestion) != 1)
        return false;
    Vector3D shift = Vector3D::gEx;
    if (Projector* view = ViewPortSettings::FirstProjector(); view && points_number() > 0)
    {
        // Finds what 2 pixels across the screen amount to in local units at the first vertex, so
        // the copy stands visibly apart at any zoom. Without a view or vertices, the unit vector
        // gEx serves instead.
        const GPoint at = view->getPixel(get_vertex(0));
        shift = view->pixelToLocal(GPoint(at.x + 2, at.y)) - view->pixelToLocal(at);
    }
    auto* clone = g_cast<Abstract_BrokenLine3D>(GStreamable::clone(true));
    if (!clone)
        return false;
    clone->destroy_all();
    clone->m_cursor = nullptr;
    for (unsigned short i = 0; i < clone->points_number(); ++i)
        clone->set_vertex(clone->get_vertex(i) - shift, i);
    GResponder* parent = get_owner();
    // Until the parent accepts it, the clone belongs to this method and has to be destroyed on
    // failure.
    if (!parent || !parent->insert_before(clone, nullptr))
    {
        GStreamable::destroy(clone);
        return false;
    }
    clone->change_regime(LineRegime);
    return true;
}

// Counts the label's trailing number up until no object under the search root bears the result:
// "Line" tries "Line1" first, and "Line7" tries "Line8".
GString Abstract_BrokenLine3D::next_free_label()
{
    const std::string label = get_label() ? get_label() : "";
    size_t digits = label.size();
    while (digits > 0 && label[digits - 1] >= '0' && label[digits - 1] <= '9')
        --digits;
    const std::string stem = label.substr(0, digits), number = label.substr(digits);
    // Leading zeros keep their width: "L007" leads to "L008" and "L09" to "L10", while "L9" simply
    // grows to "L10".
    const bool keepWidth = number.size() > 1 && number[0] == '0';
    // Runs of digits too long for a number start again from their value's end.
    unsigned long long n = number.empty() || number.size() > 18 ? 0 : std::stoull(number);
    GResponder* root = LabelSearchRoot(this);
    for (;;)
    {
        ++n;
        char text[32];
        std::snprintf(text, sizeof text, "%0*llu", keepWidth ? int(number.size()) : 1, n);
        const std::string candidate = stem + text;
        if (!root->find_sub_object(candidate.c_str()))
            return GString(candidate.c_str());
    }
}

bool Abstract_BrokenLine3D::set_new_label()
{
    GString label = next_free_label();
    if (MsgBox::InputBox(GString(g_h3DModule, IDS_LINE_CUT_LINE).c_str(), label) != 1)
        return false;
    set_label(label.c_str());
    return true;
}

// Switches the regime shared by all lines, but shows or hides points only on this one. Points
// change only when the switch crosses between the regimes of used_regime() and the others.
void Abstract_BrokenLine3D::set_regime(unsigned long regime)
{
    const unsigned long old = LineRegime;
    if (regime != old)
    {
        delete_cursor();
        // The notice goes out while LineRegime still holds the old value.
        if (G3D_Scene* scene = G3D_Object::Scene())
            GResponder::message(scene, kLineSceneNotice, kLineChangedRegime,
                                static_cast<void*>(this));
    }
    if (used_regime(old) && !used_regime(regime))
        hide_points();
    else if (!used_regime(old) && used_regime(regime))
        show_points();
    // The old command is deselected before the new one is selected, so setting the same regime
    // again leaves it selected.
    select_command(old, false);
    // The base class is given 0 in place of the regimes this class handles itself.
    G3D_Object::set_regime(used_regime(regime) ? 0 : regime);
    LineRegime = regime;
    select_command(regime, true);
    select_command(0, true);
}

// Points are visible only while bit 0x40 is set and the shared regime is one of those in
// used_regime(). They are hidden before the base drops the bit, and shown only after it has been
// set.
void Abstract_BrokenLine3D::set_state(unsigned long bits, unsigned char on)
{
    if ((bits & 0x40) && !on)
        hide_points();
    G3D_Object::set_state(bits, on);
    if ((bits & 0x40) && on)
    {
        if (used_regime(LineRegime))
            show_points();
        else
            hide_points();
    }
    // Starting point creation when an empty line is shown is left to the
    // creation commands: shown also means read from a project, and a
    // project's empty line must not gain a vertex by being read.
}

void Abstract_BrokenLine3D::mouse_ran_round(const GEvent& event)
{
    // While a cursor exists, the mouse shape is left as it is.
    if (get_cursor())
        return;
    const unsigned long r = LineRegime;
    mouse_shape(const_cast<GEvent&>(event),
                int(r == 5024 || r == 5025 || r == 5030 ? kEditingMouseShape : 0));
}
