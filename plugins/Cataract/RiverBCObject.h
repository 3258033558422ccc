// River collision objects. RiverWaterBCObject is what the waterfall's and
// the rain's share: the water is the plane z = 0 of the river's local
// frame, and the object keeps one CircularWavesOnRiver on the river, added
// without undo while it lives, to which impacts add wave sources. Waves
// draw from a generator of the object's own, seeded per frame from the
// owner's seed, so the emitter's sequence of a frame is the same whether
// the frame is computed or drawn.
//
// RiverBCObject is the waterfall's: particles bounce off the water or,
// slower than the waterfall's terminal velocity, sink into it, and every
// impact of a computation may also throw a splash that the waterfall keeps;
// drawing passes make neither.
#pragma once

#include "plugins/Cataract/psys/BCFrame.h"
#include "plugins/Cataract/psys/PSys.h"

#include "base/GObject.h"

class CircularWavesOnRiver;
class RiverSurface;
class WaterFall2;

/// What the waves of a river object are made of.
struct RiverWaveSettings
{
    float amplitude = 0.25f;
    float phase_speed = 1.0f;
    float length = 1.0f;
    float period = 1.0f;
    /// Life time of a wave source in frames.
    double life_frames = 25.0;
    /// Frames per second of the owner's engine.
    int32_t fps = 25;
    /// The owner's seed, mixed into the waves' generator.
    int32_t seed = 0;
};

class RiverWaterBCObject : public BCObject
{
public:
    /// Adds the waves to the river.
    RiverWaterBCObject(G3D_Object* owner, RiverSurface* river, const RiverWaveSettings& waves);
    /// Takes the waves off the river when it still exists.
    ~RiverWaterBCObject() override;
    RiverWaterBCObject(const RiverWaterBCObject&) = delete;
    RiverWaterBCObject& operator=(const RiverWaterBCObject&) = delete;

    /// Also seeds the generator of the waves for the frame.
    void update_transform(int32_t frame) override;
    int intersect(float distance, const BaseParticle& from, const BaseParticle& to, float& t,
                  vec3f& push_dir, vec3f& normal, int modes) override;
    /// Forgets the wave sources that start after the frame's moment.
    void reset_to_frame(int32_t frame) override;

    /// The waves on the river; null once the river dropped them.
    CircularWavesOnRiver* waves() const { return m_waves.get(); }
    const BCFrame& frame() const { return m_frame; }

protected:
    /// A value in [0, 1) of the object's own generator.
    double draw();
    /// With chance probability (one draw), a wave source under the
    /// particle of the radius, born at time (seconds).
    void offer_wave(float probability, const BaseParticle& particle, float radius, float time);

private:
    TGPointer<RiverSurface> m_river;
    G3D_Object* m_owner;
    BCFrame m_frame;
    TGPointer<CircularWavesOnRiver> m_waves;
    int32_t m_fps = 25;
    int32_t m_seed = 0;
    int32_t m_random = 0;
};

class RiverBCObject : public RiverWaterBCObject
{
public:
    /// Adds the waves to the river; friction and bounce are the caller's.
    RiverBCObject(WaterFall2* owner, RiverSurface* river);

    /// An impact into the water offers a wave and a splash by their
    /// probabilities (not while drawing); true when the particle is slower
    /// than the terminal velocity.
    bool absorbs(float time, BaseParticle& particle, float normal_speed, const vec3f& normal,
                 bool drawing) override;
    /// Forgets the wave sources and splashes from the frame on.
    void reset_to_frame(int32_t frame) override;

private:
    WaterFall2* m_fall;
    float m_sink_speed2 = 0;
};
