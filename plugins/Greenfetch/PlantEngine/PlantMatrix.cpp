/*
 * Builds, combines, applies and inverts 4 x 4 transforms whose kind word decides which arithmetic
 * runs. Matrices made from axes or non-zero angles get that word from classify(), which measures
 * the elements; translation, scaling, multiply and withoutScale set it from what they know of
 * their inputs. transformPoint, transformDirection and invert rely on the word without looking at
 * the elements again, so whatever writes m must leave a kind that holds for it. Kind_General
 * promises nothing about the elements and takes the longest path.
 */
#include "plugins/Greenfetch/PlantEngine/PlantMatrix.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// The squared length a row of a rigid matrix may have, and how far apart
// from orthogonal two of its rows may be.
constexpr float kUnitLow = 0.9999999f;
constexpr float kUnitHigh = 1.0000001f;
// FLT_MIN is about 1.2e-38, so a dot product must come out as practically zero. Rows whose product
// rounds to 1e-8 make the matrix general, not rigid.
constexpr float kOrthogonal = FLT_MIN;

const float kIdentityElements[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

PlantMatrix::PlantMatrix() : m_kind(Kind_Identity)
{
    std::memcpy(m, kIdentityElements, sizeof m);
}

PlantMatrix::PlantMatrix(const float (&elements)[16])
{
    std::memcpy(m, elements, sizeof m);
    classify();
}

const PlantMatrix& PlantMatrix::identity()
{
    static const PlantMatrix matrix;
    return matrix;
}

PlantMatrix PlantMatrix::translation(const Vec3f& v)
{
    PlantMatrix r;
    r.m[3] = v.x;
    r.m[7] = v.y;
    r.m[11] = v.z;
    r.m_kind = (v.x != 0 || v.y != 0 || v.z != 0) ? Kind_Rigid : Kind_Identity;
    return r;
}

PlantMatrix PlantMatrix::scaling(float a, float b, float c)
{
    PlantMatrix r;
    r.m[0] = a;
    r.m[5] = b;
    r.m[10] = c;
    r.m_kind = (a != 1 || b != 1 || c != 1) ? Kind_General : Kind_Identity;
    return r;
}

PlantMatrix PlantMatrix::rotationAboutAxis(const Vec3f& axis, float radians)
{
    if (radians == 0)
        return PlantMatrix();
    const float s = std::sin(radians), c = std::cos(radians), t = 1 - c;
    const Vec3f k = normalize(axis);
    const float x = k.x, y = k.y, z = k.z;
    const float e[16] = {t * x * x + c,
                         t * x * y - s * z,
                         t * x * z + s * y,
                         0,
                         t * x * y + s * z,
                         t * y * y + c,
                         t * y * z - s * x,
                         0,
                         t * x * z - s * y,
                         t * y * z + s * x,
                         t * z * z + c,
                         0,
                         0,
                         0,
                         0,
                         1};
    return PlantMatrix(e);
}

// Y is derived, so X = (1,0,0) and Z = (0,0,1) give Y = (0,1,0). The axes are not normalized here:
// an X of length 2 simply makes the result general.
PlantMatrix PlantMatrix::fromAxes(const Vec3f& X, const Vec3f& Z, const Vec3f& T)
{
    const Vec3f Y = cross(Z, X);
    const float e[16] = {X.x, Y.x, Z.x, T.x, X.y, Y.y, Z.y, T.y, X.z, Y.z, Z.z, T.z, 0, 0, 0, 1};
    return PlantMatrix(e);
}

PlantMatrix PlantMatrix::relativeFrame(const Basis3f& R1, const Vec3f& p1, const Basis3f& R2,
                                       const Vec3f& p2)
{
    // Dotting with the rows of R1 expresses a vector in frame 1, which needs those rows to be
    // orthonormal. With R1 the identity, p1 = (1,0,0) and p2 = (3,0,0), the origin becomes
    // (2,0,0).
    auto apply = [&](const Vec3f& v)
    { return Vec3f(dot(R1.rows[0], v), dot(R1.rows[1], v), dot(R1.rows[2], v)); };
    return fromAxes(apply(R2.rows[0]), apply(R2.rows[2]), apply(p2 - p1));
}

PlantMatrix PlantMatrix::multiply(const PlantMatrix& A, const PlantMatrix& B)
{
    if (A.isIdentity())
        return B;
    if (B.isIdentity())
        return A;
    PlantMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = A.m[i * 4 + 0] * B.m[0 + j] + A.m[i * 4 + 1] * B.m[4 + j] +
                             A.m[i * 4 + 2] * B.m[8 + j] + A.m[i * 4 + 3] * B.m[12 + j];
    // The product is not measured again. Translations by (1,0,0) and (-1,0,0) multiply to identity
    // elements, yet the kind stays rigid until classify() runs.
    r.m_kind = (A.isRigid() && B.isRigid()) ? Kind_Rigid : Kind_General;
    return r;
}

// Starts from the strongest kind the translation allows and only ever weakens it. The determinant
// is not tested, so a mirror such as diag(-1,1,1) counts as rigid; its transpose is still its
// inverse.
void PlantMatrix::classify()
{
    if (m[12] != 0 || m[13] != 0 || m[14] != 0 || m[15] != 1)
    {
        m_kind = Kind_General;
        return;
    }
    uint16_t kind = (m[3] != 0 || m[7] != 0 || m[11] != 0) ? Kind_Rigid : Kind_Identity;
    for (int row = 2; row >= 0; --row)
    {
        const float* r = m + row * 4;
        const float squared = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
        if (squared < kUnitLow || squared > kUnitHigh)
        {
            m_kind = Kind_General;
            return;
        }
        for (int above = 0; above < row; ++above)
        {
            const float* a = m + above * 4;
            const float d = r[0] * a[0] + r[1] * a[1] + r[2] * a[2];
            if (d < -kOrthogonal || d > kOrthogonal)
            {
                m_kind = Kind_General;
                return;
            }
        }
        for (int col = 0; col < 3; ++col)
            if (r[col] != (col == row ? 1.0f : 0.0f))
                kind = Kind_Rigid;
    }
    m_kind = kind;
}

Vec3f PlantMatrix::transformPoint(const Vec3f& p) const
{
    if (isIdentity())
        return p;
    const Vec3f q(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                  m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                  m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    // A rigid matrix has the bottom row 0, 0, 0, 1, so w would be 1 and the division can be left
    // out.
    if (isRigid())
        return q;
    const float w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    if (w == 0)
        return Vec3f();
    return Vec3f(q.x / w, q.y / w, q.z / w);
}

Vec3f PlantMatrix::transformDirection(const Vec3f& v) const
{
    if (isIdentity())
        return v;
    if (isRigid())
        return Vec3f(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                     m[8] * v.x + m[9] * v.y + m[10] * v.z);
    // Tested before transformPoint, whose own answer for w = 0 would otherwise have the
    // translation subtracted from it below.
    const float w = m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15];
    if (w == 0)
        return Vec3f();
    // m[15] is not 0 here for every matrix the engine makes; a zero one gives
    // the point transform unchanged rather than a division by zero.
    const Vec3f p = transformPoint(v);
    if (m[15] == 0)
        return p;
    // Takes away the image of the origin, leaving the effect on the direction alone. With scale 2,
    // translation (5,0,0) and v = (1,0,0), the point goes to 7 and 7 - 5 gives 2.
    return p - Vec3f(m[3], m[7], m[11]) * (1 / m[15]);
}

PlantMatrix PlantMatrix::inverse() const
{
    PlantMatrix r = *this;
    r.invert();
    return r;
}

void PlantMatrix::invert()
{
    if (isIdentity())
        return;
    if (isRigid())
    {
        std::swap(m[1], m[4]);
        std::swap(m[2], m[8]);
        std::swap(m[6], m[9]);
        // Copied first because m[3], m[7] and m[11] are overwritten one by one while all three old
        // values are still needed. For a quarter turn about z with t = (1,2,0), the new
        // translation is (-2,1,0).
        const Vec3f t(m[3], m[7], m[11]);
        // The new 3 x 3 part is R transposed: -(R^T t) is its rows applied to t.
        m[3] = -(m[0] * t.x + m[1] * t.y + m[2] * t.z);
        m[7] = -(m[4] * t.x + m[5] * t.y + m[6] * t.z);
        m[11] = -(m[8] * t.x + m[9] * t.y + m[10] * t.z);
        return;
    }
    // Gauss-Jordan elimination with full pivoting, in place.
    float a[16];
    std::memcpy(a, m, sizeof a);
    // One flag serves both row and column: the pivot row is swapped to the index of its column, so
    // that index is finished in both senses.
    bool used[4] = {false, false, false, false};
    int swapRow[4], swapCol[4];
    for (int pass = 0; pass < 4; ++pass)
    {
        // Below any absolute value, so a remainder of zeros still selects an unused element and
        // reaches the singular branch with pivot 0.
        float best = -1;
        int prow = 0, pcol = 0;
        for (int r = 0; r < 4; ++r)
        {
            if (used[r])
                continue;
            for (int c = 0; c < 4; ++c)
            {
                if (used[c])
                    continue;
                const float v = std::fabs(a[r * 4 + c]);
                if (v >= best)
                {
                    best = v;
                    prow = r;
                    pcol = c;
                }
            }
        }
        const float pivot = a[prow * 4 + pcol];
        if (!(pivot != 0) || !std::isfinite(pivot))
        {
            // A singular matrix has no inverse: the identity of the general
            // kind stands for it, with no NaN to spread through a plant.
            *this = PlantMatrix();
            m_kind = Kind_General;
            return;
        }
        used[pcol] = true;
        if (prow != pcol)
            for (int c = 0; c < 4; ++c)
                std::swap(a[prow * 4 + c], a[pcol * 4 + c]);
        swapRow[pass] = prow;
        swapCol[pass] = pcol;
        const float scale = 1 / pivot;
        // The eliminated column is reused to hold the inverse. Setting 1 before scaling leaves 1 /
        // pivot here: a pivot of 4 ends as 0.25.
        a[pcol * 4 + pcol] = 1;
        for (int c = 0; c < 4; ++c)
            a[pcol * 4 + c] *= scale;
        for (int r = 0; r < 4; ++r)
        {
            if (r == pcol)
                continue;
            // Saved before its cell is cleared. The cell then receives -d / pivot, so d = 2 with
            // pivot 4 leaves -0.5 as the inverse's entry.
            const float d = a[r * 4 + pcol];
            a[r * 4 + pcol] = 0;
            for (int c = 0; c < 4; ++c)
                a[r * 4 + c] -= d * a[pcol * 4 + c];
        }
    }
    // A row swap in the source is a column swap in its inverse, so the swaps are undone on
    // columns, last one first.
    for (int pass = 3; pass >= 0; --pass)
        if (swapRow[pass] != swapCol[pass])
            for (int r = 0; r < 4; ++r)
                std::swap(a[r * 4 + swapRow[pass]], a[r * 4 + swapCol[pass]]);
    // A finite, non-zero pivot can still overflow: 1 / 1e-39 exceeds the float range. Working in a
    // keeps such values out of m.
    for (float v : a)
        if (!std::isfinite(v))
        {
            *this = PlantMatrix();
            m_kind = Kind_General;
            return;
        }
    std::memcpy(m, a, sizeof a);
    m_kind = Kind_General;
}

// Measures columns, the images of the unit axes, whereas classify() measures rows.
Vec3f PlantMatrix::axisLengths() const
{
    return Vec3f(std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]),
                 std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]),
                 std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]));
}

// Drops the translation too, as r starts from the identity. The rigid kind is set unmeasured, so
// the columns must be perpendicular. Signs survive: scaling(2, 0, -3) becomes diag(1, 1, -1), the
// zero column being replaced by its unit axis.
PlantMatrix PlantMatrix::withoutScale() const
{
    if (isIdentity())
        return PlantMatrix();
    PlantMatrix r;
    const Vec3f lengths = axisLengths();
    const float len[3] = {lengths.x, lengths.y, lengths.z};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            r.m[row * 4 + col] =
                len[col] == 0 ? (row == col ? 1.0f : 0.0f) : m[row * 4 + col] / len[col];
    r.m_kind = Kind_Rigid;
    return r;
}

// Any earlier kind is given up, even for a zero v, so later transforms and inversions take the
// general path until classify() is called.
void PlantMatrix::setTranslation(const Vec3f& v)
{
    m[3] = v.x;
    m[7] = v.y;
    m[11] = v.z;
    m_kind = Kind_General;
}

// The kind is not checked against the elements. A caller passing Kind_Identity gets its points
// back unchanged, whatever the elements hold.
void PlantMatrix::setRaw(const float (&elements)[16], uint16_t kind)
{
    std::memcpy(m, elements, sizeof m);
    m_kind = kind;
}

bool PlantMatrix::operator==(const PlantMatrix& other) const
{
    for (int i = 0; i < 16; ++i)
    {
        const float a = m[i], b = other.m[i];
        const float larger = std::fmax(std::fabs(a), std::fabs(b));
        // Finite elements get no tolerance, since any difference gives a ratio above 0: 1 and
        // 1.0000001 are unequal. 0 and -0 match, because larger is then 0.
        if (larger != 0 && std::fabs(a - b) / larger > 0)
            return false;
    }
    return true;
}
