// Floating-point colours: each of red, green and blue animates as a double
// track would, and is stored as a float. Nothing is clamped: spline
// tangents may carry a colour beyond 0 ... 1.
#pragma once

#include "animation/TGAnimationTrack.h"
#include "image/Colors.h"

/// Keys start black.
typedef TGAnimatableParameter<GFColor> GFColorAnimatableParameter;
typedef TGAnimationTrack<GFColorAnimatableParameter> GFColorTrackBase;

class GFColorInterpolator : public TGInterpolator<GFColorAnimatableParameter>
{
public:
    G_DECLARE_META()
};

class GFColorImplication : public TGImplication<GFColorAnimatableParameter>
{
public:
    G_DECLARE_META()
};

/// The whole key at or before the time.
class GStepFColorInterpolator : public GFColorInterpolator
{
public:
    bool interpolate(double time, GFColorTrackBase& track, int index,
                     GFColorAnimatableParameter& out) override;
    G_DECLARE_META()
};

class GLinearFColorInterpolator : public GFColorInterpolator
{
public:
    bool interpolate(double time, GFColorTrackBase& track, int index,
                     GFColorAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Catmull-Rom tangents corrected for key spacing, per component.
class GSplineFColorInterpolator : public GFColorInterpolator
{
public:
    bool interpolate(double time, GFColorTrackBase& track, int index,
                     GFColorAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Tension, continuity and bias tangents, per component.
class GHermitSplineFColorInterpolator : public GFColorInterpolator
{
public:
    bool interpolate(double time, GFColorTrackBase& track, int index,
                     GFColorAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Adds current − interpolated to every key's colour.
class GLinearFColorImplication : public GFColorImplication
{
public:
    void implicate(GFColorTrackBase& track, const GFColorAnimatableParameter& interpolated,
                   const GFColorAnimatableParameter& current) override;
    G_DECLARE_META()
};

/// A colour track; linear interpolation and implication by default.
class GFColorAnimationTrack : public GFColorTrackBase
{
public:
    GFColorAnimationTrack();
    explicit GFColorAnimationTrack(GAnimatableObject& o);
    ~GFColorAnimationTrack() override;

    /// The type record registered under "GFColorAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;
};
