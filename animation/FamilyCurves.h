// Generic interpolation code shared by the value families whose values add
// and scale like vectors (unit-scaled doubles, colours, vectors, points).
//
// A family describes its value through a traits class:
//   typedef ... Value;                      // supports +, - and double * Value
//   static Value get(const P& key);
//   static void put(P& key, const Value& v);
// The rules are those of the double family: index n - 1 gives the last key's
// value, -1 the first key's; segments are linear or cubic Hermite with the
// tangents of AnimationCurves.h.
#pragma once

#include "animation/AnimationCurves.h"
#include "animation/TGAnimationTrack.h"

#include <algorithm>

namespace anim_curves
{
typedef void (*WeightFunction)(const GAnimationTrack&, long, GSegmentWeights&);

/// The tangents leaving p0 and arriving at p1 for the given weights; a
/// missing neighbour (null) counts as a zero difference.
template <class V>
void SegmentTangents(const GSegmentWeights& w, const V* prev, const V& p0, const V& p1,
                     const V* next, V& m0, V& m1)
{
    V before = prev ? V(p0 - *prev) : V();
    V chord = p1 - p0;
    V after = next ? V(*next - p1) : V();
    m0 = w.out_prev * before + w.out_next * chord;
    m1 = w.in_prev * chord + w.in_next * after;
}

/// The Hermite sum at u.
template <class V> V HermiteSum(double u, const V& p0, const V& m0, const V& p1, const V& m1)
{
    GHermiteBasis h(u);
    return h.h00 * p0 + h.h10 * m0 + h.h01 * p1 + h.h11 * m1;
}

/// The whole key at max(index, 0), settings included.
template <class P> bool StepKey(double time, TGAnimationTrack<P>& track, int index, P& out)
{
    long n = track.getCount();
    if (n == 0)
        return false;
    out = *track.at(std::clamp<long>(index, 0, n - 1));
    out.frame = TruncateToFrame(time);
    return true;
}

/// The first (last) key's value before (after) the keys; true when `index`
/// lies there.
template <class Traits, class P> bool EndValue(TGAnimationTrack<P>& track, int index, P& out)
{
    long n = track.getCount();
    if (index >= n - 1)
        Traits::put(out, Traits::get(*track.at(n - 1)));
    else if (index < 0)
        Traits::put(out, Traits::get(*track.at(0)));
    else
        return false;
    return true;
}

template <class Traits, class P>
bool LinearValue(double time, TGAnimationTrack<P>& track, int index, P& out)
{
    if (track.isEmpty())
        return false;
    out.frame = TruncateToFrame(time);
    if (EndValue<Traits>(track, index, out))
        return true;
    const P& k0 = *track.at(index);
    const P& k1 = *track.at(index + 1);
    double u = track.get_ease(time, k0, k1);
    Traits::put(out, Traits::get(k0) * (1 - u) + u * Traits::get(k1));
    return true;
}

template <class Traits, class P>
bool HermiteValue(double time, TGAnimationTrack<P>& track, int index, P& out,
                  WeightFunction weights)
{
    typedef typename Traits::Value V;
    long n = track.getCount();
    if (n == 0)
        return false;
    out.frame = TruncateToFrame(time);
    if (EndValue<Traits>(track, index, out))
        return true;
    long i = index;
    const P& k0 = *track.at(i);
    const P& k1 = *track.at(i + 1);
    GSegmentWeights w;
    weights(track, i, w);
    V p0 = Traits::get(k0);
    V p1 = Traits::get(k1);
    V prev{}, next{};
    if (i > 0)
        prev = Traits::get(*track.at(i - 1));
    if (i + 2 < n)
        next = Traits::get(*track.at(i + 2));
    V m0, m1;
    SegmentTangents(w, i > 0 ? &prev : nullptr, p0, p1, i + 2 < n ? &next : nullptr, m0, m1);
    Traits::put(out, HermiteSum(track.get_ease(time, k0, k1), p0, m0, p1, m1));
    return true;
}

/// Adds current - interpolated to every key, from the last to the first.
template <class Traits, class P>
void ShiftKeys(TGAnimationTrack<P>& track, const P& interpolated, const P& current)
{
    typename Traits::Value delta = Traits::get(current) - Traits::get(interpolated);
    for (long i = track.getCount() - 1; i >= 0; --i)
    {
        P& key = *track.at(i);
        Traits::put(key, Traits::get(key) + delta);
    }
}

/// The value member of a key as it stands.
template <class P> struct ValueMember
{
    typedef decltype(P::value) Value;
    static const Value& get(const P& key) { return key.value; }
    static void put(P& key, const Value& v) { key.value = v; }
};
} // namespace anim_curves
