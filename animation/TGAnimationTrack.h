// Typed keys, interpolators, implications and tracks.
//
// A value family supplies a key class P (derived from GAnimatableParameter,
// constructible from a frame), interpolator and implication bases derived
// from TGInterpolator<P> and TGImplication<P>, and a concrete track derived
// from TGAnimationTrack<P> that installs its default interpolator and
// implication and answers its type name. A property track of a scene
// object derives from the concrete track and overrides
// getTrackNameForTypeInfo_, apply_to_object and read_from_object.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GAnimationTrack.h"
#include "base/pstream.h"

#include <algorithm>

template <class P> class TGAnimationTrack;

/// Interpolation contract: `index` is the position of the last key at or
/// before the time (-1 before the first key); exact hits at whole frames
/// never come here. The value goes into `out` and `out.frame` becomes the
/// time truncated toward zero. False only when the track has no keys.
template <class P> class TGInterpolator : public GAnimationInterpolator
{
public:
    virtual bool interpolate(double time, TGAnimationTrack<P>& track, int index, P& out) = 0;
};

/// Changes the keys so that the track follows the change from
/// `interpolated` (the track's value at a frame) to `current` (the object's
/// present value).
template <class P> class TGImplication : public GAnimationImplication
{
public:
    virtual void implicate(TGAnimationTrack<P>& track, const P& interpolated, const P& current) = 0;
};

/// A key with a value of type T, streamed with T's own stream operators.
template <class T> class TGAnimatableParameter : public GAnimatableParameter
{
public:
    explicit TGAnimatableParameter(long frame = 0) : GAnimatableParameter(frame), value() {}
    TGAnimatableParameter(long frame, const T& v) : GAnimatableParameter(frame), value(v) {}
    TGAnimatableParameter(const TGAnimatableParameter&) = default;
    TGAnimatableParameter& operator=(const TGAnimatableParameter&) = default;
    ~TGAnimatableParameter() override = default;

    GAnimatableParameter* copy() const override { return new TGAnimatableParameter(*this); }
    void read(ipstream& is) override
    {
        is.readByte();
        GAnimatableParameter::read(is);
        is >> value;
    }
    void write(opstream& os) const override
    {
        os.writeByte(0);
        GAnimatableParameter::write(os);
        os << value;
    }

    T value;
};

template <class P> class TGAnimationTrack : public GAnimationTrack
{
public:
    /// The key class.
    using KeyType = P;

    TGAnimationTrack(GAnimationInterpolator* interpolator, GAnimationImplication* implication)
        : GAnimationTrack(interpolator, implication)
    {
    }
    TGAnimationTrack(GAnimatableObject& o, GAnimationInterpolator* interpolator,
                     GAnimationImplication* implication)
        : GAnimationTrack(o, interpolator, implication)
    {
    }
    ~TGAnimationTrack() override { delete_pending_key(); }

    /// The key at index i (0 ... count - 1).
    P* at(long i) const { return static_cast<P*>(key_at(i)); }
    P* operator[](long i) const { return at(i); }
    /// The key at exactly this frame, or null.
    P* get_typed_key(long frame) const { return static_cast<P*>(get_key(frame)); }
    /// The object's value from before the first key, while there are none.
    P* get_pending_key() const { return m_pendingKey; }

    void read(ipstream& is) override
    {
        is.readByte();
        GAnimationTrack::read(is);
    }
    void write(opstream& os) override
    {
        os.writeByte(0);
        GAnimationTrack::write(os);
    }
    void write_item(opstream& os, void* key) override { key_of(key)->write(os); }
    void* read_item(ipstream& is) override
    {
        P* key = new P(0);
        try
        {
            key->read(is);
        }
        catch (...)
        {
            delete key;
            throw;
        }
        return static_cast<GAnimatableParameter*>(key);
    }

    void go_to_frame(long frame, Field field) override
    {
        if (!is_enabled() || isEmpty())
            return;
        P key(0);
        if (get_parameter_for_frame(frame, key, field))
            apply_to_object(key);
    }

    void implicate_at_frame(long frame) override
    {
        TGImplication<P>* implication = typed_implication();
        if (!implication)
            return;
        P interpolated(0);
        if (!get_parameter_for_frame(frame, interpolated, first_field))
            return;
        P current(frame);
        if (get_from_object(current))
            implication->implicate(*this, interpolated, current);
    }

    GAnimatableParameter* set_key_from_object(long frame) override
    {
        if (P* key = get_typed_key(frame))
        {
            get_from_object(*key);
            return key;
        }
        // The value from before the animation becomes the key at frame 0.
        if (isEmpty() && m_pendingKey && frame != 0)
        {
            P* pending = m_pendingKey;
            m_pendingKey = nullptr;
            insert_key(pending);
        }
        return new_key_from_object(frame);
    }

    GAnimatableParameter* make_key_from_object(long frame) override
    {
        if (P* key = get_typed_key(frame))
        {
            get_from_object(*key);
            return key;
        }
        return new_key_from_object(frame);
    }

    void keep_object_value() override
    {
        if (!isEmpty() || !get_object())
            return;
        if (!m_pendingKey)
            m_pendingKey = new P(0);
        if (!get_from_object(*m_pendingKey))
        {
            delete m_pendingKey;
            m_pendingKey = nullptr;
        }
    }

    GAnimatableParameter* new_key_at_frame(long frame) override
    {
        P* key = new P(frame);
        get_parameter_for_frame(frame, *key, first_field);
        return key;
    }

    /// Destroys every key and the pending key; raises track_changed.
    virtual void remove_all_keys()
    {
        empty();
        delete_pending_key();
        Reason_BaseInfo info{this, nullptr};
        EvokeCallback(track_changed, &info);
    }
    /// Writes the key's value into the animated property; nothing here.
    virtual void apply_to_object(const P& key) {}
    /// False without an object; otherwise read_from_object and true.
    virtual bool get_from_object(P& key)
    {
        if (!get_object())
            return false;
        read_from_object(key);
        return true;
    }
    /// The track's value at the frame and field: an exact key in the first
    /// field, the interpolator's value otherwise, the object's present value
    /// when there are no keys.
    virtual bool get_parameter_for_frame(long frame, P& out, Field field)
    {
        if (isEmpty())
        {
            out.frame = ClampToFrame(frame);
            return get_from_object(out);
        }
        bool exact = false;
        long index = index_at_or_before(frame, &exact);
        if (exact && field == first_field)
        {
            out = *at(index);
            return true;
        }
        double time = double(frame) + (field == second_field ? 0.5 : 0.0);
        TGInterpolator<P>* interpolator = typed_interpolator();
        return interpolator && interpolator->interpolate(time, *this, int(index), out);
    }
    /// Copies the property's present value into key.value; nothing here.
    virtual void read_from_object(P& key) {}

    TGInterpolator<P>* typed_interpolator() const
    {
        return dynamic_cast<TGInterpolator<P>*>(get_interpolator());
    }
    TGImplication<P>* typed_implication() const
    {
        return dynamic_cast<TGImplication<P>*>(get_implication());
    }

protected:
    /// Destroys the pending key (for tracks whose destructors must free
    /// their keys before the base does).
    void delete_pending_key()
    {
        delete m_pendingKey;
        m_pendingKey = nullptr;
    }
    bool accepts_interpolator(const GAnimationInterpolator* interpolator) const override
    {
        return dynamic_cast<const TGInterpolator<P>*>(interpolator) != nullptr;
    }
    bool accepts_implication(const GAnimationImplication* implication) const override
    {
        return dynamic_cast<const TGImplication<P>*>(implication) != nullptr;
    }

private:
    static P* key_of(void* item)
    {
        return static_cast<P*>(static_cast<GAnimatableParameter*>(item));
    }

    P* new_key_from_object(long frame)
    {
        P* key = new P(frame);
        if (!get_from_object(*key))
        {
            delete key;
            return nullptr;
        }
        insert_key(key);
        return key;
    }

    P* m_pendingKey = nullptr;
};
