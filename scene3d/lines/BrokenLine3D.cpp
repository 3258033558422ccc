/*
 * Implements a polyline whose vertex records are separate heap Vector3D objects, made here and
 * owned by the base line's collection. The base numbers the vertices, keeps the length table and
 * tells the call-backs, while this code supplies the geometry of one straight segment: its length,
 * a point on it, and the point under a pixel. Edits end in the base's insert, set and delete
 * calls, so cached lengths and listeners follow each change.
 */
#include "scene3d/lines/BrokenLine3D.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Projector.h"
#include "scene3d/module/Scene3DMeta.h"

#include <memory>

G3D_IMPLEMENT_ANIMATABLE_META(BrokenLine3D, Abstract_BrokenLine3D,
                              &::G3DStreamBuilder<BrokenLine3D>)

namespace
{
void DeleteVector(void* record)
{
    delete static_cast<Vector3D*>(record);
}
} // namespace

BrokenLine3D::BrokenLine3D(unsigned char creating, const RGB_Color& normal, const RGB_Color& select,
                           unsigned char start_creation)
    : Abstract_BrokenLine3D(creating, normal, select, start_creation)
{
    // Each constructor must set this, since the base sees records only as void*; the deleter has
    // to match the new in create_item and read_item.
    set_record_deleter(&DeleteVector);
}

BrokenLine3D::BrokenLine3D(const Vector3D& creation_point, unsigned char creating,
                           const RGB_Color& normal, const RGB_Color& select)
    : Abstract_BrokenLine3D(creation_point, creating, normal, select)
{
    set_record_deleter(&DeleteVector);
}

BrokenLine3D::BrokenLine3D(StreamableInit init) : Abstract_BrokenLine3D(init)
{
    set_record_deleter(&DeleteVector);
}

BrokenLine3D::~BrokenLine3D() = default;

BrokenLine3D& BrokenLine3D::operator=(const BrokenLine3D& other)
{
    if (this == &other)
        return *this;
    while (points_number() > 0)
        delete_vertex(static_cast<unsigned short>(points_number() - 1));
    // Read right to left: a source vertex goes to world coordinates, then into this line's frame,
    // so the copy keeps its place in the scene.
    const Matrix3D m = make_local() * other.make_global();
    auto& source = const_cast<BrokenLine3D&>(other);
    for (unsigned short i = 0; i < source.points_number(); ++i)
        insert_at_vertex(create_item(m * source.get_vertex(i)), points_number(), 0);
    fixation();
    return *this;
}

Vector3D BrokenLine3D::get_vertex(unsigned short i)
{
    return *static_cast<const Vector3D*>(vertex_record(i));
}

void BrokenLine3D::set_vertex(const Vector3D& v, unsigned short i)
{
    if (i >= points_number())
        return;
    *static_cast<Vector3D*>(vertex_record(i)) = v;
    Abstract_BrokenLine3D::set_vertex(v, i);
}

void* BrokenLine3D::create_item(const Vector3D& v)
{
    return new Vector3D(v);
}

void BrokenLine3D::insert_vertex(unsigned short segment, float t)
{
    // The negated range test also rejects a NaN t. The count test is still needed because
    // segment_number() is 65535 for an empty open line.
    if (segment < 1 || segment > segment_number() || !(t >= 0 && t <= 1) || points_number() < 2)
        return;
    unsigned short first = 0, second = 0;
    number_points_segment(segment, first, second);
    const Vector3D p = interpolation(segment, t);
    // With 4 vertices on a closed line, segment 4 joins 3 and 0: the new vertex is appended at 4,
    // leaving vertex 0 the start. Segment 2 inserts at 2.
    const bool closing = get_closed() && segment == points_number();
    insert_point(p, closing ? static_cast<unsigned short>(first + 1) : second, 1);
}

double BrokenLine3D::calculate_segment_length(unsigned short segment)
{
    unsigned short first = 0, second = 0;
    if (segment == 0 || segment > segment_number())
        return 0;
    number_points_segment(segment, first, second);
    return (get_vertex(second) - get_vertex(first)).length();
}

Vector3D BrokenLine3D::interpolation(unsigned short segment, float t)
{
    // Must come first: an empty open line's segment_number() of 65535 would let a segment through
    // to missing vertices.
    if (points_number() == 0)
        return Vector3D();
    if (segment == 0 || segment > segment_number())
        return get_vertex(segment == 0 ? 0 : static_cast<unsigned short>(points_number() - 1));
    unsigned short first = 0, second = 0;
    number_points_segment(segment, first, second);
    return get_vertex(first) * (1 - double(t)) + get_vertex(second) * double(t);
}

Vector3D BrokenLine3D::set_vector(const Projector& projector, unsigned short segment,
                                  const GPoint& pixel)
{
    if (segment == 0 || segment > segment_number())
        return interpolation(segment, 0);
    unsigned short first = 0, second = 0;
    number_points_segment(segment, first, second);
    // Passing the ends through their pixels puts them on the same plane as the mouse pixel, so the
    // distances compare.
    const Vector3D a = projector.pixelToLocal(projector.getPixel(get_vertex(first)));
    const Vector3D b = projector.pixelToLocal(projector.getPixel(get_vertex(second)));
    const Vector3D c = projector.pixelToLocal(pixel);
    const double ab = (b - a).length();
    // Ends 40 apart with the pixel 10 from the first give r = 0.25. Ends that coincide on screen
    // give 0, the first vertex, avoiding a division by zero.
    const double r = ab > 0.00001 ? (c - a).length() / ab : 0.0;
    return interpolation(segment, float(r));
}

void BrokenLine3D::write_item(opstream& os, void* record)
{
    os << *static_cast<const Vector3D*>(record);
}

void* BrokenLine3D::read_item(ipstream& is)
{
    // The unique_ptr frees the vector if reading throws; release then passes it to the collection.
    auto v = std::make_unique<Vector3D>(0, 0, 0);
    is >> *v;
    return v.release();
}

void BrokenLine3D::write(opstream& os)
{
    os.writeByte(0);
    Abstract_BrokenLine3D::write(os);
}

void BrokenLine3D::read(ipstream& is)
{
    is.readByte();
    is.check();
    Abstract_BrokenLine3D::read(is);
}
