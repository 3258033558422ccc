// Tracks of a light's plain parameters: a double through the light's getter
// and setter, and a colour stored as bytes and animated as floats.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "image/Colors.h"

/// A double parameter of a light.
template <class Light> class LightDoubleTrack : public GDoubleAnimationTrack
{
public:
    typedef void (Light::*Setter)(double);
    typedef double (Light::*Getter)() const;
    LightDoubleTrack(Light& owner, const char* name, Setter set, Getter get)
        : GDoubleAnimationTrack(owner), m_owner(owner), m_name(name), m_set(set), m_get(get)
    {
    }
    const char* getTrackNameForTypeInfo_() const override { return m_name; }
    void apply_to_object(const GDoubleAnimatableParameter& key) override
    {
        (m_owner.*m_set)(key.value);
    }
    void read_from_object(GDoubleAnimatableParameter& key) override
    {
        key.value = (m_owner.*m_get)();
    }

private:
    Light& m_owner;
    const char* m_name;
    Setter m_set;
    Getter m_get;
};

/// A colour of a light (stored as bytes, animated as floats).
template <class Light> class LightColorTrack : public GFColorAnimationTrack
{
public:
    LightColorTrack(Light& owner, const char* name, RGB_Color Light::*field)
        : GFColorAnimationTrack(owner), m_owner(owner), m_name(name), m_field(field)
    {
    }
    const char* getTrackNameForTypeInfo_() const override { return m_name; }
    void apply_to_object(const GFColorAnimatableParameter& key) override
    {
        m_owner.*m_field = RGB_Color(key.value);
    }
    void read_from_object(GFColorAnimatableParameter& key) override
    {
        key.value = GFColor(m_owner.*m_field);
    }

private:
    Light& m_owner;
    const char* m_name;
    RGB_Color Light::*m_field;
};
