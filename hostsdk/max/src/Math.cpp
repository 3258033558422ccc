// The stand-in 3ds Max's points, matrices and boxes.
#include "hostsdk/max/include/MaxTypes.h"

#include <algorithm>
#include <cmath>

// Vector, matrix, box, interval and colour arithmetic. Points act as row vectors: rows 0 to 2 of a
// matrix are the images of the axes and row 3 is the translation. VectorTransform applies the
// first three rows alone, PointTransform adds the translation, and the matrix product and Inverse
// are built on these two. The colour conversions share a hue scale on which 255 steps make the
// full circle.
float Point3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

Point3 CrossProd(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float DotProd(const Point3& a, const Point3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Point3 Normalize(const Point3& p)
{
    const float length = p.Length();
    // A zero vector comes back unchanged, which avoids dividing by zero.
    return length > 0.0f ? p / length : p;
}

void Matrix3::IdentityMatrix()
{
    m_rows[0] = {1, 0, 0};
    m_rows[1] = {0, 1, 0};
    m_rows[2] = {0, 0, 1};
    m_rows[3] = {0, 0, 0};
}

Point3 VectorTransform(const Matrix3& m, const Point3& v)
{
    return m.GetRow(0) * v.x + m.GetRow(1) * v.y + m.GetRow(2) * v.z;
}

Point3 Matrix3::PointTransform(const Point3& p) const
{
    return VectorTransform(*this, p) + m_rows[3];
}

Point3 operator*(const Point3& p, const Matrix3& m)
{
    return m.PointTransform(p);
}

// With row vectors the left matrix acts first: p * (a * b) equals (p * a) * b up to rounding.
Matrix3 Matrix3::operator*(const Matrix3& o) const
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        r.m_rows[i] = VectorTransform(o, m_rows[i]);
    r.m_rows[3] = o.PointTransform(m_rows[3]);
    return r;
}

bool Matrix3::operator==(const Matrix3& o) const
{
    for (int i = 0; i < 4; ++i)
        if (!(m_rows[i] == o.m_rows[i]))
            return false;
    return true;
}

Matrix3 Inverse(const Matrix3& m)
{
    const Point3 a = m.GetRow(0), b = m.GetRow(1), c = m.GetRow(2);
    // The rows of the inverse of the 3 x 3 part are the columns of the
    // adjugate over the determinant.
    const Point3 bc = CrossProd(b, c), ca = CrossProd(c, a), ab = CrossProd(a, b);
    const float det = DotProd(a, bc);
    // A singular matrix gets the factor 0, so the result is all zeros instead of infinities.
    const float f = det != 0.0f ? 1.0f / det : 0.0f;
    Matrix3 r;
    r.SetRow(0, Point3(bc.x, ca.x, ab.x) * f);
    r.SetRow(1, Point3(bc.y, ca.y, ab.y) * f);
    r.SetRow(2, Point3(bc.z, ca.z, ab.z) * f);
    // Needs rows 0 to 2 already set: the old translation is carried through the inverted part and
    // negated.
    r.SetRow(3, -VectorTransform(r, m.GetTrans()));
    return r;
}

void Box3::Init()
{
    // The box starts inside out, so the first point added becomes both corners.
    pmin = {1e30f, 1e30f, 1e30f};
    pmax = {-1e30f, -1e30f, -1e30f};
}

Box3& Box3::operator+=(const Point3& p)
{
    for (int i = 0; i < 3; ++i)
    {
        pmin[i] = std::fmin(pmin[i], p[i]);
        pmax[i] = std::fmax(pmax[i], p[i]);
    }
    return *this;
}

Interval& Interval::operator&=(const Interval& o)
{
    // Intervals that don't overlap end up with the start past the end: 0 to 10 with 20 to 30 gives
    // 20 to 10.
    m_start = std::max(m_start, o.m_start);
    m_end = std::min(m_end, o.m_end);
    return *this;
}

Interval& ScratchInterval()
{
    // One object per thread, so a later call on the same thread returns the same interval with
    // whatever was left in it.
    thread_local Interval scratch;
    return scratch;
}

namespace
{
inline constexpr float kFull = 255.0f;
/// Hue runs over six sectors: red, yellow, green, cyan, blue, magenta.
inline constexpr float kSectors = 6.0f;

int Byte(float f)
{
    return std::clamp(int(std::lround(f)), 0, 255);
}
} // namespace

DWORD HSVtoRGB(int h, int s, int v)
{
    const float value = float(v), saturation = float(s) / kFull;
    // Hue 255 wraps to 0, which keeps the sector within 0 to 5 for hues from 0 up. Hue 85 gives 85
    // * 6 / 255 = 2, pure green at full saturation.
    const float hue = float(h % 255) * kSectors / kFull;
    const int sector = int(hue);
    const float place = hue - float(sector);
    const int p = Byte(value * (1.0f - saturation));
    const int q = Byte(value * (1.0f - saturation * place));
    const int u = Byte(value * (1.0f - saturation * (1.0f - place)));
    switch (sector)
    {
    case 0:
        return RGB(v, u, p);
    case 1:
        return RGB(q, v, p);
    case 2:
        return RGB(p, v, u);
    case 3:
        return RGB(p, q, v);
    case 4:
        return RGB(u, p, v);
    default:
        return RGB(v, p, q);
    }
}

void RGBtoHSV(DWORD rgb, int* h, int* s, int* v)
{
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    const float range = float(high - low);
    float hue = 0.0f;
    if (range > 0.0f)
    {
        if (high == r)
            hue = float(g - b) / range;
        else if (high == g)
            hue = 2.0f + float(b - r) / range;
        else
            hue = 4.0f + float(r - g) / range;
        // Reds leaning to magenta come out negative and are moved to the end of the circle.
        if (hue < 0.0f)
            hue += kSectors;
    }
    if (h)
        *h = Byte(hue * kFull / kSectors) % 255;
    if (s)
        *s = high > 0 ? Byte(range * kFull / float(high)) : 0;
    if (v)
        *v = high;
}
