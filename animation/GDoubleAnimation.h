// Double-valued animation: keys, interpolators, the linear implication and
// the track.
#pragma once

#include "animation/LoopInterpolator.h"
#include "animation/TGAnimationTrack.h"

class GDoubleAnimatableParameter : public GAnimatableParameter
{
public:
    explicit GDoubleAnimatableParameter(long frame = 0, double value = 0);
    GDoubleAnimatableParameter(const GDoubleAnimatableParameter&) = default;
    GDoubleAnimatableParameter& operator=(const GDoubleAnimatableParameter&) = default;
    ~GDoubleAnimatableParameter() override;

    GAnimatableParameter* copy() const override;
    /// Byte 0, the key record, the value (54 bytes in all).
    void read(ipstream& is) override;
    void write(opstream& os) const override;

    double value;
};

typedef TGAnimationTrack<GDoubleAnimatableParameter> GDoubleTrackBase;

class GDoubleInterpolator : public TGInterpolator<GDoubleAnimatableParameter>
{
public:
    G_DECLARE_META()
};

class GDoubleImplication : public TGImplication<GDoubleAnimatableParameter>
{
public:
    G_DECLARE_META()
};

/// The whole key at or before the time, settings included.
class GStepDoubleInterpolator : public GDoubleInterpolator
{
public:
    bool interpolate(double time, GDoubleTrackBase& track, int index,
                     GDoubleAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Straight lines between keys, timed by their eases.
class GLinearDoubleInterpolator : public GDoubleInterpolator
{
public:
    bool interpolate(double time, GDoubleTrackBase& track, int index,
                     GDoubleAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Cubic Hermite segments with Catmull-Rom tangents corrected for key
/// spacing.
class GSplineDoubleInterpolator : public GDoubleInterpolator
{
public:
    bool interpolate(double time, GDoubleTrackBase& track, int index,
                     GDoubleAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Kochanek-Bartels segments: tangents from each key's tension, continuity
/// and bias.
class GHermitSplineDoubleInterpolator : public GDoubleInterpolator
{
public:
    bool interpolate(double time, GDoubleTrackBase& track, int index,
                     GDoubleAnimatableParameter& out) override;
    G_DECLARE_META()
};

extern template class TGLoopInterpolator<GDoubleInterpolator, GDoubleAnimatableParameter>;

/// Repeats the keyed range forever; between keys it asks its inner
/// interpolator (owned; without one it steps).
class GDoubleLoopInterpolator
    : public TGLoopInterpolator<GDoubleInterpolator, GDoubleAnimatableParameter>
{
public:
    using TGLoopInterpolator::TGLoopInterpolator;
    G_DECLARE_META()
};

/// Adds current − interpolated to every key: the curve shifts through the
/// object's new value.
class GLinearDoubleImplication : public GDoubleImplication
{
public:
    void implicate(GDoubleTrackBase& track, const GDoubleAnimatableParameter& interpolated,
                   const GDoubleAnimatableParameter& current) override;
    G_DECLARE_META()
};

/// A track of doubles; linear interpolation and implication by default.
class GDoubleAnimationTrack : public GDoubleTrackBase
{
public:
    GDoubleAnimationTrack();
    explicit GDoubleAnimationTrack(GAnimatableObject& o);
    ~GDoubleAnimationTrack() override;

    /// The type record registered under "GDoubleAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;
};
