/*
 * Builds, combines, inverts, compares and streams 4 x 4 transforms, keeping a cached class in
 * flags beside the sixteen elements. The class steers the shortcuts: products, inverses and point
 * transforms skip work for an identity or isometry, so code that writes m directly must then set
 * flags or call classify(). Where the class is not worked out it falls back to General, which
 * costs speed but not correctness. The readers collect elements in a local array, scale the
 * translation by InputScale() and classify last.
 */
#include "math/Matrix3D.h"

#include "math/GeometryExceptions.h"
#include "math/GeometryInternal.h"

#include "base/BaseStrings.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

using namespace mrv_geometry;

namespace
{
// Relative tolerance of operator==, shared by all matrices; 0 demands equal elements.
double gAccuracy = 0.0;

// Bounds on a row's squared length, so that a rotation with rounding errors still counts as
// orthonormal.
constexpr double kUnitLow = 0.9999998807907104;
constexpr double kUnitHigh = 1.0000001192092896;
} // namespace

Matrix3D::Matrix3D(double m0, double m1, double m2, double m3, double m4, double m5, double m6,
                   double m7, double m8, double m9, double m10, double m11, double m12, double m13,
                   double m14, double m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}, flags(General)
{
    classify();
}

// The array must hold sixteen doubles; they are copied.
Matrix3D::Matrix3D(const double* elements) : flags(General)
{
    std::memcpy(m, elements, sizeof m);
    classify();
}

// Starts from the best class the translation permits and lowers it row by row. The range tests are
// negated so that a NaN in the linear part fails them and gives General.
void Matrix3D::classify()
{
    if (m[12] != 0.0 || m[13] != 0.0 || m[14] != 0.0 || m[15] != 1.0)
    {
        flags = General;
        return;
    }
    // Identity (3) includes the Isometry bit (1); a nonzero translation rules out the identity at
    // once.
    unsigned short f = (m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0) ? Identity : Isometry;
    for (int r = 2; r >= 0; --r)
    {
        const double* row = m + 4 * r;
        double sq = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
        if (!(sq >= kUnitLow && sq <= kUnitHigh))
        {
            flags = General;
            return;
        }
        // Looking only at earlier rows tests each pair once: (2,0), (2,1), (1,0).
        for (int k = 0; k < r; ++k)
        {
            const double* other = m + 4 * k;
            double dot = row[0] * other[0] + row[1] * other[1] + row[2] * other[2];
            if (!(dot >= -kFloatMin && dot <= kFloatMin))
            {
                flags = General;
                return;
            }
        }
        // Clearing bit 2 turns 3 into 1. The comparison is exact, so a diagonal element of 1 +
        // 1e-12 makes the matrix an isometry, not the identity.
        if (f & 2)
        {
            for (int c = 0; c < 3; ++c)
                if (c == r ? row[c] != 1.0 : row[c] != 0.0)
                    f &= ~2;
        }
    }
    flags = f;
}

void Matrix3D::set_shift(const Vector3D& v)
{
    m[3] = v.x;
    m[7] = v.y;
    m[11] = v.z;
    // A class left at Identity would make operator* return points unmoved. A later classify() can
    // win back the isometry.
    flags = General;
}

void Matrix3D::set_shrink(double w)
{
    m[15] = w;
    flags = General;
}

// Lengths carry no sign: scale(-2, 1, 1) yields (2, 1, 1), and only isParity() reveals the
// mirroring.
Vector3D Matrix3D::get_scale() const
{
    return Vector3D(Vector3D(m[0], m[4], m[8]).length(), Vector3D(m[1], m[5], m[9]).length(),
                    Vector3D(m[2], m[6], m[10]).length());
}

Matrix3D Matrix3D::get_rotate() const
{
    Matrix3D r;
    if (flags == Identity)
        return r;
    for (int c = 0; c < 3; ++c)
    {
        Vector3D col(m[c], m[4 + c], m[8 + c]);
        double l = col.length();
        if (l == 0.0)
            col = c == 0 ? Vector3D::Ex() : c == 1 ? Vector3D::Ey() : Vector3D::Ez();
        else
            col /= l;
        r.m[c] = col.x;
        r.m[4 + c] = col.y;
        r.m[8 + c] = col.z;
    }
    r.flags = Isometry;
    return r;
}

void Matrix3D::throwInFocus(const Vector3D& p) const
{
    GString text;
    text.format(unsigned(BASE_MSG_VECTOR_IN_FOCUS), p.x, p.y, p.z, m[0], m[1], m[2], m[3], m[4],
                m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
    throw VectorInFocus3D_Exception(text.c_str());
}

Vector3D Matrix3D::axisImage(int axis) const
{
    if (flags != General)
        return Vector3D(m[axis], m[4 + axis], m[8 + axis]);
    // A direction's image is the image of the axis point minus that of the origin, each divided by
    // its own weight. For perspective(0, 0, 2) and axis 2, w = 1 - 0.5 = 0.5 and z becomes 1 / 0.5
    // - 0 = 2.
    double w = m[12 + axis] + m[15];
    if (w == 0.0)
        throwInFocus(Vector3D());
    return Vector3D((m[3] + m[axis]) / w - m[3] / m[15], (m[7] + m[4 + axis]) / w - m[7] / m[15],
                    (m[11] + m[8 + axis]) / w - m[11] / m[15]);
}

bool Matrix3D::isParity() const
{
    if (flags == Identity)
        return false;
    Vector3D c0(m[0], m[4], m[8]), c1(m[1], m[5], m[9]), c2(m[2], m[6], m[10]);
    // The triple product is the determinant of the linear part: scale(-1, 1, 1) gives -1 and so
    // true. A flattened matrix with determinant 0 gives false.
    return ((c0 * c1) & c2) < 0.0;
}

// Reads the elements, not flags, so a matrix marked General by set_shift() can still qualify, as
// can a scaled one.
bool Matrix3D::isPlacement() const
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return m[12] == 0 && m[13] == 0 && m[14] == 0 && m[15] == 1;
}

Matrix3D Matrix3D::operator*(const Matrix3D& b) const
{
    if (flags == Identity)
        return b;
    if (b.flags == Identity)
        return *this;
    Matrix3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = s;
        }
    // Two isometries multiply to an isometry, so no new test is made. The product of a matrix and
    // its inverse is therefore classed Isometry, not Identity.
    r.flags = ((flags & 1) && (b.flags & 1)) ? Isometry : General;
    return r;
}

// Transforms the vector as a point, with translation; operator&= below treats it as a direction.
void Vector3D::operator*=(const Matrix3D& mat)
{
    *this = mat * *this;
}

void Vector3D::operator&=(const Matrix3D& mat)
{
    *this = mat & *this;
}

bool Matrix3D::operator==(const Matrix3D& b) const
{
    for (int i = 0; i < 16; ++i)
    {
        double x = m[i], y = b.m[i];
        // A number that is not one equals nothing.
        if (std::isnan(x) || std::isnan(y))
            return false;
        // The difference is measured against the larger magnitude. At accuracy 0.01, 100 equals
        // 100.5 (ratio about 0.005), but 0 never equals 1e-12, whose ratio is 1.
        double s = std::max(std::fabs(x), std::fabs(y));
        if (s != 0.0 && std::fabs(x - y) / s > gAccuracy)
            return false;
    }
    return true;
}

double Matrix3D::GetAccuracy()
{
    return gAccuracy;
}

void Matrix3D::SetAccuracy(double accuracy)
{
    gAccuracy = accuracy;
}

void Matrix3D::transpose()
{
    if (flags == Identity)
        return;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            std::swap(m[4 * i + j], m[4 * j + i]);
    // The translation has moved into the bottom row, so a shifted isometry becomes General while a
    // pure rotation stays an isometry.
    classify();
}

Matrix3D Matrix3D::transposed() const
{
    Matrix3D r(*this);
    r.transpose();
    return r;
}

void Matrix3D::inverse()
{
    if (flags == Identity)
        return;
    if (flags == Isometry)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                std::swap(m[4 * i + j], m[4 * j + i]);
        // Copied first, because the lines below overwrite the translation while still needing all
        // of it. For a quarter turn about z with shift (1, 0, 0) the new shift is (0, 1, 0). The
        // class remains Isometry.
        Vector3D t(m[3], m[7], m[11]);
        // The linear part is already transposed: -R^T t.
        m[3] = -(m[0] * t.x + m[1] * t.y + m[2] * t.z);
        m[7] = -(m[4] * t.x + m[5] * t.y + m[6] * t.z);
        m[11] = -(m[8] * t.x + m[9] * t.y + m[10] * t.z);
        return;
    }

    // Gauss-Jordan elimination with full pivoting, in place.
    double(*a)[4] = reinterpret_cast<double(*)[4]>(m);
    // ipiv marks the columns already used as pivots; indxr and indxc record each step's row
    // exchange for the final unscrambling.
    int indxc[4], indxr[4], ipiv[4] = {0, 0, 0, 0};
    // Set before elimination starts, so that a throw midway leaves a partly reduced matrix classed
    // General, not with an outdated class.
    flags = General;
    for (int i = 0; i < 4; ++i)
    {
        double big = 0.0;
        int irow = -1, icol = -1;
        for (int j = 0; j < 4; ++j)
        {
            if (ipiv[j] == 1)
                continue;
            for (int k = 0; k < 4; ++k)
            {
                if (ipiv[k] == 0)
                {
                    // With >= even a zero becomes a candidate, so an all-zero remainder reaches
                    // the zero pivot test below, while NaN fails the comparison and leaves icol at
                    // -1.
                    if (std::fabs(a[j][k]) >= big)
                    {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                }
                else if (ipiv[k] > 1)
                    throw SingularMatrix3D_Exception();
            }
        }
        // No candidate at all: every remaining element is NaN.
        if (icol < 0)
            throw SingularMatrix3D_Exception();
        ++ipiv[icol];
        // Brings the pivot onto the diagonal, at (icol, icol).
        if (irow != icol)
            for (int l = 0; l < 4; ++l)
                std::swap(a[irow][l], a[icol][l]);
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol][icol] == 0.0)
            throw SingularMatrix3D_Exception();
        double pivinv = 1.0 / a[icol][icol];
        // The pivot's place is reused for the inverse: a pivot of 4 is set to 1 and then scaled to
        // 0.25. Without this step the scaling would leave 1 there.
        a[icol][icol] = 1.0;
        for (int l = 0; l < 4; ++l)
            a[icol][l] *= pivinv;
        for (int ll = 0; ll < 4; ++ll)
        {
            if (ll == icol)
                continue;
            // The factor is saved before its place is cleared, since that place receives the
            // inverse's element, -dum times the scaled pivot.
            double dum = a[ll][icol];
            a[ll][icol] = 0.0;
            for (int l = 0; l < 4; ++l)
                a[ll][l] -= a[icol][l] * dum;
        }
    }
    // Row exchanges of the matrix are column exchanges of its inverse, so they are undone on
    // columns, last one first.
    for (int l = 3; l >= 0; --l)
        if (indxr[l] != indxc[l])
            for (int k = 0; k < 4; ++k)
                std::swap(a[k][indxr[l]], a[k][indxc[l]]);
}

Matrix3D Matrix3D::inversed() const
{
    // Inverting a copy keeps this matrix unchanged even when the inversion throws.
    Matrix3D r(*this);
    r.inverse();
    return r;
}

// --- builders -------------------------------------------------------------------

Matrix3D Matrix3D::shift(const Vector3D& v)
{
    Matrix3D r;
    r.m[3] = v.x;
    r.m[7] = v.y;
    r.m[11] = v.z;
    r.flags = (v.x == 0.0 && v.y == 0.0 && v.z == 0.0) ? Identity : Isometry;
    return r;
}

Matrix3D Matrix3D::scale(double sx, double sy, double sz)
{
    Matrix3D r;
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    // Any factor other than 1 gives General, including a mirroring by -1, whose rows are still
    // orthonormal.
    r.flags = (sx == 1.0 && sy == 1.0 && sz == 1.0) ? Identity : General;
    return r;
}

Matrix3D Matrix3D::perspective(double a, double b, double c)
{
    Matrix3D r;
    // With c = 2, m[14] is -0.5: a point at z = 1 has weight 0.5 and is doubled, while one at z =
    // 2 has weight 0 and makes operator* throw.
    r.m[12] = a != 0.0 ? -1.0 / a : 0.0;
    r.m[13] = b != 0.0 ? -1.0 / b : 0.0;
    r.m[14] = c != 0.0 ? -1.0 / c : 0.0;
    r.flags = General;
    return r;
}

namespace
{
/// The linear part of the rotation about a unit axis, row by row.
void RotationBlock(const Vector3D& axis, double angle, double out[9])
{
    double c = std::cos(angle), s = std::sin(angle);
    Vector3D n = axis.normalized();
    // Without a usable axis the terms in n vanish, and the formula below would equally leave
    // cos(angle) on the diagonal.
    if (n.length() == 0.0)
    {
        const double d[9] = {c, 0, 0, 0, c, 0, 0, 0, c};
        std::memcpy(out, d, sizeof d);
        return;
    }
    // Rodrigues' formula. For the z axis and a quarter turn, c = 0, s = 1 and t = 1, so out[1] =
    // -1 and out[3] = 1: x turns to y.
    double t = 1.0 - c;
    out[0] = t * n.x * n.x + c;
    out[1] = t * n.x * n.y - s * n.z;
    out[2] = t * n.x * n.z + s * n.y;
    out[3] = t * n.x * n.y + s * n.z;
    out[4] = t * n.y * n.y + c;
    out[5] = t * n.y * n.z - s * n.x;
    out[6] = t * n.x * n.z - s * n.y;
    out[7] = t * n.y * n.z + s * n.x;
    out[8] = t * n.z * n.z + c;
}
} // namespace

Matrix3D Matrix3D::rot(const Vector3D& axis, double angle)
{
    double b[9];
    RotationBlock(axis, angle, b);
    // The constructor classifies the result, so angle 0 about a unit axis comes out as the
    // identity.
    return Matrix3D(b[0], b[1], b[2], 0, b[3], b[4], b[5], 0, b[6], b[7], b[8], 0, 0, 0, 0, 1);
}

Matrix3D Matrix3D::rot(const Vector3D& point, const Vector3D& axis, double angle)
{
    Matrix3D r = rot(axis, angle);
    Vector3D rp(r.m[0] * point.x + r.m[1] * point.y + r.m[2] * point.z,
                r.m[4] * point.x + r.m[5] * point.y + r.m[6] * point.z,
                r.m[8] * point.x + r.m[9] * point.y + r.m[10] * point.z);
    // The shift point - R * point keeps the point fixed. For point (1, 0, 0) and a quarter turn
    // about z, rp is (0, 1, 0) and the shift (1, -1, 0), which brings it back to (1, 0, 0).
    r.m[3] = point.x - rp.x;
    r.m[7] = point.y - rp.y;
    r.m[11] = point.z - rp.z;
    // rot() may have returned class Identity, under which the new translation would be ignored.
    r.flags = General;
    return r;
}

Matrix3D Matrix3D::hmrot(const Vector3D& axis, double angle)
{
    double b[9];
    RotationBlock(axis, angle, b);
    Matrix3D r;
    // Reading b with row and column exchanged transposes the block, which for a rotation is its
    // inverse.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[4 * i + j] = b[3 * j + i];
    r.flags = Isometry;
    return r;
}

Matrix3D Matrix3D::hmtr(const Vector3D& a, const Vector3D& b, const Vector3D& c)
{
    // For a = x and b = z this is z x x = y, a right-handed frame. The class depends on the
    // arguments: only perpendicular unit vectors make an isometry.
    Vector3D y = b * a;
    return Matrix3D(a.x, y.x, b.x, c.x, a.y, y.y, b.y, c.y, a.z, y.z, b.z, c.z, 0, 0, 0, 1);
}

Matrix3D Matrix3D::euler(const Vector3D& v)
{
    // The x axis goes to (cx * cy, sx * cy, sy): v.x turns it within the xy plane, v.y raises it
    // towards z and v.z rolls about it.
    double cx = std::cos(v.x), sx = std::sin(v.x);
    double cy = std::cos(v.y), sy = std::sin(v.y);
    double cz = std::cos(v.z), sz = std::sin(v.z);
    return Matrix3D(cx * cy, -sx * cz - cx * sy * sz, sx * sz - cx * sy * cz, 0, //
                    sx * cy, cx * cz - sx * sy * sz, -cx * sz - sx * sy * cz, 0, //
                    sy, cy * sz, cy * cz, 0,                                     //
                    0, 0, 0, 1);
}

Matrix3D Matrix3D::rot_scale(const Vector3D& a, const Vector3D& b)
{
    double la = a.length();
    if (la == 0.0)
        return Matrix3D();
    // For a = (2, 0, 0) and b = (0, 3, 0), k is 1.5, the axis (0, 0, 6) and the angle atan2(6, 0),
    // a quarter turn; a lands on b. Neither vector needs unit length, since both atan2 arguments
    // grow by |a| * |b|.
    double k = b.length() / la;
    Vector3D axis = a * b;
    // The angle from a to b, whatever its size.
    double angle = std::atan2(std::sqrt(axis.sqlength()), a & b);
    return rot(axis, angle) * scale(k, k, k);
}

// --- streams --------------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const Matrix3D& m)
{
    // Elements are written unscaled; the reader below applies InputScale() to the translation.
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            os << m.elem(r, c) << ' ';
        os << '\n';
    }
    return os;
}

std::istream& operator>>(std::istream& is, Matrix3D& m)
{
    double e[16];
    // Reading into a local array leaves m as it was when a number is absent or malformed.
    for (double& x : e)
        if (!(is >> x))
            return is;
    double s = InputScale();
    e[3] *= s;
    e[7] *= s;
    e[11] *= s;
    std::memcpy(m.m, e, sizeof e);
    m.classify();
    return is;
}

opstream& operator<<(opstream& os, const Matrix3D& m)
{
    // The reader below consumes this byte before the elements, so the two must change together.
    os.writeByte(0);
    for (int i = 0; i < 16; ++i)
        os << m[i];
    return os;
}

ipstream& operator>>(ipstream& is, Matrix3D& m)
{
    double s = InputScale();
    is.readByte();
    double e[16];
    for (double& x : e)
        is >> x;
    // Comes before m is written, so that m keeps its old value if the check throws.
    is.check();
    e[3] *= s;
    e[7] *= s;
    e[11] *= s;
    std::memcpy(m.m, e, sizeof e);
    m.classify();
    return is;
}

void Matrix3D::read_old(ipstream& is)
{
    double s = InputScale();
    double e[16];
    // The first word decides the layout: either the marker before sixteen doubles, or already the
    // bits of the first float.
    uint32_t word = is.readDWord();
    if (word == kVectorMarker)
    {
        for (int i = 15; i >= 0; --i)
            is >> e[i];
    }
    else
    {
        float f;
        // These bits are element 15, the first in reverse order, so the loop goes on at 14.
        std::memcpy(&f, &word, 4);
        e[15] = f;
        for (int i = 14; i >= 0; --i)
        {
            is >> f;
            e[i] = f;
        }
    }
    is.check();
    e[3] *= s;
    e[7] *= s;
    e[11] *= s;
    std::memcpy(m, e, sizeof e);
    // The elements were copied in raw, so the old class no longer describes them.
    classify();
}
