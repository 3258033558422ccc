/*
 * Keeps keys sorted by frame and manages the interpolator and implication that work on them.
 * Lookups use the collection's search, which depends on keyOf, compare and the sorted order, so
 * code that changes frames in place has to call remove_equal_keys before the next lookup. The
 * editing methods change the collection first and raise call-backs afterwards, the specific reason
 * before track_changed. Reading checks the keys first, then both strategies, and installs the
 * strategies last.
 */
#include "animation/GAnimationTrack.h"

#include "animation/AnimModule.h"
#include "animation/GAnimatableObject.h"
#include "base/BaseStrings.h"
#include "base/GException.h"

#include <algorithm>

G_IMPLEMENT_ABSTRACT_META(GAnimationInterpolator, GStreamable, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GAnimationImplication, GStreamable, &g_hAnimModule)

namespace
{
LONG FrameOf(const void* key)
{
    return static_cast<const GAnimatableParameter*>(key)->frame;
}

template <class T> T* ReadOwned(ipstream& is)
{
    T* object = is.readOwnedPointer<T>();
    // Accepting an owned object would leave two owners that each destroy it. It is not destroyed
    // here, because it still belongs to the first one.
    if (object && object->is_owned())
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return object;
}

template <class T> void Destroy(T* object)
{
    if (object)
        GStreamable::destroy(object);
}
} // namespace

// --- interpolator and implication bases ---------------------------------------

GAnimationInterpolator::~GAnimationInterpolator() = default;

void GAnimationInterpolator::read(ipstream&) {}

void GAnimationInterpolator::write(opstream&) {}

GAnimationImplication::~GAnimationImplication() = default;

void GAnimationImplication::read(ipstream&) {}

void GAnimationImplication::write(opstream&) {}

GAnimationInterpolator* ReadOwnedInterpolator(ipstream& is)
{
    return ReadOwned<GAnimationInterpolator>(is);
}

GAnimationImplication* ReadOwnedImplication(ipstream& is)
{
    return ReadOwned<GAnimationImplication>(is);
}

GAnimationInterpolator* ReadInnerInterpolator(ipstream& is, GAnimationInterpolator& outer)
{
    // The destructor puts the flag back on both ways out, the normal return and an exception from
    // the read.
    struct Restore
    {
        GAnimationInterpolator& outer;
        bool owned;
        ~Restore() { outer.set_owned(owned); }
    } restore{outer, outer.is_owned()};
    outer.set_owned(true);
    return ReadOwned<GAnimationInterpolator>(is);
}

// --- GAnimationTrack -------------------------------------------------------------

const type_info& GAnimationTrack::gTypeInfo_ = type_info::GetDynamicTypeInfo("GAnimationTrack");

GAnimationTrack::GAnimationTrack(GAnimationInterpolator* interpolator,
                                 GAnimationImplication* implication)
    : GSortedCollection(0, 4, true), m_interpolator(interpolator), m_implication(implication)
{
    if (m_interpolator)
        m_interpolator->set_owned(true);
    if (m_implication)
        m_implication->set_owned(true);
}

GAnimationTrack::GAnimationTrack(GAnimatableObject& o, GAnimationInterpolator* interpolator,
                                 GAnimationImplication* implication)
    : GAnimationTrack(interpolator, implication)
{
    m_object = &o;
    o.insert_track(*this);
}

GAnimationTrack::~GAnimationTrack()
{
    // Listeners still find the keys, the object and both strategies in place, but the members of
    // the derived track are already destroyed.
    raise(track_destroyed, nullptr);
    // m_object is already null if the object died first; its destructor clears the pointer.
    set_object(nullptr);
    if (m_interpolator)
        m_interpolator->condemn();
    if (m_implication)
        m_implication->condemn();
    m_interpolator = nullptr;
    m_implication = nullptr;
    // This has to happen here: once the base destructor runs, virtual calls no longer reach this
    // class's freeItem.
    shut_down();
}

const type_info& GAnimationTrack::getTypeInfo_() const
{
    return type_info::GetDynamicTypeInfo(getTrackNameForTypeInfo_());
}

void* GAnimationTrack::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_ || type == getTypeInfo_())
        return const_cast<GAnimationTrack*>(this);
    return GSortedCollection::cast_to_(type);
}

void GAnimationTrack::write(opstream& os)
{
    os.writeByte(0);
    GSortedCollection::write(os);
    os.writeStreamablePointer(m_interpolator, false);
    os.writeStreamablePointer(m_implication, false);
}

void GAnimationTrack::read(ipstream& is)
{
    is.readByte();
    is.check();
    try
    {
        GSortedCollection::read(is);
        // A track never holds two keys of one frame.
        setDuplicates(false);
        // Equal frames fail as well as falling ones: 3, 7, 7 is refused at i = 2.
        for (long i = 1; i < getCount(); ++i)
            if (key_at(i - 1)->frame >= key_at(i)->frame)
                throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
    catch (...)
    {
        // No keys rather than keys out of order.
        setDuplicates(false);
        empty();
        // The track is left empty but keeps its previous interpolator and implication, which have
        // not been touched yet.
        throw;
    }

    // Both new strategies stay in local variables until the checks have passed. If one fails, the
    // track holds the keys just read together with its previous strategies.
    GAnimationInterpolator* interpolator = ReadOwnedInterpolator(is);
    GAnimationImplication* implication = nullptr;
    try
    {
        implication = ReadOwnedImplication(is);
        is.check();
        // A strategy of another value family would read keys of another type.
        if ((interpolator && !accepts_interpolator(interpolator)) ||
            (implication && !accepts_implication(implication)))
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
    catch (...)
    {
        // Nothing owns these two yet, so they are destroyed here. Destroy skips null, which covers
        // an implication whose own read threw.
        Destroy(interpolator);
        Destroy(implication);
        throw;
    }
    set_interpolator(interpolator);
    set_implication(implication);
}

long GAnimationTrack::v_insert(void* item)
{
    long i;
    // When nothing matches, search leaves i at the position where the key belongs;
    // index_at_or_before relies on this too.
    if (search(keyOf(item), i))
    {
        if (getDuplicates())
        {
            // A duplicate goes behind the keys equal to it, so keys on one frame stay in the order
            // of insertion.
            while (i < getCount() && compare(keyOf(items()[i]), keyOf(item)) == 0)
                ++i;
            v_at_insert(i, item);
            return i;
        }
        void* old = items()[i];
        // Inserting the key that is already there must not free it.
        if (old == item)
            return i;
        // The slot gets the new key before the old one is freed, so it does not point to a
        // destroyed key.
        v_at_put(i, item);
        if (isOwner())
            freeItem(old);
        return i;
    }
    v_at_insert(i, item);
    return i;
}

void GAnimationTrack::freeItem(void* key)
{
    delete static_cast<GAnimatableParameter*>(key);
}

void GAnimationTrack::write_item(opstream& os, void* key)
{
    static_cast<GAnimatableParameter*>(key)->write(os);
}

void* GAnimationTrack::read_item(ipstream&)
{
    throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
}

const void* GAnimationTrack::keyOf(const void* key) const
{
    // Returning the address of the frame lets find_frame and index_at_or_before search with a
    // plain LONG instead of a temporary key.
    return &static_cast<const GAnimatableParameter*>(key)->frame;
}

int GAnimationTrack::compare(const void* a, const void* b) const
{
    LONG fa = *static_cast<const LONG*>(a);
    LONG fb = *static_cast<const LONG*>(b);
    // Comparing avoids a subtraction, which would overflow for frames at opposite ends of the
    // 32-bit range.
    return fa < fb ? -1 : (fa > fb ? 1 : 0);
}

bool GAnimationTrack::is_enabled() const
{
    return true;
}

void GAnimationTrack::v_set_interpolator(GAnimationInterpolator* interpolator)
{
    // Without this test, setting the present interpolator again would destroy it and then store
    // the dead pointer.
    if (interpolator == m_interpolator)
        return;
    Destroy(m_interpolator);
    m_interpolator = interpolator;
    if (m_interpolator)
        m_interpolator->set_owned(true);
}

void GAnimationTrack::v_set_implication(GAnimationImplication* implication)
{
    if (implication == m_implication)
        return;
    Destroy(m_implication);
    m_implication = implication;
    if (m_implication)
        m_implication->set_owned(true);
}

const char* GAnimationTrack::getTrackNameForTypeInfo_() const
{
    return nullptr;
}

bool GAnimationTrack::accepts_interpolator(const GAnimationInterpolator*) const
{
    return true;
}

bool GAnimationTrack::accepts_implication(const GAnimationImplication*) const
{
    return true;
}

void GAnimationTrack::set_object(GAnimatableObject* o)
{
    // The track leaves the list even when o is the present object, so insert_track has to follow
    // in that case too.
    if (m_object)
        m_object->remove_track(*this);
    m_object = o;
}

void GAnimationTrack::raise(int reason, GAnimatableParameter* key)
{
    // The record lives on the stack, so a listener that needs it later must copy its contents.
    Reason_BaseInfo info{this, key};
    EvokeCallback(reason, &info);
}

void GAnimationTrack::insert_key(GAnimatableParameter* key)
{
    if (!key)
        return;
    v_insert(key);
    // The same pointer is passed on with track_changed, so a listener must leave the key alive
    // here.
    raise(key_inserted, key);
    raise(track_changed, key);
}

GAnimatableParameter* GAnimationTrack::remove_key(long frame)
{
    long i = find_frame(frame);
    if (i < 0)
        return nullptr;
    GAnimatableParameter* key = key_at(i);
    at_remove(i);
    raise(key_removed, key);
    raise(track_changed, key);
    return key;
}

bool GAnimationTrack::delete_key(long frame)
{
    GAnimatableParameter* key = remove_key(frame);
    if (!key)
        return false;
    // The key is freed only after both call-backs in remove_key have returned.
    freeItem(key);
    return true;
}

void GAnimationTrack::move_key(long from, long to)
{
    long i = find_frame(from);
    if (i < 0)
        return;
    GAnimatableParameter* key = key_at(i);
    // The key comes out before its frame changes, because a changed frame in place would break the
    // order that search needs. v_insert raises nothing itself, so listeners hear of a move and not
    // of an insertion, and a key replaced at the target frame is destroyed without a call-back of
    // its own.
    at_remove(i);
    key->frame = ClampToFrame(to);
    v_insert(key);
    raise(key_moved, key);
    raise(track_changed, key);
}

GAnimatableParameter* GAnimationTrack::get_key(long frame) const
{
    long i = find_frame(frame);
    return i < 0 ? nullptr : key_at(i);
}

long GAnimationTrack::find_frame(long frame) const
{
    // Where long is wider than 32 bits, the cast below could otherwise turn an out-of-range frame
    // into that of an existing key.
    if (frame != ClampToFrame(frame))
        return -1;
    LONG f = LONG(frame);
    long i;
    return search(&f, i) ? i : -1;
}

long GAnimationTrack::index_at_or_before(long frame, bool* exact) const
{
    LONG f = ClampToFrame(frame);
    long i;
    // With keys at 0, 10 and 20, frame 15 leaves i = 2 and returns 1, while frame -5 leaves i = 0
    // and returns -1. The comparison with frame keeps a clamped value from counting as an exact
    // hit.
    bool found = search(&f, i) && f == frame;
    if (exact)
        *exact = found;
    if (found)
        return i;
    // Frames beyond the 32-bit range lie after (before) every key.
    if (frame > INT32_MAX)
        return getCount() - 1;
    return i - 1;
}

void GAnimationTrack::resort()
{
    // Stability matters: remove_equal_keys decides by position which of two keys on one frame is
    // the earlier.
    std::stable_sort(items(), items() + getCount(),
                     [](void* a, void* b) { return FrameOf(a) < FrameOf(b); });
}

void GAnimationTrack::remove_equal_keys()
{
    long i = 1;
    // The index stays put after a removal, so a run of equal frames shrinks one key at a time.
    // Frames 0, 5, 5, 9 lose the second 5; in 0, 9, 9 the first 9 goes, because the other is the
    // last key. A falling pair sorts the whole track and starts again from the front.
    while (i < getCount())
    {
        LONG a = key_at(i - 1)->frame;
        LONG b = key_at(i)->frame;
        if (a == b)
        {
            // The later key goes, but the last key of the track survives.
            at_free(i == getCount() - 1 ? i - 1 : i);
        }
        else if (a > b)
        {
            resort();
            i = 1;
        }
        else
            ++i;
    }
}

double GAnimationTrack::get_ease(double time, const GAnimatableParameter& k1,
                                 const GAnimatableParameter& k2) const
{
    // A segment without length would divide by zero below.
    if (k2.frame == k1.frame)
        return 0;
    double u = (time - k1.frame) / (double(k2.frame) - double(k1.frame));
    double a = k1.ease_from;
    double e = k2.ease_to;
    double s = a + e;
    if (s == 0)
        return u;
    // Eases that overlap are scaled to a sum of 1, which leaves no stretch of constant speed: 0.9
    // and 0.6 become 0.6 and 0.4.
    if (s > 1)
    {
        a /= s;
        e /= s;
    }
    // v is half the top speed, chosen so that the curve ends at exactly 1. With both eases 0.2, v
    // is 0.625: u = 0.1 gives 0.03125, u = 0.5 gives 0.5 and u = 0.9 gives 0.96875. Neighbouring
    // pieces agree where they meet; at u = a both give a * v.
    double v = 1 / (2 - a - e);
    // Each end divides by its own ease, so an end without ease runs at
    // constant speed instead.
    if (a > 0 && u < a)
        return u * u * v / a;
    if (e <= 0 || u < 1 - e)
        return v * (2 * u - a);
    return 1 - (1 - u) * (1 - u) * v / e;
}

G_IMPLEMENT_CLASS_CALLBACKS(GAnimationTrack)

ipstream& operator>>(ipstream& is, GAnimationTrack& track)
{
    track.read(is);
    return is;
}

opstream& operator<<(opstream& os, const GAnimationTrack& track)
{
    // The cast is needed because write is not a const member.
    const_cast<GAnimationTrack&>(track).write(os);
    return os;
}
