// Picture animation: the value is a PixelMapLocation, an image sequence
// and a frame in it. Between keys the frames are counted through (a second
// sequence's frames follow the first one's), or, looping, a sequence plays
// at one frame per animation frame in step with the key.
#pragma once

#include "animation/TGAnimationTrack.h"
#include "image/PixelMapLocation.h"

/// Keys start with an empty location. Stored: byte 0, the key record, the
/// location embedded.
typedef TGAnimatableParameter<PixelMapLocation> PixelMapLocationAnimatableParameter;
typedef TGAnimationTrack<PixelMapLocationAnimatableParameter> PixelMapLocationTrackBase;

template <> void TGAnimatableParameter<PixelMapLocation>::read(ipstream& is);
template <> void TGAnimatableParameter<PixelMapLocation>::write(opstream& os) const;

class PixelMapLocationInterpolator : public TGInterpolator<PixelMapLocationAnimatableParameter>
{
public:
    G_DECLARE_META()
};

class PixelMapLocationImplication : public TGImplication<PixelMapLocationAnimatableParameter>
{
public:
    G_DECLARE_META()
};

/// Plays the key's sequence at one frame per animation frame: the key's
/// frame shows the key's image, wrapping at the sequence's end. Before the
/// first key the last key counts; without keys the object's own picture
/// plays from its frame 0 at animation frame 0. A negative position gives
/// a negative index, which addresses no image.
class GLoopPixelMapLocationInterpolator : public PixelMapLocationInterpolator
{
public:
    bool interpolate(double time, PixelMapLocationTrackBase& track, int index,
                     PixelMapLocationAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Counts through the frames from one key's image to the next one's,
/// rounding to the nearest frame. After the last key its location holds.
class GLinearPixelMapLocationInterpolator : public PixelMapLocationInterpolator
{
public:
    bool interpolate(double time, PixelMapLocationTrackBase& track, int index,
                     PixelMapLocationAnimatableParameter& out) override;
    G_DECLARE_META()
};

/// Keys on the interpolated value's sequence move by the change of frame
/// (never below frame 0), onto the present value's sequence.
class GLinearPixelMapLocationImplication : public PixelMapLocationImplication
{
public:
    void implicate(PixelMapLocationTrackBase& track,
                   const PixelMapLocationAnimatableParameter& interpolated,
                   const PixelMapLocationAnimatableParameter& current) override;
    G_DECLARE_META()
};

/// A picture track; linear interpolation and implication by default.
class PixelMapLocationAnimationTrack : public PixelMapLocationTrackBase
{
public:
    PixelMapLocationAnimationTrack();
    explicit PixelMapLocationAnimationTrack(GAnimatableObject& o);
    ~PixelMapLocationAnimationTrack() override;

    /// The type record registered under "PixelMapLocationAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;

    /// Looping tracks apply their value even when disabled or without keys.
    void go_to_frame(long frame, Field field) override;
    /// Without keys a looping track plays the object's picture.
    bool get_parameter_for_frame(long frame, PixelMapLocationAnimatableParameter& out,
                                 Field field) override;

    /// Whether the interpolator is the loop one.
    bool looping() const;
    /// Installs a loop or a linear interpolator when that changes anything.
    void looping(bool on);
};
