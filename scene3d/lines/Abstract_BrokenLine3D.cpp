#include "scene3d/lines/Abstract_BrokenLine3D.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/GBox.h"
#include "math/GClippingVolume.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/Scene3DMeta.h"
#include "scene3d/lines/LinePointCreator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

Vector3D Abstract_BrokenLine3D::CreationPoint(0, 0, 0);
unsigned char Abstract_BrokenLine3D::CreatingLine = 1;
unsigned char Abstract_BrokenLine3D::StartCreationOnActivate = 1;
unsigned long Abstract_BrokenLine3D::LineRegime = 0;

namespace
{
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
    if (start >= 0)
    {
        tag = is.readByte();
        is.check();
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

void Abstract_BrokenLine3D::Vertices::freeItem(void* item)
{
    if (item && deleter)
        deleter(item);
}

Abstract_BrokenLine3D::Abstract_BrokenLine3D(unsigned char creating, const RGB_Color&,
                                             const RGB_Color&, unsigned char start_creation)
    : m_vertices(*this), m_cursorCreator(new LinePointCreator)
{
    CreatingLine = creating;
    StartCreationOnActivate = start_creation;
    CreationPoint = Vector3D(0, 0, 0);
    init_options();
}

Abstract_BrokenLine3D::Abstract_BrokenLine3D(const Vector3D& creation_point, unsigned char creating,
                                             const RGB_Color&, const RGB_Color&)
    : m_vertices(*this), m_cursorCreator(new LinePointCreator)
{
    CreationPoint = creation_point;
    CreatingLine = creating;
    init_options();
}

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

void Abstract_BrokenLine3D::set_vertex(const Vector3D&, unsigned short)
{
    destroy_segment_length();
    gl_set_dirty();
    EvokeCallback(line_changed, this);
}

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
    if (!(x >= 0 && x <= 1))
        return;
    float t = 0;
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

void Abstract_BrokenLine3D::set_closed(unsigned char closed)
{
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
    const size_t last = size_t(points_number()) - 1;
    size_t k = i;
    if (!(m_closed && i == points_number()))
        k = std::min(k, last);
    k = std::min(k, m_lengths.size() - 1);
    return m_lengths[k];
}

float Abstract_BrokenLine3D::get_segment_length(unsigned short segment)
{
    if (segment == 0)
        return 0;
    return get_length_to_vertex(segment) -
           get_length_to_vertex(static_cast<unsigned short>(segment - 1));
}

float Abstract_BrokenLine3D::segment_parameter_to_line(unsigned short segment, float t)
{
    const float a = get_length_to_vertex(static_cast<unsigned short>(segment ? segment - 1 : 0));
    const float b = get_length_to_vertex(segment);
    return a + (b - a) * t;
}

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
    return std::abs(p.x - mouse.x) < 4 && std::abs(p.y - mouse.y) < 4;
}

bool Abstract_BrokenLine3D::segment_hit(const Projector& projector, unsigned short segment,
                                        const GPoint& mouse)
{
    unsigned short first = 0, second = 0;
    number_points_segment(segment, first, second);
    Vector3D a = get_vertex(first), b = get_vertex(second);
    if (!projector.clipping_volume().clip_segment(a, b))
        return false;
    return GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b), 4, mouse) != 0;
}

int Abstract_BrokenLine3D::in_item(const Projector& projector, const GPoint& mouse)
{
    for (unsigned short i = 0; i < points_number(); ++i)
        if (vertex_at(projector, i, mouse))
            return i;
    return -1;
}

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
    if (getCount() > 0 && G3D_Object::in(projector, mouse))
        return true;
    const unsigned short n = points_number();
    if (n == 0)
        return false;
    if (n == 1)
        return vertex_at(projector, 0, mouse);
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
    const Vector3D c[4] = {v + Vector3D(-4, -4, 0), v + Vector3D(4, -4, 0), v + Vector3D(4, 4, 0),
                           v + Vector3D(-4, 4, 0)};
    for (int k = 0; k < 4; ++k)
        renderer.putLine(c[k], c[(k + 1) % 4]);
}

void Abstract_BrokenLine3D::draw_lines(GRenderer& renderer)
{
    const unsigned short n = points_number();
    if (m_closed && n > 2)
        draw_segment(n, renderer);
    for (int s = n - 1; s >= 1; --s)
        draw_segment(static_cast<unsigned short>(s), renderer);
}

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
    change_regime(0);
    G3D_Object::shut_down();
    m_vertices.free_all();
    destroy_segment_length();
}

void Abstract_BrokenLine3D::write(opstream& os)
{
    os.writeByte(5);
    G3D_Object::write(os);
    m_vertices.write(os);
    os.writeByte(m_drawPoints);
    os.writeByte(m_drawLine);
    os.writeStreamablePointer(get_cursor(), false);
    os << CreationPoint;
    if (points_number() == 0)
        CreatingLine = 0;
    os.writeByte(CreatingLine);
    os.writeDWord(0);
    os.writeByte(m_closed);
    os.writeStreamablePointer(m_cursorCreator, true);
}

void Abstract_BrokenLine3D::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > 5)
        throw OldVersionOfClass_Exception(version, "Abstract_BrokenLine3D");
    G3D_Object::read(is);
    destroy_segment_length();
    m_vertices.read(is);
    if (m_vertices.getCount() > kMaxVertices)
    {
        m_vertices.free_all();
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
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
    init_options();
    change_regime(0);
    if (version >= 5)
    {
        GStreamable* object = ReadOwnedPointer(is);
        is.check();
        auto* creator = g_cast<LinePointCreator>(object);
        if (object && !creator)
            GStreamable::destroy(object);
        set_cursor_creator(creator ? creator : new LinePointCreator);
    }
}
