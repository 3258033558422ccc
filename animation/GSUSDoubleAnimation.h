// Unit-scaled doubles: lengths and heights held in the system's units.
// Values are written as they are and multiplied by the input scale of the
// base library when read.
#pragma once

#include "animation/TGAnimationTrack.h"

class GSUSDoubleAnimatableParameter : public GAnimatableParameter
{
public:
    explicit GSUSDoubleAnimatableParameter(long frame = 0, double value = 0);
    GSUSDoubleAnimatableParameter(const GSUSDoubleAnimatableParameter&) = default;
    GSUSDoubleAnimatableParameter& operator=(const GSUSDoubleAnimatableParameter&) = default;
    ~GSUSDoubleAnimatableParameter() override;

    GAnimatableParameter* copy() const override;
    /// Byte, key record, value; the value is multiplied by
    /// GSUSInfo::InputScale().
    void read(ipstream& is) override;
    /// Byte 0, the key record, the value unscaled.
    void write(opstream& os) const override;

    double value;
};

typedef TGAnimationTrack<GSUSDoubleAnimatableParameter> GSUSDoubleTrackBase;

class GSUSDoubleInterpolator : public TGInterpolator<GSUSDoubleAnimatableParameter>
{
public:
    G_DECLARE_META()
};

class GSUSDoubleImplication : public TGImplication<GSUSDoubleAnimatableParameter>
{
public:
    G_DECLARE_META()
};

/// The whole key at or before the time.
class GStepSUSDoubleInterpolator : public GSUSDoubleInterpolator
{
public:
    bool interpolate(double time, GSUSDoubleTrackBase& track, int index,
                     GSUSDoubleAnimatableParameter& out) override;
    G_DECLARE_META()
};

class GLinearSUSDoubleInterpolator : public GSUSDoubleInterpolator
{
public:
    bool interpolate(double time, GSUSDoubleTrackBase& track, int index,
                     GSUSDoubleAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Catmull-Rom tangents corrected for key spacing.
class GSplineSUSDoubleInterpolator : public GSUSDoubleInterpolator
{
public:
    bool interpolate(double time, GSUSDoubleTrackBase& track, int index,
                     GSUSDoubleAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Tension, continuity and bias tangents.
class GHermitSplineSUSDoubleInterpolator : public GSUSDoubleInterpolator
{
public:
    bool interpolate(double time, GSUSDoubleTrackBase& track, int index,
                     GSUSDoubleAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Adds current − interpolated to every key.
class GLinearSUSDoubleImplication : public GSUSDoubleImplication
{
public:
    void implicate(GSUSDoubleTrackBase& track, const GSUSDoubleAnimatableParameter& interpolated,
                   const GSUSDoubleAnimatableParameter& current) override;
    G_DECLARE_META()
};

/// A track of unit-scaled doubles; linear interpolation and implication by
/// default.
class GSUSDoubleAnimationTrack : public GSUSDoubleTrackBase
{
public:
    GSUSDoubleAnimationTrack();
    explicit GSUSDoubleAnimationTrack(GAnimatableObject& o);
    ~GSUSDoubleAnimationTrack() override;

    /// The type record registered under "GSUSDoubleAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;
};
