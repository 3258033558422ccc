// The cloud pattern of a clouds layer: a fractal sum of octaves of the
// seeded value noise at the layer's noise coordinates, giving a density, an
// opacity with a feathered edge and a gradient. Fine octaves fade with the
// distance from the camera; from half the blur distance on the clouds blend
// into a uniform veil. Wind moves the pattern and turbulence makes it drift
// within itself, both following the animation clock. Every clouds layer
// embeds one and stores it in place.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "math/Vector2D.h"

#include <cstdint>

class SurfaceLocalParameters;
class ipstream;
class opstream;

class CloudsVNoise : public GObject, public GAnimatableObject
{
public:
    CloudsVNoise();
    CloudsVNoise(const CloudsVNoise&) = delete;
    CloudsVNoise& operator=(const CloudsVNoise&) = delete;
    /// Tells `Destroyed` first, so that a preview playing it stops.
    ~CloudsVNoise() override;

    /// Called with every noise about to go; set by the wind's preview.
    static inline void (*Destroyed)(CloudsVNoise* noise) = nullptr;

    /// Version 0, the seed, the pattern's numbers, the opacity depth,
    /// shadow density, wind and turbulence, the animated flag, the tracks.
    void write(opstream& os);
    /// The opacity depth and wind speed scaled by the input unit scale.
    void read(ipstream& is);

    /// 0 when not animated; else the global clock's time, or the preview's.
    virtual double time() const;
    /// The density, opacity and gradient at noise coordinates (x, y) of a
    /// point `distance` from the camera. A spectrum width of 0 or less gives
    /// the far veil everywhere.
    virtual void evaluate(double x, double y, double distance, double& density, double& opacity,
                          Vector2D& gradient) const;
    /// The sample's horizontal position moved by the wind over time().
    void wind_offset(const SurfaceLocalParameters& sample, double& x, double& y) const;

    void set_wind_azimuth(double a);
    void set_wind_speed(double w);
    const Vector2D& wind_velocity() const { return m_wind; }

    int32_t m_seed = 812373;
    double m_blur_distance = 100000.0;
    double m_details_fading = double(0.99f);
    double m_alpha_in_distance = double(0.2f);
    double m_spectrum_width = double(4.7f);
    double m_spectrum_decal = double(0.9f);
    double m_spacial_factor = 3.0;
    double m_alpha0 = 0.5;
    double m_feathering = double(0.2f);
    double m_density_shift = 1.0;
    double m_opacity_depth = 70.0;
    double m_shadow_density = 0.85;
    bool m_animated = false;
    double m_wind_azimuth;
    double m_wind_speed = 20.0;
    double m_turbulence = double(0.001f);
    /// Off while the wind page's preview plays its own time.
    bool m_use_global_clock = true;
    double m_preview_time = 0.0;

    using DoubleTrack = OwnerBoundTrack<GDoubleAnimationTrack, CloudsVNoise>;
    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, CloudsVNoise>;
    DoubleTrack m_blur_distance_track, m_details_fading_track, m_alpha_in_distance_track,
        m_spectrum_width_track, m_spectrum_decal_track, m_spacial_factor_track, m_alpha0_track,
        m_feathering_track, m_density_shift_track, m_shadow_density_track, m_turbulence_track;
    LengthTrack m_opacity_depth_track, m_wind_speed_track;
    DoubleTrack m_wind_azimuth_track;

    G_DECLARE_META()

private:
    void refresh_wind();

    Vector2D m_wind;
};
