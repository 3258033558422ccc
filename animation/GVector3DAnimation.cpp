/*
 * Animates 3-D vectors and measures the paths they trace. Interpolation and implication are handed
 * to shared curve templates, while segment lengths are computed here: chords for the step and
 * linear kinds, integrated Hermite curves for the two spline kinds. The track asks its current
 * interpolator for a segment's length, so a length follows the chosen curve. The constant-speed
 * function builds on those lengths and moves key frames so that equal times cover about equal
 * distances.
 */
#include "animation/GVector3DAnimation.h"

#include "animation/AnimModule.h"
#include "animation/FamilyCurves.h"
#include "math/Quadrature.h"

#include <cmath>
#include <utility>
#include <vector>

G_IMPLEMENT_ABSTRACT_META(GVector3DInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GVector3DImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GStepVector3DInterpolator, GVector3DInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearVector3DInterpolator, GVector3DInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GSplineVector3DInterpolator, GVector3DInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GHermitSplineVector3DInterpolator, GVector3DInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearVector3DImplication, GVector3DImplication, &g_hAnimModule)

namespace
{
typedef GVector3DAnimatableParameter Vector3DKey;
// Tells the shared curve templates to work on the key's value member.
typedef anim_curves::ValueMember<Vector3DKey> Vector3DValue;

// The curve being integrated; Quanc8 takes a plain function.
struct HermiteCurve
{
    // End points a and b, with the tangents at a and at b.
    Vector3D a, b, ta, tb;
};
// One curve per thread, so lengths measured on different threads at once do not overwrite each
// other's integrand.
thread_local HermiteCurve t_curve;

// Length of the Hermite curve's derivative at u. The weights reduce to ta alone at u = 0 and to tb
// alone at u = 1; at u = 0.5 the derivative is 1.5 (b - a) - 0.25 (ta + tb).
double HermiteSpeed(double u)
{
    const HermiteCurve& c = t_curve;
    Vector3D d = (6 * (u * u - u)) * (c.a - c.b) + (3 * u * u - 4 * u + 1) * c.ta +
                 (3 * u * u - 2 * u) * c.tb;
    double sq = d.sqlength();
    // The comparison also fails for NaN, which therefore counts as zero speed.
    return sq > 0 ? std::sqrt(sq) : 0.0;
}

// n keys bound n - 1 segments, so the last valid index is n - 2; with fewer than two keys no index
// passes.
bool InnerSegment(const GAnimationTrack& track, int index)
{
    return index >= 0 && index < track.getCount() - 1;
}

double ChordLength(GVector3DTrackBase& track, int index)
{
    if (!InnerSegment(track, index))
        return 0;
    return LengthOfLineInterpolateSegment(track.at(index)->value, track.at(index + 1)->value);
}

// The track supplies only the key data for the weights; the point values come from the caller.
// Both neighbours are passed as present, so at the ends of the track it is the weights that must
// cancel them.
double CurveLength(const GAnimationTrack& track, int index, const Vector3D& p0, const Vector3D& p1,
                   const Vector3D& p2, const Vector3D& p3, anim_curves::WeightFunction weights)
{
    if (!InnerSegment(track, index))
        return 0;
    GSegmentWeights w;
    weights(track, index, w);
    Vector3D m0, m1;
    anim_curves::SegmentTangents(w, &p0, p1, p2, &p3, m0, m1);
    return LengthOfSplineInterpolateSegment(p1, p2, m0, m1);
}

// Vector3DKey values index - 1 ... index + 2, neighbours taken cyclically where the
// track has none.
double TrackCurveLength(GVector3DTrackBase& track, int index, anim_curves::WeightFunction weights)
{
    // Also guards the remainder below, which would divide by zero on an empty track.
    if (!InnerSegment(track, index))
        return 0;
    long n = track.getCount();
    // The remainder of a negative number is negative in C++, hence the added n. With 4 keys, index
    // -1 becomes -1 + 4 = 3, and index 4 becomes 0.
    auto value = [&](long i) { return track.at(((i % n) + n) % n)->value; };
    return CurveLength(track, index, value(index - 1), value(index), value(index + 1),
                       value(index + 2), weights);
}
} // namespace

// --- lengths -------------------------------------------------------------------------------

double LengthOfLineInterpolateSegment(const Vector3D& a, const Vector3D& b)
{
    return std::sqrt((b - a).sqlength());
}

double LengthOfSplineInterpolateSegment(const Vector3D& a, const Vector3D& b, const Vector3D& ta,
                                        const Vector3D& tb)
{
    // The previous curve is put back after the integration, so a measurement already under way on
    // this thread would find its own curve again.
    HermiteCurve saved = t_curve;
    t_curve = HermiteCurve{a, b, ta, tb};
    double errest = 0, flag = 0;
    int nofun = 0;
    // Arc length is the integral of speed over u from 0 to 1. If both tangents equal b - a, the
    // speed is constant and the result is the chord length.
    double length = Quanc8(&HermiteSpeed, 0.0, 1.0, 1e-10, 1e-10, &errest, &flag, &nofun);
    t_curve = saved;
    return length;
}

double LengthOfSplineInterpolateSegment(GAnimationTrack& track, int index, const Vector3D& p0,
                                        const Vector3D& p1, const Vector3D& p2, const Vector3D& p3)
{
    return CurveLength(track, index, p0, p1, p2, p3, &GetSplineWeights);
}

double LengthOfHermitSplineInterpolateSegment(GAnimationTrack& track, int index, const Vector3D& p0,
                                              const Vector3D& p1, const Vector3D& p2,
                                              const Vector3D& p3)
{
    return CurveLength(track, index, p0, p1, p2, p3, &GetHermitSplineWeights);
}

// --- interpolators -------------------------------------------------------------------------

bool GStepVector3DInterpolator::interpolate(double time, GVector3DTrackBase& track, int index,
                                            Vector3DKey& out)
{
    return anim_curves::StepKey(time, track, index, out);
}

double GStepVector3DInterpolator::segment_length(GVector3DTrackBase& track, int index)
{
    return ChordLength(track, index);
}

bool GLinearVector3DInterpolator::interpolate(double time, GVector3DTrackBase& track, int index,
                                              Vector3DKey& out)
{
    return anim_curves::LinearValue<Vector3DValue>(time, track, index, out);
}

double GLinearVector3DInterpolator::segment_length(GVector3DTrackBase& track, int index)
{
    return ChordLength(track, index);
}

bool GSplineVector3DInterpolator::interpolate(double time, GVector3DTrackBase& track, int index,
                                              Vector3DKey& out)
{
    return anim_curves::HermiteValue<Vector3DValue>(time, track, index, out, &GetSplineWeights);
}

double GSplineVector3DInterpolator::segment_length(GVector3DTrackBase& track, int index)
{
    return TrackCurveLength(track, index, &GetSplineWeights);
}

bool GHermitSplineVector3DInterpolator::interpolate(double time, GVector3DTrackBase& track,
                                                    int index, Vector3DKey& out)
{
    return anim_curves::HermiteValue<Vector3DValue>(time, track, index, out,
                                                    &GetHermitSplineWeights);
}

double GHermitSplineVector3DInterpolator::segment_length(GVector3DTrackBase& track, int index)
{
    return TrackCurveLength(track, index, &GetHermitSplineWeights);
}

void GLinearVector3DImplication::implicate(GVector3DTrackBase& track,
                                           const Vector3DKey& interpolated,
                                           const Vector3DKey& current)
{
    anim_curves::ShiftKeys<Vector3DValue>(track, interpolated, current);
}

// --- GVector3DAnimationTrack ---------------------------------------------------------------

const type_info& GVector3DAnimationTrack::gTypeInfo_ =
    type_info::GetDynamicTypeInfo("GVector3DAnimationTrack");

GVector3DAnimationTrack::GVector3DAnimationTrack()
    : GVector3DTrackBase(new GHermitSplineVector3DInterpolator, new GLinearVector3DImplication)
{
}

GVector3DAnimationTrack::GVector3DAnimationTrack(GAnimatableObject& o)
    : GVector3DTrackBase(o, new GHermitSplineVector3DInterpolator, new GLinearVector3DImplication)
{
}

GVector3DAnimationTrack::~GVector3DAnimationTrack() = default;

double GVector3DAnimationTrack::get_segment_length(int index)
{
    // The track may hold no interpolator or one of another kind; the cast then gives null and the
    // length is 0.
    auto* interpolator = dynamic_cast<GVector3DInterpolator*>(get_interpolator());
    return interpolator ? interpolator->segment_length(*this, index) : 0.0;
}

double GVector3DAnimationTrack::get_track_length()
{
    double length = 0;
    // With no key or one key the start index is already negative, so the loop does not run.
    for (long i = getCount() - 2; i >= 0; --i)
        length += get_segment_length(int(i));
    return length;
}

void* GVector3DAnimationTrack::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<GVector3DAnimationTrack*>(this);
    return GVector3DTrackBase::cast_to_(type);
}

const char* GVector3DAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GVector3DAnimationTrack";
}

// --- constant velocity ---------------------------------------------------------------------

void AnimationFunctions::MakeConstantVelosity(GVector3DAnimationTrack& track, int first, int last)
{
    long n = track.getCount();
    if (first < 0 || last < 0 || first >= n || last >= n)
        return;
    // From here on s is the lower index, whichever order the caller used.
    long s = first, e = last;
    if (s > e)
        std::swap(s, e);
    long k = e - s + 1;
    long long f0 = track.at(s)->frame;
    // Widened before subtracting, since the distance between two frames can exceed a 32-bit long.
    long long span = (long long)track.at(e)->frame - f0;
    // There is exactly one frame per key, as with 4 keys on frames 10 to 13, so no key has room to
    // move. A single key also ends here with its frame unchanged.
    if (span + 1 == k)
    {
        for (long j = 0; j < k; ++j)
            track.at(s + j)->frame = LONG(f0 + j);
        return;
    }

    // Lengths along the path as it is, before any key moves.
    std::vector<double> along(static_cast<size_t>(k), 0.0);
    // Running distance from the first key of the stretch to each later one.
    for (long j = 1; j < k; ++j)
        along[j] = along[j - 1] + track.get_segment_length(int(s + j - 1));
    double total = along[k - 1];
    // The negated test rejects NaN as well as zero, and both would spoil the division by the total
    // below.
    if (!(total > 0) || !std::isfinite(total))
        return;

    std::vector<long long> target(static_cast<size_t>(k));
    target[0] = f0;
    // Adding 0.5 before the cast rounds to the nearest frame. From frame 10 with a span of 20 and
    // segment lengths 3 and 1, the targets are 10, 25 and 30, so the end keys keep their frames.
    for (long j = 1; j < k; ++j)
        target[j] = f0 + (long long)(double(span) * along[j] / total + 0.5);
    track.at(s)->frame = LONG(target[0]);
    track.at(e)->frame = LONG(target[k - 1]);

    // Inner keys approach their targets without meeting a neighbour.
    bool moved = true;
    // A key can be blocked by a neighbour that has yet to move, so passes repeat until nothing
    // changes. For frames 0, 1, 2, 20 and targets 0, 8, 15, 20, the first pass moves only the
    // third key, to 15, and the second brings the second key to 8. With distinct ascending frames
    // each move shortens a key's distance to its target, so the loop ends.
    while (moved)
    {
        moved = false;
        for (long j = 1; j <= k - 2; ++j)
        {
            long i = s + j;
            long long c = track.at(i)->frame;
            long long d = target[j] - c;
            // The step is cut to stop one frame short of the neighbour on that side, which keeps
            // frames distinct and in order even when two targets round to the same frame.
            if (d < 0)
                d = std::max(d, (long long)track.at(i - 1)->frame - c + 1);
            else
                d = std::min(d, (long long)track.at(i + 1)->frame - c - 1);
            if (d != 0)
            {
                track.at(i)->frame = LONG(c + d);
                moved = true;
            }
        }
    }

    // An ease would vary the speed inside a segment. Each segment is governed by its left key's
    // ease_from and its right key's ease_to, so the first key's ease_to and the last key's
    // ease_from, which belong to segments outside the stretch, are kept.
    for (long i = s; i < e; ++i)
    {
        track.at(i)->ease_from = 0;
        track.at(i + 1)->ease_to = 0;
    }
}
