// The stand-in XSI's math: vectors, 4x4 matrices (row vectors, the
// translation in row 3) and transformations of scaling, XYZ rotation and
// translation.
#pragma once

#include <vector>

#include "hostsdk/xsi/include/xsi_value.h"

namespace XSI::MATH
{
class CTransformation;

class CVector3
{
public:
    CVector3() = default;
    CVector3(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }
    CVector3& Set(double x, double y, double z)
    {
        m_x = x;
        m_y = y;
        m_z = z;
        return *this;
    }
    bool operator==(const CVector3& other) const
    {
        return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
    }
    double GetLength() const;
    /// Fails, leaving the vector, when its length is 0.
    CStatus NormalizeInPlace();
    CVector3& ScaleInPlace(double factor);
    CVector3& AddInPlace(const CVector3& other);
    CVector3& SubInPlace(const CVector3& other);
    /// This becomes a - b.
    CVector3& Sub(const CVector3& a, const CVector3& b);
    /// This becomes a x b.
    CVector3& Cross(const CVector3& a, const CVector3& b);
    double Dot(const CVector3& other) const;
    /// The angle to the other vector in radians, 0 to pi.
    double GetAngle(const CVector3& other) const;
    /// The point moved by the transformation (a row vector times its
    /// matrix).
    CVector3& MulByTransformationInPlace(const CTransformation& transform);

private:
    double m_x = 0, m_y = 0, m_z = 0;
};
using CVector3Array = std::vector<CVector3>;

class CVector4
{
public:
    CVector4() = default;
    CVector4(double x, double y, double z, double w) : m_x(x), m_y(y), m_z(z), m_w(w) {}
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }
    double GetW() const { return m_w; }

private:
    double m_x = 0, m_y = 0, m_z = 0, m_w = 1;
};
using CVector4Array = std::vector<CVector4>;

/// Starts as the identity.
class CMatrix4
{
public:
    CMatrix4() { SetIdentity(); }
    double GetValue(short row, short column) const { return m_values[row][column]; }
    void SetValue(short row, short column, double value) { m_values[row][column] = value; }
    CMatrix4& SetIdentity();
    /// This becomes a times b.
    CMatrix4& Mul(const CMatrix4& a, const CMatrix4& b);
    /// This becomes this times b.
    CMatrix4& MulInPlace(const CMatrix4& b);
    /// Fails, leaving the matrix, when it cannot be inverted.
    CStatus InvertInPlace();
    bool operator==(const CMatrix4& other) const;

private:
    double m_values[4][4];
};

/// Scaling, then the rotation (about X, then Y, then Z), then the
/// translation; starts as the identity. Angles are radians.
class CTransformation
{
public:
    CTransformation();
    CTransformation& SetIdentity();
    void SetScaling(const CVector3& scaling) { m_scaling = scaling; }
    void SetScalingFromValues(double x, double y, double z) { m_scaling.Set(x, y, z); }
    CVector3 GetScaling() const { return m_scaling; }
    void GetScalingValues(double& x, double& y, double& z) const;
    void SetTranslation(const CVector3& translation) { m_translation = translation; }
    void SetTranslationFromValues(double x, double y, double z) { m_translation.Set(x, y, z); }
    CVector3 GetTranslation() const { return m_translation; }
    void GetTranslationValues(double& x, double& y, double& z) const;
    void SetRotationFromXYZAngles(const CVector3& angles);
    void SetRotationFromXYZAnglesValues(double x, double y, double z);
    void SetRotationFromAxisAngle(const CVector3& axis, double angle);
    /// XYZ angles of the rotation; at +-90 degrees about Y, Z is 0.
    void GetRotationFromXYZAnglesValues(double& x, double& y, double& z) const;
    CMatrix4 GetMatrix4() const;
    /// Takes the matrix apart (without shear): the rows' lengths are the
    /// scaling, the rows divided by them the rotation.
    void SetMatrix4(const CMatrix4& matrix);
    /// This becomes a, then b.
    CTransformation& Mul(const CTransformation& a, const CTransformation& b);

private:
    CVector3 m_scaling;
    double m_rotation[3][3];
    CVector3 m_translation;
};
} // namespace XSI::MATH
