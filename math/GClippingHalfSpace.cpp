/*
 * Keeps a half-space as a normal and minus_d, the plane's offset along it; a point p is inside
 * when normal & p >= minus_d, so the plane itself counts as inside. Constructors scale their input
 * to a unit normal, and transforms restore that length. Box tests reuse segment clipping edge by
 * edge, while spheres go by the centre's distance.
 */
#include "math/GClippingHalfSpace.h"

#include "math/GBox.h"
#include "math/GeometryExceptions.h"
#include "math/GeometryInternal.h"
#include "math/Matrix3D.h"

#include "base/pstream.h"

#include <cmath>
#include <ostream>

using namespace mrv_geometry;

GClippingHalfSpace::GClippingHalfSpace(const Vector3D& point, const Vector3D& n)
{
    double l = n.length();
    if (l == 0.0)
        throw NormalToPlaneHasZeroLength_Exception();
    minus_d = (point & n) / l;
    normal = n / l;
}

GClippingHalfSpace::GClippingHalfSpace(float a, float b, float c, float d)
{
    Vector3D n(a, b, c);
    double l = n.length();
    if (l == 0.0)
        throw NormalToPlaneHasZeroLength_Exception();
    // The input means ax + by + cz + d >= 0, hence the sign change: (0, 0, 2, -6) gives normal (0,
    // 0, 1) and minus_d 3.
    minus_d = -double(d) / l;
    normal = n / l;
}

Vector3D GClippingHalfSpace::get_point() const
{
    double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // Dividing by the largest component avoids a zero or tiny divisor.
    if (ax > ay && ax > az)
        return Vector3D(minus_d / normal.x, 0, 0);
    if (ay > az)
        return Vector3D(0, minus_d / normal.y, 0);
    return Vector3D(0, 0, minus_d / normal.z);
}

void GClippingHalfSpace::inv_modify(const Matrix3D& inverse)
{
    // Needs the old normal, so it precedes the next line. With normal (0, 0, 1), a move by (0, 0,
    // 2) has inverse shift (0, 0, -2) and takes minus_d from 3 to 5.
    minus_d -= normal & inverse.get_shift();
    normal = inverse.dir_product(normal);
    double l = normal.length();
    if (l != 0.0)
    {
        normal /= l;
        minus_d /= l;
    }
}

void GClippingHalfSpace::modify(const Matrix3D& m)
{
    inv_modify(m.inversed());
}

GClippedSegmentType GClippingHalfSpace::clip_segment(Vector3D& a, Vector3D& b, double& t) const
{
    double f = normal & (b - a);
    bool aInside = (normal & a) >= minus_d;
    if (f == 0.0)
        return aInside ? GClippedSegmentInside : GClippedSegmentOutside;
    // For normal (0, 0, 1) and minus_d 3, a at z = 1 and b at z = 5 give t = 2 / 4 = 0.5, and a
    // moves to z = 3. A segment parallel to the plane returns earlier and leaves t unset.
    t = (minus_d - (normal & a)) / f;
    if (t > 0.0 && t < 1.0)
    {
        Vector3D cut = a + (b - a) * t;
        if (aInside)
        {
            b = cut;
            return GClippedSegmentEndMoved;
        }
        a = cut;
        return GClippedSegmentStartMoved;
    }
    // With a on the plane and b outside, the segment shrinks to the point a but still does not
    // count as outside.
    if (t == 0.0)
    {
        if ((normal & b) >= minus_d)
            return GClippedSegmentInside;
        b = a;
        return GClippedSegmentEndMoved;
    }
    if (t == 1.0)
    {
        if (aInside)
            return GClippedSegmentInside;
        a = b;
        return GClippedSegmentStartMoved;
    }
    return aInside ? GClippedSegmentInside : GClippedSegmentOutside;
}

bool GClippingHalfSpace::clip_segment(Vector3D& a, Vector3D& b) const
{
    double t;
    return clip_segment(a, b, t) != GClippedSegmentOutside;
}

bool GClippingHalfSpace::intersects(const GBox& box) const
{
    for (int i = 11; i >= 0; --i)
    {
        Vector3D a, b;
        // a and b are copies, so clipping them leaves the box unchanged.
        box.edge(i, a, b);
        if (clip_segment(a, b))
            return true;
    }
    return false;
}

GClippedSphereType GClippingHalfSpace::check_sphere(const Vector3D& centre, double radius) const
{
    double s = distance(centre);
    if (s < 0.0 && -s > radius)
        return GClippedSphereOutside;
    // With radius 2, s = -2 and s = 1 are crossing, s = 2 is inside.
    return s < radius ? GClippedSphereCrossing : GClippedSphereInside;
}

opstream& operator<<(opstream& os, const GClippingHalfSpace& h)
{
    os.writeByte(0);
    return os << h.get_normal() << h.get_minus_d();
}

ipstream& operator>>(ipstream& is, GClippingHalfSpace& h)
{
    double s = InputScale();
    is.readByte();
    Vector3D n;
    ReadVectorUnscaled(is, n);
    double d = 0;
    is >> d;
    is.check();
    h.normal = n;
    // Only the offset is a length and takes the input scale; the normal is a direction and was
    // read unscaled.
    h.minus_d = d * s;
    return is;
}

std::ostream& operator<<(std::ostream& os, const GClippingHalfSpace& h)
{
    return os << "normal=" << h.get_normal() << " d=" << -h.get_minus_d();
}
