/*
 * Draws, picks, bounds and streams simple point, line and box objects, and implements a disturber
 * and a few small collections. A point's position lives in its placement matrix, while a line and
 * a box keep their geometry in local coordinates. Each write puts the base part first and read
 * follows the same order. Point, line and box add a version byte, by which read accepts older
 * layouts and throws on newer ones.
 */
#include "scene3d/SimpleObjects.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "render/GRenderer.h"
#include "scene3d/module/Scene3DMeta.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>

G3D_IMPLEMENT_ANIMATABLE_META(Point3D, G3D_Object, &::G3DStreamBuilder<Point3D>)
G3D_IMPLEMENT_ANIMATABLE_META(Line3D, G3D_Object, &::G3DStreamBuilder<Line3D>)
G3D_IMPLEMENT_ANIMATABLE_META(Box3D, G3D_Object, &::G3DStreamBuilder<Box3D>)
G3D_IMPLEMENT_ANIMATABLE_META(Disturber1, G3D_Object, &::G3DStreamBuilder<Disturber1>)

const double gDegreesPerRadian = 57.29577951308232;
// Reciprocal of the constant above: 90 degrees times this is about 1.5708 radians.
const double gRadiansPerDegree = 0.017453292519943295;

NewNoiseData gNoiseData;
NewNoiseData2D gNoiseData2D;

namespace
{
// Sorts each coordinate separately so that no edge is negative: (3,0,1) and (1,2,1) give the
// corner (1,0,1) with edges 2, 2 and 0.
GBox SpannedBox(const Vector3D& a, const Vector3D& b)
{
    const Vector3D lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3D hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    return GBox(lo, Vector3D(hi.x - lo.x, 0, 0), Vector3D(0, hi.y - lo.y, 0),
                Vector3D(0, 0, hi.z - lo.z));
}
} // namespace

// --- Point3D ----------------------------------------------------------------------------------

Point3D::Point3D() = default;

Point3D::Point3D(const Vector3D& position, const RGB_Color& color) : m_color(color)
{
    set_loc_matr(Matrix3D::shift(position));
}

Point3D::Point3D(const Point3D& other) : G3D_Object(other), m_color(other.m_color) {}

Point3D::~Point3D() = default;

void Point3D::draw(GRenderer& renderer, RendererType type)
{
    // Drawn at the local origin, because the placement matrix already carries the position.
    if (IsLineDrawing(type))
        renderer.putPixel(Vector3D(0, 0, 0), m_color);
}

void Point3D::draw_trajectory(GRenderer& renderer)
{
    DrawVectorTrack(renderer, g_cast<G3D_Object>(get_owner()), m_positionTrack, m_color);
}

bool Point3D::in(const Projector& projector, const GPoint& mouse)
{
    const Vector3D origin(0, 0, 0);
    // Tested before projecting, so a point outside the clipping volume cannot be picked through
    // its pixel.
    if (!projector.clipping_volume().contains(origin))
        return false;
    const GPoint p = projector.Point(origin);
    // A square of 7 by 7 pixels: for a point at x 100, a mouse at 103 hits and one at 104 misses.
    return std::labs(long(p.x) - mouse.x) <= 3 && std::labs(long(p.y) - mouse.y) <= 3;
}

GBox Point3D::bounding_box()
{
    // A unit cube centred on the local origin gives the point, which has no extent, a box with
    // volume.
    return GBox(Vector3D(-0.5, -0.5, -0.5), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                Vector3D(0, 0, 1));
}

Vector3D Point3D::location()
{
    return make_global().get_shift();
}

void Point3D::locate(const Vector3D& target, const Vector3D&)
{
    G3D_Object* parent = g_cast<G3D_Object>(get_owner());
    // The target is in world coordinates but the placement is relative to the owner, hence
    // make_local. The matrix becomes a pure shift, so any former rotation or scale is lost.
    set_loc_matr(Matrix3D::shift(parent ? parent->make_local() * target : target));
}

void Point3D::set_pos(const Vector3D& p)
{
    set_loc_matr(Matrix3D::shift(p));
    // Called after the placement is set, so handlers see the new position. locate makes no such
    // call.
    EvokeCallback(position_set, this);
}

void Point3D::convert_tracks(GVector3DAnimationTrack& track)
{
    // Each key is copied by frame and value into a new parameter, added to the keys already in the
    // position track.
    for (long i = 0; i < track.getCount(); ++i)
        m_positionTrack.insert_key(
            new GVector3DAnimatableParameter(track.at(i)->frame, track.at(i)->value));
}

void Point3D::write(opstream& os)
{
    G3D_Object::write(os);
    os.writeByte(2);
    os << m_color;
}

void Point3D::read(ipstream& is)
{
    G3D_Object::read(is);
    const uint8_t v = is.readByte();
    if (v > 2)
        throw OldVersionOfClass_Exception(v, "Point3D");
    // Version 2 stores only the colour, as the base part holds the placement. Versions 0 and 1 put
    // a position vector before the colour, and version 1 puts a track after it.
    if (v < 2)
    {
        Vector3D position;
        is >> position;
        is.check();
        assign_loc_matr(Matrix3D::shift(position));
    }
    is >> m_color;
    if (v == 1)
    {
        // The keys are removed first so that the stored track replaces them.
        m_center = Vector3D(0, 0, 0);
        m_positionTrack.remove_all_keys();
        is >> m_positionTrack;
    }
    is.check();
}

G_IMPLEMENT_CLASS_CALLBACKS(Point3D)

// --- Line3D -----------------------------------------------------------------------------------

Line3D::Line3D() = default;

Line3D::Line3D(const Vector3D& v0, const Vector3D& v1, const RGB_Color& color)
    : m_color(color), m_v0(v0), m_v1(v1)
{
}

Line3D::Line3D(const Line3D& other)
    : G3D_Object(other), m_color(other.m_color), m_v0(other.m_v0), m_v1(other.m_v1)
{
}

Line3D::Line3D(StreamableInit init) : G3D_Object(init) {}

Line3D::~Line3D() = default;

void Line3D::draw(GRenderer& renderer, RendererType type)
{
    if (IsLineDrawing(type))
        renderer.putLine(m_v0, m_v1, m_color);
}

bool Line3D::in(const Projector& projector, const GPoint& mouse)
{
    // The ends are projected to pixels first, so the tolerance of 3 is in pixels at any distance.
    return GTools::line_contains_point(projector.getPixel(m_v0), projector.getPixel(m_v1), 3,
                                       mouse) != 0;
}

GBox Line3D::bounding_box()
{
    return SpannedBox(m_v0, m_v1);
}

void Line3D::write(opstream& os)
{
    G3D_Object::write(os);
    os.writeByte(1);
    os << m_v0 << m_v1 << m_color;
    os << m_v0Track << m_v1Track;
}

void Line3D::read(ipstream& is)
{
    G3D_Object::read(is);
    const uint8_t v = is.readByte();
    if (v > 1)
        throw OldVersionOfClass_Exception(v, "Line3D");
    is >> m_v0 >> m_v1 >> m_color;
    is.check();
    // Version 0 ends after the colour; the tracks then stay as they were.
    if (v >= 1)
        is >> m_v0Track >> m_v1Track;
}

// --- Box3D ------------------------------------------------------------------------------------

Box3D::Box3D(const Vector3D& origin, const Vector3D& e1, const Vector3D& e2, const Vector3D& e3,
             const RGB_Color& color)
    : m_color(color), m_box(origin, e1, e2, e3)
{
}

Box3D::Box3D(const GBox& box, const RGB_Color& color) : m_color(color), m_box(box) {}

Box3D::Box3D(const RGB_Color& color) : m_color(color) {}

Box3D::Box3D(const Box3D& other) : G3D_Object(other), m_color(other.m_color), m_box(other.m_box) {}

Box3D::~Box3D() = default;

void Box3D::draw(GRenderer& renderer, RendererType type)
{
    if (IsSoftware(type))
        return;
    // The first four pairs close a loop over vertices 0 to 3, the next four one over 4 to 7, and
    // the last four join i to i + 4.
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges)
    {
        const GBox::Vertex a = GBox::Vertex(e[0]), b = GBox::Vertex(e[1]);
        renderer.putLine(m_box.get_vertex(a), m_box.get_vertex(b), get_color(getColor(a, b)));
    }
}

bool Box3D::element_draws_nothing(RendererType type) const
{
    // The exact type is tested because a derived class may override draw and do software work; it
    // must not be skipped on the strength of Box3D's early return.
    return IsSoftware(type) && typeid(*this) == typeid(Box3D);
}

bool Box3D::in(const Projector& projector, const GPoint& mouse)
{
    // Casts a ray through the mouse pixel at the box; the distances t1 and t2 are not used, only
    // whether it hits.
    const Vector3D p = projector.pixelToLocal(mouse);
    const Vector3D d = projector.fromPixelToEye(mouse);
    double t1 = 0, t2 = 0;
    return m_box.intersect(p, d, t1, t2);
}

void Box3D::write(opstream& os)
{
    G3D_Object::write(os);
    os.writeByte(1);
    os << m_color << m_box;
}

void Box3D::read(ipstream& is)
{
    G3D_Object::read(is);
    const uint8_t v = is.readByte();
    if (v > 1)
        throw OldVersionOfClass_Exception(v, "Box3D");
    is >> m_color;
    // Version 0 holds the colour alone and leaves the box as it was.
    if (v >= 1)
        is >> m_box;
    is.check();
}

// --- Disturber1 -------------------------------------------------------------------------------

float Disturber1::DistData1 = 0.5f;

// The shared default is read at construction, so changing it affects only disturbers made later.
Disturber1::Disturber1() : m_data(DistData1) {}

Disturber1::~Disturber1() = default;

void Disturber1::write(opstream& os)
{
    G3D_Object::write(os);
    // Written without a version byte, so a further field would change the layout with nothing to
    // tell old streams apart.
    os << m_data;
}

void Disturber1::read(ipstream& is)
{
    G3D_Object::read(is);
    is >> m_data;
    is.check();
}

// --- small classes ----------------------------------------------------------------------------

RandomVec2D::RandomVec2D(long seedX, long seedY, double minX, double minY, double maxX, double maxY)
    : m_x(seedX, minX, maxX), m_y(seedY, minY, maxY)
{
}

long ResCollection::gLive = 0;

ResCollection::ResCollection() : TGCollection<resName>(10, 10, true)
{
    ++gLive;
}

ResCollection::~ResCollection()
{
    --gLive;
}

// Linear search in which both strings must match, case included. Null entries are skipped, and
// among duplicates the lowest index is returned, or -1 for no match.
long ResCollection::nameIndex(const resName& name) const
{
    for (long i = 0; i < getCount(); ++i)
    {
        const resName* r = at(i);
        if (r && std::strcmp(r->first.c_str(), name.first.c_str()) == 0 &&
            std::strcmp(r->second.c_str(), name.second.c_str()) == 0)
            return i;
    }
    return -1;
}

void ResCollection::report() const
{
    std::printf("ResCollection\n  count = %ld\n", getCount());
    for (long i = 0; i < getCount(); ++i)
        std::printf("%ld  %s ^ %s\n", i, at(i)->first.c_str(), at(i)->second.c_str());
}

G_IMPLEMENT_META(LocationsList, GCollection, &g_h3DModule)

LocationsList::~LocationsList() = default;

void* LocationsList::read_item(ipstream& is)
{
    void* place = is.readOwnedPointer(GObjectPlace::gTypeInfo_);
    // A null place counts as a broken stream, so reading never hands the list a null item.
    if (!place)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return place;
}
