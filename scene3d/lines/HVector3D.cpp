/*
 * Evaluates one cubic Hermite segment, its first and second derivatives and its arc length from
 * two vertex records, and streams those records. A segment reads the out tangent of its first
 * record and the in tangent of its second; the other two tangents belong to the neighbouring
 * segments. The arc length is the integral of the first derivative's length, and the integrand
 * finds its segment through per-thread pointers that line_length sets before the quadrature.
 */
#include "scene3d/lines/HVector3D.h"

#include "base/pstream.h"
#include "math/Math.h"
#include "math/Quadrature.h"

namespace
{
// The segment whose speed the quadrature integrates; one per thread.
struct HermiteSpeedContext
{
    const HVector3D* a = nullptr;
    const HVector3D* b = nullptr;
};
thread_local HermiteSpeedContext t_hermiteSpeed;

double HermiteSpeed(double t)
{
    return HVector3D::tangent(*t_hermiteSpeed.a, *t_hermiteSpeed.b, t).length();
}

constexpr double kLengthError = 1e-10;
} // namespace

Vector3D HVector3D::interpolation(const HVector3D& a, const HVector3D& b, double t)
{
    const Vector3D &p0 = a.point, &p1 = b.point, &t0 = a.out_tangent, &t1 = b.in_tangent;
    return Vector3D(Math::HermitSpline(p0.x, p1.x, t0.x, t1.x, t),
                    Math::HermitSpline(p0.y, p1.y, t0.y, t1.y, t),
                    Math::HermitSpline(p0.z, p1.z, t0.z, t1.z, t));
}

Vector3D HVector3D::tangent(const HVector3D& a, const HVector3D& b, double t)
{
    // The weights of the two points are opposite in sign, so one factor on a.point - b.point
    // serves both. At t = 0 the three factors are 0, 1, 0 and leave a's out tangent; at t = 1 they
    // are 0, 0, 1 and leave b's in tangent.
    return (6 * t * t - 6 * t) * (a.point - b.point) + (3 * t * t - 4 * t + 1) * a.out_tangent +
           (3 * t * t - 2 * t) * b.in_tangent;
}

Vector3D HVector3D::main_normal(const HVector3D& a, const HVector3D& b, double t)
{
    return (12 * t - 6) * (a.point - b.point) + (6 * t - 4) * a.out_tangent +
           (6 * t - 2) * b.in_tangent;
}

Vector3D HVector3D::binormal(const HVector3D& a, const HVector3D& b, double t)
{
    return tangent(a, b, t) * main_normal(a, b, t);
}

double HVector3D::line_length(const HVector3D& a, const HVector3D& b, double t0, double t1)
{
    // The integrand receives only t, so the segment travels through the thread's context. The
    // previous value is put back afterwards, so a measurement already under way on this thread
    // would keep its segment.
    const HermiteSpeedContext saved = t_hermiteSpeed;
    t_hermiteSpeed = {&a, &b};
    double error = 0, flag = 0;
    int calls = 0;
    const double length =
        Quanc8(&HermiteSpeed, t0, t1, kLengthError, kLengthError, &error, &flag, &calls);
    t_hermiteSpeed = saved;
    return length;
}

opstream& operator<<(opstream& os, const HVector3D& v)
{
    return os << v.point << v.out_tangent << v.in_tangent;
}

ipstream& operator>>(ipstream& is, HVector3D& v)
{
    is >> v.point >> v.out_tangent >> v.in_tangent;
    // The check comes after all three vectors are read, so a refused record has already
    // overwritten v.
    is.checkFinite({v.point.x, v.point.y, v.point.z, v.out_tangent.x, v.out_tangent.y,
                    v.out_tangent.z, v.in_tangent.x, v.in_tangent.y, v.in_tangent.z});
    return is;
}
