// The three ways of making a track's values between keys that the key
// editors offer: the step, linear and Hermite-spline interpolators of the
// track's value family.
#pragma once

class GAnimationTrack;

enum InterpolationKind : int
{
    StepInterpolation = 0,
    LinearInterpolation = 1,
    SplineInterpolation = 2,
    /// An interpolator that is none of the three (a loop, or none at all).
    OtherInterpolation = -1,
};

/// The kind of the track's interpolator.
InterpolationKind GetInterpolationKind(const GAnimationTrack& track);
/// Gives the track the family's interpolator of that kind unless it has
/// one of that kind already; false when the family has none of it.
bool SetInterpolationKind(GAnimationTrack& track, int kind);
