// Tracks of shader parameters: a key is applied through the shader's
// setter and new keys read the shader's value.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"

// Binds one numeric parameter of a shader to an animation track through two plain function
// pointers, so the accessors can hold no state and are handed the owner on each call. The track
// refers to its owner without owning it: the owner has to live as long as the track, as it does
// when the track is one of its members.
template <class Owner> class ShaderDoubleTrack : public GDoubleAnimationTrack
{
public:
    typedef double (*Getter)(const Owner&);
    typedef void (*Setter)(Owner&, double);
    ShaderDoubleTrack(Owner& owner, const char* name, Getter get, Setter set)
        : GDoubleAnimationTrack(owner), m_owner(owner), m_name(name), m_get(get), m_set(set)
    {
    }
    const char* getTrackNameForTypeInfo_() const override { return m_name; }
    void apply_to_object(const GDoubleAnimatableParameter& key) override { m_set(m_owner, key.value); }
    void read_from_object(GDoubleAnimatableParameter& key) override { key.value = m_get(m_owner); }

private:
    Owner& m_owner;
    // Only the pointer is kept, so the text has to outlive the track, as a string literal does.
    const char* m_name;
    Getter m_get;
    Setter m_set;
};

template <class Owner> class ShaderColorTrack : public GFColorAnimationTrack
{
public:
    typedef GFColor (*Getter)(const Owner&);
    typedef void (*Setter)(Owner&, const GFColor&);
    ShaderColorTrack(Owner& owner, const char* name, Getter get, Setter set)
        : GFColorAnimationTrack(owner), m_owner(owner), m_name(name), m_get(get), m_set(set)
    {
    }
    const char* getTrackNameForTypeInfo_() const override { return m_name; }
    void apply_to_object(const GFColorAnimatableParameter& key) override { m_set(m_owner, key.value); }
    void read_from_object(GFColorAnimatableParameter& key) override { key.value = m_get(m_owner); }

private:
    Owner& m_owner;
    const char* m_name;
    Getter m_get;
    Setter m_set;
};
