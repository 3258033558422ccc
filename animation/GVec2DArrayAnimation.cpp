/*
 * Animates lists of 2-D points: the array value, its key with its stream form, the interpolators
 * between keys, and the track that joins them. The linear and spline interpolators take an end
 * key's value when the index lies outside the inner segments; otherwise they compute each point
 * separately over the smaller of the two counts. Both spline kinds run through one Hermite routine
 * and differ only in the weight function they pass. Implication goes the other way and carries a
 * change of the current value back into the keys.
 */
#include "animation/GVec2DArrayAnimation.h"

#include "animation/AnimModule.h"
#include "animation/FamilyCurves.h"
#include "base/pstream.h"

#include <algorithm>
#include <cstdint>

G_IMPLEMENT_ABSTRACT_META(GVec2DArrayInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GVec2DArrayImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GStepDoubleArrayInterpolator, GVec2DArrayInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearDoubleArrayInterpolator, GVec2DArrayInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GSplineDoubleArrayInterpolator, GVec2DArrayInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GHermitSplineDoubleArrayInterpolator, GVec2DArrayInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearDoubleArrayImplication, GVec2DArrayImplication, &g_hAnimModule)

namespace
{
typedef GVec2DArrayAnimPar Vec2DArrayKey;

// The smallest stored vector: the older layout of two floats.
const uint64_t kMinVectorBytes = 8;

// Returns true when the index names no segment between two keys, having copied the nearest end
// key's value. Only the value is written, so the caller sets the frame. The track must have a key:
// with none, the first test would already ask for key -1. With 3 keys, index -1 gives key 0, index
// 2 gives key 2, and 0 or 1 returns false.
bool EndValue(GVec2DArrayTrackBase& track, int index, Vec2DArrayKey& out)
{
    long n = track.getCount();
    if (index >= n - 1)
        out.value = track.at(n - 1)->value;
    else if (index < 0)
        out.value = track.at(0)->value;
    else
        return false;
    return true;
}

bool HermiteArray(double time, GVec2DArrayTrackBase& track, int index, Vec2DArrayKey& out,
                  anim_curves::WeightFunction weights)
{
    long n = track.getCount();
    if (n == 0)
        return false;
    // Set before the end test, because that path returns with nothing but the value filled in.
    out.frame = TruncateToFrame(time);
    if (EndValue(track, index, out))
        return true;
    long i = index;
    const GVec2DArray& a0 = track.at(i)->value;
    const GVec2DArray& a1 = track.at(i + 1)->value;
    // Null marks a neighbour the track does not have. With 3 keys, segment 0 has no key before it
    // and segment 1 none after it.
    const GVec2DArray* before = i > 0 ? &track.at(i - 1)->value : nullptr;
    const GVec2DArray* after = i + 2 < n ? &track.at(i + 2)->value : nullptr;
    // The weights depend on the track and the segment, not on the point, so one call serves every
    // element.
    GSegmentWeights w;
    weights(track, i, w);
    double u = track.get_ease(time, *track.at(i), *track.at(i + 1));
    int count = std::min(a0.size(), a1.size());
    GVec2DArray result(count);
    for (int j = 0; j < count; ++j)
    {
        Vector2D p0 = a0.get(j), p1 = a1.get(j), prev, next, m0, m1;
        // A neighbour key may hold fewer points than the segment's own keys. For the points it
        // lacks it is treated like a missing key; get() would supply (0, 0) and pull the tangent
        // towards the origin.
        bool hasPrev = before && j < before->size();
        bool hasNext = after && j < after->size();
        if (hasPrev)
            prev = before->get(j);
        if (hasNext)
            next = after->get(j);
        anim_curves::SegmentTangents(w, hasPrev ? &prev : nullptr, p0, p1,
                                     hasNext ? &next : nullptr, m0, m1);
        result.set(j, anim_curves::HermiteSum(u, p0, m0, p1, m1));
    }
    // The whole array is replaced, so the result's count does not depend on what the caller's key
    // held before.
    out.value = result;
    return true;
}
} // namespace

// --- GVec2DArray ---------------------------------------------------------------------------

GVec2DArray::GVec2DArray(int n) : m_items(size_t(std::max(n, 1))) {}

GVec2DArray::~GVec2DArray() = default;

Vector2D GVec2DArray::get(int i) const
{
    // Callers still test size() themselves where a zero vector would be mistaken for a real point.
    if (i < 0 || i >= size())
        return Vector2D();
    return m_items[size_t(i)];
}

void GVec2DArray::set(int i, const Vector2D& v)
{
    if (i >= 0 && i < size())
        m_items[size_t(i)] = v;
}

GVec2DArray GVec2DArray::operator+(const GVec2DArray& o) const
{
    // Taking the smaller count first keeps the direct element access below within both arrays.
    int n = std::min(size(), o.size());
    GVec2DArray r(n);
    for (int i = 0; i < n; ++i)
        r.m_items[size_t(i)] = m_items[size_t(i)] + o.m_items[size_t(i)];
    return r;
}

GVec2DArray GVec2DArray::operator-(const GVec2DArray& o) const
{
    int n = std::min(size(), o.size());
    GVec2DArray r(n);
    for (int i = 0; i < n; ++i)
        r.m_items[size_t(i)] = m_items[size_t(i)] - o.m_items[size_t(i)];
    return r;
}

opstream& operator<<(opstream& os, const GVec2DArray& a)
{
    os.writeDWord(uint32_t(a.size()));
    for (int i = 0; i < a.size(); ++i)
        os << a.array()[i];
    return os;
}

ipstream& operator>>(ipstream& is, GVec2DArray& a)
{
    // Read as signed, so a stored value with the top bit set counts as negative and takes the
    // single-vector path.
    int32_t count = int32_t(is.readDWord());
    is.check();
    // Must come before the array is built, since the count decides how much memory is allocated. A
    // count of 1000 needs at least 8000 bytes in the stream.
    if (count > 0)
        is.checkCount(uint64_t(count), kMinVectorBytes);
    GVec2DArray read(count);
    if (count > 0)
        for (int i = 0; i < count; ++i)
            is >> read.array()[i];
    is.check();
    // Vectors are read into a local array and assigned last, so an exception on the way leaves the
    // caller's array as it was.
    a = read;
    return is;
}

// --- GVec2DArrayAnimPar --------------------------------------------------------------------

GVec2DArrayAnimPar::GVec2DArrayAnimPar(long frame, const GVec2DArray& v)
    : GAnimatableParameter(frame), value(v)
{
}

GVec2DArrayAnimPar::~GVec2DArrayAnimPar() = default;

GAnimatableParameter* GVec2DArrayAnimPar::copy() const
{
    return new GVec2DArrayAnimPar(*this);
}

void GVec2DArrayAnimPar::read(ipstream& is)
{
    // The leading byte is consumed and its value ignored; it has to be read to keep the key record
    // and array aligned with what write() puts out.
    is.readByte();
    GAnimatableParameter::read(is);
    is >> value;
}

void GVec2DArrayAnimPar::write(opstream& os) const
{
    os.writeByte(0);
    GAnimatableParameter::write(os);
    os << value;
}

// --- interpolators and implication ---------------------------------------------------------

bool GStepDoubleArrayInterpolator::interpolate(double time, GVec2DArrayTrackBase& track, int index,
                                               Vec2DArrayKey& out)
{
    return anim_curves::StepKey(time, track, index, out);
}

bool GLinearDoubleArrayInterpolator::interpolate(double time, GVec2DArrayTrackBase& track,
                                                 int index, Vec2DArrayKey& out)
{
    // The end test below needs at least one key, so an empty track is turned away first.
    if (track.isEmpty())
        return false;
    out.frame = TruncateToFrame(time);
    if (EndValue(track, index, out))
        return true;
    const Vec2DArrayKey& k0 = *track.at(index);
    const Vec2DArrayKey& k1 = *track.at(index + 1);
    double u = track.get_ease(time, k0, k1);
    int count = std::min(k0.value.size(), k1.value.size());
    GVec2DArray result(count);
    // Each point is blended by the eased fraction: with u = 0.25, (0, 0) and (4, 8) give (1, 2).
    for (int j = 0; j < count; ++j)
        result.set(j, k0.value.get(j) * (1 - u) + u * k1.value.get(j));
    out.value = result;
    return true;
}

bool GSplineDoubleArrayInterpolator::interpolate(double time, GVec2DArrayTrackBase& track,
                                                 int index, Vec2DArrayKey& out)
{
    return HermiteArray(time, track, index, out, &GetSplineWeights);
}

bool GHermitSplineDoubleArrayInterpolator::interpolate(double time, GVec2DArrayTrackBase& track,
                                                       int index, Vec2DArrayKey& out)
{
    return HermiteArray(time, track, index, out, &GetHermitSplineWeights);
}

void GLinearDoubleArrayImplication::implicate(GVec2DArrayTrackBase& track,
                                              const Vec2DArrayKey& interpolated,
                                              const Vec2DArrayKey& current)
{
    // The same shift goes to every key, so with linear interpolation and equal counts the track
    // then yields the current value at that time, and the motion between keys is kept.
    GVec2DArray delta = current.value - interpolated.value;
    for (long i = track.getCount() - 1; i >= 0; --i)
    {
        // A reference, so the key in the track is edited in place.
        GVec2DArray& value = track.at(i)->value;
        int count = std::min(value.size(), delta.size());
        for (int j = 0; j < count; ++j)
            value.set(j, value.get(j) + delta.get(j));
    }
}

// --- GVec2DArrayAnimationTrack -------------------------------------------------------------

const type_info& GVec2DArrayAnimationTrack::gTypeInfo_ =
    type_info::GetDynamicTypeInfo("GVec2DArrayAnimationTrack");

GVec2DArrayAnimationTrack::GVec2DArrayAnimationTrack()
    : GVec2DArrayTrackBase(new GLinearDoubleArrayInterpolator, new GLinearDoubleArrayImplication)
{
}

GVec2DArrayAnimationTrack::GVec2DArrayAnimationTrack(GAnimatableObject& o)
    : GVec2DArrayTrackBase(o, new GLinearDoubleArrayInterpolator, new GLinearDoubleArrayImplication)
{
}

GVec2DArrayAnimationTrack::~GVec2DArrayAnimationTrack() = default;

void* GVec2DArrayAnimationTrack::cast_to_(const type_info& type) const
{
    // The track's own type record is tried first; other types are left to the base class.
    if (type == gTypeInfo_)
        return const_cast<GVec2DArrayAnimationTrack*>(this);
    return GVec2DArrayTrackBase::cast_to_(type);
}

const char* GVec2DArrayAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GVec2DArrayAnimationTrack";
}
