/*
 * Implements rotation algebra on a scalar and a vector part, with conversions to and from matrices
 * and Euler angles that pass through Matrix3D. Products and conjugates carry the vector rotation,
 * while the matrix routines work from the axis and angle recovered from q0 and v. Those recoveries
 * and the interpolation expect unit quaternions, and nothing here normalises its input first.
 */
#include "math/Quaternion.h"

#include "math/GeometryInternal.h"

#include "base/pstream.h"

#include <cmath>
#include <ostream>

using namespace mrv_geometry;

Quaternion::Quaternion(const Vector3D& axis, double angle)
    : q0(std::cos(angle / 2)), v(axis * std::sin(angle / 2))
{
}

Quaternion::Quaternion(const Matrix3D& m)
{
    Vector3D axis;
    double angle;
    Matrix3D::rot(Matrix3D::HI(), m, axis, angle);
    q0 = std::cos(angle / 2);
    v = axis.normalized() * std::sin(angle / 2);
}

bool Quaternion::is_identity() const
{
    // Only q0 near +1 passes: (-1, 0), a full turn of 2 pi, gives false.
    return std::fabs(q0 - 1.0) < kZeroLength && std::fabs(v.x) < kZeroLength &&
           std::fabs(v.y) < kZeroLength && std::fabs(v.z) < kZeroLength;
}

Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    // Between vectors, & is the dot product and * the cross product; the latter makes the order of
    // a and b matter.
    return Quaternion(a.q0 * b.q0 - (a.v & b.v), b.v * a.q0 + a.v * b.q0 + a.v * b.v);
}

void Quaternion::operator*=(const Quaternion& q)
{
    *this = *this * q;
}

Quaternion operator/(const Quaternion& a, const Quaternion& b)
{
    // For a unit b the result c solves b * c = a, so b is divided out on the left.
    return b.conjugate() * a;
}

int Quaternion::operator==(const Quaternion& p) const
{
    if (std::fabs(q0 - p.q0) > kZeroLength)
        return 0;
    if ((v - p.v).length() < kZeroLength || (v + p.v).length() < kZeroLength)
        return 1;
    return 0;
}

double Quaternion::length() const
{
    return std::sqrt(q0 * q0 + v.sqlength());
}

void Quaternion::normalize()
{
    double l = length();
    q0 /= l;
    v /= l;
}

double Quaternion::get_angle() const
{
    // Rounding can push q0 just past 1, where a plain acos would return NaN.
    return 2 * ClampedAcos(q0);
}

Vector3D Quaternion::vect() const
{
    double s = std::sin(get_angle() / 2);
    // The sine vanishes at q0 = 1 and at q0 = -1, and v then holds no usable direction.
    if (std::fabs(s) < kZeroLength)
        return Vector3D::Ez();
    return (v / s).normalized();
}

void Quaternion::set_angle(double angle)
{
    // The axis must be taken before q0 changes, because vect() derives its sine from q0.
    Vector3D axis = vect();
    q0 = std::cos(angle / 2);
    v = axis * std::sin(angle / 2);
}

void Quaternion::rotate(Vector3D& vec) const
{
    // The scalar 1 only adds |q|^2 to the scalar part, which is dropped. A quarter turn about z
    // takes (1, 0, 0) to (0, -1, 0); a non-unit q also scales by |q|^2.
    vec = (conjugate() * Quaternion(1.0, vec) * *this).v;
}

Vector3D operator&(const Vector3D& v, const Quaternion& q)
{
    Vector3D r(v);
    q.rotate(r);
    return r;
}

Vector3D operator&(const Quaternion& q, const Vector3D& v)
{
    return v & q;
}

void Quaternion::RotateMatrix(Matrix3D& m, const Quaternion& q)
{
    m = m * Matrix3D::rot(q.vect(), q.get_angle());
}

void Quaternion::PreRotateMatrix(Matrix3D& m, const Quaternion& q)
{
    m = Matrix3D::rot(q.vect(), q.get_angle()) * m;
}

void Quaternion::DecomposeMatrix(const Matrix3D& m, Vector3D& shift, Quaternion& q, Vector3D& scale)
{
    shift = m.get_shift();
    scale = m.get_scale();
    q = Quaternion(m.get_rotate());
}

void Quaternion::EulerToQuaternion(const Vector3D& angles, Quaternion& q)
{
    q = Quaternion(Matrix3D::euler(angles));
}

void Quaternion::QuaternionToEuler(const Quaternion& q, Vector3D& angles)
{
    Matrix3D m;
    RotateMatrix(m, q);
    // With HI() as the second argument the turn is measured back to the identity, so feeding these
    // angles to EulerToQuaternion yields the inverse rotation, not q.
    angles = Matrix3D::euler(m, Matrix3D::HI());
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, double t)
{
    double d = a.q0 * b.q0 + (a.v & b.v);
    double s0, s1;
    // Nearly equal rotations make sin(omega) vanish, so they are blended linearly. Otherwise, from
    // the identity to 90 degrees about z at t = 0.5, omega is 45 degrees, s0 = s1 = 0.541 and q0 =
    // 0.924, a 45 degree turn.
    if (1.0 - std::fabs(d) >= kZeroLength)
    {
        double omega = std::acos(std::fabs(d));
        double so = std::sin(omega);
        s0 = std::sin(omega - t * omega) / so;
        s1 = std::sin(t * omega) / so;
    }
    else
    {
        s0 = 1.0 - t;
        s1 = t;
    }
    // q and -q are the same rotation; flipping b's weight takes the shorter arc, so t = 1 then
    // returns -b.
    if (d < 0.0)
        s1 = -s1;
    return Quaternion(s0 * a.q0 + s1 * b.q0, a.v * s0 + b.v * s1);
}

Quaternion Quaternion::SymmAccQ2(const Quaternion& a, const Quaternion& b)
{
    double ta = 2 * ClampedAcos(a.q0);
    double tb = 2 * ClampedAcos(b.q0);
    Vector3D na = a.v.normalized(), nb = b.v.normalized();
    // Mirrors a's axis in b's axis; the angle continues likewise, 30 then 50 degrees giving 70.
    Vector3D n = (nb * (2 * (na & nb)) - na).normalized();
    double phi = 2 * tb - ta;
    double c = std::cos(phi / 2);
    double s = 1.0 - c * c;
    return Quaternion(c, n * std::sqrt(s > 0.0 ? s : 0.0));
}

Quaternion Quaternion::NotNormedSlerp(const Quaternion& a0, const Quaternion& b0, double t)
{
    // Bounded, so that an absurd parameter cannot hang the caller; beyond
    // the bound Slerp extrapolates from the last pair.
    const int kMaxSteps = 1 << 20;
    Quaternion a(a0), b(b0);
    // Each pass moves the pair one step on: t = 2.5 takes two passes and leaves t = 0.5 between
    // the last two rotations. For t <= 1 the pair stays as given.
    for (int step = 0; t > 1.0 && step < kMaxSteps; ++step)
    {
        Quaternion c = SymmAccQ2(a, b);
        a = b;
        b = c;
        t -= 1.0;
    }
    return Slerp(a, b, t);
}

opstream& operator<<(opstream& os, const Quaternion& q)
{
    os << q.get_q0();
    return os << q.get_v();
}

ipstream& operator>>(ipstream& is, Quaternion& q)
{
    double q0 = 0;
    is >> q0;
    Vector3D v;
    ReadVectorUnscaled(is, v);
    // Assigned only after both reads, which follow the writer's order: scalar, then vector.
    q.q0 = q0;
    q.v = v;
    return is;
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q)
{
    return os << q.get_q0() << ' ' << q.get_v();
}
