/*
 * Owns a list of half-spaces and answers questions about their intersection. The &= operators and
 * add_halfspace build heap copies and pass them through add to the collection, which deletes and
 * streams them through freeItem, write_item and read_item. The queries walk the list: contains
 * stops at the first half-space that refuses the point, clip_segment hands what one half-space
 * leaves to the next, and check_sphere rests on distance. With no half-spaces, contains accepts
 * every point and clip_segment changes nothing.
 */
#include "math/GClippingVolume.h"

#include "math/GBox.h"
#include "math/GeometryInternal.h"
#include "math/MathModule.h"
#include "math/Matrix3D.h"

#include "base/pstream.h"

#include <memory>
#include <ostream>

using namespace mrv_geometry;

G_IMPLEMENT_META(GClippingVolume, GCollection, &g_hMathModule)

GClippingVolume::GClippingVolume() : GCollection(10, 10, true) {}

GClippingVolume::GClippingVolume(const GClippingVolume& other) : GCollection(10, 10, true)
{
    *this &= other;
}

GClippingVolume& GClippingVolume::operator=(const GClippingVolume& other)
{
    if (this != &other)
    {
        GClippingVolume copy(other);
        occupy_all();
        for (long i = 0; i < copy.getCount(); ++i)
            GCollection::insert(copy.at(i));
        // Both collections hold the same pointers here; the copy must give them up without
        // deleting them, or its destructor would free what this volume now owns.
        copy.remove_all();
    }
    return *this;
}

GClippingVolume::~GClippingVolume()
{
    // Called here because virtual calls still reach this class's freeItem; once the base
    // destructor runs they no longer do.
    shut_down();
}

void GClippingVolume::add(GClippingHalfSpace* h)
{
    if (h)
        GCollection::insert(h);
}

void GClippingVolume::add_halfspace(const Vector3D& point, const Vector3D& normal)
{
    add(new GClippingHalfSpace(point, normal));
}

void GClippingVolume::remove(long i)
{
    if (i >= 0 && i < getCount())
        at_free(i);
}

void GClippingVolume::occupy_all()
{
    free_all();
}

GClippingVolume& GClippingVolume::operator&=(const GClippingVolume& v)
{
    // Without this test the loop below would not end, since each add raises the very count it runs
    // up to.
    if (&v == this)
        return *this; // the same half-spaces again change nothing
    for (long i = 0; i < v.getCount(); ++i)
        add(new GClippingHalfSpace(*v.at(i)));
    return *this;
}

GClippingVolume& GClippingVolume::operator&=(const GClippingHalfSpace& h)
{
    add(new GClippingHalfSpace(h));
    return *this;
}

// Three planes pass through each of two opposite corners. For corners (0, 0, 0) and (2, 2, 2) the
// x pair is x >= 0 and -x >= -2.
GClippingVolume& GClippingVolume::operator&=(const GBasicBox& b)
{
    add_halfspace(b.origin(), Vector3D::Ex());
    add_halfspace(b.origin(), Vector3D::Ey());
    add_halfspace(b.origin(), Vector3D::Ez());
    add_halfspace(b.opposite(), -Vector3D::Ex());
    add_halfspace(b.opposite(), -Vector3D::Ey());
    add_halfspace(b.opposite(), -Vector3D::Ez());
    return *this;
}

GClippingVolume& GClippingVolume::operator&=(const GBox& b)
{
    // All six first, so that a zero edge adds nothing.
    const Vector3D far = b.get_vertex(GBox::V6);
    std::unique_ptr<GClippingHalfSpace> h[6] = {
        std::make_unique<GClippingHalfSpace>(b.getOrigin(), b.getX()),
        std::make_unique<GClippingHalfSpace>(b.getOrigin(), b.getY()),
        std::make_unique<GClippingHalfSpace>(b.getOrigin(), b.getZ()),
        std::make_unique<GClippingHalfSpace>(far, -b.getX()),
        std::make_unique<GClippingHalfSpace>(far, -b.getY()),
        std::make_unique<GClippingHalfSpace>(far, -b.getZ()),
    };
    for (auto& p : h)
        add(p.release());
    return *this;
}

bool GClippingVolume::contains(const Vector3D& p) const
{
    // The items in place: the renderers ask in their inner loops.
    void* const* halves = items();
    for (long i = getCount() - 1; i >= 0; --i)
        if (!static_cast<const GClippingHalfSpace*>(halves[i])->contains(p))
            return false;
    return true;
}

double GClippingVolume::distance(const Vector3D& p) const
{
    const long n = getCount();
    // VolumeDistanceOf needs at least one half-space; for none it would return 0, as if p lay on
    // the boundary.
    if (n == 0)
        return kFloatMax;
    void* const* halves = items();
    return VolumeDistanceOf(
        n, [&](long i) { return static_cast<const GClippingHalfSpace*>(halves[i])->distance(p); });
}

void GClippingVolume::modify(const Matrix3D& m)
{
    // The one inversion is done before any half-space moves, so an exception from it leaves the
    // volume as it was.
    inv_modify(m.inversed());
}

void GClippingVolume::inv_modify(const Matrix3D& inverse)
{
    for (long i = 0; i < getCount(); ++i)
        at(i)->inv_modify(inverse);
}

bool GClippingVolume::clip_segment(Vector3D& a, Vector3D& b) const
{
    for (long i = getCount() - 1; i >= 0; --i)
        if (!at(i)->clip_segment(a, b))
            return false;
    return true;
}

GClippedSegmentType GClippingVolume::clip_segment(Vector3D& a, Vector3D& b, double& t0,
                                                  double& t1) const
{
    t0 = 0.0;
    t1 = 1.0;
    int moved = 0;
    for (long i = getCount() - 1; i >= 0; --i)
    {
        double x = 0.0;
        switch (at(i)->clip_segment(a, b, x))
        {
        case GClippedSegmentOutside:
            return GClippedSegmentOutside;
        case GClippedSegmentEndMoved:
            // x runs along the segment as clipped so far and is mapped back to the original one.
            // With t0 = 0.2, t1 = 1 and x = 0.5 the new t1 is 0.2 + 0.5 * 0.8 = 0.6.
            t1 = t0 + x * (t1 - t0);
            moved |= 1;
            break;
        case GClippedSegmentStartMoved:
            t0 = t0 + x * (t1 - t0);
            moved |= 2;
            break;
        default:
            break;
        }
    }
    // Bits 1 and 2 combine to the enum values 1 to 3; 0 would read as outside, so it is replaced
    // by inside.
    return moved ? GClippedSegmentType(moved) : GClippedSegmentInside;
}

GClippedSegmentType GClippingVolume::calculate_intersection(const Vector3D& a, const Vector3D& b,
                                                            double& t0, double& t1) const
{
    Vector3D ca(a), cb(b);
    return clip_segment(ca, cb, t0, t1);
}

// For radius 2, s = -3 is outside, -1 and 1 are crossing, and 2 is inside.
GClippedSphereType GClippingVolume::check_sphere(const Vector3D& centre, double radius) const
{
    double s = distance(centre);
    if (s < 0.0 && -s > radius)
        return GClippedSphereOutside;
    return s < radius ? GClippedSphereCrossing : GClippedSphereInside;
}

void GClippingVolume::write(opstream& os)
{
    os.writeByte(0);
    GCollection::write(os);
}

void GClippingVolume::read(ipstream& is)
{
    is.readByte();
    is.check();
    GCollection::read(is);
}

void GClippingVolume::freeItem(void* item)
{
    delete static_cast<GClippingHalfSpace*>(item);
}

void GClippingVolume::write_item(opstream& os, void* item)
{
    os << *static_cast<const GClippingHalfSpace*>(item);
}

void* GClippingVolume::read_item(ipstream& is)
{
    // The unique_ptr frees the half-space if reading throws; release then passes ownership to the
    // caller.
    auto h = std::make_unique<GClippingHalfSpace>();
    is >> *h;
    return h.release();
}

std::ostream& operator<<(std::ostream& os, const GClippingVolume& v)
{
    os << "Planes=" << v.getCount() << '\n';
    for (long i = 0; i < v.getCount(); ++i)
        os << "plane[" << i << "] : " << *v.at(i) << '\n';
    return os;
}
