// Matrix3D: the homogeneous 4 x 4 transform of the system.
//
// Sixteen doubles row by row, element (r, c) at m[4r + c]. Points and
// directions are column vectors multiplied from the right (p' = M * p),
// so A * B applies B first. The upper-left 3 x 3 block is the linear part,
// (m[3], m[7], m[11]) the translation, (m[12], m[13], m[14]) the
// perspective row and m[15] the homogeneous weight. A cached classification
// (identity, isometry, general) lets common cases skip work; the general
// class is always safe.
#pragma once

#include "math/Vector3D.h"

#include <iosfwd>

class opstream;
class ipstream;

class Matrix3D
{
public:
    /// Classification values.
    enum
    {
        General = 0,
        Isometry = 1, // bottom row (0, 0, 0, 1), orthonormal linear part
        Identity = 3,
    };

    /// The identity.
    constexpr Matrix3D() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, flags(Identity) {}
    /// Sixteen elements in row order; classified.
    Matrix3D(double m0, double m1, double m2, double m3, double m4, double m5, double m6, double m7,
             double m8, double m9, double m10, double m11, double m12, double m13, double m14,
             double m15);
    /// Sixteen elements in row order from an array; classified.
    explicit Matrix3D(const double* elements);

    static const Matrix3D& HI() { return gHI; }
    static const Matrix3D& HZM() { return gHZM; }
    static const Matrix3D gHI;  // the identity
    static const Matrix3D gHZM; // zero except m[15] = 1

    double elem(int r, int c) const { return m[4 * r + c]; }
    double operator[](int i) const { return m[i]; }
    const double* data() const { return m; }
    /// Sets one element; the matrix becomes general.
    void set_elem(int r, int c, double value)
    {
        m[4 * r + c] = value;
        flags = General;
    }
    unsigned short getFlags() const { return flags; }
    /// Classifies the matrix again from its elements.
    void classify();

    Vector3D get_shift() const { return Vector3D(m[3], m[7], m[11]); }
    void set_shift(const Vector3D& v);
    Vector3D get_perspective() const { return Vector3D(m[12], m[13], m[14]); }
    double get_shrink() const { return m[15]; }
    void set_shrink(double w);
    /// The lengths of the three columns of the linear part.
    Vector3D get_scale() const;
    /// The linear part with unit columns (a zero column becomes its axis);
    /// translation and perspective dropped.
    Matrix3D get_rotate() const;
    /// The images of the axis directions.
    Vector3D getX() const { return axisImage(0); }
    Vector3D getY() const { return axisImage(1); }
    Vector3D getZ() const { return axisImage(2); }

    bool isPerspective() const { return m[12] != 0.0 || m[13] != 0.0 || m[14] != 0.0; }
    bool isUnary() const { return (flags & 2) != 0; }
    /// The linear part reverses orientation (false for the identity).
    bool isParity() const;
    /// Every element finite and the last row (0, 0, 0, 1): a placement an
    /// object can stand in.
    bool isPlacement() const;

    Matrix3D operator*(const Matrix3D& b) const;
    /// The point transform; throws VectorInFocus3D_Exception at weight 0.
    Vector3D operator*(const Vector3D& p) const;
    /// The direction transform: image of d minus image of the origin.
    Vector3D operator&(const Vector3D& d) const;
    /// The transposed linear part times d (normals, with the inverse).
    Vector3D dir_product(const Vector3D& d) const;

    /// Elements equal within the relative accuracy (exact at accuracy 0).
    bool operator==(const Matrix3D& b) const;
    bool operator!=(const Matrix3D& b) const { return !(*this == b); }
    static double GetAccuracy();
    static void SetAccuracy(double accuracy);

    void transpose();
    Matrix3D transposed() const;
    /// Inverts in place; throws SingularMatrix3D_Exception.
    void inverse();
    Matrix3D inversed() const;
    Matrix3D operator~() const { return inversed(); }
    static Matrix3D inv(const Matrix3D& m) { return m.inversed(); }

    // Builders.
    static Matrix3D shift(const Vector3D& v);
    static Matrix3D scale(double sx, double sy, double sz);
    static Matrix3D scale(const Vector3D& s) { return scale(s.x, s.y, s.z); }
    /// Bottom row (-1/a, -1/b, -1/c, 1); a zero argument gives 0.
    static Matrix3D perspective(double a, double b, double c);
    static Matrix3D perspective(const Vector3D& v) { return perspective(v.x, v.y, v.z); }
    /// Rotation by angle radians about the axis through the origin,
    /// counter-clockwise seen from the axis tip.
    static Matrix3D rot(const Vector3D& axis, double angle);
    /// The same about the line through point.
    static Matrix3D rot(const Vector3D& point, const Vector3D& axis, double angle);
    /// The rotation by -angle (the transpose of rot).
    static Matrix3D hmrot(const Vector3D& axis, double angle);
    /// The frame that maps x to a, y to b x a, z to b and the origin to c.
    static Matrix3D hmtr(const Vector3D& a, const Vector3D& b, const Vector3D& c);
    /// Rz(v.x) * Ry(-v.y) * Rx(v.z).
    static Matrix3D euler(const Vector3D& v);
    /// The rotation turning a towards b, scaled by |b| / |a|.
    static Matrix3D rot_scale(const Vector3D& a, const Vector3D& b);

    // Rotation analysis (rotation parts only).
    /// The angles v with euler(v) = (rotation of m1)^-1 * (rotation of m2);
    /// in gimbal lock the pair nearest to the hint is taken.
    static Vector3D euler(const Matrix3D& m1, const Matrix3D& m2, const Vector3D& hint);
    static Vector3D euler(const Matrix3D& m1, const Matrix3D& m2);
    /// The unit axis and the angle (-pi to pi) of the rotation part of m.
    static Vector3D getRotationAxis(const Matrix3D& m, double& angle);
    /// The unit axis and angle (0 to pi) with rot(axis, angle) * R1 = R2.
    static void rot(const Matrix3D& m1, const Matrix3D& m2, Vector3D& axis, double& angle);

    /// The older persistent layout (reverse element order, doubles after a
    /// marker or floats); applies the unit factor to the translation.
    void read_old(ipstream& is);

    friend std::istream& operator>>(std::istream& is, Matrix3D& m);
    friend ipstream& operator>>(ipstream& is, Matrix3D& m);

private:
    constexpr Matrix3D(const double (&e)[16], unsigned short f)
        : m{e[0], e[1], e[2],  e[3],  e[4],  e[5],  e[6],  e[7],
            e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15]},
          flags(f)
    {
    }
    Vector3D axisImage(int axis) const;
    [[noreturn]] void throwInFocus(const Vector3D& p) const;

    double m[16];
    unsigned short flags;
};

// The transforms of points and directions, in line: a shader makes them
// for every sample.
inline Vector3D Matrix3D::operator*(const Vector3D& p) const
{
    if (flags == Identity)
        return p;
    Vector3D q(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
               m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
               m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    if (flags == Isometry)
        return q;
    double w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    if (w == 0.0)
        throwInFocus(p);
    return q / w;
}

inline Vector3D Matrix3D::operator&(const Vector3D& d) const
{
    if (flags == Identity)
        return d;
    Vector3D q(m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
               m[8] * d.x + m[9] * d.y + m[10] * d.z);
    if (flags == Isometry)
        return q;
    double w = m[12] * d.x + m[13] * d.y + m[14] * d.z + m[15];
    if (w == 0.0)
        throwInFocus(d);
    Vector3D t(m[3], m[7], m[11]);
    return (q + t) / w - t / m[15];
}

inline Vector3D Matrix3D::dir_product(const Vector3D& d) const
{
    if (flags == Identity)
        return d;
    return Vector3D(m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                    m[2] * d.x + m[6] * d.y + m[10] * d.z);
}

std::ostream& operator<<(std::ostream& os, const Matrix3D& m);
/// Sixteen numbers in row order; the translation takes the unit factor.
std::istream& operator>>(std::istream& is, Matrix3D& m);
opstream& operator<<(opstream& os, const Matrix3D& m);
/// Version byte and sixteen doubles; the translation takes the unit factor.
ipstream& operator>>(ipstream& is, Matrix3D& m);

constexpr Matrix3D Matrix3D::gHI{};
constexpr Matrix3D Matrix3D::gHZM{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, General};
