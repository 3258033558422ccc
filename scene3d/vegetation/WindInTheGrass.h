// Wind in the grass: what a meadow's blades ask to know how to bend.
// WindInTheGrass holds the amplitudes, a steady wind given by azimuth and
// strength, an on-switch and its own clock; it bends nothing.
// LightBreezeInTheGrass adds a moving field of circular waves whose slope
// at a blade's place turns the blade and tilts the ground's normal under
// it, so that gusts travel across the meadow. Each renderer keeps its own
// field in its local storage: rendering threads never share one.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "math/Vector2D.h"
#include "render/GRenderer.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

class SurfaceLocalParameters;
class Vector3D;

class WindInTheGrass : public GStreamable, public GAnimatableObject
{
public:
    static constexpr uint8_t version = 1;

    WindInTheGrass();
    ~WindInTheGrass() override;
    WindInTheGrass(const WindInTheGrass&) = delete;
    WindInTheGrass& operator=(const WindInTheGrass&) = delete;

    /// The steady wind made again from the azimuth and the strength.
    virtual void reset_wind_field();
    /// Turns a blade's sideways direction; the base leaves it.
    virtual void deflect_blade(GRenderer& renderer, SurfaceLocalParameters& surface,
                               Vector3D& direction);
    /// Tilts the surface's normal; the base leaves it.
    virtual void deflect_normal(GRenderer& renderer, SurfaceLocalParameters& surface);
    /// The animation's current time, or the wind's own.
    virtual double get_time();
    virtual void set_local_time(double t)
    {
        local_time = t;
        global_time = 0;
    }
    /// While on, get_time is the animation's time; else the local time.
    bool uses_global_time() const { return global_time != 0; }
    void use_global_time(bool on) { global_time = on ? 1 : 0; }
    /// The local time, which an animated preview plays.
    double& local_time_value() { return local_time; }

    double get_blade_amplitude() const { return blade_amplitude; }
    void set_blade_amplitude(double a) { blade_amplitude = a; }
    double get_normal_amplitude() const { return normal_amplitude; }
    void set_normal_amplitude(double a) { normal_amplitude = a; }
    double get_azimuth() const { return azimuth; }
    void set_azimuth(double a) { azimuth = a; }
    double get_bias() const { return bias; }
    void set_bias(double b) { bias = b; }
    bool is_on() const { return on != 0; }
    void switch_on(bool flag) { on = flag ? 1 : 0; }
    const Vector2D& get_constant_wind() const { return constant_wind; }
    GDoubleAnimationTrack& blade_amplitude_track() { return m_blade_amplitude_track; }
    GDoubleAnimationTrack& normal_amplitude_track() { return m_normal_amplitude_track; }
    GDoubleAnimationTrack& azimuth_track() { return m_azimuth_track; }
    GDoubleAnimationTrack& bias_track() { return m_bias_track; }

    /// Version 1: the four values, the switch, the four tracks.
    void write(opstream& os) override;
    /// Versions 0 (no tracks) and 1.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// (bias, 0) turned about the vertical by the azimuth in degrees.
    void make_const_wind();

    double blade_amplitude = 0.15;
    double normal_amplitude = 0.5;
    double azimuth = 0.0;
    double bias = 0.1;
    unsigned char on = 0;
    unsigned char global_time = 1;
    double local_time = 0.0;
    Vector2D constant_wind;

private:
    OwnerBoundTrack<GDoubleAnimationTrack, WindInTheGrass> m_blade_amplitude_track{
        *this, "WindInTheGrass_m_blade_amplitude_track",
        TrackAccessors<&WindInTheGrass::blade_amplitude, &WindInTheGrass::blade_amplitude>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, WindInTheGrass> m_normal_amplitude_track{
        *this, "WindInTheGrass_m_normal_amplitude_track",
        TrackAccessors<&WindInTheGrass::normal_amplitude, &WindInTheGrass::normal_amplitude>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, WindInTheGrass> m_azimuth_track{
        *this, "WindInTheGrass_m_azimuth_track",
        TrackAccessors<&WindInTheGrass::azimuth, &WindInTheGrass::azimuth>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, WindInTheGrass> m_bias_track{
        *this, "WindInTheGrass_m_bias_track",
        TrackAccessors<&WindInTheGrass::bias, &WindInTheGrass::bias>{}};
};

class LightBreezeInTheGrass : public WindInTheGrass
{
public:
    static constexpr uint8_t version = 1;

    LightBreezeInTheGrass();
    ~LightBreezeInTheGrass() override;

    /// The blade turns about direction × wind by π·|w| / (|w| + 1), w the
    /// field's slope times the blade amplitude plus the steady wind.
    void deflect_blade(GRenderer& renderer, SurfaceLocalParameters& surface,
                       Vector3D& direction) override;
    /// n := normalize(n.x + a·g.x, n.y + a·g.y, n.z).
    void deflect_normal(GRenderer& renderer, SurfaceLocalParameters& surface) override;
    /// The renderer's own field, made at its first use with the values of
    /// that moment.
    Ripples* wind_field(GRenderer& renderer);

    int32_t get_n_sources() const { return n_sources; }
    void set_n_sources(int32_t n) { n_sources = n; }
    double get_length() const { return length; }
    void set_length(double l) { length = l; }
    double get_velocity() const { return velocity; }
    void set_velocity(double v) { velocity = v; }
    int32_t get_seed() const { return seed; }
    void set_seed(int32_t s) { seed = s; }
    double get_time_scale() const { return time_scale; }
    void set_time_scale(double s) { time_scale = s; }
    GDoubleAnimationTrack& length_track() { return m_length_track; }
    GDoubleAnimationTrack& velocity_track() { return m_velocity_track; }
    GDoubleAnimationTrack& time_scale_track() { return m_time_scale_track; }

    /// Version 1: the wind's block, the field's settings, three tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// The slope of the renderer's field under the blade (its u, v).
    Vector2D field_gradient(GRenderer& renderer, const SurfaceLocalParameters& surface);

    int32_t n_sources = 7;
    double length = 0.01;
    double velocity = 0.17;
    int32_t seed = 66719283;
    double time_scale = 1.0;
    GRenderer::LocalStorageIndex m_field_slot;

    OwnerBoundTrack<GDoubleAnimationTrack, LightBreezeInTheGrass> m_length_track{
        *this, "LightBreezeInTheGrass_m_length_track",
        TrackAccessors<&LightBreezeInTheGrass::length, &LightBreezeInTheGrass::length>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, LightBreezeInTheGrass> m_velocity_track{
        *this, "LightBreezeInTheGrass_m_velocity_track",
        TrackAccessors<&LightBreezeInTheGrass::velocity, &LightBreezeInTheGrass::velocity>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, LightBreezeInTheGrass> m_time_scale_track{
        *this, "LightBreezeInTheGrass_m_time_scale_track",
        TrackAccessors<&LightBreezeInTheGrass::time_scale, &LightBreezeInTheGrass::time_scale>{}};
};
