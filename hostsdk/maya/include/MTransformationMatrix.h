// MTransformationMatrix: a transform's scale, rotation and translation,
// applied in that order (row vectors); MEulerRotation, its rotation in
// the XYZ order; MSpace, the space a value is given in.
#pragma once

#include "hostsdk/maya/include/MMatrix.h"
#include "hostsdk/maya/include/MStatus.h"

namespace MSpace
{
enum Space
{
    kInvalid = 0,
    kTransform = 1,
    kPreTransform = 2,
    kPostTransform = 3,
    kWorld = 4,
    kObject = kPreTransform,
};
} // namespace MSpace

class MEulerRotation
{
public:
    enum RotationOrder
    {
        kXYZ = 0,
    };
    MEulerRotation(double x_ = 0, double y_ = 0, double z_ = 0, RotationOrder order_ = kXYZ)
        : x(x_), y(y_), z(z_), order(order_)
    {
    }
    /// x about X first, then y about Y, then z about Z.
    MMatrix asMatrix() const;

    double x, y, z;
    RotationOrder order;
};

class MTransformationMatrix
{
public:
    MTransformationMatrix() = default;
    /// Parts a matrix without shear into its scale, rotation and
    /// translation.
    explicit MTransformationMatrix(const MMatrix& matrix);

    MMatrix asMatrix() const;
    MVector getTranslation(MSpace::Space space) const;
    MStatus setTranslation(const MVector& translation, MSpace::Space space);
    MStatus addTranslation(const MVector& offset, MSpace::Space space);
    MEulerRotation eulerRotation() const { return m_rotation; }
    MStatus rotateTo(const MEulerRotation& rotation);
    /// Turns the rotation by the quaternion after the one it has.
    MStatus rotateBy(const MQuaternion& turn, MSpace::Space space);
    enum RotationOrder
    {
        kXYZ = 1,
    };
    /// The rotation's three angles, in radians, and their order.
    MStatus getRotation(double angles[3], RotationOrder& order) const;
    MVector translation(MSpace::Space space) const { return getTranslation(space); }
    MStatus getScale(double scale[3], MSpace::Space space) const;
    MStatus setScale(const double scale[3], MSpace::Space space);

    static const MTransformationMatrix identity;

private:
    double m_scale[3] = {1, 1, 1};
    MEulerRotation m_rotation;
    MVector m_translation;
};
