/*
 * Wave shape, timing and seed are read from the rain once, at construction, while probability and
 * radius are read from it at each contact, so the rain must outlive this object.
 */
#include "plugins/Ziva/ZivaRiverBCObject.h"

#include "plugins/Ziva/Ziva.h"

namespace
{
RiverWaveSettings RainWaves(const Ziva& z)
{
    RiverWaveSettings s;
    s.amplitude = z.m_wave_amplitude;
    s.phase_speed = z.m_wave_phase_speed;
    s.length = z.m_wave_length;
    s.period = z.m_wave_period;
    // Seconds become frames: a life of 2 at 25 frames a second gives 50.
    s.life_frames = double(z.m_psys.fps) * z.m_wave_life_time;
    s.fps = z.m_psys.fps;
    s.seed = z.m_seed;
    return s;
}
} // namespace

ZivaRiverBCObject::ZivaRiverBCObject(Ziva* owner, RiverSurface* river)
    : RiverWaterBCObject(owner, river, RainWaves(*owner)), m_rain(owner)
{
    absorbing = true;
}

bool ZivaRiverBCObject::absorbs(float time, BaseParticle& particle, float normal_speed,
                                const vec3f&, bool drawing)
{
    // Negative means moving towards the water; a radius factor of 2 and a drop of size 0.5 offer a
    // wave of radius 1.
    if (!drawing && normal_speed < 0)
        offer_wave(m_rain->m_wave_probability, particle, m_rain->m_wave_radius * particle.size,
                   time);
    return true;
}
