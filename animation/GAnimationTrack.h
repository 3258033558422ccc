// Keyed animation tracks and their strategy bases.
//
// A track is a sorted collection of keys (GAnimatableParameter, one per
// frame) that owns one interpolator (how values between keys are made) and
// one implication (how a change of the animated value is carried into the
// keys). The typed tracks of TGAnimationTrack.h fill in the abstract
// operations for each value type.
//
// Call-backs (one list for all tracks), with a Reason_BaseInfo:
//   key_inserted    insert_key              the inserted key
//   key_removed     remove_key, delete_key  the removed key, still alive
//   key_moved       move_key                the moved key
//   track_changed   after each of the three above (same key), and after
//                   remove_all_keys (null key)
//   track_destroyed the track's destructor, first of all (null key)
#pragma once

#include "animation/GAnimatableParameter.h"
#include "base/CallBack.h"
#include "base/GCollection.h"

class GAnimatableObject;

/// Computes track values between keys. Typed bases (TGInterpolator<P>) add
/// `interpolate`. Writes nothing of its own.
class GAnimationInterpolator : public GStreamable
{
public:
    GAnimationInterpolator() = default;
    /// A copy belongs to nobody yet.
    GAnimationInterpolator(const GAnimationInterpolator&) : GStreamable() {}
    GAnimationInterpolator& operator=(const GAnimationInterpolator&) { return *this; }
    ~GAnimationInterpolator() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    /// Set once a track (or an interpolator that wraps another) owns it.
    /// Readers refuse a stream that hands them one that is owned already.
    bool is_owned() const { return m_owned; }
    void set_owned(bool owned) { m_owned = owned; }

    G_DECLARE_META()

private:
    bool m_owned = false;
};

/// Carries the difference between an object's present value and the
/// track's value at a frame into the keys. Typed bases (TGImplication<P>)
/// add `implicate`. Writes nothing of its own.
class GAnimationImplication : public GStreamable
{
public:
    GAnimationImplication() = default;
    GAnimationImplication(const GAnimationImplication&) : GStreamable() {}
    GAnimationImplication& operator=(const GAnimationImplication&) { return *this; }
    ~GAnimationImplication() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    bool is_owned() const { return m_owned; }
    void set_owned(bool owned) { m_owned = owned; }

    G_DECLARE_META()

private:
    bool m_owned = false;
};

/// Reads a pointer to an interpolator (implication) that the caller is to
/// own: null, or a new object of the stream. A record that refers to an
/// object owned already (shared or cyclic data) is refused with
/// InvalidPStream_Exception; objects of other classes read as null.
GAnimationInterpolator* ReadOwnedInterpolator(ipstream& is);
GAnimationImplication* ReadOwnedImplication(ipstream& is);
/// For interpolators that wrap another one (loops): reads the inner one as
/// ReadOwnedInterpolator does, while `outer` counts as owned, so that a
/// record that refers back to it is refused instead of making a cycle.
/// Whether the result is of the right family is the caller's to check.
GAnimationInterpolator* ReadInnerInterpolator(ipstream& is, GAnimationInterpolator& outer);

class GAnimationTrack : public GSortedCollection
{
public:
    /// Animation time of frame f is f in the first video field and f + 0.5
    /// in the second.
    enum Field
    {
        first_field = 0,
        second_field = 1,
    };

    enum Reason
    {
        key_inserted = 0,
        key_removed = 1,
        key_moved = 2,
        track_changed = 3,
        track_destroyed = 4,
    };

    struct Reason_BaseInfo
    {
        GAnimationTrack* track;
        GAnimatableParameter* key;
    };

    /// Takes ownership of both (null allowed).
    GAnimationTrack(GAnimationInterpolator* interpolator, GAnimationImplication* implication);
    /// As above, for object o; the track joins o's track list.
    GAnimationTrack(GAnimatableObject& o, GAnimationInterpolator* interpolator,
                    GAnimationImplication* implication);
    /// Raises track_destroyed, leaves its object, condemns the interpolator
    /// and the implication and destroys the keys.
    ~GAnimationTrack() override;

    /// Tracks have no meta-class; their type record is the one registered
    /// under getTrackNameForTypeInfo_().
    static const type_info& gTypeInfo_;
    const type_info& getTypeInfo_() const override;
    void* cast_to_(const type_info& type) const override;

    /// Byte 0, the sorted-collection record of the keys, the interpolator
    /// and the implication as object pointers.
    void write(opstream& os) override;
    /// Replaces keys, interpolator and implication. Keys out of frame order,
    /// or an interpolator or implication of another value family, make it
    /// throw InvalidPStream_Exception.
    void read(ipstream& is) override;

    /// Puts the key in frame order; a key already at its frame is replaced
    /// and destroyed. Returns the index.
    long v_insert(void* key) override;
    /// Destroys a key (null is ignored).
    void freeItem(void* key) override;
    /// The key's own record.
    void write_item(opstream& os, void* key) override;
    /// Typed tracks make their keys; the base refuses the stream.
    void* read_item(ipstream& is) override;
    /// The address of the key's frame; keys compare by frame.
    const void* keyOf(const void* key) const override;
    int compare(const void* a, const void* b) const override;

    virtual bool is_enabled() const;
    /// Moves the animated property to the value at the frame and field.
    virtual void go_to_frame(long frame, Field field) = 0;
    /// Carries the object's present value at the frame into the keys.
    virtual void implicate_at_frame(long frame) = 0;
    /// The key at the frame, made or updated from the object's present value.
    virtual GAnimatableParameter* set_key_from_object(long frame) = 0;
    virtual GAnimatableParameter* make_key_from_object(long frame) = 0;
    /// Keeps the object's present value while the track has no keys.
    virtual void keep_object_value() = 0;
    /// A new key holding the track's value at the frame; the caller owns it.
    virtual GAnimatableParameter* new_key_at_frame(long frame) = 0;
    /// Destroy the present interpolator (implication) and own the new one.
    virtual void v_set_interpolator(GAnimationInterpolator* interpolator);
    virtual void v_set_implication(GAnimationImplication* implication);
    /// The name of the track's type record; null here.
    virtual const char* getTrackNameForTypeInfo_() const;

    GAnimatableObject* get_object() const { return m_object; }
    GAnimationInterpolator* get_interpolator() const { return m_interpolator; }
    GAnimationImplication* get_implication() const { return m_implication; }
    /// Leaves the present object's list and stores o; joining o's list is
    /// the caller's (o->insert_track).
    void set_object(GAnimatableObject* o);
    void set_interpolator(GAnimationInterpolator* interpolator)
    {
        v_set_interpolator(interpolator);
    }
    void set_implication(GAnimationImplication* implication) { v_set_implication(implication); }

    /// The track owns the key from now on (null is ignored).
    void insert_key(GAnimatableParameter* key);
    /// Takes the key at exactly this frame out and hands it to the caller;
    /// null when there is none.
    GAnimatableParameter* remove_key(long frame);
    bool delete_key(long frame);
    /// Moves the key at `from` to `to`, replacing a key there.
    void move_key(long from, long to);
    GAnimatableParameter* get_key(long frame) const;
    /// Index of the key at exactly this frame, or -1.
    long find_frame(long frame) const;
    /// The key at index i (0 ... count - 1).
    GAnimatableParameter* key_at(long i) const { return static_cast<GAnimatableParameter*>(at(i)); }
    /// Index of the key at the frame (exact set true) or of the last key
    /// before it (-1 when none; exact set false).
    long index_at_or_before(long frame, bool* exact = nullptr) const;
    /// Restores frame order after frames were changed in place and keeps
    /// one key per frame: of two keys on one frame the earlier stays,
    /// except that the last key of the track always does.
    void remove_equal_keys();
    /// The eased parameter (0 ... 1) of the time in the segment from k1 to
    /// k2: uniform acceleration over k1.ease_from, uniform deceleration over
    /// k2.ease_to.
    double get_ease(double time, const GAnimatableParameter& k1,
                    const GAnimatableParameter& k2) const;

    G_DECLARE_CLASS_CALLBACKS()

protected:
    /// Whether an interpolator (implication) is of the track's value
    /// family; typed tracks answer for their own.
    virtual bool accepts_interpolator(const GAnimationInterpolator* interpolator) const;
    virtual bool accepts_implication(const GAnimationImplication* implication) const;
    /// Stable sort of the keys by frame.
    void resort();

private:
    friend class GAnimatableObject;
    void raise(int reason, GAnimatableParameter* key);

    GAnimatableObject* m_object = nullptr;
    GAnimationInterpolator* m_interpolator = nullptr;
    GAnimationImplication* m_implication = nullptr;
};

ipstream& operator>>(ipstream& is, GAnimationTrack& track);
opstream& operator<<(opstream& os, const GAnimationTrack& track);
