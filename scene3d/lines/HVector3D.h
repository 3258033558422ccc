// HVector3D: the vertex record of a Hermite spline, a point with the
// tangent that leaves it (out_tangent, at the start of the segment that
// begins here) and the tangent that arrives (in_tangent, at the end of the
// segment that ends here), and the curve functions of one segment from a
// to b at parameter t in [0, 1].
#pragma once

#include "math/Vector3D.h"

class ipstream;
class opstream;

struct HVector3D
{
    HVector3D() = default;
    HVector3D(float x, float y, float z) : point(x, y, z) {}
    HVector3D(const Vector3D& point, const Vector3D& out_tangent, const Vector3D& in_tangent)
        : point(point), out_tangent(out_tangent), in_tangent(in_tangent)
    {
    }

    const Vector3D& vector() const { return point; }

    /// The cubic Hermite point of the segment a -> b.
    static Vector3D interpolation(const HVector3D& a, const HVector3D& b, double t);
    /// The first, second derivatives and their cross product.
    static Vector3D tangent(const HVector3D& a, const HVector3D& b, double t);
    static Vector3D main_normal(const HVector3D& a, const HVector3D& b, double t);
    static Vector3D binormal(const HVector3D& a, const HVector3D& b, double t);
    /// The arc length between t0 and t1 by adaptive quadrature (errors
    /// 1e-10). The integrand's state is the calling thread's, so lengths
    /// may be computed on several threads at once.
    static double line_length(const HVector3D& a, const HVector3D& b, double t0, double t1);

    Vector3D point;
    Vector3D out_tangent;
    Vector3D in_tangent;
};

/// Point, out_tangent, in_tangent.
opstream& operator<<(opstream& os, const HVector3D& v);
/// Refuses numbers that are not finite with the stream error.
ipstream& operator>>(ipstream& is, HVector3D& v);
