/*
 * Computes the cloud pattern at a point and the wind that carries it. evaluate adds up noise
 * octaves, divides by their total weight, and blends the result with a uniform veil by distance.
 * time feeds both the wind's offset and the drift inside evaluate, so the two stop together. The
 * wind vector is derived from speed and azimuth, and whatever changes either of them has to end in
 * refresh_wind.
 */
#include "plugins/sky/CloudsVNoise.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Patterna/ValueNoise.h"
#include "plugins/Skysample/SkyGeometry.h"

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "render/SurfaceParameters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(CloudsVNoise, GObject, &g_hSkyModule)

namespace
{
/// Coordinates beyond this keep only their fraction, so that the noise's
/// lattice arithmetic stays exact.
constexpr double kLargestCoordinate = 536870911.0;
/// The octaves' blend of linear and cubic weights.
constexpr double kSmoothness = 1.0;

/// v / range clamped to [0, 1]; a zero range is a step at 0.
double Ramp(double v, double range)
{
    // Dividing by a zero range is avoided here; evaluate reaches this case with a blur distance of
    // 0, where any point away from the camera counts as fully far.
    if (range == 0.0)
        return v > 0 ? 1.0 : 0.0;
    return std::clamp(v / range, 0.0, 1.0);
}

double Reduced(double v)
{
    // The floor puts the result in [0, 1) for negative values too: 600000000.25 becomes 0.25 and
    // -600000000.25 becomes 0.75.
    return std::fabs(v) > kLargestCoordinate ? v - std::floor(v) : v;
}

// Getter and setter are separate so that the wind's tracks can go through set_wind_speed and
// set_wind_azimuth, which refresh the wind vector; a plain field track would leave it stale.
#define NOISE_TRACK(track, get, set)                                                               \
    track(*this, "CloudsVNoise_" #track, TrackAccessors<&CloudsVNoise::get, &CloudsVNoise::set>())
#define NOISE_FIELD_TRACK(track, field) NOISE_TRACK(track, field, field)
} // namespace

CloudsVNoise::CloudsVNoise()
    : m_wind_azimuth(std::numbers::pi / 2),
      NOISE_FIELD_TRACK(m_blur_distance_track, m_blur_distance),
      NOISE_FIELD_TRACK(m_details_fading_track, m_details_fading),
      NOISE_FIELD_TRACK(m_alpha_in_distance_track, m_alpha_in_distance),
      NOISE_FIELD_TRACK(m_spectrum_width_track, m_spectrum_width),
      NOISE_FIELD_TRACK(m_spectrum_decal_track, m_spectrum_decal),
      NOISE_FIELD_TRACK(m_spacial_factor_track, m_spacial_factor),
      NOISE_FIELD_TRACK(m_alpha0_track, m_alpha0),
      NOISE_FIELD_TRACK(m_feathering_track, m_feathering),
      NOISE_FIELD_TRACK(m_density_shift_track, m_density_shift),
      NOISE_FIELD_TRACK(m_shadow_density_track, m_shadow_density),
      NOISE_FIELD_TRACK(m_turbulence_track, m_turbulence),
      NOISE_FIELD_TRACK(m_opacity_depth_track, m_opacity_depth),
      NOISE_TRACK(m_wind_speed_track, m_wind_speed, set_wind_speed),
      NOISE_TRACK(m_wind_azimuth_track, m_wind_azimuth, set_wind_azimuth)
{
    // The wind vector has no value of its own until this call. The defaults, speed 20 and azimuth
    // pi / 2, give about (20, 0).
    refresh_wind();
}

CloudsVNoise::~CloudsVNoise()
{
    // The hook runs before the members are destroyed, so the noise it receives still has its
    // fields and tracks.
    if (Destroyed)
        Destroyed(this);
}

void CloudsVNoise::refresh_wind()
{
    // Azimuth 0 points along negative y, and growing angles turn towards positive x.
    m_wind =
        Vector2D(m_wind_speed * std::sin(m_wind_azimuth), -m_wind_speed * std::cos(m_wind_azimuth));
}

void CloudsVNoise::set_wind_azimuth(double a)
{
    m_wind_azimuth = a;
    refresh_wind();
}

void CloudsVNoise::set_wind_speed(double w)
{
    m_wind_speed = w;
    refresh_wind();
}

double CloudsVNoise::time() const
{
    // This test comes first, so a pattern that is not animated stands still even while a preview
    // sets its own time.
    if (!m_animated)
        return 0.0;
    if (!m_use_global_clock)
        return m_preview_time;
    const MovieController* clock = MovieController::Get();
    return clock ? clock->getCurrentProcTime() : 0.0;
}

void CloudsVNoise::wind_offset(const SurfaceLocalParameters& s, double& x, double& y) const
{
    const double t = time();
    // The shift is computed from the whole time rather than accumulated, so frames can be
    // evaluated in any order. A wind of (20, 0) at time 10 moves x by 200.
    x = s.position.x + t * m_wind.x;
    y = s.position.y + t * m_wind.y;
}

void CloudsVNoise::evaluate(double x, double y, double c, double& density, double& opacity,
                            Vector2D& gradient) const
{
    const double D = m_blur_distance, F = m_spacial_factor, a0 = m_alpha0, f = m_feathering;
    // h is the veil's share and k the pattern's. h reaches 1 at the blur distance, where the noise
    // is skipped altogether.
    const double h = m_spectrum_width > 0 ? skysample::smooth(Ramp(c, D)) : 1.0, k = 1 - h;
    double mean = 0.0;
    gradient = Vector2D(0.0, 0.0);
    opacity = m_alpha_in_distance;
    if (h < 1)
    {
        double P = time() * m_turbulence, A = 1, d = m_spectrum_decal, e = m_details_fading;
        double S = 0, sigma = 0;
        const long N = long(std::floor(m_spectrum_width));
        long i = 0;
        // Coordinates are multiplied by F before each look-up, so the first octave already has
        // frequency F. The loop ends early once distance has brought the weight to 0.
        for (; i < N && A > 0; ++i)
        {
            x = Reduced(F * x);
            y = Reduced(F * y);
            P = Reduced(F * P);
            double v;
            Vector2D g;
            VNoise2D::get_value_and_grad(P, x, y, long(m_seed) + i, v, g, kSmoothness);
            S += A * v;
            sigma += A;
            gradient.x += A * g.x;
            gradient.y += A * g.y;
            const double C = Ramp(c, e * D);
            // Both factors are squared after each octave. At distance 0 with d = 0.9 the weights
            // run 1, 0.9, 0.729, 0.478; the shrinking e makes finer octaves vanish at shorter
            // distances.
            A = (1 - C) * A * d;
            d *= d;
            e *= e;
        }
        // The fractional part of the width weights one more octave: 4.7 gives four full octaves
        // and a fifth at 0.7 of its weight.
        const double r = m_spectrum_width - double(N);
        if (r > 0)
        {
            double v;
            Vector2D g;
            VNoise2D::get_value_and_grad(F * x, F * y, long(m_seed) + i, v, g, kSmoothness);
            S += r * A * v;
            sigma += r * A;
        }
        // sigma is above 0 here: h < 1 implies a positive width, so either a first octave of
        // weight 1 or the fractional one has been added.
        mean = S / sigma;
        gradient.x /= sigma;
        gradient.y /= sigma;
        double B;
        // Comparing the sum also catches a feathering too small to change a0. With a0 = 0.5 and f
        // = 0.2, a mean of 0.4 gives B = 0.1 / 0.2 = 0.5, while a mean of 0.5 or more is clear.
        if (a0 + f != a0)
            B = std::clamp(((1 - mean) - a0) / ((a0 + f) - a0), 0.0, 1.0);
        else
            B = 1 - mean > a0 ? 1.0 : 0.0;
        const double b = skysample::smooth(B);
        // This lifts the middle of the edge: b = 0.5 becomes 0.75, while 0 and 1 stay.
        opacity = 1 - (1 - b) * (1 - b);
    }
    const double m = a0 + m_density_shift;
    // The divisor makes a mean of 1 close to the camera come out as density 1. With the default m
    // = 1.5, a mean of 0.4 gives 1.9 / 2.5 = 0.76, and the far veil gives 1.7 / 2.5 = 0.68.
    density = (h * (m + f) + k * (mean + m)) / (m + 1);
    gradient.x *= k;
    gradient.y *= k;
    // Opacity starts its blend later than density: with D = 100000 the ramp is 0 up to 50000, 0.5
    // at 75000 and 1 from 100000 on.
    const double u = skysample::smooth(Ramp(c - D / 2, D - D / 2));
    opacity = (1 - u) * opacity + u * m_alpha_in_distance;
}

void CloudsVNoise::write(opstream& os)
{
    // The clock switch and the preview time are not stored; they keep their current values through
    // a read.
    os.writeByte(0);
    os.writeDWord(uint32_t(m_seed));
    os << m_blur_distance << m_details_fading << m_alpha_in_distance << m_spectrum_width
       << m_spectrum_decal << m_spacial_factor << m_alpha0 << m_feathering << m_density_shift;
    os << m_opacity_depth << m_shadow_density << m_wind_azimuth << m_wind_speed << m_turbulence;
    os.writeByte(m_animated ? 1 : 0);
    os << m_blur_distance_track << m_details_fading_track << m_alpha_in_distance_track
       << m_spectrum_width_track << m_spectrum_decal_track << m_spacial_factor_track
       << m_alpha0_track << m_feathering_track << m_density_shift_track;
    os << m_opacity_depth_track << m_shadow_density_track << m_wind_azimuth_track
       << m_wind_speed_track << m_turbulence_track;
}

void CloudsVNoise::read(ipstream& is)
{
    is.readByte();
    m_seed = int32_t(is.readDWord());
    is >> m_blur_distance >> m_details_fading >> m_alpha_in_distance >> m_spectrum_width >>
        m_spectrum_decal >> m_spacial_factor >> m_alpha0 >> m_feathering >> m_density_shift;
    is >> m_opacity_depth >> m_shadow_density >> m_wind_azimuth >> m_wind_speed >> m_turbulence;
    // Only the plain values are scaled here; write stores them as they are held in memory.
    m_opacity_depth *= GSUSInfo::InputScale();
    m_wind_speed *= GSUSInfo::InputScale();
    m_animated = is.readByte() != 0;
    is >> m_blur_distance_track >> m_details_fading_track >> m_alpha_in_distance_track >>
        m_spectrum_width_track >> m_spectrum_decal_track >> m_spacial_factor_track >>
        m_alpha0_track >> m_feathering_track >> m_density_shift_track;
    is >> m_opacity_depth_track >> m_shadow_density_track >> m_wind_azimuth_track >>
        m_wind_speed_track >> m_turbulence_track;
    RefuseTruncated(is);
    // The stream fills speed and azimuth directly, past their setters, so the vector is rebuilt
    // once both are loaded and the speed is scaled.
    refresh_wind();
}
