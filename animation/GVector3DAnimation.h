// Vector tracks: positions that animate component by component as double
// tracks do, and that are paths with a length. AnimationFunctions re-times
// a stretch of keys to constant speed along the path.
#pragma once

#include "animation/TGAnimationTrack.h"
#include "math/Vector3D.h"

/// Keys start at (0, 0, 0).
typedef TGAnimatableParameter<Vector3D> GVector3DAnimatableParameter;
typedef TGAnimationTrack<GVector3DAnimatableParameter> GVector3DTrackBase;

class GVector3DInterpolator : public TGInterpolator<GVector3DAnimatableParameter>
{
public:
    /// The length of the path from key index to key index + 1; 0 outside
    /// 0 ... n - 2. Ease does not enter: it changes timing, not the path.
    virtual double segment_length(GVector3DTrackBase& track, int index) = 0;
    G_DECLARE_META()
};

class GVector3DImplication : public TGImplication<GVector3DAnimatableParameter>
{
public:
    G_DECLARE_META()
};

/// The whole key at or before the time; its segments measure the chord.
class GStepVector3DInterpolator : public GVector3DInterpolator
{
public:
    bool interpolate(double time, GVector3DTrackBase& track, int index,
                     GVector3DAnimatableParameter& out) override;
    double segment_length(GVector3DTrackBase& track, int index) override;
    G_DECLARE_META()
};

class GLinearVector3DInterpolator : public GVector3DInterpolator
{
public:
    bool interpolate(double time, GVector3DTrackBase& track, int index,
                     GVector3DAnimatableParameter& out) override;
    double segment_length(GVector3DTrackBase& track, int index) override;
    G_DECLARE_META()
};

/// Catmull-Rom tangents corrected for key spacing.
class GSplineVector3DInterpolator : public GVector3DInterpolator
{
public:
    bool interpolate(double time, GVector3DTrackBase& track, int index,
                     GVector3DAnimatableParameter& out) override;
    double segment_length(GVector3DTrackBase& track, int index) override;
    G_DECLARE_META()
};

/// Tension, continuity and bias tangents.
class GHermitSplineVector3DInterpolator : public GVector3DInterpolator
{
public:
    bool interpolate(double time, GVector3DTrackBase& track, int index,
                     GVector3DAnimatableParameter& out) override;
    double segment_length(GVector3DTrackBase& track, int index) override;
    G_DECLARE_META()
};

/// Adds current − interpolated to every key.
class GLinearVector3DImplication : public GVector3DImplication
{
public:
    void implicate(GVector3DTrackBase& track, const GVector3DAnimatableParameter& interpolated,
                   const GVector3DAnimatableParameter& current) override;
    G_DECLARE_META()
};

/// A path; Hermite spline interpolation and linear implication by default.
class GVector3DAnimationTrack : public GVector3DTrackBase
{
public:
    GVector3DAnimationTrack();
    explicit GVector3DAnimationTrack(GAnimatableObject& o);
    ~GVector3DAnimationTrack() override;

    /// The interpolator's length of the segment from key index to index + 1;
    /// 0 without a vector interpolator.
    double get_segment_length(int index);
    /// The sum of the segment lengths; 0 for fewer than two keys.
    double get_track_length();

    /// The type record registered under "GVector3DAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;
};

/// |b − a|.
double LengthOfLineInterpolateSegment(const Vector3D& a, const Vector3D& b);
/// Arc length of the cubic Hermite curve from a to b with tangents ta and
/// tb, by adaptive quadrature to 1e-10 (the curve is kept per thread while
/// it is integrated).
double LengthOfSplineInterpolateSegment(const Vector3D& a, const Vector3D& b, const Vector3D& ta,
                                        const Vector3D& tb);
/// The spline segment from key index to index + 1 of the track, p0 ... p3
/// being the values of keys index − 1 ... index + 2 (any value where such a
/// key does not exist: its weight is 0).
double LengthOfSplineInterpolateSegment(GAnimationTrack& track, int index, const Vector3D& p0,
                                        const Vector3D& p1, const Vector3D& p2, const Vector3D& p3);
/// The same with the tension/continuity/bias tangents.
double LengthOfHermitSplineInterpolateSegment(GAnimationTrack& track, int index, const Vector3D& p0,
                                              const Vector3D& p1, const Vector3D& p2,
                                              const Vector3D& p3);

class AnimationFunctions
{
public:
    /// Re-times the keys first ... last (either order) so that the object
    /// travels the stretch at constant speed: inner keys move towards the
    /// frames their share of the path length asks for without passing
    /// their neighbours, and the eases of the stretch are cleared. Indexes
    /// outside the track, or a stretch of no length, change nothing.
    static void MakeConstantVelosity(GVector3DAnimationTrack& track, int first, int last);
};
