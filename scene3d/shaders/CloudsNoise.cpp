/*
 * Makes a two-dimensional colour noise drift and billow with time by moving the point at which the
 * noise is looked up. `deviation` shifts the point along the drift direction, warps it with
 * fractal noise, swings it round a small circle and then hands it to the base class. The blowing
 * parameters come from setters, records or animation tracks, and `setDriftAzimut` keeps the angle
 * and its direction vector in step.
 */
#include "scene3d/shaders/CloudsNoise.h"

#include "animation/MovieController.h"
#include "base/pstream.h"
#include "image/ColorCollections.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"

#include <cmath>

namespace
{
GRTTIObject* BuildCloudsNoise()
{
    return new CloudsNoise;
}
} // namespace

G_IMPLEMENT_META_BUILDER(CloudsNoise, NewColorDeviation2D, &g_h3DModule, &BuildCloudsNoise)

const Vector2D CloudsNoise::clouds_noise_offset(12.347591, 8.2254987);

// The field's name forms both the track member and its name string. `set` is an expression over
// `o` and `key`, so that the azimuth can go through its setter and turn the direction as well; a
// plain assignment would leave the drift heading the old way.
#define CLOUDS_TRACK(field, Param, set)                                                            \
    m_##field##_track(                                                                             \
        *this, "CloudsNoise_m_" #field "_track",                                                   \
        [](const CloudsNoise& o, Param& key) { key.value = o.field; },                             \
        [](CloudsNoise& o, const Param& key) { set; })

CloudsNoise::CloudsNoise(StreamableInit s)
    : NewColorDeviation2D(s),
      CLOUDS_TRACK(drift_velocity, GSUSDoubleAnimatableParameter, o.drift_velocity = key.value),
      CLOUDS_TRACK(deform_ampl, GSUSDoubleAnimatableParameter, o.deform_ampl = key.value),
      CLOUDS_TRACK(drift_azimut, GDoubleAnimatableParameter, o.setDriftAzimut(key.value)),
      CLOUDS_TRACK(deform_freq, GDoubleAnimatableParameter, o.deform_freq = key.value),
      CLOUDS_TRACK(deform_scale, GDoubleAnimatableParameter, o.deform_scale = key.value)
{
    setBlowingDefaultParams();
}

CloudsNoise::CloudsNoise() : CloudsNoise(streamableInit)
{
    // The colour deviation's own defaults: a gradient and a 2-D function.
    NewColorDeviation2D defaults;
    // Copied, because `defaults` is destroyed when this constructor ends.
    m_color_data = new OrderedColorCollection(*defaults.get_color_data());
    replace_noise(new NoiseFunction2D);
}

CloudsNoise::~CloudsNoise()
{
    BeforeDestruction(*this);
}

void CloudsNoise::BeforeDestruction(CloudsNoise& noise)
{
    // Called from the destructor's body, while the object is still a whole `CloudsNoise`; without
    // a guard there is nothing to tell.
    if (CloudsNoiseGuard* guard = CloudsNoiseGuard::Get())
        guard->noise_going(noise);
}

NewNoiseData2D* CloudsNoise::noise_parameters() const
{
    // The cast is unchecked, so a function held here must be a `NoiseFunction2D`, like the one the
    // default constructor installs.
    NoiseFunction* f = get_noise_data();
    return f ? static_cast<NoiseFunction2D*>(f)->parameters2D() : nullptr;
}

void CloudsNoise::setBlowingDefaultParams()
{
    blowing_enable_state = 0;
    drift_velocity = 0.1;
    deform_ampl = 0.15;
    deform_freq = 0.25;
    deform_scale = 1.5;
    // The direction follows the azimuth, as on every other path.
    setDriftAzimut(-M_PI / 2);
}

void CloudsNoise::setDriftAzimut(double azimuth)
{
    drift_azimut = azimuth;
    drift_direction = Vector2D(std::cos(azimuth), std::sin(azimuth));
}

void CloudsNoise::setBlowingParams(float azimuth, float velocity, float amplitude, float frequency,
                                   float scale)
{
    setDriftAzimut(azimuth);
    drift_velocity = velocity;
    deform_ampl = amplitude;
    deform_freq = frequency;
    deform_scale = scale;
}

void CloudsNoise::getBlowingParams(float& azimuth, float& velocity, float& amplitude,
                                   float& frequency, float& scale) const
{
    azimuth = float(drift_azimut);
    velocity = float(drift_velocity);
    amplitude = float(deform_ampl);
    frequency = float(deform_freq);
    scale = float(deform_scale);
}

double CloudsNoise::get_time()
{
    if (!use_global_time)
        return stored_time;
    const MovieController* controller = MovieController::Get();
    return controller ? controller->getCurrentProcTime() : 0.0;
}

double CloudsNoise::deviation(const VectorND& v)
{
    if (!blowing_enable_state)
        return NewColorDeviation2D::deviation(v);
    const Vector2D& O = clouds_noise_offset;
    const Vector2D p(v.x, v.y);
    const double t = getCurrentTime();
    // The drift path at unit velocity. At time 0 it is zero, and so are the warp and the swing
    // below, so the picture starts out as the still noise.
    const Vector2D a = drift_direction * t;
    const Vector2D P = p + a * drift_velocity;
    const double g1 = NoisyEffects::noise(P + O);
    const double m = (g1 + 0.5) * deform_freq;
    const Vector2D B = a * m;
    const Vector2D C = P * deform_scale;
    // The warp is the change in the fractal between C and C + B, and B grows with time. The offset
    // O gives the two axes different noise; without it e1 would equal e2 and points would move
    // along one diagonal only.
    const double e1 = NoisyEffects::fractal(C + O, 2) - NoisyEffects::fractal(C + B + O, 2);
    const double e2 = NoisyEffects::fractal(C, 2) - NoisyEffects::fractal(C + B, 2);
    const Vector2D P1 = P + Vector2D(e2, e1) * deform_ampl;
    const double g2 = NoisyEffects::noise(P1 + O * 2.0);
    // Sets the turning speed. With g2 = 0.2 and a frequency of 0.25, w = (1 − 1.4) · 0.25 = −0.1,
    // so after 10 units of time the point has turned by −1 radian on a circle through P1, whose
    // radius at amplitude 0.15 is 0.03.
    const double w = (1.0 - 2.0 * (g2 + 0.5)) * deform_freq;
    const double t2 = getCurrentTime();
    const Vector2D P2 =
        P1 + Vector2D(1.0 - std::cos(t2 * w), std::sin(t2 * w)) * (deform_ampl * g2);
    return NewColorDeviation2D::deviation(P2);
}

void CloudsNoise::write(opstream& os)
{
    os.writeByte(1);
    NewColorDeviation::write(os);
    os.writeByte(blowing_enable_state);
    os << drift_azimut << drift_velocity << deform_ampl << deform_freq << drift_direction
       << deform_scale;
    os << m_drift_azimut_track << m_drift_velocity_track << m_deform_ampl_track
       << m_deform_freq_track << m_deform_scale_track;
}

void CloudsNoise::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    NewColorDeviation::read(is);
    blowing_enable_state = is.readByte();
    is >> drift_azimut >> drift_velocity >> deform_ampl >> deform_freq >> drift_direction >>
        deform_scale;
    // Only the velocity and the amplitude are rescaled; the angle, frequency and deformation scale
    // are kept as stored.
    drift_velocity *= GSUSInfo::InputScale();
    deform_ampl *= GSUSInfo::InputScale();
    if (v >= 1)
        read_tracks(is);
}

void CloudsNoise::read_tracks(ipstream& is)
{
    is >> m_drift_azimut_track >> m_drift_velocity_track >> m_deform_ampl_track >>
        m_deform_freq_track >> m_deform_scale_track;
}

void CloudsNoise::old_read(ipstream& is)
{
    // No blowing fields are read, so they keep the values they had, which on a new object means
    // blowing is off.
    NewColorDeviation::read(is);
}
