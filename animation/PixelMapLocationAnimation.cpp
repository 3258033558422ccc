/*
 * Computes picture values from keys and pushes edits of the picture back into the keys. A track
 * hands its interpolator a time and the index of the key before it; the linear one counts from
 * that key's image to the next one's, the loop one advances one image per frame modulo the
 * sequence length, and both write their result through SetLocation. The implication works the
 * other way, spreading a change of the object's picture over the keys. The loop mode has no flag
 * of its own: it is read from the type of the installed interpolator, and the track's overrides
 * branch on it.
 */
#include "animation/PixelMapLocationAnimation.h"

#include "animation/AnimModule.h"
#include "animation/AnimationCurves.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_ABSTRACT_META(PixelMapLocationInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(PixelMapLocationImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GLoopPixelMapLocationInterpolator, PixelMapLocationInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearPixelMapLocationInterpolator, PixelMapLocationInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearPixelMapLocationImplication, PixelMapLocationImplication, &g_hAnimModule)

namespace
{
typedef PixelMapLocationAnimatableParameter PixelMapLocationKey;

/// Frame positions far outside any sequence are held to the long range.
long ToIndex(double v)
{
    // This test has to come before the clamp, which passes NaN through, and converting NaN to long
    // is undefined.
    if (std::isnan(v))
        return 0;
    // The cast truncates toward zero, so callers add 0.5 first to round: 5.5 becomes 6.0 and
    // yields 6.
    return long(std::clamp(v, -2147483647.0, 2147483647.0));
}

/// The location, then its frame, so that out pins that frame.
void SetLocation(PixelMapLocationKey& out, const PixelMapLocation& location, long index)
{
    out.value = location;
    out.value.set_index(index);
}
} // namespace

template <> void TGAnimatableParameter<PixelMapLocation>::read(ipstream& is)
{
    // The byte is consumed without being examined; write puts a 0 there. Both functions must keep
    // the same order, or the key record is read from the wrong position.
    is.readByte();
    GAnimatableParameter::read(is);
    is.readStreamable(&value);
}

template <> void TGAnimatableParameter<PixelMapLocation>::write(opstream& os) const
{
    os.writeByte(0);
    GAnimatableParameter::write(os);
    os.writeStreamable(&value);
}

// For a key at frame 10 showing image 3 of 8, offset is -7: time 12 gives image 5, time 15 gives 8
// % 8 = 0, and time 2 gives -4.
bool GLoopPixelMapLocationInterpolator::interpolate(double time, PixelMapLocationTrackBase& track,
                                                    int index, PixelMapLocationKey& out)
{
    const long n = track.getCount();
    // Declared outside the branch because location may point into it until SetLocation has copied
    // the value.
    PixelMapLocationKey own(0);
    const PixelMapLocation* location = nullptr;
    double offset = 0;
    if (n > 0)
    {
        // Adding n before the second remainder makes index -1 the last key: with three keys, (-1 +
        // 3) % 3 = 2.
        const PixelMapLocationKey& key = *track.at(((index % n) + n) % n);
        location = &key.value;
        offset = double(key.value.get_index()) - double(key.frame);
    }
    else
    {
        if (!track.get_from_object(own))
            return false;
        location = &own.value;
    }
    const long count = location->get_map_count();
    // An empty sequence has no image to show and would make the remainder below divide by zero.
    if (count <= 0)
        return false;
    // The remainder keeps the dividend's sign: before the key's image
    // comes a negative index.
    const long frame = ToIndex(offset + time + 0.5) % count;
    SetLocation(out, *location, frame);
    out.frame = TruncateToFrame(time);
    return true;
}

// Both images are placed on one number line and the result is mapped back. With a at image 8 of 10
// and b at image 2 of another sequence, p is 8 and q is 12; u = 0.25 gives 9, still in a, and u =
// 0.5 gives 10, which is image 0 of b.
bool GLinearPixelMapLocationInterpolator::interpolate(double time, PixelMapLocationTrackBase& track,
                                                      int index, PixelMapLocationKey& out)
{
    const long n = track.getCount();
    if (n == 0)
        return false;
    const long ia = ((long(index) % n) + n) % n;
    // Wraps to the first key both for index -1 and after the last key. Before the first key e is
    // therefore q, so the first key's image holds.
    const long ib = ((long(index) + 1) % n + n) % n;
    const PixelMapLocationKey& ka = *track.at(ia);
    const PixelMapLocationKey& kb = *track.at(ib);
    const PixelMapLocation& a = ka.value;
    const PixelMapLocation& b = kb.value;
    const long c0 = a.get_map_count();
    const double p = double(a.get_index());
    double q = double(b.get_index());
    // The second sequence's frames follow the first one's.
    if (a.get_sequence() != b.get_sequence())
        q += double(c0);
    double e;
    if (index >= n - 1)
        e = p;
    else if (index < 0)
        e = q;
    else
    {
        const double u = track.get_ease(time, ka, kb);
        e = (1 - u) * p + u * q;
    }
    const long f = ToIndex(e + 0.5);
    // After the last key its own location holds, even when it has no
    // image there: the first key's sequence does not follow the last one.
    if (f < c0 || index >= n - 1)
        SetLocation(out, a, f);
    else
        SetLocation(out, b, f - c0);
    out.frame = TruncateToFrame(time);
    return true;
}

// The shift is the present index less the interpolated one: from 4 to 6, keys at 0 and 9 move to 2
// and 11. With a shift of -3, a key at 1 stops at 0.
void GLinearPixelMapLocationImplication::implicate(PixelMapLocationTrackBase& track,
                                                   const PixelMapLocationKey& interpolated,
                                                   const PixelMapLocationKey& current)
{
    const PixelMapSequence* sequence = interpolated.value.get_sequence();
    const long shift = current.value.get_index() - interpolated.value.get_index();
    // The copy, like shift, is taken before the loop, so rewriting keys cannot change it even if
    // current is itself one of them.
    const PixelMapLocation target = current.value;
    for (long i = track.getCount() - 1; i >= 0; --i)
    {
        PixelMapLocationKey& key = *track.at(i);
        if (key.value.get_sequence() != sequence)
            continue;
        const long index = std::max(0L, key.value.get_index() + shift);
        SetLocation(key, target, index);
    }
}

const type_info& PixelMapLocationAnimationTrack::gTypeInfo_ =
    type_info::GetDynamicTypeInfo("PixelMapLocationAnimationTrack");

PixelMapLocationAnimationTrack::PixelMapLocationAnimationTrack()
    : PixelMapLocationTrackBase(new GLinearPixelMapLocationInterpolator,
                                new GLinearPixelMapLocationImplication)
{
}

PixelMapLocationAnimationTrack::PixelMapLocationAnimationTrack(GAnimatableObject& o)
    : PixelMapLocationTrackBase(o, new GLinearPixelMapLocationInterpolator,
                                new GLinearPixelMapLocationImplication)
{
}

PixelMapLocationAnimationTrack::~PixelMapLocationAnimationTrack() = default;

// Answers for its own type and leaves the others to the base class; an unqualified call there
// would recurse.
void* PixelMapLocationAnimationTrack::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<PixelMapLocationAnimationTrack*>(this);
    return PixelMapLocationTrackBase::cast_to_(type);
}

const char* PixelMapLocationAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "PixelMapLocationAnimationTrack";
}

bool PixelMapLocationAnimationTrack::looping() const
{
    // A null interpolator or one of another kind counts as not looping.
    return dynamic_cast<GLoopPixelMapLocationInterpolator*>(get_interpolator()) != nullptr;
}

void PixelMapLocationAnimationTrack::looping(bool on)
{
    // Returning early keeps the installed object, so looping(false) does not replace some other
    // non-looping interpolator with the linear one.
    if (on == looping())
        return;
    if (on)
        set_interpolator(new GLoopPixelMapLocationInterpolator);
    else
        set_interpolator(new GLinearPixelMapLocationInterpolator);
}

bool PixelMapLocationAnimationTrack::get_parameter_for_frame(long frame, PixelMapLocationKey& out,
                                                             Field field)
{
    if (!isEmpty())
        return PixelMapLocationTrackBase::get_parameter_for_frame(frame, out, field);
    if (looping())
    {
        const double time = double(frame) + (field == second_field ? 0.5 : 0.0);
        // The interpolator cannot be null here, since looping() has just found it. The -1 has no
        // effect, because without keys the loop interpolator reads the object instead of indexing.
        return typed_interpolator()->interpolate(time, *this, -1, out);
    }
    out.frame = ClampToFrame(frame);
    return get_from_object(out);
}

void PixelMapLocationAnimationTrack::go_to_frame(long frame, Field field)
{
    if (!looping())
    {
        PixelMapLocationTrackBase::go_to_frame(frame, field);
        return;
    }
    PixelMapLocationKey key(0);
    // Nothing is applied when no value can be had, for instance with no keys and no object, or
    // with an empty sequence.
    if (get_parameter_for_frame(frame, key, field))
        apply_to_object(key);
}
