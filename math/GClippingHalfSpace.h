// GClippingHalfSpace: one oriented clipping plane, the points p with
// normal . p >= minus_d (the plane a x + b y + c z + d = 0 with
// (a, b, c) = normal and d = -minus_d, inside where it is >= 0). The
// normal is kept of unit length.
#pragma once

#include "math/Vector3D.h"

#include <iosfwd>

class opstream;
class ipstream;
class Matrix3D;
class GBox;

/// How a segment met a clipping boundary.
enum GClippedSegmentType
{
    GClippedSegmentOutside = 0,    // wholly outside
    GClippedSegmentEndMoved = 1,   // its end was moved onto the boundary
    GClippedSegmentStartMoved = 2, // its start was moved
    GClippedSegmentBothMoved = 3,  // both ends were moved (volumes only)
    GClippedSegmentInside = 4,     // wholly inside, unchanged
};

/// How a sphere lies against a clipping boundary.
enum GClippedSphereType
{
    GClippedSphereOutside = 0,
    GClippedSphereCrossing = 1,
    GClippedSphereInside = 2,
};

class GClippingHalfSpace
{
public:
    /// z >= 0.
    GClippingHalfSpace() : minus_d(0.0), normal(0.0, 0.0, 1.0) {}
    /// The side the normal points to, bounded by the plane through point.
    /// Throws NormalToPlaneHasZeroLength_Exception for a normal of length
    /// 1e-12 or less.
    GClippingHalfSpace(const Vector3D& point, const Vector3D& normal);
    /// From the plane equation a x + b y + c z + d = 0; the same exception.
    GClippingHalfSpace(float a, float b, float c, float d);

    const Vector3D& get_normal() const { return normal; }
    double get_minus_d() const { return minus_d; }
    /// Signed distance, positive inside.
    double distance(const Vector3D& p) const { return (normal & p) - minus_d; }
    bool contains(const Vector3D& p) const { return (normal & p) >= minus_d; }
    /// A point of the plane on the coordinate axis nearest to the normal.
    Vector3D get_point() const;

    /// Moves the half-space by the transform whose inverse is given.
    void inv_modify(const Matrix3D& inverse);
    /// Moves the half-space by m (inverts m: may throw SingularMatrix3D_Exception).
    void modify(const Matrix3D& m);

    /// Clips a -> b in place; t receives the crossing parameter on the
    /// segment as passed in.
    GClippedSegmentType clip_segment(Vector3D& a, Vector3D& b, double& t) const;
    /// True unless the segment lies wholly outside.
    bool clip_segment(Vector3D& a, Vector3D& b) const;
    /// The box is not wholly outside (one of its edges has a part inside).
    bool intersects(const GBox& box) const;
    GClippedSphereType check_sphere(const Vector3D& centre, double radius) const;

    friend ipstream& operator>>(ipstream& is, GClippingHalfSpace& h);

private:
    double minus_d;
    Vector3D normal;
};

/// Version byte 0, the normal, minus_d.
opstream& operator<<(opstream& os, const GClippingHalfSpace& h);
/// The normal is a direction and keeps its length; minus_d is a length
/// and takes the unit factor.
ipstream& operator>>(ipstream& is, GClippingHalfSpace& h);
/// "normal=" normal " d=" d.
std::ostream& operator<<(std::ostream& os, const GClippingHalfSpace& h);
