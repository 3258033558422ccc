// RiverBCObject: a waterfall's river as a collision object. The water is
// the plane z = 0 of the river's local frame; particles bounce off it or,
// slower than the waterfall's terminal velocity, sink into it. Every impact
// of a computation may start circular waves on the river and may throw a
// splash that the waterfall keeps; drawing passes make neither. The waves
// are one CircularWavesOnRiver added to the river, without undo, while the
// object lives.
//
// Waves and splashes draw from a generator of their own, seeded per frame
// from the waterfall's seed, so the emitter's sequence of a frame is the
// same whether the frame is computed or drawn.
#pragma once

#include "psys/BCFrame.h"
#include "psys/PSys.h"

#include "base/GObject.h"

class CircularWavesOnRiver;
class RiverSurface;
class WaterFall2;

class RiverBCObject : public BCObject
{
public:
    /// Adds the waves to the river; friction and bounce are the caller's.
    RiverBCObject(WaterFall2* owner, RiverSurface* river);
    /// Takes the waves off the river when it still exists.
    ~RiverBCObject() override;
    RiverBCObject(const RiverBCObject&) = delete;
    RiverBCObject& operator=(const RiverBCObject&) = delete;

    /// Also seeds the generator of waves and splashes for the frame.
    void update_transform(int32_t frame) override;
    int intersect(float distance, const BaseParticle& from, const BaseParticle& to, float& t,
                  vec3f& push_dir, vec3f& normal, int modes) override;
    /// An impact into the water offers a wave and a splash by their
    /// probabilities (not while drawing); true when the particle is slower
    /// than the terminal velocity.
    bool absorbs(float time, BaseParticle& particle, float normal_speed, const vec3f& normal,
                 bool drawing) override;
    /// Forgets the wave sources and splashes from the frame on.
    void reset_to_frame(int32_t frame) override;

    /// The waves on the river; null once the river dropped them.
    CircularWavesOnRiver* waves() const { return m_waves.get(); }
    const BCFrame& frame() const { return m_frame; }

private:
    /// A value in [0, 1) of the object's own generator.
    double draw();

    TGPointer<RiverSurface> m_river;
    WaterFall2* m_owner;
    BCFrame m_frame;
    TGPointer<CircularWavesOnRiver> m_waves;
    float m_sink_speed2 = 0;
    int32_t m_random = 0;
};
