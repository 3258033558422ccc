// The stand-in XSI's matrices and transformations.
#include "hostsdk/xsi/include/xsi_math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace XSI::MATH
{
namespace
{
// Bound on the sine of the Y angle, used when angles are read back from a rotation. Above it the
// cosine of Y is under about 1.4e-6, so the terms that tell X from Z nearly vanish and atan2 would
// work on rounding noise.
constexpr double kGimbal = 1.0 - 1e-12;

void Identity3(double m[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0 : 0.0;
}

// The result is written while both factors are still being read, so out must be a different array
// from a and b.
void Mul3(const double a[3][3], const double b[3][3], double out[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}
} // namespace

double CVector3::GetLength() const
{
    return std::sqrt(Dot(*this));
}

// A vector of zero or non-finite length is left as it was and reported with Fail; callers that
// ignore the status keep the old values.
CStatus CVector3::NormalizeInPlace()
{
    const double length = GetLength();
    if (length == 0 || !std::isfinite(length))
        return CStatus::Fail;
    return ScaleInPlace(1.0 / length), CStatus::OK;
}

CVector3& CVector3::ScaleInPlace(double factor)
{
    return Set(m_x * factor, m_y * factor, m_z * factor);
}

CVector3& CVector3::AddInPlace(const CVector3& other)
{
    return Set(m_x + other.m_x, m_y + other.m_y, m_z + other.m_z);
}

CVector3& CVector3::SubInPlace(const CVector3& other)
{
    return Set(m_x - other.m_x, m_y - other.m_y, m_z - other.m_z);
}

CVector3& CVector3::Sub(const CVector3& a, const CVector3& b)
{
    return Set(a.m_x - b.m_x, a.m_y - b.m_y, a.m_z - b.m_z);
}

// The three components are worked out before Set stores them, so a or b may be this vector itself.
CVector3& CVector3::Cross(const CVector3& a, const CVector3& b)
{
    return Set(a.m_y * b.m_z - a.m_z * b.m_y, a.m_z * b.m_x - a.m_x * b.m_z,
               a.m_x * b.m_y - a.m_y * b.m_x);
}

double CVector3::Dot(const CVector3& other) const
{
    return m_x * other.m_x + m_y * other.m_y + m_z * other.m_z;
}

double CVector3::GetAngle(const CVector3& other) const
{
    const double lengths = GetLength() * other.GetLength();
    if (lengths == 0)
        return 0;
    // Rounding can push the quotient for parallel vectors just past 1 or -1, where acos gives NaN;
    // the clamp prevents that. The angle is in radians, from 0 to pi.
    return std::acos(std::clamp(Dot(other) / lengths, -1.0, 1.0));
}

// The point is a row vector multiplied from the left, so row 3 of the matrix is the translation,
// added unscaled.
CVector3& CVector3::MulByTransformationInPlace(const CTransformation& transform)
{
    const CMatrix4 m = transform.GetMatrix4();
    const double p[3] = {m_x, m_y, m_z};
    double out[3];
    for (short j = 0; j < 3; ++j)
        out[j] = p[0] * m.GetValue(0, j) + p[1] * m.GetValue(1, j) + p[2] * m.GetValue(2, j) +
                 m.GetValue(3, j);
    return Set(out[0], out[1], out[2]);
}

CMatrix4& CMatrix4::SetIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_values[i][j] = i == j ? 1.0 : 0.0;
    return *this;
}

CMatrix4& CMatrix4::Mul(const CMatrix4& a, const CMatrix4& b)
{
    // The product is gathered in a local array, so a or b may be this matrix.
    double out[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m_values[i][k] * b.m_values[k][j];
            out[i][j] = sum;
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_values[i][j] = out[i][j];
    return *this;
}

// The result is this matrix times b: with row vectors, b acts after what the matrix already did.
// GlobalMatrix in Scene.cpp climbs from child to parent this way.
CMatrix4& CMatrix4::MulInPlace(const CMatrix4& b)
{
    const CMatrix4 a = *this;
    return Mul(a, b);
}

CStatus CMatrix4::InvertInPlace()
{
    // Gauss-Jordan with partial pivoting.
    double a[4][8];
    // The left half starts as the matrix and the right half as the identity. All steps work on
    // this copy, so a Fail leaves the matrix unchanged.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            a[i][j] = j < 4 ? m_values[i][j] : (j - 4 == i ? 1.0 : 0.0);
    for (int column = 0; column < 4; ++column)
    {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        // The pivot is the largest entry left in the column, so an exact zero means that no row
        // can be used and the matrix has no inverse.
        if (a[pivot][column] == 0)
            return CStatus::Fail;
        for (int j = 0; j < 8; ++j)
            std::swap(a[column][j], a[pivot][j]);
        // Kept apart because the loop turns a[column][column] itself into 1 on its way; the factor
        // below is saved for the same reason.
        const double scale = a[column][column];
        for (int j = 0; j < 8; ++j)
            a[column][j] /= scale;
        for (int row = 0; row < 4; ++row)
            if (row != column && a[row][column] != 0)
            {
                const double factor = a[row][column];
                for (int j = 0; j < 8; ++j)
                    a[row][j] -= factor * a[column][j];
            }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_values[i][j] = a[i][j + 4];
    return CStatus::OK;
}

// Compares exactly, without tolerance, so matrices that differ by rounding are unequal, and one
// holding a NaN is unequal even to itself.
bool CMatrix4::operator==(const CMatrix4& other) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m_values[i][j] != other.m_values[i][j])
                return false;
    return true;
}

CTransformation::CTransformation()
{
    SetIdentity();
}

CTransformation& CTransformation::SetIdentity()
{
    m_scaling.Set(1, 1, 1);
    m_translation.Set(0, 0, 0);
    Identity3(m_rotation);
    return *this;
}

void CTransformation::GetScalingValues(double& x, double& y, double& z) const
{
    x = m_scaling.GetX();
    y = m_scaling.GetY();
    z = m_scaling.GetZ();
}

void CTransformation::GetTranslationValues(double& x, double& y, double& z) const
{
    x = m_translation.GetX();
    y = m_translation.GetY();
    z = m_translation.GetZ();
}

void CTransformation::SetRotationFromXYZAngles(const CVector3& angles)
{
    SetRotationFromXYZAnglesValues(angles.GetX(), angles.GetY(), angles.GetZ());
}

// Angles are in radians. The product's first row is (cy*cz, cy*sz, -sy) and its last column (-sy,
// sx*cy, cx*cy), the entries from which the angles are read back. With z a quarter turn and the
// others 0, row 0 is (0, 1, 0): X turns to Y.
void CTransformation::SetRotationFromXYZAnglesValues(double x, double y, double z)
{
    // Row vectors: about X first, then Y, then Z.
    const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y),
                 cz = std::cos(z), sz = std::sin(z);
    const double rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    const double ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    const double rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
    double xy[3][3];
    Mul3(rx, ry, xy);
    Mul3(xy, rz, m_rotation);
}

void CTransformation::SetRotationFromAxisAngle(const CVector3& axis, double angle)
{
    const double length = std::sqrt(axis.GetX() * axis.GetX() + axis.GetY() * axis.GetY() +
                                    axis.GetZ() * axis.GetZ());
    // An axis without a direction gives no rotation; the division below would otherwise yield NaN.
    if (length == 0)
    {
        Identity3(m_rotation);
        return;
    }
    const double k[3] = {axis.GetX() / length, axis.GetY() / length, axis.GetZ() / length};
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // The transpose of the column-vector rotation, for row vectors.
    const double column[3][3] = {
        {c + t * k[0] * k[0], t * k[0] * k[1] - s * k[2], t * k[0] * k[2] + s * k[1]},
        {t * k[1] * k[0] + s * k[2], c + t * k[1] * k[1], t * k[1] * k[2] - s * k[0]},
        {t * k[2] * k[0] - s * k[1], t * k[2] * k[1] + s * k[0], c + t * k[2] * k[2]}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_rotation[i][j] = column[j][i];
}

// Y comes back within a quarter turn either way, so the angles may differ from those set while the
// rotation is the same: Y = 120 degrees alone reads as Y = 60 with half turns about X and Z.
void CTransformation::GetRotationFromXYZAnglesValues(double& x, double& y, double& z) const
{
    const double(&r)[3][3] = m_rotation;
    if (std::fabs(r[0][2]) < kGimbal)
    {
        y = std::asin(-r[0][2]);
        x = std::atan2(r[1][2], r[2][2]);
        z = std::atan2(r[0][1], r[0][0]);
        return;
    }
    // With Y at a quarter turn, X and Z turn about the same axis and cannot be told apart. Z is
    // set to 0 and X takes the whole turn, which r[2][1] and r[1][1] then hold as -sin and cos.
    y = r[0][2] < 0 ? M_PI / 2 : -M_PI / 2;
    z = 0;
    x = std::atan2(-r[2][1], r[1][1]);
}

CMatrix4 CTransformation::GetMatrix4() const
{
    CMatrix4 m;
    const double scale[3] = {m_scaling.GetX(), m_scaling.GetY(), m_scaling.GetZ()};
    // Scaling row i by scale[i] makes a point scaled first, then rotated, then moved. The fourth
    // column is not written here and stays as CMatrix4 constructs it.
    for (short i = 0; i < 3; ++i)
        for (short j = 0; j < 3; ++j)
            m.SetValue(i, j, scale[i] * m_rotation[i][j]);
    m.SetValue(3, 0, m_translation.GetX());
    m.SetValue(3, 1, m_translation.GetY());
    m.SetValue(3, 2, m_translation.GetZ());
    return m;
}

// Splits the matrix by row lengths: a row (0, 2, 0) gives scale 2 and rotation row (0, 1, 0).
// Scales are therefore never negative; mirroring and shear stay in the rotation rows, and
// GetMatrix4 multiplies them back. A zero row gives scale 0 and the identity's row.
void CTransformation::SetMatrix4(const CMatrix4& matrix)
{
    double scale[3];
    for (short i = 0; i < 3; ++i)
    {
        const double a = matrix.GetValue(i, 0), b = matrix.GetValue(i, 1),
                     c = matrix.GetValue(i, 2);
        scale[i] = std::sqrt(a * a + b * b + c * c);
        for (short j = 0; j < 3; ++j)
            m_rotation[i][j] = scale[i] != 0 ? matrix.GetValue(i, j) / scale[i] : (i == j);
    }
    m_scaling.Set(scale[0], scale[1], scale[2]);
    m_translation.Set(matrix.GetValue(3, 0), matrix.GetValue(3, 1), matrix.GetValue(3, 2));
}

// Applies a first and then b. The product is complete in m before anything is stored, so a or b
// may be this transformation.
CTransformation& CTransformation::Mul(const CTransformation& a, const CTransformation& b)
{
    CMatrix4 m;
    m.Mul(a.GetMatrix4(), b.GetMatrix4());
    SetMatrix4(m);
    return *this;
}
} // namespace XSI::MATH
