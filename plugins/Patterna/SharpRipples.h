// Ocean ripples: an animated wind-driven slope of three drifting octaves of
// the value noise, the normal it bends, and the light it focuses on the
// bottom. The ripples shader bends the normals of a surface with it.
//
// The ripples `SharpRipplesFunction` (three drifting octaves of `VNoise2D` stretched along and
// across the wind, bumping super-sampled over the pixel's footprint up to 64 slopes, and the
// caustic brightness; a wave length of 0 or less gives a flat slope, and values only a stream can
// bring leave normals and colours finite) embedded by `SharpRipplesShader` ("Ocean Ripples",
// 0x6001) and `CausticsShader` (a `FogShader` brightening samples below its water level, refracted
// by Snell's law per colour channel from a weakly held light or from above, faded where a wave
// length covers few pixels).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "base/GSUSInfo.h"
#include "math/Vector2D.h"
#include "scene3d/shaders/Shader.h"

#include <cstdint>

class SharpRipplesFunction : public GObject, public GAnimatableObject
{
public:
    /// Super-sampling never weighs more than this many slopes.
    static constexpr double MaxSamples = 64.0;
    /// Offsets of every super-sampled pixel are drawn from this seed.
    static constexpr long FootprintSeed = 3687041;

    SharpRipplesFunction();
    ~SharpRipplesFunction() override;
    SharpRipplesFunction(const SharpRipplesFunction&) = delete;

    /// The movie controller's time, or the private one.
    double get_time() const;
    /// Caches the wind direction.
    void update();
    double get_azimtuh() const { return m_wind_azimuth; }
    void set_azimtuh(double radians);
    TGSNumber<double, 1> get_wind_speed() const { return m_wind_speed; }
    void set_wind_speed(double v);

    /// The slope at (x, y) of the wind frame, in noise coordinates.
    virtual Vector2D get_gradient(double x, double y) const;
    /// Version 0, seed, super sampling, the eleven values, ten tracks.
    virtual void save(opstream& os);
    virtual void load(ipstream& is);

    /// Replaces the sample's normal by the rippled one.
    void apply_as_bumping(SurfaceLocalParameters& s, GRenderer& renderer) const;
    /// The same over a given footprint (a, b) in parametric space.
    void bump_over_footprint(SurfaceLocalParameters& s, const Vector2D& a, const Vector2D& b) const;
    /// The brightness the ripples focus at height h (negative below the
    /// surface) of (x, y) in the wind frame; 0 and up.
    double get_caustic(double x, double y, double h, double max_depth) const;
    /// The sample count of a footprint: in [1, 64].
    double sample_count(const Vector2D& a, const Vector2D& b) const;
    /// (s, t) turned into the wind frame at time theta.
    Vector2D wind_frame(double s, double t, double theta) const;

    int32_t m_seed = 75213;
    bool m_use_global_time = true;
    double m_time = 0.0;
    double m_amplitude = 0.5;
    double m_sharpness = 0.2;
    double m_energy = 0.7;
    double m_spatial_factor = 2.3;
    double m_timing_factor = 1.2;
    double m_wave_length_x = 0.003;
    double m_wave_length_y = 0.004;
    double m_wind_speed = 0.00015;
    double m_wind_azimuth = 0.0;
    double m_turbulence = 0.1;
    int32_t m_supersampling = 10;

    OwnerBoundTrack<GSUSDoubleAnimationTrack, SharpRipplesFunction> m_wave_length_x_track,
        m_wave_length_y_track;
    OwnerBoundTrack<GDoubleAnimationTrack, SharpRipplesFunction> m_wind_speed_track,
        m_wind_azimuth_track, m_amplitude_track, m_sharpness_track, m_energy_track,
        m_spatial_factor_track, m_timing_factor_track, m_turbulence_track;

    G_DECLARE_META()

private:
    double m_wind_cos = 1.0;
    double m_wind_sin = 0.0;
};

/// "Ocean Ripples": bends the normal by its ripple function at (u, v).
class SharpRipplesShader : public Shader
{
public:
    SharpRipplesShader();
    ~SharpRipplesShader() override;
    SharpRipplesShader(const SharpRipplesShader&) = delete;

    /// Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Version 0, the base part, the function.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    SharpRipplesFunction& function() { return m_function; }
    const SharpRipplesFunction& function() const { return m_function; }

    G_DECLARE_META()

private:
    SharpRipplesFunction m_function;
};
