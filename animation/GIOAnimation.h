// Data-block animation. Keys do not hold values: each refers to a shared,
// reference-counted block of data (a GIODataLocation) that a derived track
// knows how to make, load, store and free; derived interpolators blend
// blocks. The classes here give the mechanism and no data.
#pragma once

#include "animation/LoopInterpolator.h"
#include "animation/TGAnimationTrack.h"
#include "base/GObject.h"

class GIOAnimationTrack;

/// A block of data shared by keys. Derived classes carry the data.
class GIODataLocation
{
public:
    explicit GIODataLocation(GIOAnimationTrack* track = nullptr);
    /// A copy belongs to the same track and to no key yet (count 0).
    GIODataLocation(const GIODataLocation& o);
    /// Takes o's track; the count stays this block's own.
    GIODataLocation& operator=(const GIODataLocation& o);
    virtual ~GIODataLocation();

    /// The owning track; null once it is destroyed.
    GIOAnimationTrack* get_track() const;
    /// The number of keys that refer to the block.
    int get_count() const { return m_count; }
    int increment() { return ++m_count; }
    int decrement() { return --m_count; }

private:
    TGPointer<GIOAnimationTrack> m_track;
    int m_count = 0;
};

/// A key that refers to a block (or to none).
class GIOAnimatableParameter : public GAnimatableParameter
{
public:
    explicit GIOAnimatableParameter(long frame = 0, GIODataLocation* location = nullptr);
    /// Frame, settings, stream index and location (counted).
    GIOAnimatableParameter(const GIOAnimatableParameter& o);
    GIOAnimatableParameter& operator=(const GIOAnimatableParameter& o);
    /// Lets go of the block.
    ~GIOAnimatableParameter() override;

    GAnimatableParameter* copy() const override;
    /// Byte, key record, stream index; the location is attached by the track.
    void read(ipstream& is) override;
    /// Byte 0, the key record, the stream index (32 bits).
    void write(opstream& os) const override;

    GIODataLocation* get_location() const { return m_location; }
    /// Refers to `location` (null allowed). A block that loses its last key
    /// is freed by its track (while the track exists) and destroyed.
    void set_location(GIODataLocation* location);

    /// The position of the key's block in the block list of a track's
    /// stream; -1 for none.
    int stream_index = -1;

private:
    GIODataLocation* m_location = nullptr;
};

typedef TGAnimationTrack<GIOAnimatableParameter> GIOTrackBase;

class GIOInterpolator : public TGInterpolator<GIOAnimatableParameter>
{
public:
    G_DECLARE_META()
};

class GIOImplication : public TGImplication<GIOAnimatableParameter>
{
public:
    G_DECLARE_META()
};

/// The whole key at or before the time, block included.
class GIOStepInterpolator : public GIOInterpolator
{
public:
    bool interpolate(double time, GIOTrackBase& track, int index,
                     GIOAnimatableParameter& out) override;
    G_DECLARE_META()
};

extern template class TGLoopInterpolator<GIOInterpolator, GIOAnimatableParameter>;

/// Repeats the keyed range forever; between keys it asks its inner
/// interpolator (owned; without one it steps). A hit on a key at a whole
/// frame takes only the key's block.
class GIOLoopInterpolator : public TGLoopInterpolator<GIOInterpolator, GIOAnimatableParameter>
{
public:
    using TGLoopInterpolator::TGLoopInterpolator;
    G_DECLARE_META()

protected:
    void take_key(GIOAnimatableParameter& out, const GIOAnimatableParameter& key) override;
};

/// Between two keys of one block that block; between different blocks
/// what interpolate_data makes (nothing here, so the result is false).
class GIOLinearInterpolator : public GIOInterpolator
{
public:
    bool interpolate(double time, GIOTrackBase& track, int index,
                     GIOAnimatableParameter& out) override;
    /// A new block between the blocks of keys a and b at the time; null here.
    virtual GIODataLocation* interpolate_data(double time, GIOAnimationTrack& track,
                                              GIOAnimatableParameter* a, GIOAnimatableParameter* b);
    G_DECLARE_META()
};

/// As the linear one, with the keys before and after the segment (null
/// where there is none or it has no block).
class GIOSplineInterpolator : public GIOInterpolator
{
public:
    bool interpolate(double time, GIOTrackBase& track, int index,
                     GIOAnimatableParameter& out) override;
    virtual GIODataLocation* interpolate_data(double time, GIOAnimationTrack& track,
                                              GIOAnimatableParameter* previous,
                                              GIOAnimatableParameter* a, GIOAnimatableParameter* b,
                                              GIOAnimatableParameter* next);
    G_DECLARE_META()
};

/// A track of keys with data blocks. Derived tracks fill in the data hooks.
/// While this class's destructor destroys the keys, blocks that lose their
/// last key reach this class's own free_param/free_data only: a derived
/// track that frees data in free_data empties the keys in its own
/// destructor (remove_all_keys).
class GIOAnimationTrack : public GIOTrackBase
{
public:
    /// Owns both (null allowed).
    explicit GIOAnimationTrack(TGInterpolator<GIOAnimatableParameter>* interpolator = nullptr,
                               TGImplication<GIOAnimatableParameter>* implication = nullptr);
    GIOAnimationTrack(GAnimatableObject& o, TGInterpolator<GIOAnimatableParameter>* interpolator,
                      TGImplication<GIOAnimatableParameter>* implication);
    ~GIOAnimationTrack() override;

    /// The type record registered under "GIOAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;

    /// Byte 0, the typed track's record (keys with the positions of their
    /// blocks), then the block count and each block by write_data.
    void write(opstream& os) override;
    /// Replaces keys and blocks. A block count above the number of keys is
    /// refused with InvalidPStream_Exception; blocks no key refers to are
    /// freed.
    void read(ipstream& is) override;

    // Data hooks: nothing here.
    virtual bool load_data(GIODataLocation* location, void* target);
    virtual GIODataLocation* save_data(void* source);
    virtual void free_data(GIODataLocation* location);
    virtual void write_data(GIODataLocation* location, opstream& os);
    virtual GIODataLocation* read_data(ipstream& is);
    /// load_data of the key's block; false without one.
    virtual bool load_param(GIOAnimatableParameter& key, void* target);
    /// A block from save_data becomes the key's; false when none came.
    virtual bool save_param(GIOAnimatableParameter& key, void* source);
    /// free_data of the key's block.
    virtual void free_param(GIOAnimatableParameter& key);
};
