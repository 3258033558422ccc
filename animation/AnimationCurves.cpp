/*
 * Turns key frames and key settings into the four tangent weights of a segment, and folds a time
 * into the range of a loop. Both weight functions clear the output first, so a weight whose
 * neighbour key does not exist stays 0.
 */
#include "animation/AnimationCurves.h"

#include "animation/GAnimationTrack.h"

#include <algorithm>
#include <cmath>

void GetSplineWeights(const GAnimationTrack& track, long i, GSegmentWeights& out)
{
    long n = track.getCount();
    double f0 = track.key_at(i)->frame;
    double f1 = track.key_at(i + 1)->frame;
    out = GSegmentWeights();
    if (i == 0)
        out.out_next = 1;
    else
    {
        // Keys at 0, 10 and 40 with i = 1 give 30 / 40 = 0.75 for both weights.
        double w = (f1 - f0) / (f1 - double(track.key_at(i - 1)->frame));
        out.out_prev = w;
        out.out_next = w;
    }
    if (i + 2 < n)
    {
        double w = (f1 - f0) / (double(track.key_at(i + 2)->frame) - f0);
        out.in_prev = w;
        out.in_next = w;
    }
    else
        out.in_prev = 1;
}

void GetHermitSplineWeights(const GAnimationTrack& track, long i, GSegmentWeights& out)
{
    long n = track.getCount();
    const GAnimatableParameter& k0 = *track.key_at(i);
    const GAnimatableParameter& k1 = *track.key_at(i + 1);
    out = GSegmentWeights();
    TCB_Coefficients c;
    if (i == 0)
    {
        // With the key's own frame as its previous neighbour, the outgoing spacing ratio becomes
        // 2, so settings of 0 give out_next = 1, the plain chord.
        k0.get_coefficients(k0.frame, k1.frame, c);
        out.out_next = c.outgoing_next;
    }
    else
    {
        k0.get_coefficients(track.key_at(i - 1)->frame, k1.frame, c);
        out.out_prev = c.outgoing_prev;
        out.out_next = c.outgoing_next;
    }
    if (i + 2 < n)
    {
        k1.get_coefficients(k0.frame, track.key_at(i + 2)->frame, c);
        out.in_prev = c.incoming_prev;
        out.in_next = c.incoming_next;
    }
    else
    {
        k1.get_coefficients(k0.frame, k1.frame, c);
        out.in_prev = c.incoming_prev;
    }
}

long long LoopFrame(double time, long long first, long long last, bool& whole)
{
    // Far beyond any 32-bit frame, and still exact in a double.
    double t = std::isnan(time) ? 0.0 : std::clamp(time, -1e15, 1e15);
    double floor = std::floor(t);
    whole = floor == t;
    long long d = ((long long)floor - first) % (last - first + 1);
    // A C++ remainder takes the sign of the dividend. In the range 10 to 14, time 7 gives -3 and
    // frame 12, and time 16 gives 1 and frame 11.
    return d < 0 ? d + last + 1 : d + first;
}
