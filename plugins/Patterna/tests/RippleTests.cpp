// The ocean ripple function and the ripples shader, against the formulas
// written again here over the module's value noise.
#include "plugins/Patterna/SharpRipples.h"
#include "plugins/Patterna/ValueNoise.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double Pi = 3.141592653589793;

struct Slope
{
    double x, y;
};

/// Step 2 of the slope, term by term.
Slope ExpectedSlope(const SharpRipplesFunction& f, double x, double y, double time)
{
    const double t = time * f.m_turbulence;
    // Octave k takes the shift t * m_timing_factor^k. At time 12.5 with turbulence 0.3 and a
    // timing factor of 1.2, the three shifts are 3.75, 4.5 and 5.4.
    const double shifts[3] = {t, f.m_timing_factor * t,
                              f.m_timing_factor * (f.m_timing_factor * t)};
    Slope sum{0, 0};
    for (int k = 0; k < 3; ++k)
    {
        const double sk = std::pow(f.m_spatial_factor, k);
        double n = 0;
        Vector2D g;
        VNoise2D::get_value_and_grad(shifts[k], x * sk / f.m_wave_length_x,
                                     y * sk / f.m_wave_length_y, f.m_seed, n, g, 0.0);
        // n * (1 + sharpness * n * n) * g is the gradient of n^2 / 2 + sharpness * n^4 / 4, so a
        // positive amplitude gives the downhill slope of that height. The noise gradient goes in
        // as returned, without a factor sk / wave length.
        const double w = -f.m_amplitude * std::pow(f.m_energy, k) * n * (1 + f.m_sharpness * n * n);
        sum.x += w * g.x;
        sum.y += w * g.y;
    }
    return sum;
}

// Keeps 0, 0.5 and 1 in place and is flat at both ends. Clamp u to 0..1 first: beyond that the
// cubic turns back, giving -4 at u = 2.
double Smooth(double u)
{
    return u * u * (3 - 2 * u);
}

// NaN fails the first comparison and so comes out as 0, not as NaN.
double Clamp01(double v)
{
    return v > 0 ? (v > 1 ? 1 : v) : 0;
}

double ExpectedCaustic(const SharpRipplesFunction& f, double x, double y, double h, double H,
                       double time)
{
    // Depth delays the pattern: a point at h = -0.02 takes the noise of 0.04 earlier. The two
    // other octaves scale that delayed time again.
    const double T1 = (time + 2 * h) * f.m_turbulence, T2 = f.m_timing_factor * T1,
                 T3 = f.m_timing_factor * T2;
    const double S = f.m_spatial_factor, lx = f.m_wave_length_x, ly = f.m_wave_length_y;
    auto p = [&](double shift, double k, int32_t seed)
    {
        double v = 0;
        Vector2D g;
        VNoise2D::get_value_and_grad(shift, x * k / lx, y * k / ly, seed, v, g, 0.0);
        return v;
    };
    // The seed offset of 13 gives this factor a noise field of its own, apart from the one that F2
    // reads at the same place and shift.
    const double p1 = p(T1, 1, f.m_seed + 13);
    const double F1 = 1 - p1 * p1;
    // The tent is 1 where the noise is 0.5 and falls to 0 at noise 0 and 1, so the bright lines
    // follow the 0.5 contour.
    const double F2 = 1 - 2 * std::fabs(p(T1, 1, f.m_seed) - 0.5);
    const double F3 = 1 - 2 * std::fabs(p(T2, S, f.m_seed) - 0.5);
    const double F4 = 1 - 2 * std::fabs(p(T3, S * S, f.m_seed) - 0.5);
    const double q = -4 * h / (lx + ly);
    // W fades the light in below the surface and out again as q nears H. With wave lengths 0.003
    // and 0.004 and H = 3, h = -0.00175 gives q = 1 and W = 1 * 20/27, about 0.74; from h =
    // -0.00525 down W is 0.
    const double W = Smooth(Clamp01(q)) * Smooth(Clamp01(1 - q / H));
    const double P = W * f.m_sharpness * 10;
    const double A = f.m_amplitude, E = f.m_energy;
    // The cubed W is what brings the result to 0 at the surface: there P is 0 too, and powers with
    // exponent 0 are 1.
    return W * W * W *
           (A * std::pow(F1 * F2, F1 * P) + A * E * std::pow(F2 * F3, F2 * P) +
            A * E * E * std::pow(F3 * F4, F3 * P));
}

/// Step 3 of the bumping with footprint (a, b); N = 0 takes the centre only.
Vector3D ExpectedNormal(const SharpRipplesFunction& f, const SurfaceLocalParameters& s,
                        const Vector2D& a, const Vector2D& b, double time)
{
    const double lx = f.m_wave_length_x, ly = f.m_wave_length_y, al = f.m_wind_azimuth;
    // The wind shifts only the first coordinate, and before the rotation, so the pattern drifts
    // along the azimuth. The factor ly / lx cancels the different divisors that the noise lookup
    // applies to x and y.
    const double sp = s.u * ly / lx - time * f.m_wind_speed;
    const double X = sp * std::cos(al) - s.v * std::sin(al);
    const double Y = sp * std::sin(al) + s.v * std::cos(al);
    // Unit tangents keep the length of dPdu and dPdv, which depends on the parametrisation, out of
    // the bump's strength.
    const Vector3D ts = s.dPdu.normalized(), tt = s.dPdv.normalized();
    auto term = [&](double x, double y)
    {
        const Slope g = ExpectedSlope(f, x, y, time);
        return ts * g.x + tt * g.y;
    };
    Vector3D d = term(X, Y);
    if (f.m_supersampling == 0)
        return (s.normal + d).normalized();
    // L is the shorter wave length of the finest octave, 0.003 / 5.29 or about 0.000567 with a
    // spatial factor of 2.3. The footprint is measured against it, so finer ripples get more
    // samples.
    const double L = std::min(lx, ly) / (f.m_spatial_factor * f.m_spatial_factor);
    double C = (0.2 * std::fabs(a.x * b.y - a.y * b.x) / L + std::fabs(b.x) + std::fabs(a.y) +
                std::fabs(b.y) + std::fabs(a.x)) *
                   f.m_supersampling / L +
               1;
    C = std::min(C, 64.0);
    const int n = int(C);
    // The fixed seed restarts the sequence for each point, so the samples here can match those of
    // the function under test. The order of the draws counts as well: r1 goes with b and r2 with
    // a.
    Math::SetRand(3687041);
    // Starts at the corner of the parallelogram, so factors from 0 to 2 spread the samples around
    // the centre: two draws of 0.5 land on X, Y again.
    const double cx = X - a.x - b.x, cy = Y - a.y - b.y;
    for (int i = 0; i < n; ++i)
    {
        const double r1 = 2 * Math::Rand(), r2 = 2 * Math::Rand();
        const Vector3D t = term(cx + r2 * a.x + r1 * b.x, cy + r2 * a.y + r1 * b.y);
        // The last sample takes only the fraction of C, so the weights add up to C. For C = 6.39
        // they are 1 for the centre, five times 1, and 0.39; at the cap of 64 the last one weighs
        // 0. The average thus changes without a jump as C grows.
        d += i + 1 < n ? t : t * (C - n);
    }
    return (s.normal + d * (1 / C)).normalized();
}

/// A function on its private time, with parameters off the defaults.
std::unique_ptr<SharpRipplesFunction> SharpRipplesAt(double time)
{
    auto f = std::make_unique<SharpRipplesFunction>();
    // With the global time off the function reads m_time, so the formulas can be given the same
    // time as a plain argument.
    f->m_use_global_time = false;
    f->m_time = time;
    f->m_turbulence = 0.3;
    f->set_azimtuh(0.7);
    f->set_wind_speed(0.002);
    return f;
}

SurfaceLocalParameters RippleSample(double u, double v)
{
    SurfaceLocalParameters s;
    // The casts round u and v, so expected values have to start from a sample built here as well,
    // not from the doubles.
    s.u = float(u);
    s.v = float(v);
    s.normal = Vector3D(0, 0, 1);
    // The tangents have lengths other than 1, and dPdv leans out of the plane of the normal, so a
    // missing normalisation shows up in the result.
    s.dPdu = Vector3D(2, 0, 0);
    s.dPdv = Vector3D(0, 0.5, 0.1);
    return s;
}

void ExpectNear(const Vector3D& a, const Vector3D& b, double eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

std::vector<uint8_t> RippleBytes(SharpRipplesFunction& f)
{
    ompstream os;
    f.save(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    // Copies the bytes, since the stream and its buffer end with this call.
    return std::vector<uint8_t>(b, b + os.length());
}

class NoFootprintRenderer : public GRenderer
{
};
} // namespace

TEST(SharpRipples, SlopeCausticAndBumpingFollowTheFormulas)
{
    auto f = SharpRipplesAt(12.5);
    std::mt19937 gen(4711);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Vector2D small_a(1e-4, 2e-5), small_b(-3e-5, 1.5e-4);
    const Vector2D huge_a(0.05, 0.0), huge_b(0.0, 0.05);
    for (int i = 0; i < 10000; ++i)
    {
        // The depths run from 0 to -0.02, which takes in the rise, the fall and the dark water
        // below -0.00525 for H = 3.
        const double x = unit(gen), y = unit(gen), h = -0.02 * unit(gen);
        const Vector2D g = f->get_gradient(x, y);
        const Slope e = ExpectedSlope(*f, x, y, 12.5);
        ASSERT_NEAR(g.x, e.x, 1e-9);
        ASSERT_NEAR(g.y, e.y, 1e-9);
        ASSERT_NEAR(f->get_caustic(x, y, h, 3.0), ExpectedCaustic(*f, x, y, h, 3.0, 12.5), 1e-9);
        // The bumping is compared at every tenth point only, in four combinations each, as it
        // evaluates up to 65 slopes a time.
        if (i % 10)
            continue;
        // Super-sampling off, on with a small footprint, and capped.
        for (const int n : {0, 10})
            for (const auto& [a, b] : {std::pair{small_a, small_b}, std::pair{huge_a, huge_b}})
            {
                f->m_supersampling = n;
                // Bumping overwrites the normal, so each combination needs a fresh sample.
                SurfaceLocalParameters s = RippleSample(x, y);
                f->bump_over_footprint(s, a, b);
                ExpectNear(s.normal, ExpectedNormal(*f, RippleSample(x, y), a, b, 12.5), 1e-9);
            }
    }
    f->m_supersampling = 10;
    // The formula gives about 17300 for the huge footprint, far over the cap, and about 6.4 for
    // the small one.
    EXPECT_EQ(f->sample_count(huge_a, huge_b), 64.0);
    EXPECT_GT(f->sample_count(small_a, small_b), 1.0);
    EXPECT_LT(f->sample_count(small_a, small_b), 64.0);
}

TEST(SharpRipples, WindFrameAndTime)
{
    auto f = SharpRipplesAt(3.0);
    const double s = 0.25, t = 0.6, k = f->m_wave_length_y / f->m_wave_length_x;
    f->set_azimtuh(0.0);
    Vector2D w = f->wind_frame(s, t, 3.0);
    // With azimuth 0 the wind runs along x: 0.25 * 4/3 - 0.006, about 0.327. A quarter turn moves
    // that value to y and puts -t in x.
    EXPECT_NEAR(w.x, s * k - 3.0 * 0.002, 1e-15);
    EXPECT_NEAR(w.y, t, 1e-15);
    f->set_azimtuh(Pi / 2);
    w = f->wind_frame(s, t, 3.0);
    EXPECT_NEAR(w.x, -t, 1e-15);
    EXPECT_NEAR(w.y, s * k - 3.0 * 0.002, 1e-15);

    // Without turbulence the noise stands still, yet the wind carries it.
    f->m_turbulence = 0.0;
    auto later = SharpRipplesAt(40.0);
    later->m_turbulence = 0.0;
    later->set_azimtuh(Pi / 2);
    // Zero turbulence makes the noise shifts 0 at both times, so the slopes are equal to the last
    // bit. The bumped normals differ because the wind has moved on by 37 * 0.002 = 0.074.
    EXPECT_EQ(f->get_gradient(0.3, 0.4).x, later->get_gradient(0.3, 0.4).x);
    f->m_supersampling = later->m_supersampling = 0;
    SurfaceLocalParameters now = RippleSample(0.3, 0.4), then = RippleSample(0.3, 0.4);
    f->bump_over_footprint(now, {}, {});
    later->bump_over_footprint(then, {}, {});
    EXPECT_GT((now.normal - then.normal).length(), 1e-6);
}

TEST(SharpRipples, SuperSamplingDrawsNumbersOnlyWhenOn)
{
    auto f = SharpRipplesAt(1.0);
    NoFootprintRenderer renderer;
    f->m_supersampling = 0;
    Math::SetRand(99);
    const double first = Math::Rand();
    Math::SetRand(99);
    SurfaceLocalParameters s = RippleSample(0.1, 0.2);
    f->apply_as_bumping(s, renderer);
    // The next number is still the first one after the seed 99, so the bumping neither drew from
    // the generator nor seeded it.
    EXPECT_EQ(Math::Rand(), first);
    ExpectNear(s.normal, ExpectedNormal(*f, RippleSample(0.1, 0.2), {}, {}, 1.0), 1e-12);
}

TEST(SharpRipples, EdgesGiveFiniteResults)
{
    auto f = SharpRipplesAt(2.0);
    EXPECT_EQ(f->get_caustic(0.3, 0.2, 0.0, 3.0), 0.0);
    // A maximum depth of 0 makes q / H infinite; the result has to be a plain 0, not NaN.
    for (const double h : {-0.001, -0.003, -0.01})
        EXPECT_EQ(f->get_caustic(0.3, 0.2, h, 0.0), 0.0) << h;
    // Slope and caustics across lattice lines of each octave.
    for (const double line : {1.0, 7.0, 2.3, 5.29})
    {
        const double x = line * f->m_wave_length_x;
        const Vector2D below = f->get_gradient(x - 1e-12, 0.1),
                       above = f->get_gradient(x + 1e-12, 0.1);
        EXPECT_NEAR(below.x, above.x, 1e-6) << line;
        EXPECT_NEAR(below.y, above.y, 1e-6) << line;
        EXPECT_NEAR(f->get_caustic(x - 1e-12, 0.1, -0.002, 3),
                    f->get_caustic(x + 1e-12, 0.1, -0.002, 3), 1e-6);
    }
    // Values only a stream can bring.
    const double nan = std::nan("");
    struct Bad
    {
        double wave_length, spatial;
        int32_t density;
    };
    // Zero, negative and NaN values hit the divisions, and 1e300 overflows when squared, which
    // would drive L to 0 and the sample count to infinity.
    for (const Bad& bad :
         {Bad{0.0, 2.3, 10}, Bad{-1.0, 2.3, 10}, Bad{nan, 2.3, 10}, Bad{0.003, 0.0, 10},
          Bad{0.003, nan, 10}, Bad{0.003, 2.3, -5}, Bad{0.003, 1e300, 10}})
    {
        auto g = SharpRipplesAt(2.0);
        g->m_wave_length_x = bad.wave_length;
        g->m_spatial_factor = bad.spatial;
        g->m_supersampling = bad.density;
        SurfaceLocalParameters s = RippleSample(0.4, 0.5);
        g->bump_over_footprint(s, Vector2D(0.01, 0), Vector2D(0, 0.01));
        EXPECT_TRUE(std::isfinite(s.normal.x) && std::isfinite(s.normal.z)) << bad.wave_length;
        const double count = g->sample_count(Vector2D(0.01, 0), Vector2D(0, 0.01));
        EXPECT_TRUE(count >= 1.0 && count <= 64.0);
        // Written as a negation so that the NaN wave length is checked too.
        if (!(bad.wave_length > 0))
            EXPECT_EQ(g->get_caustic(0.1, 0.1, -0.002, 3), 0.0);
    }
}

TEST(SharpRipples, StreamsRoundTripAndScaleWaveLengths)
{
    auto f = SharpRipplesAt(0.0);
    f->m_seed = -17;
    f->m_supersampling = 3;
    f->m_energy = 0.25;
    const auto bytes = RippleBytes(*f);
    // The first byte is the version. All three load the same fields to the end of the stream, and
    // saving again writes the original byte back.
    for (const uint8_t version : {0, 1, 200})
    {
        auto copy = bytes;
        copy[0] = version;
        SharpRipplesFunction back;
        impstream is(copy.data(), long(copy.size()));
        back.load(is);
        EXPECT_EQ(is.tellg(), long(copy.size()));
        EXPECT_EQ(RippleBytes(back), bytes) << int(version);
        EXPECT_EQ(back.get_gradient(0.2, 0.3).x, f->get_gradient(0.2, 0.3).x);
    }
    {
        // Picks a scale other than the current one. Loading multiplies the wave lengths by it but
        // leaves the wind speed alone.
        GInputScaleScope unit(GSUSInfo::InputScale() == 1.0 ? 2.0 : 1.0);
        const double scale = GSUSInfo::InputScale();
        SharpRipplesFunction scaled;
        impstream is(bytes.data(), long(bytes.size()));
        scaled.load(is);
        EXPECT_DOUBLE_EQ(scaled.m_wave_length_x, f->m_wave_length_x * scale);
        EXPECT_DOUBLE_EQ(scaled.m_wave_length_y, f->m_wave_length_y * scale);
        EXPECT_EQ(scaled.m_wind_speed, f->m_wind_speed);
    }

    SharpRipplesShader shader;
    EXPECT_EQ(shader.getType(), 0x6001);
    shader.function().m_amplitude = 0.9;
    ompstream os;
    shader.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    const std::vector<uint8_t> shader_bytes(b, b + os.length());
    SharpRipplesShader back;
    impstream sis(shader_bytes.data(), long(shader_bytes.size()));
    back.read(sis);
    ompstream again;
    back.write(again);
    EXPECT_EQ(
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(again.buffer()),
                             reinterpret_cast<const uint8_t*>(again.buffer()) + again.length()),
        shader_bytes);
}

TEST(SharpRipples, ShaderBumpsWithItsFunctionAndAnswersTrue)
{
    SharpRipplesShader shader;
    EXPECT_EQ(shader.function().m_wave_length_x, 0.003);
    EXPECT_EQ(shader.function().m_wave_length_y, 0.004);
    EXPECT_EQ(shader.function().m_supersampling, 10);
    shader.function().m_use_global_time = false;
    NoFootprintRenderer renderer;
    SurfaceLocalParameters s = RippleSample(0.37, 0.81), expected = s;
    EXPECT_TRUE(shader.doit(s, renderer));
    shader.function().apply_as_bumping(expected, renderer);
    // A tolerance of 0 asks for identical normals: the shader adds nothing to what its function
    // does.
    ExpectNear(s.normal, expected.normal, 0);
    shader.function().m_amplitude = 0.0;
    SurfaceLocalParameters flat = RippleSample(0.37, 0.81);
    EXPECT_TRUE(shader.doit(flat, renderer));
}
