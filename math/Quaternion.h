// Quaternion: a rotation as a scalar and a vector part. A rotation by
// angle t about the unit axis n is (cos t/2, sin t/2 n), t measured as in
// Matrix3D::rot(n, t).
#pragma once

#include "math/Matrix3D.h"
#include "math/Vector3D.h"

#include <iosfwd>

class opstream;
class ipstream;

class Quaternion
{
public:
    Quaternion() : q0(1.0) {}
    explicit Quaternion(const Vector3D& vec) : q0(1.0), v(vec) {}
    Quaternion(double scalar, const Vector3D& vec) : q0(scalar), v(vec) {}
    Quaternion(double scalar, double x, double y, double z) : q0(scalar), v(x, y, z) {}
    Quaternion(const Quaternion&) = default;
    /// (cos(angle/2), sin(angle/2) axis); the axis is taken as it is.
    Quaternion(const Vector3D& axis, double angle);
    /// The rotation part of m.
    explicit Quaternion(const Matrix3D& m);

    void operator=(const Quaternion& q)
    {
        q0 = q.q0;
        v = q.v;
    }

    double get_q0() const { return q0; }
    double scal() const { return q0; }
    void set_q0(double scalar) { q0 = scalar; }
    const Vector3D& get_v() const { return v; }
    void set_v(const Vector3D& vec) { v = vec; }

    void identity()
    {
        q0 = 1.0;
        v = Vector3D();
    }
    bool is_identity() const;

    /// (q0, -v): the inverse of a unit quaternion (four names).
    Quaternion conjugate() const { return Quaternion(q0, -v); }
    Quaternion inverse() const { return conjugate(); }
    Quaternion operator-() const { return conjugate(); }
    Quaternion operator~() const { return conjugate(); }

    void operator*=(const Quaternion& q);
    /// 0 when the scalars differ by more than 1e-12; 1 when the vector parts
    /// are equal or opposite within 1e-12.
    int operator==(const Quaternion& p) const;

    double length() const;
    /// Divides by the length (a zero quaternion is not guarded).
    void normalize();
    /// 2 acos q0, 0 to 2 pi (q0 clamped to [-1, 1]).
    double get_angle() const;
    /// The unit rotation axis; (0, 0, 1) when there is no rotation.
    Vector3D vect() const;
    void set_angle(double angle);

    /// v becomes the vector part of conj(q) (1, v) q: for a unit quaternion
    /// v turned by -get_angle() about vect(), the inverse of make_matrix.
    void rotate(Vector3D& vec) const;

    /// m = m * rot(vect(), get_angle()): multiplies m, does not set it.
    void make_matrix(Matrix3D& m) const { RotateMatrix(m, *this); }
    static void RotateMatrix(Matrix3D& m, const Quaternion& q);
    /// m = rot(q.vect(), q.get_angle()) * m.
    static void PreRotateMatrix(Matrix3D& m, const Quaternion& q);
    static void DecomposeMatrix(const Matrix3D& m, Vector3D& shift, Quaternion& q, Vector3D& scale);
    static void EulerToQuaternion(const Vector3D& angles, Quaternion& q);
    /// Note: gives the Euler angles of the INVERSE of q's rotation, those of
    /// the turn from q's orientation back to the identity:
    /// euler(angles) == make_matrix(HI())^-1.
    static void QuaternionToEuler(const Quaternion& q, Vector3D& angles);

    /// Spherical interpolation along the shorter arc; not normalised.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, double t);
    /// The rotation that continues from a through b by the same step.
    static Quaternion SymmAccQ2(const Quaternion& a, const Quaternion& b);
    /// Slerp that extrapolates beyond b for t > 1.
    static Quaternion NotNormedSlerp(const Quaternion& a, const Quaternion& b, double t);

    friend Quaternion operator*(const Quaternion& a, const Quaternion& b);
    friend ipstream& operator>>(ipstream& is, Quaternion& q);

private:
    double q0;
    Vector3D v;
};

/// The Hamilton product.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
/// conjugate(b) * a.
Quaternion operator/(const Quaternion& a, const Quaternion& b);
/// The rotated copy (see rotate).
Vector3D operator&(const Vector3D& v, const Quaternion& q);
Vector3D operator&(const Quaternion& q, const Vector3D& v);

/// q0 as a double, then v in the persistent form of Vector3D.
opstream& operator<<(opstream& os, const Quaternion& q);
/// The vector part is a rotation, not a length: no unit factor applies.
ipstream& operator>>(ipstream& is, Quaternion& q);

/// "q0 (x, y, z)", as failed test comparisons show it.
std::ostream& operator<<(std::ostream& os, const Quaternion& q);
