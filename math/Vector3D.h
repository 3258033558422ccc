// Vector3D: every point, direction and normal of the system. A plain value
// of three doubles (no virtual table), copied bit for bit.
#pragma once

#include <iosfwd>

class opstream;
class ipstream;
class Matrix3D;

class Vector3D
{
public:
    double x, y, z;

    constexpr Vector3D() : x(0.0), y(0.0), z(0.0) {}
    constexpr Vector3D(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    static const Vector3D& Ex() { return gEx; }
    static const Vector3D& Ey() { return gEy; }
    static const Vector3D& Ez() { return gEz; }
    static const Vector3D gEx;
    static const Vector3D gEy;
    static const Vector3D gEz;

    Vector3D operator+() const { return *this; }
    Vector3D operator-() const { return Vector3D(-x, -y, -z); }
    void operator+=(const Vector3D& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    void operator-=(const Vector3D& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }
    void operator*=(double f)
    {
        x *= f;
        y *= f;
        z *= f;
    }
    /// No check for a zero divisor.
    void operator/=(double f)
    {
        x /= f;
        y /= f;
        z /= f;
    }
    Vector3D operator+(const Vector3D& v) const { return Vector3D(x + v.x, y + v.y, z + v.z); }
    Vector3D operator-(const Vector3D& v) const { return Vector3D(x - v.x, y - v.y, z - v.z); }
    Vector3D operator*(double f) const { return Vector3D(x * f, y * f, z * f); }
    Vector3D operator/(double f) const { return Vector3D(x / f, y / f, z / f); }
    friend Vector3D operator*(double f, const Vector3D& v) { return v * f; }

    /// Dot product (two names for one operation).
    double operator&(const Vector3D& v) const { return x * v.x + y * v.y + z * v.z; }
    double operator,(const Vector3D& v) const { return x * v.x + y * v.y + z * v.z; }
    /// Cross product this x v.
    Vector3D operator*(const Vector3D& v) const
    {
        return Vector3D(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    /// The angle between the two vectors, 0 to pi; 0 when one is zero.
    double operator^(const Vector3D& v) const;

    /// Exact comparison of the three components.
    bool operator==(const Vector3D& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3D& v) const { return !(*this == v); }

    /// Lengths of this size or less count as zero.
    static constexpr double ZeroLength = 1e-12;

    /// The Euclidean length, reported as 0 when it is ZeroLength or less.
    double length() const
    {
        const double l = __builtin_sqrt(sqlength());
        return l <= ZeroLength ? 0.0 : l;
    }
    double sqlength() const { return x * x + y * y + z * z; }
    static double normsq(const Vector3D& v) { return v.sqlength(); }
    /// No component is infinite or not a number.
    bool is_finite() const;
    static double norm(const Vector3D& v) { return v.length(); }

    /// Scales to length 1; a vector of length ZeroLength or less becomes zero.
    void normalize()
    {
        const double l = length();
        if (l == 0.0)
            *this = Vector3D();
        else
            *this /= l;
    }
    Vector3D normalized() const
    {
        Vector3D v(*this);
        v.normalize();
        return v;
    }
    static Vector3D uni(const Vector3D& v) { return v.normalized(); }

    /// Lengthens the vector by d along its own direction; a zero vector stays.
    void grow(double d);

    /// Builds a right-handed frame (a, b, this) around this vector as z:
    /// a becomes perpendicular to b and this, keeping its length; b keeps
    /// only its part perpendicular to this, with its length. False when
    /// the frame cannot be built.
    bool orthogonalize(Vector3D& a, Vector3D& b) const;
    /// Makes b perpendicular to this vector, substituting the coordinate
    /// axis least aligned with this when b is parallel or zero.
    bool orthogonalize_z(Vector3D& b) const;
    /// True when the frame could NOT be built.
    static bool Ort(const Vector3D& n, Vector3D* a, Vector3D* b)
    {
        return !n.orthogonalize(*a, *b);
    }
    static bool OrtZ(const Vector3D& n, Vector3D* b) { return !n.orthogonalize_z(*b); }

    /// Spherical coordinates (r, phi, theta): phi counter-clockwise from
    /// the x axis in [0, 2 pi], theta from the z axis in [0, pi].
    Vector3D polar() const;
    static Vector3D rphitheta(const Vector3D& v) { return v.polar(); }

    /// Transforms this vector as a point (m * v) or as a direction (m & v).
    void operator*=(const Matrix3D& m);
    void operator&=(const Matrix3D& m);
};

/// Fixed notation (left on the stream), each component in width 11 with
/// precision 3, then one blank.
std::ostream& operator<<(std::ostream& os, const Vector3D& v);
/// Three numbers, multiplied by the unit factor for lengths read.
std::istream& operator>>(std::istream& is, Vector3D& v);
opstream& operator<<(opstream& os, const Vector3D& v);
/// Reads the current or the older float layout and applies the unit factor.
ipstream& operator>>(ipstream& is, Vector3D& v);
/// Reads either layout without the unit factor: for directions, which the
/// factor of lengths would make longer.
ipstream& ReadUnscaledVector(ipstream& is, Vector3D& v);

constexpr Vector3D Vector3D::gEx{1.0, 0.0, 0.0};
constexpr Vector3D Vector3D::gEy{0.0, 1.0, 0.0};
constexpr Vector3D Vector3D::gEz{0.0, 0.0, 1.0};
