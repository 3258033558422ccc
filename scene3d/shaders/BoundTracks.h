// A typed track bound to a field of its owner: keys are applied through a
// setter and new keys take the owner's value. The track is named for the
// owner and field, as "CloudsNoise_m_drift_velocity_track".
#pragma once

#include "animation/GAnimatableObject.h"

template <class Track, class Param, class Owner> class BoundTrack : public Track
{
public:
    typedef void (*Apply)(Owner&, const Param&);
    typedef void (*Take)(const Owner&, Param&);
    BoundTrack(Owner& owner, const char* name, Take take, Apply apply)
        : Track(static_cast<GAnimatableObject&>(owner)), m_owner(owner), m_name(name),
          m_take(take), m_apply(apply)
    {
    }
    const char* getTrackNameForTypeInfo_() const override { return m_name; }
    void apply_to_object(const Param& key) override { m_apply(m_owner, key); }
    void read_from_object(Param& key) override { m_take(m_owner, key); }

private:
    Owner& m_owner;
    const char* m_name;
    Take m_take;
    Apply m_apply;
};
