// A typed track bound to one property of its owner: a key reaches the owner
// through a setter, and new keys take the owner's value through a getter.
// The track's type record is its name, as "FogShader_m_color_track"; its
// stream record is the typed track's own.
//
// Accessors come either as two functions over the key (for values that
// round or copy in their own way) or as TrackAccessors<Get, Set>, where
// each of Get and Set is a member function or a data member of the owner;
// values pass with the plain conversion between the two types.
#pragma once

#include "animation/TGAnimationTrack.h"

#include <type_traits>

/// A getter and a setter of an owner, named at compile time.
template <auto Get, auto Set> struct TrackAccessors
{
};

/// Track is a typed track (GDoubleAnimationTrack, GFColorAnimationTrack,
/// ...). The owner is the object the track joins; the track writes and
/// reads it only while attached to it, so a track that was detached, or
/// whose owner is gone, does nothing.
template <class Track, class Owner> class OwnerBoundTrack : public Track
{
public:
    using Key = typename Track::KeyType;
    using Value = decltype(Key::value);
    /// Copies the owner's value into the key.
    typedef void (*Take)(const Owner&, Key&);
    /// Makes the key's value the owner's.
    typedef void (*Apply)(Owner&, const Key&);

    OwnerBoundTrack(Owner& owner, const char* name, Take take, Apply apply)
        : Track(static_cast<GAnimatableObject&>(owner)), m_owner(owner), m_name(name), m_take(take),
          m_apply(apply)
    {
    }
    template <auto Get, auto Set>
    OwnerBoundTrack(Owner& owner, const char* name, TrackAccessors<Get, Set>)
        : OwnerBoundTrack(owner, name, &TakeThrough<Get>, &ApplyThrough<Set>)
    {
    }

    const char* getTrackNameForTypeInfo_() const override { return m_name; }
    void apply_to_object(const Key& key) override
    {
        if (this->get_object())
            m_apply(m_owner, key);
    }
    void read_from_object(Key& key) override
    {
        if (this->get_object())
            m_take(m_owner, key);
    }

private:
    template <auto Get> static void TakeThrough(const Owner& owner, Key& key)
    {
        if constexpr (std::is_member_function_pointer_v<decltype(Get)>)
            key.value = static_cast<Value>((owner.*Get)());
        else
            key.value = static_cast<Value>(owner.*Get);
    }
    template <auto Set> static void ApplyThrough(Owner& owner, const Key& key)
    {
        if constexpr (std::is_member_function_pointer_v<decltype(Set)>)
            (owner.*Set)(key.value);
        else
            owner.*Set = static_cast<std::remove_reference_t<decltype(owner.*Set)>>(key.value);
    }

    Owner& m_owner;
    const char* m_name;
    Take m_take;
    Apply m_apply;
};
