// Vector2D: a point or direction of the plane (view-plane points, polygon
// points, window sizes). A plain value of two doubles.
#pragma once

#include <iosfwd>

class opstream;
class ipstream;

class Vector2D
{
public:
    double x, y;

    constexpr Vector2D() : x(0.0), y(0.0) {}
    constexpr Vector2D(double ax, double ay) : x(ax), y(ay) {}

    static const Vector2D& Ex() { return gEx; }
    static const Vector2D& Ey() { return gEy; }
    static const Vector2D gEx;
    static const Vector2D gEy;

    Vector2D operator+() const { return *this; }
    Vector2D operator-() const { return Vector2D(-x, -y); }
    Vector2D& operator+=(const Vector2D& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2D& operator-=(const Vector2D& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2D& operator*=(double f)
    {
        x *= f;
        y *= f;
        return *this;
    }
    /// No check for a zero divisor.
    Vector2D& operator/=(double f)
    {
        x /= f;
        y /= f;
        return *this;
    }
    Vector2D operator+(const Vector2D& v) const { return Vector2D(x + v.x, y + v.y); }
    Vector2D operator-(const Vector2D& v) const { return Vector2D(x - v.x, y - v.y); }
    Vector2D operator*(double f) const { return Vector2D(x * f, y * f); }
    Vector2D operator/(double f) const { return Vector2D(x / f, y / f); }
    friend Vector2D operator*(double f, const Vector2D& v) { return v * f; }

    /// Dot product (two names for one operation).
    double operator&(const Vector2D& v) const { return x * v.x + y * v.y; }
    double operator,(const Vector2D& v) const { return x * v.x + y * v.y; }
    /// The angle between the two vectors, 0 to pi; 0 when one is zero.
    double operator^(const Vector2D& v) const;

    /// Exact comparison.
    bool operator==(const Vector2D& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2D& v) const { return !(*this == v); }

    double sqlength() const { return x * x + y * y; }
    static double normsq(const Vector2D& v) { return v.sqlength(); }
    /// The plain Euclidean length, no threshold.
    static double norm(const Vector2D& v);

    /// Scales to length 1; a vector of length 1e-12 or less becomes zero.
    void normalize();
    Vector2D normalized() const;
    static Vector2D uni(const Vector2D& v);

    /// Lengthens the vector by d along itself; a zero vector stays.
    void grow(double d);

    /// Writes the left perpendicular (-v.y, v.x); returns 0.
    static int Ort(const Vector2D& v, Vector2D* out);
    /// Polar coordinates (r, phi), phi counter-clockwise from the x axis in
    /// [0, 2 pi].
    static Vector2D rphi(const Vector2D& v);
};

std::ostream& operator<<(std::ostream& os, const Vector2D& v);
std::istream& operator>>(std::istream& is, Vector2D& v);
opstream& operator<<(opstream& os, const Vector2D& v);
/// Reads the current or the older float layout; no unit factor.
ipstream& operator>>(ipstream& is, Vector2D& v);

constexpr Vector2D Vector2D::gEx{1.0, 0.0};
constexpr Vector2D Vector2D::gEy{0.0, 1.0};
