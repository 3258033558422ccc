/*
 * Implements the angle, orthogonalization, polar and stream operations of the 2D and 3D vectors,
 * plus three geometry exceptions. Both vector classes share the angle helpers and a binary format
 * that opens with a marker word, while older data without the marker is still accepted. The input
 * scale is applied when a 3D vector is read through operator>>, from text or binary; 2D input and
 * all output leave values as they are. Lengths below kZeroLength mostly count as zero and give a
 * fixed result instead of a division.
 */
#include "math/GeometryExceptions.h"
#include "math/GeometryInternal.h"
#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include "base/BaseStrings.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <istream>
#include <ostream>

using namespace mrv_geometry;

// --- exceptions ---------------------------------------------------------------

Geometry_Exception::~Geometry_Exception() = default;

VectorInFocus3D_Exception::VectorInFocus3D_Exception(const char* text) : Geometry_Exception(text)
{
    // The base is built from the text here, so the message number has to be set separately.
    m_number = BASE_MSG_VECTOR_IN_FOCUS;
}
VectorInFocus3D_Exception::~VectorInFocus3D_Exception() = default;

NormalToPlaneHasZeroLength_Exception::NormalToPlaneHasZeroLength_Exception()
    : Geometry_Exception(unsigned(BASE_MSG_ZERO_NORMAL))
{
}
NormalToPlaneHasZeroLength_Exception::~NormalToPlaneHasZeroLength_Exception() = default;

SingularMatrix3D_Exception::SingularMatrix3D_Exception()
    : Geometry_Exception(unsigned(BASE_MSG_SINGULAR_MATRIX3D))
{
}
SingularMatrix3D_Exception::~SingularMatrix3D_Exception() = default;

// --- shared helpers -------------------------------------------------------------

namespace
{
/// The angle between two vectors from their squared lengths and dot product.
double AngleBetween(double sqa, double sqb, double dot)
{
    // g is the product of the two lengths. For (1, 0, 0) and (0, 2, 0) it is sqrt(1 * 4) = 2 and
    // the dot product is 0, giving pi/2. A zero or vanishingly small product yields angle 0, not
    // an error.
    double g = std::sqrt(sqa * sqb);
    if (g >= -kFloatMin && g <= kFloatMin)
        return 0.0;
    if (kZeroLength * dot > g)
        return 0.0;
    // Rounding can push the quotient for parallel vectors just above 1, where a plain acos would
    // return NaN.
    return ClampedAcos(dot / g);
}

/// The angle of (x, y) counter-clockwise from the x axis, clamped to [0, 2 pi].
double PlaneAngle(double x, double y)
{
    double phi;
    // A point on the y axis is settled without dividing by x. The origin also lands here and, as y
    // is not positive, gets 3 pi/2.
    if (std::fabs(x) < kZeroLength)
        phi = y > 0.0 ? kPi / 2 : 3 * kPi / 2;
    else if (std::fabs(y) < kZeroLength)
        phi = x > 0.0 ? 0.0 : kPi;
    else
    {
        // atan only covers -pi/2 .. pi/2, so the sign of x and y picks the quadrant: (-1, 1) gives
        // -pi/4 + pi = 3 pi/4, and (1, -1) gives 2 pi - pi/4 = 7 pi/4.
        double t = std::atan(y / x);
        if (x > 0.0)
            phi = y > 0.0 ? t : 2 * kPi + t;
        else
            phi = kPi + t;
    }
    if (phi <= 0.0)
        phi = 0.0;
    if (phi >= 2 * kPi)
        phi = 2 * kPi;
    return phi;
}

float FloatOfBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

void mrv_geometry::ReadVectorUnscaled(ipstream& is, Vector3D& v)
{
    // The first word is either the marker or, in the older layout, already the bits of x. It has
    // been consumed by then, so x is rebuilt from it and only y and z are read.
    uint32_t word = is.readDWord();
    if (word == kVectorMarker)
    {
        is >> v.x >> v.y >> v.z;
    }
    else
    {
        float y, z;
        is >> y >> z;
        v = Vector3D(FloatOfBits(word), y, z);
    }
    is.check();
}

void mrv_geometry::ReadVectorUnscaled(ipstream& is, Vector2D& v)
{
    uint32_t word = is.readDWord();
    if (word == kVectorMarker)
    {
        is >> v.x >> v.y;
    }
    else
    {
        float y;
        is >> y;
        v = Vector2D(FloatOfBits(word), y);
    }
    is.check();
}

// --- Vector3D -------------------------------------------------------------------

double Vector3D::operator^(const Vector3D& v) const
{
    return AngleBetween(sqlength(), v.sqlength(), *this & v);
}

bool Vector3D::is_finite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

void Vector3D::grow(double d)
{
    // Lengthens the vector by d: (3, 4, 0) with d = 5 is multiplied by 5/5 + 1 = 2. A negative d
    // beyond the length reverses the direction, and a zero vector stays as it is.
    double l = length();
    if (l != 0.0)
        *this *= d / l + 1.0;
}

bool Vector3D::orthogonalize(Vector3D& a, Vector3D& b) const
{
    const Vector3D& n = *this;
    double la = a.length();
    if (la < kZeroLength)
        return false;
    double lb = b.length();
    // Only the length of a survives; its direction becomes that of b x n. The next cross product
    // then turns b into its own part perpendicular to n. A false return from here on leaves a, and
    // possibly b, overwritten.
    a = (b * n).normalized();
    // A normalized vector has length about 1 unless it was degenerate, so 0.7 merely separates the
    // two cases.
    if (a.length() < 0.7)
        return false;
    b = (n * a).normalized();
    if (b.length() < 0.7)
        return false;
    a *= la;
    b *= lb;
    return true;
}

bool Vector3D::orthogonalize_z(Vector3D& b) const
{
    const Vector3D& n = *this;
    // t only serves as the second axis that orthogonalize needs and is then discarded. b keeps its
    // length on this path.
    Vector3D t = (b * n).normalized();
    if (t.length() > 0.7)
        return orthogonalize(t, b);
    // b is zero or parallel to n, so it is replaced by a candidate chosen by the smallest
    // component of n, the one furthest from parallel: n = (0, 0, 5) selects Ex. The former length
    // of b is lost, and b stays replaced even if false is returned.
    double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax <= ay && ax <= az)
        b = Ex();
    else if (ay <= ax && ay <= az)
        b = Ey();
    else
        b = Ez();
    t = (b * n).normalized();
    if (t.length() > 0.7)
        return orthogonalize(t, b);
    return false;
}

Vector3D Vector3D::polar() const
{
    double r = length();
    if (r < kZeroLength)
        return Vector3D(r, 0.0, 0.0);
    double c = z / r;
    if (c < -1.0)
        c = -1.0;
    if (c > 1.0)
        c = 1.0;
    double theta = ClampedAcos(c);
    if (theta < 0.0)
        theta = 0.0;
    if (theta > kPi)
        theta = kPi;
    // The order is radius, angle in the xy plane, angle from the z axis. (0, 0, 5) gives (5, 3
    // pi/2, 0), since PlaneAngle sees the origin.
    return Vector3D(r, PlaneAngle(x, y), theta);
}

std::ostream& operator<<(std::ostream& os, const Vector3D& v)
{
    // The fixed format and the precision stay set on the stream after the call; the width has to
    // be repeated for each number.
    os.setf(std::ios::fixed, std::ios::floatfield);
    os << std::setprecision(3) << std::setw(11) << v.x << std::setw(11) << v.y << std::setw(11)
       << v.z << ' ';
    return os;
}

std::istream& operator>>(std::istream& is, Vector3D& v)
{
    double x = 0, y = 0, z = 0;
    is >> x >> y >> z;
    if (is)
    {
        double s = InputScale();
        v = Vector3D(x * s, y * s, z * s);
    }
    return is;
}

opstream& operator<<(opstream& os, const Vector3D& v)
{
    os.writeDWord(kVectorMarker);
    return os << v.x << v.y << v.z;
}

ipstream& operator>>(ipstream& is, Vector3D& v)
{
    double s = InputScale();
    Vector3D r;
    // Reading into a local keeps v unchanged if the read throws.
    ReadVectorUnscaled(is, r);
    v = r * s;
    return is;
}

ipstream& ReadUnscaledVector(ipstream& is, Vector3D& v)
{
    ReadVectorUnscaled(is, v);
    return is;
}

// --- Vector2D -------------------------------------------------------------------

double Vector2D::operator^(const Vector2D& v) const
{
    return AngleBetween(sqlength(), v.sqlength(), *this & v);
}

double Vector2D::norm(const Vector2D& v)
{
    return std::sqrt(v.sqlength());
}

void Vector2D::normalize()
{
    *this = uni(*this);
}

Vector2D Vector2D::normalized() const
{
    return uni(*this);
}

Vector2D Vector2D::uni(const Vector2D& v)
{
    double l = norm(v);
    if (l > kZeroLength)
        return v / l;
    return Vector2D();
}

void Vector2D::grow(double d)
{
    double l = norm(*this);
    if (l != 0.0)
        *this *= d / l + 1.0;
}

// The quarter turn is counter-clockwise: (1, 0) becomes (0, 1). The result is built before it is
// stored, so out may point to v itself.
int Vector2D::Ort(const Vector2D& v, Vector2D* out)
{
    *out = Vector2D(-v.y, v.x);
    return 0;
}

Vector2D Vector2D::rphi(const Vector2D& v)
{
    double r = norm(v);
    if (r < kZeroLength)
        return Vector2D(r, 0.0);
    return Vector2D(r, PlaneAngle(v.x, v.y));
}

std::ostream& operator<<(std::ostream& os, const Vector2D& v)
{
    return os << v.x << ' ' << v.y << ' ';
}

std::istream& operator>>(std::istream& is, Vector2D& v)
{
    double x = 0, y = 0;
    is >> x >> y;
    if (is)
        v = Vector2D(x, y);
    return is;
}

opstream& operator<<(opstream& os, const Vector2D& v)
{
    os.writeDWord(kVectorMarker);
    return os << v.x << v.y;
}

ipstream& operator>>(ipstream& is, Vector2D& v)
{
    Vector2D r;
    ReadVectorUnscaled(is, r);
    v = r;
    return is;
}

// --- unit factor ----------------------------------------------------------------

double mrv_geometry::InputScale()
{
    // Asked anew on each call, so a changed scale applies from the next 3D vector read.
    return GSUSInfo::InputScale();
}
