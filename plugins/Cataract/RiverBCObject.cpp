/*
 * Makes a river's surface a collision object of the particle engine, where falling particles raise
 * circular waves, throw splashes or are absorbed. The constructor adds one set of waves to the
 * river and the destructor takes it off again. update_transform must run for a frame before the
 * other calls, since it sets both the river's local frame, in which the water is the plane z = 0,
 * and the random sequence. The base class handles the river and its waves; the derived one adds
 * the waterfall's splashes and absorption.
 */
#include "plugins/Cataract/RiverBCObject.h"

#include "plugins/Cataract/WaterFall2.h"

#include "math/Math.h"
#include "math/Vector2D.h"
#include "plugins/Vevuz/AddRemPerturbationCommand.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"

#include <cmath>

namespace
{
/// The relaxation period of the waves, in frames: they never settle.
constexpr int kRiverRelaxFrames = 1410065408;
/// The restitution of a splash thrown off the water.
constexpr float kSplashRestitution = 0.9f;
/// Keeps the waves' and splashes' sequence apart from the emitter's.
constexpr uint32_t kRiverSeedMix = 0x9e3779b9u;

void RiverRunPerturbationCommand(bool add, RiverSurface* river, CircularWavesOnRiver* waves)
{
    auto* command = new AddRemPerturbationCommand(add);
    command->SetEnableUndo(false);
    command->set_mask(0);
    command->set_object(river);
    command->set_property(waves);
    command->Do();
}

RiverWaveSettings WaterfallWaves(const WaterFall2& w)
{
    RiverWaveSettings s;
    s.amplitude = w.m_wave_amplitude;
    s.phase_speed = w.m_wave_phase_speed;
    s.length = w.m_wave_length;
    s.period = w.m_wave_period;
    // Seconds become frames: 1.5 at 30 frames per second gives 45.
    s.life_frames = double(w.m_psys.fps) * w.m_wave_life_time;
    s.fps = w.m_psys.fps;
    s.seed = w.m_psg.m_seed;
    return s;
}
} // namespace

RiverWaterBCObject::RiverWaterBCObject(G3D_Object* owner, RiverSurface* river,
                                       const RiverWaveSettings& settings)
    : m_river(river), m_owner(owner), m_fps(settings.fps), m_seed(settings.seed)
{
    auto* waves =
        new CircularWavesOnRiver(settings.amplitude, settings.phase_speed, settings.length,
                                 int(settings.period), kRiverRelaxFrames, 0);
    m_waves = waves;
    RiverRunPerturbationCommand(true, river, waves);
    // Read back through the guarded pointer, as the waves are set up only if they outlived the
    // command.
    if (CircularWavesOnRiver* w = m_waves.get())
    {
        w->set_what_from(RiverPerturbations::kSuppliedItems);
        w->set_on_off(1);
        w->set_life_time(settings.life_frames);
    }
}

RiverWaterBCObject::~RiverWaterBCObject()
{
    // The river or the waves may be gone by now, or the waves may belong to another river; then
    // there is nothing to take off.
    if (RiverSurface* river = m_river.get())
        if (CircularWavesOnRiver* w = m_waves.get(); w && w->get_owner() == river)
            RiverRunPerturbationCommand(false, river, w);
    m_river.reset();
}

void RiverWaterBCObject::update_transform(int32_t frame)
{
    if (RiverSurface* river = m_river.get())
        m_frame.update(*m_owner, *river);
    // The sequence depends only on frame and seed, so a frame computed again draws the same
    // numbers. Unsigned arithmetic lets the cube wrap without undefined behaviour; frame 2 with
    // seed 5 gives 13 before the mix.
    const uint32_t f = uint32_t(frame);
    m_random = int32_t((f * f * f + uint32_t(m_seed)) ^ kRiverSeedMix);
}

double RiverWaterBCObject::draw()
{
    m_random = int32_t(Math::RandomStep(m_random));
    // The quotient stays below 1, so a probability of 1 passes every draw.
    return double(m_random) / 2147483648.0;
}

void RiverWaterBCObject::offer_wave(float probability, const BaseParticle& particle, float radius,
                                    float time)
{
    CircularWavesOnRiver* w = m_waves.get();
    // The draw comes first in the condition, so the sequence advances even when the waves are
    // gone.
    if (probability >= draw() && w)
    {
        const Vector3D at = m_frame.local(particle.pos);
        w->add_ptb_item(Vector2D(at.x, at.y), radius, double(m_fps) * time);
    }
}

int RiverWaterBCObject::intersect(float distance, const BaseParticle& from, const BaseParticle& to,
                                  float& t, vec3f& push_dir, vec3f& normal, int modes)
{
    if (!m_river.get())
        return kBCNothing;
    const double b = m_frame.local(to.pos).z;
    if ((modes & kBCSeekContact) && b >= 0 && b < distance)
    {
        // For a contact t is the height above the water, while for a crossing it is the fraction
        // of the step.
        t = float(b);
        push_dir = normal = m_frame.up;
        return kBCContact;
    }
    if (!(modes & kBCSeekCrossing))
        return kBCNothing;
    const double a = m_frame.local(from.pos).z;
    // Only a downward passage counts. A step lying wholly in the surface is left out too, as a - b
    // would be zero below.
    if (a < 0 || b > 0 || (a == 0 && b == 0))
        return kBCNothing;
    // From height 3 to -1 this gives 3 / 4 = 0.75 of the step.
    t = float(a / (a - b));
    push_dir = normal = m_frame.up;
    return kBCCrossing;
}

void RiverWaterBCObject::reset_to_frame(int32_t frame)
{
    // An impact at the very end of the frame before (a drop reaching the
    // water as the step ends) was made by that frame, which the restart
    // keeps: only sources that start after the frame's moment go.
    if (CircularWavesOnRiver* w = m_waves.get())
        w->remove_perturbations(std::nextafter(double(frame), HUGE_VAL));
}

RiverBCObject::RiverBCObject(WaterFall2* owner, RiverSurface* river)
    : RiverWaterBCObject(owner, river, WaterfallWaves(*owner)), m_fall(owner)
{
    // Squared once here, so absorbs can compare squared speeds without a root.
    m_sink_speed2 = owner->m_terminal_velocity * owner->m_terminal_velocity;
}

bool RiverBCObject::absorbs(float time, BaseParticle& particle, float normal_speed,
                            const vec3f& normal, bool drawing)
{
    // Only a particle moving into the water makes waves and splashes. A normal speed of -10 adds
    // 19 along the normal, so the splash leaves at 9 with its sideways motion kept.
    if (!drawing && normal_speed < 0)
    {
        offer_wave(m_fall->m_wave_probability, particle, m_fall->m_wave_radius * particle.size,
                   time);
        if (m_fall->m_splash_probability >= draw())
            m_fall->add_splash(time, particle.pos,
                               particle.vel - normal * ((1 + kSplashRestitution) * normal_speed));
    }
    // A particle moving away from the water is kept however slow it is; otherwise one slower than
    // the terminal velocity is absorbed.
    if (normal_speed > 0)
        return false;
    return dot(particle.vel, particle.vel) < m_sink_speed2;
}

void RiverBCObject::reset_to_frame(int32_t frame)
{
    RiverWaterBCObject::reset_to_frame(frame);
    m_fall->remove_splashes(frame);
}
