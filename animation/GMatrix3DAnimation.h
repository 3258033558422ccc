// Transform tracks. Each key is a placement and a centre point in the
// object's own coordinates. Between keys the centre's world position
// follows a path (linear, spline or Hermite spline) while the linear part
// turns about the axis of the relative rotation of the two keys, with the
// lengths of its columns blended; the object turns about its centre.
#pragma once

#include "animation/TGAnimationTrack.h"
#include "math/Matrix3D.h"

class GMatrix3DAnimatableParameter : public TGAnimatableParameter<Matrix3D>
{
public:
    /// Identity, centre (0, 0, 0).
    explicit GMatrix3DAnimatableParameter(long frame = 0);
    GMatrix3DAnimatableParameter(long frame, const Matrix3D& m);
    GMatrix3DAnimatableParameter(long frame, const Matrix3D& m, const Vector3D& center);
    GMatrix3DAnimatableParameter(const GMatrix3DAnimatableParameter&) = default;
    GMatrix3DAnimatableParameter& operator=(const GMatrix3DAnimatableParameter&) = default;
    ~GMatrix3DAnimatableParameter() override;

    GAnimatableParameter* copy() const override;
    /// Byte 0, the matrix key's record (its own byte, the key record, the
    /// matrix), the centre.
    void read(ipstream& is) override;
    void write(opstream& os) const override;

    Vector3D center;
};

typedef TGAnimationTrack<GMatrix3DAnimatableParameter> GMatrix3DTrackBase;

class GMatrix3DInterpolator : public TGInterpolator<GMatrix3DAnimatableParameter>
{
public:
    G_DECLARE_META()
};

class GMatrix3DImplication : public TGImplication<GMatrix3DAnimatableParameter>
{
public:
    G_DECLARE_META()
};

/// The whole key at or before the time, centre included.
class GStepMatrix3DInterpolator : public GMatrix3DInterpolator
{
public:
    bool interpolate(double time, GMatrix3DTrackBase& track, int index,
                     GMatrix3DAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// The centre moves on straight lines.
class GLinearMatrix3DInterpolator : public GMatrix3DInterpolator
{
public:
    bool interpolate(double time, GMatrix3DTrackBase& track, int index,
                     GMatrix3DAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// The centre moves on a Catmull-Rom spline corrected for key spacing.
class GSplineMatrix3DInterpolator : public GMatrix3DInterpolator
{
public:
    bool interpolate(double time, GMatrix3DTrackBase& track, int index,
                     GMatrix3DAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// The centre moves on a tension/continuity/bias spline.
class GHermitSplineMatrix3DInterpolator : public GMatrix3DInterpolator
{
public:
    bool interpolate(double time, GMatrix3DTrackBase& track, int index,
                     GMatrix3DAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Every key takes the change of orientation and scale between the
/// track's value and the object's placement, and its centre moves by the
/// same world offset. A singular placement changes nothing.
class GLinearMatrix3DImplication : public GMatrix3DImplication
{
public:
    void implicate(GMatrix3DTrackBase& track, const GMatrix3DAnimatableParameter& interpolated,
                   const GMatrix3DAnimatableParameter& current) override;
    G_DECLARE_META()
};

/// A placement track; spline interpolation and linear implication by
/// default.
class GMatrix3DAnimationTrack : public GMatrix3DTrackBase
{
public:
    GMatrix3DAnimationTrack();
    explicit GMatrix3DAnimationTrack(GAnimatableObject& o);
    ~GMatrix3DAnimationTrack() override;

    /// Sets the centre of every key; the matrices stay.
    void SetCenter(const Vector3D& c);

    /// The type record registered under "GMatrix3DAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;
};

/// The blend at x (0 gives a's, 1 gives b's) of the linear parts of a and
/// b: each column's part along the rotation axis of b·a⁻¹ is blended
/// linearly, its radial part turned by x times the angle between the two
/// radial directions with its length blended. No translation, no
/// perspective.
Matrix3D InterpolateMatrix3DWithOutShift(const Matrix3D& a, const Matrix3D& b, double x);
