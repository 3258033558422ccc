// Colour-gradient tracks: each key holds a whole gradient. Between keys the
// gradient morphs: stops of the first are paired with stops of the second,
// move from their positions towards the matching ones and blend their
// colours. With split_black_runs, runs of black stops pair with runs of
// black stops, so that a black band turns into a black band.
#pragma once

#include "animation/TGAnimationTrack.h"
#include "image/ColorCollections.h"

/// Keys start with an empty gradient. Stream: byte 0, the key record, the
/// gradient embedded in its own persistent form.
typedef TGAnimatableParameter<OrderedColorCollection> GOrderColorAnimatableParameter;
template <> void TGAnimatableParameter<OrderedColorCollection>::read(ipstream& is);
template <> void TGAnimatableParameter<OrderedColorCollection>::write(opstream& os) const;

typedef TGAnimationTrack<GOrderColorAnimatableParameter> GOrderColorTrackBase;

class GOrderColorInterpolator : public TGInterpolator<GOrderColorAnimatableParameter>
{
public:
    G_DECLARE_META()
};

class GOrderColorImplication : public TGImplication<GOrderColorAnimatableParameter>
{
public:
    G_DECLARE_META()
};

/// The whole key at or before the time.
class GStepOrderColorInterpolator : public GOrderColorInterpolator
{
public:
    bool interpolate(double time, GOrderColorTrackBase& track, int index,
                     GOrderColorAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// The morph of the two gradients around the time; black runs are split
/// when the track is a GOrderColorAnimationTrack that asks for it.
class GLinearOrderColorInterpolator : public GOrderColorInterpolator
{
public:
    bool interpolate(double time, GOrderColorTrackBase& track, int index,
                     GOrderColorAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// The key at the object's frame takes the object's gradient (a new key is
/// made when there is none); the other keys stay.
class GLinearOrderColorImplication : public GOrderColorImplication
{
public:
    void implicate(GOrderColorTrackBase& track, const GOrderColorAnimatableParameter& interpolated,
                   const GOrderColorAnimatableParameter& current) override;
    G_DECLARE_META()
};

/// A gradient track; linear interpolation and implication by default.
class GOrderColorAnimationTrack : public GOrderColorTrackBase
{
public:
    GOrderColorAnimationTrack();
    explicit GOrderColorAnimationTrack(GAnimatableObject& o);
    ~GOrderColorAnimationTrack() override;

    /// The type record registered under "GOrderColorAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;

    /// Pair black runs with black runs while morphing; not streamed. The
    /// scene's gradient owners switch it on.
    bool split_black_runs = false;
};

/// The morph of g1 (u = 0) into g2 (u = 1) into out.
void MorphOrderedColors(const OrderedColorCollection& g1, const OrderedColorCollection& g2,
                        double u, bool split_black_runs, OrderedColorCollection& out);
/// The colour of a gradient at a position: black when empty, the end
/// colours beyond its stops, blended between two stops.
RGB_Color OrderedColorAt(const OrderedColorCollection& g, double position);
