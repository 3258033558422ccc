/*
 * Turns a point of a surface and the time into ripple slopes, which bend the normal, and into the
 * brightness the ripples focus below the water. A bump call goes from the surface's (u, v) through
 * wind_frame into get_gradient, at the centre and again at random points of the pixel's footprint,
 * and the mean slope is added to the normal. get_caustic reads the same three noise octaves at a
 * point its caller has already turned into the wind frame. wind_frame uses a cached cosine and
 * sine, so update must follow a direct change of the azimuth.
 */
#include "plugins/Patterna/SharpRipples.h"

#include "plugins/Patterna/ValueNoise.h"

#include "animation/MovieController.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "math/Vector3D.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <cmath>

namespace
{
/// Anything not above lo (NaN included) becomes lo.
double ClampRippleLow(double v, double lo, double hi)
{
    // Written as a negated test because a comparison with NaN is false, which sends NaN to lo.
    if (!(v > lo))
        return lo;
    return v > hi ? hi : v;
}

// Eases a fraction in 0..1 with no slope at either end: 0.25 gives 0.15625 and 0.5 stays 0.5.
// Callers clamp u first, as the curve turns back beyond both ends.
double SmoothRippleStep(double u)
{
    return u * u * (3.0 - 2.0 * u);
}

/// Values no page gives (NaN from a stream) leave the normal as it was.
void KeepFiniteNormal(Vector3D& normal, const Vector3D& bent)
{
    const Vector3D n = bent.normalized();
    if (std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z))
        normal = n;
}

// Folds a noise value into a ridge that peaks at 0.5: 0.5 gives 1, 0.75 gives 0.5, and both 0 and
// 1 give 0.
double RippleCrest(double p)
{
    return 1.0 - 2.0 * std::fabs(p - 0.5);
}
} // namespace

#define RIPPLES_TRACK(field)                                                                       \
    m_##field##_track(                                                                             \
        *this, "SharpRipplesFunction_m_" #field "_track",                                          \
        TrackAccessors<&SharpRipplesFunction::m_##field, &SharpRipplesFunction::m_##field>())

SharpRipplesFunction::SharpRipplesFunction()
    : RIPPLES_TRACK(wave_length_x), RIPPLES_TRACK(wave_length_y),
      m_wind_speed_track(*this, "SharpRipplesFunction_m_wind_speed_track",
                         TrackAccessors<&SharpRipplesFunction::get_wind_speed,
                                        &SharpRipplesFunction::set_wind_speed>()),
      m_wind_azimuth_track(
          *this, "SharpRipplesFunction_m_wind_azimuth_track",
          TrackAccessors<&SharpRipplesFunction::get_azimtuh, &SharpRipplesFunction::set_azimtuh>()),
      RIPPLES_TRACK(amplitude), RIPPLES_TRACK(sharpness), RIPPLES_TRACK(energy),
      RIPPLES_TRACK(spatial_factor), RIPPLES_TRACK(timing_factor), RIPPLES_TRACK(turbulence)
{
    update();
}

SharpRipplesFunction::~SharpRipplesFunction() = default;

// With m_use_global_time off the ripples run on m_time; without a movie controller the global time
// stands at 0.
double SharpRipplesFunction::get_time() const
{
    if (!m_use_global_time)
        return m_time;
    const MovieController* controller = MovieController::Get();
    return controller ? controller->getCurrentProcTime() : 0.0;
}

void SharpRipplesFunction::update()
{
    m_wind_cos = std::cos(m_wind_azimuth);
    m_wind_sin = std::sin(m_wind_azimuth);
}

void SharpRipplesFunction::set_azimtuh(double radians)
{
    m_wind_azimuth = radians;
    update();
}

void SharpRipplesFunction::set_wind_speed(double v)
{
    m_wind_speed = v;
    update();
}

// Sums three noise octaves, each with its own scale, weight and drift. With the default factors
// the scales are 1, 2.3 and 5.29 and the weights -0.5, -0.35 and -0.245.
Vector2D SharpRipplesFunction::get_gradient(double x, double y) const
{
    // The negated test also catches NaN, and it keeps the divisions below from running on a zero
    // length.
    if (!(m_wave_length_x > 0.0 && m_wave_length_y > 0.0))
        return Vector2D(0.0, 0.0);
    const double kx = x / m_wave_length_x, ky = y / m_wave_length_y;
    double shift = get_time() * m_turbulence;
    double scale = 1.0, weight = -m_amplitude;
    Vector2D sum(0.0, 0.0);
    for (int octave = 0; octave < 3; ++octave)
    {
        double n = 0.0;
        Vector2D g;
        VNoise2D::get_value_and_grad(shift, kx * scale, ky * scale, m_seed, n, g, 0.0);
        // n + sharpness * n^3 is the derivative of n^2 / 2 + sharpness * n^4 / 4, so sharpness
        // steepens high noise more than low: at 0.2, n = 1 gives 1.2 and n = 0.5 gives 0.525.
        const double w = weight * n * (1.0 + m_sharpness * n * n);
        sum.x += w * g.x;
        sum.y += w * g.y;
        shift *= m_timing_factor;
        scale *= m_spatial_factor;
        weight *= m_energy;
    }
    return sum;
}

Vector2D SharpRipplesFunction::wind_frame(double s, double t, double theta) const
{
    // s is stretched and drifts before the turn, so the drift follows the azimuth. With the
    // default wave lengths s = 0.003 becomes 0.004.
    const double shifted = s * m_wave_length_y / m_wave_length_x - theta * m_wind_speed;
    return Vector2D(shifted * m_wind_cos - t * m_wind_sin, shifted * m_wind_sin + t * m_wind_cos);
}

double SharpRipplesFunction::sample_count(const Vector2D& a, const Vector2D& b) const
{
    const int32_t density = m_supersampling > 0 ? m_supersampling : 0;
    // The third octave has the spatial factor squared as its scale: with the defaults its wave is
    // 0.003 / 5.29, about 0.000567.
    const double smallest =
        (m_wave_length_x < m_wave_length_y ? m_wave_length_x : m_wave_length_y) /
        (m_spatial_factor * m_spatial_factor);
    const double area = std::fabs(a.x * b.y - a.y * b.x);
    // The footprint's area and sides are measured against that wave. With the defaults, a =
    // (0.0001, 0) and b = (0, 0.0001) give about 4.59 samples.
    const double count = (0.2 * area / smallest + std::fabs(b.x) + std::fabs(a.y) + std::fabs(b.y) +
                          std::fabs(a.x)) *
                             density / smallest +
                         1.0;
    // NaN becomes 1 here and infinity 64, so the caller's conversion to int stays in range.
    return ClampRippleLow(count, 1.0, MaxSamples);
}

void SharpRipplesFunction::apply_as_bumping(SurfaceLocalParameters& s, GRenderer& renderer) const
{
    Vector2D a(0.0, 0.0), b(0.0, 0.0);
    if (m_supersampling > 0)
        renderer.getPixelInverseImageAt(s, a, b);
    bump_over_footprint(s, a, b);
}

void SharpRipplesFunction::bump_over_footprint(SurfaceLocalParameters& s, const Vector2D& a,
                                               const Vector2D& b) const
{
    const Vector2D centre = wind_frame(s.u, s.v, get_time());
    const Vector3D ts = s.dPdu.normalized(), tt = s.dPdv.normalized();
    const auto bend = [&](double x, double y)
    {
        const Vector2D g = get_gradient(x, y);
        return ts * g.x + tt * g.y;
    };
    if (m_supersampling <= 0)
    {
        KeepFiniteNormal(s.normal, s.normal + bend(centre.x, centre.y));
        return;
    }
    const double count = sample_count(a, b);
    const int whole = int(count);
    Vector3D sum = bend(centre.x, centre.y);
    // Restarting the generator gives each call the same series of offsets, so equal footprints at
    // one point and time give equal normals. It also resets the sequence for whatever is drawn
    // next.
    Math::SetRand(FootprintSeed);
    // The factors below run from 0 to 2, so starting at this corner spreads the points from centre
    // - a - b to centre + a + b.
    const double cx = centre.x - a.x - b.x, cy = centre.y - a.y - b.y;
    const auto random_point = [&]
    {
        const double r1 = 2.0 * Math::Rand();
        const double r2 = 2.0 * Math::Rand();
        return bend(cx + r2 * a.x + r1 * b.x, cy + r2 * a.y + r1 * b.y);
    };
    for (int i = 1; i < whole; ++i)
        sum += random_point();
    // The last point carries only the fraction, so the weights add up to count and the result does
    // not jump when a growing footprint gains a sample. For 4.59 that is the centre, three full
    // points and one weighing 0.59.
    sum += random_point() * (count - whole);
    KeepFiniteNormal(s.normal, s.normal + sum * (1.0 / count));
}

double SharpRipplesFunction::get_caustic(double x, double y, double h, double max_depth) const
{
    if (!(m_wave_length_x > 0.0 && m_wave_length_y > 0.0))
        return 0.0;
    // Depth counts as a time offset, so the pattern changes on the way down. At h = 0 the shift
    // equals the one get_gradient starts from.
    const double t1 = (get_time() + 2.0 * h) * m_turbulence;
    const double t2 = m_timing_factor * t1, t3 = m_timing_factor * t2;
    const double kx = x / m_wave_length_x, ky = y / m_wave_length_y;
    const double sf = m_spatial_factor;
    const auto noise = [](double shift, double px, double py, int32_t seed)
    { return VNoise2D::value(shift, px, py, seed, 0.0); };
    // The sum is made unsigned because signed overflow is undefined for seeds near the top of the
    // range.
    const int32_t shifted_seed = int32_t(uint32_t(m_seed) + 13u);
    const double p1 = noise(t1, kx, ky, shifted_seed);
    const double f1 = 1.0 - p1 * p1;
    // The three crests use get_gradient's seed, scales and drift factors, so the light follows the
    // waves that bend the surface.
    const double f2 = RippleCrest(noise(t1, kx, ky, m_seed));
    const double f3 = RippleCrest(noise(t2, kx * sf, ky * sf, m_seed));
    const double f4 = RippleCrest(noise(t3, kx * sf * sf, ky * sf * sf, m_seed));
    // Depth in half mean wave lengths: with the default lengths h = -0.00175 gives q = 1. At or
    // above the surface q is 0 or less, so fade_in and the result are 0.
    const double q = -4.0 * h / (m_wave_length_x + m_wave_length_y);
    const double fade_in = SmoothRippleStep(ClampRippleLow(q, 0.0, 1.0));
    // max_depth is in the units of q. For q = 1 and max_depth = 4 the step of 0.75 gives 0.84375;
    // a max_depth of 0 gives no light.
    const double fade_out = SmoothRippleStep(ClampRippleLow(1.0 - q / max_depth, 0.0, 1.0));
    const double w = fade_in * fade_out;
    const double p = w * m_sharpness * 10.0;
    const double a = m_amplitude, e = m_energy;
    // The bases lie in 0..1, so a larger exponent darkens all but the brightest crests and leaves
    // thin lines.
    const double brightness = w * w * w *
                              (a * std::pow(f1 * f2, f1 * p) + a * e * std::pow(f2 * f3, f2 * p) +
                               a * e * e * std::pow(f3 * f4, f3 * p));
    return std::isfinite(brightness) ? brightness : 0.0;
}

// This order is the stream format, and load must read in step with it. m_use_global_time and
// m_time are not stored, so loading leaves them as they are.
void SharpRipplesFunction::save(opstream& os)
{
    os.writeByte(0);
    os << m_seed << m_supersampling << m_wave_length_x << m_wave_length_y << m_wind_azimuth
       << m_amplitude << m_sharpness << m_energy << m_spatial_factor << m_timing_factor
       << m_turbulence << m_wind_speed;
    os << m_wave_length_x_track << m_wave_length_y_track << m_wind_azimuth_track
       << m_amplitude_track << m_sharpness_track << m_energy_track << m_spatial_factor_track
       << m_timing_factor_track << m_turbulence_track << m_wind_speed_track;
}

void SharpRipplesFunction::load(ipstream& is)
{
    is.readByte();
    is >> m_seed >> m_supersampling >> m_wave_length_x;
    m_wave_length_x *= GSUSInfo::InputScale();
    is >> m_wave_length_y;
    m_wave_length_y *= GSUSInfo::InputScale();
    is >> m_wind_azimuth >> m_amplitude >> m_sharpness >> m_energy >> m_spatial_factor >>
        m_timing_factor >> m_turbulence >> m_wind_speed;
    is >> m_wave_length_x_track >> m_wave_length_y_track >> m_wind_azimuth_track >>
        m_amplitude_track >> m_sharpness_track >> m_energy_track >> m_spatial_factor_track >>
        m_timing_factor_track >> m_turbulence_track >> m_wind_speed_track;
    // The azimuth was read straight into its field, past set_azimtuh, so the cached direction is
    // out of date until this call.
    update();
}

// ---------------------------------------------------------------- shader

SharpRipplesShader::SharpRipplesShader() : Shader(BumpingShader + 1, "Ocean Ripples")
{
    m_function.update();
}

SharpRipplesShader::~SharpRipplesShader() = default;

bool SharpRipplesShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    m_function.apply_as_bumping(s, renderer);
    return true;
}

void SharpRipplesShader::write(opstream& os)
{
    os.writeByte(0);
    Shader::write(os);
    m_function.save(os);
}

void SharpRipplesShader::read(ipstream& is)
{
    is.readByte();
    Shader::read(is);
    m_function.load(is);
    is.check();
}
