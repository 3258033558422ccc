// Curve helpers shared by the interpolators of every value family.
//
// A segment runs from key i to key i + 1 of a track of n keys. Its Hermite
// curve is h00·P(i) + h10·m0 + h01·P(i+1) + h11·m1 with the tangents
//   m0 = out_prev·(P(i) − P(i−1)) + out_next·(P(i+1) − P(i))
//   m1 = in_prev·(P(i+1) − P(i)) + in_next·(P(i+2) − P(i+1))
// Weights that would need a key beyond the track's ends are 0: a family
// passes a zero difference there.
#pragma once

class GAnimationTrack;

struct GSegmentWeights
{
    double out_prev = 0;
    double out_next = 0;
    double in_prev = 0;
    double in_next = 0;
};

/// Cubic Hermite basis at u.
struct GHermiteBasis
{
    explicit GHermiteBasis(double u)
        : h00((1 + 2 * u) * (1 - u) * (1 - u)), h10(u * (1 - u) * (1 - u)),
          h01(u * u * (3 - 2 * u)), h11(-u * u * (1 - u))
    {
    }
    double h00, h10, h01, h11;
};

/// Catmull-Rom tangents corrected for unequal key spacing; the chord at the
/// ends of the track. 0 <= i <= n - 2.
void GetSplineWeights(const GAnimationTrack& track, long i, GSegmentWeights& out);
/// Kochanek-Bartels tangents from the keys' tension, continuity and bias;
/// at the ends the weights of the end key for neighbours at its own frame
/// and the other key of the segment. 0 <= i <= n - 2.
void GetHermitSplineWeights(const GAnimationTrack& track, long i, GSegmentWeights& out);

/// The frame a loop over the keys' range [first, last] shows at `time`; a
/// time off the whole frames sets `whole` false.
long long LoopFrame(double time, long long first, long long last, bool& whole);
