/*
 * Animates references to shared data blocks instead of plain values. A key counts itself in and
 * out of its block through set_location, and the last key to leave has the track free the data
 * before the block is deleted. Interpolators settle the ends of the track and identical blocks
 * themselves, and pass real blends to virtual interpolate_data hooks. On writing, the track
 * numbers the distinct blocks and stores them after the keys; on reading, it loads keys first,
 * then blocks, and joins them by those numbers.
 */
#include "animation/GIOAnimation.h"

#include "animation/AnimModule.h"
#include "animation/FamilyCurves.h"
#include "base/BaseStrings.h"
#include "base/GException.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

G_IMPLEMENT_ABSTRACT_META(GIOInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GIOImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GIOStepInterpolator, GIOInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GIOLoopInterpolator, GIOInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GIOLinearInterpolator, GIOInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GIOSplineInterpolator, GIOInterpolator, &g_hAnimModule)

namespace
{
typedef GIOAnimatableParameter IOKey;

// The pointer is borrowed: the count does not change, and the block lives only as long as some key
// holds it. The index must be that of an existing key.
GIODataLocation* LocationAt(GIOTrackBase& track, long i)
{
    return track.at(i)->get_location();
}

// Sets the block into out; true when there is one.
bool Result(IOKey& out, GIODataLocation* location)
{
    // Passing null is meaningful: out lets go of any block it held and the interpolation reports
    // false.
    out.set_location(location);
    return location != nullptr;
}

// An empty track, or a time before the first key or from the last on:
// true, with the interpolation's answer in `result` (the first or the last
// key's block).
bool AtTheEnds(double time, GIOTrackBase& track, int index, IOKey& out, bool& result)
{
    // With 3 keys, index 2 gives the last block and -1 the first, while 0 and 1 return false and
    // leave a segment to blend. Callers may therefore use index and index + 1 without further
    // checks. An empty track leaves out untouched.
    const long n = track.getCount();
    if (n == 0)
        result = false;
    else
    {
        // Set before the cases are told apart, so out has its frame even when the caller goes on
        // to blend.
        out.frame = TruncateToFrame(time);
        if (index >= n - 1)
            result = Result(out, LocationAt(track, n - 1));
        else if (index < 0)
            result = Result(out, LocationAt(track, 0));
        else
            return false;
    }
    return true;
}
} // namespace

// --- GIODataLocation -----------------------------------------------------------------------

GIODataLocation::GIODataLocation(GIOAnimationTrack* track) : m_track(track) {}

GIODataLocation::GIODataLocation(const GIODataLocation& o) : m_track(o.m_track) {}

GIODataLocation& GIODataLocation::operator=(const GIODataLocation& o)
{
    m_track = o.m_track;
    return *this;
}

GIODataLocation::~GIODataLocation() = default;

GIOAnimationTrack* GIODataLocation::get_track() const
{
    return m_track.get();
}

// --- GIOAnimatableParameter ----------------------------------------------------------------

GIOAnimatableParameter::GIOAnimatableParameter(long frame, GIODataLocation* location)
    : GAnimatableParameter(frame)
{
    // Goes through set_location so that the block is counted; m_location is still null here, so
    // nothing is released.
    set_location(location);
}

GIOAnimatableParameter::GIOAnimatableParameter(const GIOAnimatableParameter& o)
    : GAnimatableParameter(o), stream_index(o.stream_index)
{
    // Copying the bare pointer would leave this key uncounted, and the block could be deleted
    // while the key still refers to it.
    set_location(o.m_location);
}

GIOAnimatableParameter& GIOAnimatableParameter::operator=(const GIOAnimatableParameter& o)
{
    GAnimatableParameter::operator=(o);
    stream_index = o.stream_index;
    set_location(o.m_location);
    return *this;
}

GIOAnimatableParameter::~GIOAnimatableParameter()
{
    set_location(nullptr);
}

GAnimatableParameter* GIOAnimatableParameter::copy() const
{
    return new GIOAnimatableParameter(*this);
}

void GIOAnimatableParameter::read(ipstream& is)
{
    is.readByte();
    GAnimatableParameter::read(is);
    // Travels as 32 unsigned bits; the cast brings 0xFFFFFFFF back as -1, the mark for no block.
    stream_index = int32_t(is.readDWord());
}

void GIOAnimatableParameter::write(opstream& os) const
{
    os.writeByte(0);
    GAnimatableParameter::write(os);
    os.writeDWord(uint32_t(stream_index));
}

void GIOAnimatableParameter::set_location(GIODataLocation* location)
{
    // The new block is counted before the old one is released. Setting a key's only block again
    // goes 1, 2, 1; in the other order it would reach 0 and be deleted while in use.
    if (location)
        location->increment();
    GIODataLocation* old = m_location;
    if (old && old->decrement() == 0)
    {
        // The track frees the data while the key still points at it.
        if (GIOAnimationTrack* track = old->get_track())
            track->free_param(*this);
        // Happens even when the track is gone, in which case free_param is not called. Blocks
        // given to keys must therefore come from new.
        delete old;
    }
    // Assigned last because free_param finds the block through the key; an earlier assignment
    // would make it free the new block's data.
    m_location = location;
}

// --- interpolators -------------------------------------------------------------------------

bool GIOStepInterpolator::interpolate(double time, GIOTrackBase& track, int index, IOKey& out)
{
    return anim_curves::StepKey(time, track, index, out);
}

template class TGLoopInterpolator<GIOInterpolator, GIOAnimatableParameter>;

void GIOLoopInterpolator::take_key(IOKey& out, const IOKey& key)
{
    // Leaves out's frame, settings and stream index alone.
    out.set_location(key.get_location());
}

bool GIOLinearInterpolator::interpolate(double time, GIOTrackBase& track, int index, IOKey& out)
{
    bool result;
    if (AtTheEnds(time, track, index, out, result))
        return result;
    GIODataLocation* a = LocationAt(track, index);
    GIODataLocation* b = LocationAt(track, index + 1);
    // Two keys without a block also compare equal, so b is null and the result false. If just one
    // block is missing there is nothing to blend, and the result is false too.
    if (a == b || !a || !b)
        return Result(out, a == b ? b : nullptr);
    // The hook needs the full track type, but only the typed base is passed in; a track of another
    // kind gives false.
    auto* io = dynamic_cast<GIOAnimationTrack*>(&track);
    return Result(out,
                  io ? interpolate_data(time, *io, track.at(index), track.at(index + 1)) : nullptr);
}

GIODataLocation* GIOLinearInterpolator::interpolate_data(double, GIOAnimationTrack&, IOKey*, IOKey*)
{
    return nullptr;
}

bool GIOSplineInterpolator::interpolate(double time, GIOTrackBase& track, int index, IOKey& out)
{
    bool result;
    if (AtTheEnds(time, track, index, out, result))
        return result;
    const long n = track.getCount();
    const long i = index;
    // Neighbours wrap around here, for the equality test only: with 4 keys, segment 0 looks back
    // to key 3 and segment 2 looks ahead to key 0.
    GIODataLocation* before = LocationAt(track, (i - 1 + n) % n);
    GIODataLocation* a = LocationAt(track, i);
    GIODataLocation* b = LocationAt(track, i + 1);
    GIODataLocation* after = LocationAt(track, (i + 2) % n);
    // Four equal blocks need no blending; if all four are null, the result is false.
    if (before == a && a == b && b == after)
        return Result(out, a);
    if (!a || !b)
        return Result(out, nullptr);
    // Unlike the test above, the neighbours handed to the hook do not wrap. On the first segment
    // previous is null, on the last next is null, so an override must accept null for either.
    IOKey* previous = i >= 1 && track.at(i - 1)->get_location() ? track.at(i - 1) : nullptr;
    IOKey* next = i + 2 < n && track.at(i + 2)->get_location() ? track.at(i + 2) : nullptr;
    auto* io = dynamic_cast<GIOAnimationTrack*>(&track);
    return Result(out,
                  io ? interpolate_data(time, *io, previous, track.at(i), track.at(i + 1), next)
                     : nullptr);
}

GIODataLocation* GIOSplineInterpolator::interpolate_data(double, GIOAnimationTrack&, IOKey*, IOKey*,
                                                         IOKey*, IOKey*)
{
    return nullptr;
}

// --- GIOAnimationTrack ---------------------------------------------------------------------

const type_info& GIOAnimationTrack::gTypeInfo_ = type_info::GetDynamicTypeInfo("GIOAnimationTrack");

GIOAnimationTrack::GIOAnimationTrack(TGInterpolator<GIOAnimatableParameter>* interpolator,
                                     TGImplication<GIOAnimatableParameter>* implication)
    : GIOTrackBase(interpolator, implication)
{
}

GIOAnimationTrack::GIOAnimationTrack(GAnimatableObject& o,
                                     TGInterpolator<GIOAnimatableParameter>* interpolator,
                                     TGImplication<GIOAnimatableParameter>* implication)
    : GIOTrackBase(o, interpolator, implication)
{
}

GIOAnimationTrack::~GIOAnimationTrack()
{
    // Blocks are freed while this track can still be asked to.
    empty();
    delete_pending_key();
}

void* GIOAnimationTrack::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<GIOAnimationTrack*>(this);
    return GIOTrackBase::cast_to_(type);
}

const char* GIOAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GIOAnimationTrack";
}

void GIOAnimationTrack::write(opstream& os)
{
    os.writeByte(0);
    // The blocks in the order the keys first use them.
    std::vector<GIODataLocation*> blocks;
    // Numbers must be set before the base class writes the keys, because each key stores its
    // stream_index. Keys using blocks A, B, none, A get 0, 1, -1, 0, and two blocks follow.
    for (long i = 0; i < getCount(); ++i)
    {
        IOKey& key = *at(i);
        GIODataLocation* location = key.get_location();
        if (!location)
        {
            key.stream_index = -1;
            continue;
        }
        auto found = std::find(blocks.begin(), blocks.end(), location);
        // For a new block, found is the end of the list, so the index equals the current size,
        // exactly where push_back then places it.
        key.stream_index = int(found - blocks.begin());
        if (found == blocks.end())
            blocks.push_back(location);
    }
    GIOTrackBase::write(os);
    os.writeDWord(uint32_t(blocks.size()));
    for (GIODataLocation* location : blocks)
        write_data(location, os);
}

void GIOAnimationTrack::read(ipstream& is)
{
    is.readByte();
    GIOTrackBase::read(is);

    // Every block a writer stores is used by a key.
    int32_t count = int32_t(is.readDWord());
    is.check();
    // A count with the top bit set turns negative in the cast and is refused as well. The limit
    // also bounds the reserve below.
    if (count < 0 || count > getCount())
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);

    std::vector<GIODataLocation*> blocks;
    // With room set aside, push_back cannot fail to allocate and lose a block that read_data has
    // just returned.
    blocks.reserve(size_t(count));
    // Blocks that no key took are freed, each once.
    auto release = [&]()
    {
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            GIODataLocation* location = blocks[i];
            if (!location || location->get_count() > 0 ||
                std::find(blocks.begin(), blocks.begin() + long(i), location) !=
                    blocks.begin() + long(i))
                continue;
            // Calls free_data directly, since free_param reaches a block only through a key.
            free_data(location);
            delete location;
        }
    };
    try
    {
        for (int32_t i = 0; i < count; ++i)
            blocks.push_back(read_data(is));
        is.check();
    }
    catch (...)
    {
        // No key has been given a block yet, so the blocks read before the failure have no other
        // owner.
        release();
        throw;
    }
    for (long i = 0; i < getCount(); ++i)
    {
        IOKey& key = *at(i);
        // An index of -1 or one past the list attaches nothing and raises no error. A null entry
        // from read_data is accepted by set_location.
        if (key.stream_index >= 0 && key.stream_index < count)
            key.set_location(blocks[size_t(key.stream_index)]);
    }
    // Must follow the attachment, when counts show which blocks are in use. If keys took blocks 0
    // and 2 of three, block 1 goes.
    release();
}

bool GIOAnimationTrack::load_data(GIODataLocation*, void*)
{
    return false;
}

GIODataLocation* GIOAnimationTrack::save_data(void*)
{
    return nullptr;
}

void GIOAnimationTrack::free_data(GIODataLocation*) {}

void GIOAnimationTrack::write_data(GIODataLocation*, opstream&) {}

GIODataLocation* GIOAnimationTrack::read_data(ipstream&)
{
    return nullptr;
}

bool GIOAnimationTrack::load_param(GIOAnimatableParameter& key, void* target)
{
    // The test comes first, so load_data is not called with a null block from here.
    return key.get_location() && load_data(key.get_location(), target);
}

bool GIOAnimationTrack::save_param(GIOAnimatableParameter& key, void* source)
{
    GIODataLocation* location = save_data(source);
    // When save_data gives nothing, the key keeps the block it had.
    if (location)
        key.set_location(location);
    return location != nullptr;
}

void GIOAnimationTrack::free_param(GIOAnimatableParameter& key)
{
    // Frees the data only; set_location deletes the block object afterwards, so an override must
    // not delete it.
    if (key.get_location())
        free_data(key.get_location());
}
