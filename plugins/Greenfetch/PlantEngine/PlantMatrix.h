// The plant engine's 4 x 4 single-precision transform. It carries a kind
// word (identity, rigid, general) that the common operations use to take
// short cuts: nothing to do for the identity, a transpose instead of an
// elimination for a rigid inverse, no division for a rigid point transform.
// Elements are stored row by row and points are columns, so the translation
// is (m[3], m[7], m[11]).
#pragma once

#include "plugins/Greenfetch/PlantEngine/Spline.h"

#include <cstdint>

/// Constants every engine source shares.
namespace plantconst
{
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr float kDegreesPerRadianF = 57.29578f;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr float kRadiansPerDegreeF = 0.017453292f;
constexpr float kTwoPiF = 6.2831855f;
constexpr float kPiF = 3.14159265f;
constexpr float kHalfPiF = 1.57079633f;
} // namespace plantconst

class PlantMatrix
{
public:
    enum Kind : uint16_t
    {
        Kind_General = 0,
        Kind_Rigid = 1,
        /// Bit 1 means the identity; it is only set together with bit 0.
        Kind_Identity = 3,
    };

    /// The identity.
    PlantMatrix();
    /// From 16 elements row by row; classified.
    explicit PlantMatrix(const float (&elements)[16]);

    static const PlantMatrix& identity();
    static PlantMatrix translation(const Vec3f& v);
    static PlantMatrix scaling(float a, float b, float c);
    /// A turn by `radians` about `axis`, counter-clockwise looking against
    /// the axis; a zero axis gives cos(radians) times the identity.
    static PlantMatrix rotationAboutAxis(const Vec3f& axis, float radians);
    /// The frame with the columns X, Z x X, Z and the origin T.
    static PlantMatrix fromAxes(const Vec3f& X, const Vec3f& Z, const Vec3f& T);
    /// Frame 2 (basis R2 at p2) as seen from frame 1 (basis R1 at p1).
    static PlantMatrix relativeFrame(const Basis3f& R1, const Vec3f& p1, const Basis3f& R2,
                                     const Vec3f& p2);
    /// A x B, with the kinds' short cuts.
    static PlantMatrix multiply(const PlantMatrix& A, const PlantMatrix& B);

    void classify();
    Kind kind() const { return Kind(m_kind); }
    bool isIdentity() const { return m_kind == Kind_Identity; }
    bool isRigid() const { return (m_kind & Kind_Rigid) != 0; }

    Vec3f transformPoint(const Vec3f& p) const;
    Vec3f transformDirection(const Vec3f& v) const;
    PlantMatrix inverse() const;
    void invert();
    Vec3f axisLengths() const;
    PlantMatrix withoutScale() const;
    void setTranslation(const Vec3f& v);

    float operator[](int i) const { return m[i]; }
    const float* elements() const { return m; }
    /// Stores raw elements and kind as they are (a record read back).
    void setRaw(const float (&elements)[16], uint16_t kind);

    /// Element-wise equality; the kind is not compared.
    bool operator==(const PlantMatrix& other) const;
    bool operator!=(const PlantMatrix& other) const { return !(*this == other); }

private:
    float m[16];
    uint16_t m_kind;
};

inline Vec3f operator*(const PlantMatrix& M, const Vec3f& p)
{
    return M.transformPoint(p);
}
