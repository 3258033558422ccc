// Where the clouds lie and what pattern they have: the shell a ray meets,
// the noise coordinates of a position and the gradient carried back, and
// the fractal cloud noise against a transcription written here on the
// value noise itself.
#include "plugins/Patterna/ValueNoise.h"
#include "plugins/sky/CloudsVNoise.h"
#include "plugins/sky/SkyMapping.h"
#include "plugins/sky/tests/SkyTestSupport.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using skytest::Smooth;

namespace
{
Vector3D Unit(double x, double y, double z)
{
    return Vector3D(x, y, z).normalized();
}

// A zero range turns the ramp into a step instead of dividing by zero: 1 for v above 0, otherwise
// 0. With a range of 4, v = 3 gives 0.75.
double Clamp01(double v, double range)
{
    return range == 0 ? (v > 0 ? 1 : 0) : std::clamp(v / range, 0.0, 1.0);
}

// The result of one noise sample. gx and gy are the gradient in noise coordinates, before any
// mapping back to the sky's position.
struct Pattern
{
    double density, opacity, gx, gy;
};

/// The cloud noise as its description tells it.
Pattern Transcribed(const CloudsVNoise& n, double x, double y, double c)
{
    const double D = n.m_blur_distance, F = n.m_spacial_factor;
    // Clamp01(c, D) runs from 0 at no distance to 1 at the blur distance, so h weighs the distant
    // veil and k the noise.
    const double h = Smooth(Clamp01(c, D)), k = 1 - h;
    // Opacity starts at its distant value and mean at 0, so a point with h = 1 skips the noise and
    // still leaves the final blend well defined.
    double mean = 0, gx = 0, gy = 0, opacity = n.m_alpha_in_distance;
    if (h < 1)
    {
        double P = n.time() * n.m_turbulence, A = 1, d = n.m_spectrum_decal, e = n.m_details_fading,
               S = 0, sum = 0;
        // The whole octaves run in the loop and the remainder is added afterwards: a width of 4.7
        // gives four octaves and r = 0.7.
        const int N = int(std::floor(n.m_spectrum_width));
        int i = 0;
        // Once a value passes the bound only its fractional part is kept, so that repeated
        // multiplication by F does not use up the digits that place the point between lattice
        // cells.
        auto reduce = [](double v) { return std::fabs(v) > 536870911 ? v - std::floor(v) : v; };
        while (i < N && A > 0)
        {
            // The scaling comes before the sample, so even the first octave is read at F times the
            // incoming coordinates.
            x = reduce(F * x);
            y = reduce(F * y);
            P = reduce(F * P);
            double v;
            Vector2D g;
            VNoise2D::get_value_and_grad(P, x, y, n.m_seed + i, v, g, 1.0);
            S += A * v;
            sum += A;
            // Each octave's gradient is summed as the noise returns it, without a factor for the
            // octave's scale. The comparison depends on this convention.
            gx += A * g.x;
            gy += A * g.y;
            // A must be updated before d and e are squared. At c = 0 and d = 0.5 the amplitudes
            // run 1, 0.5, 0.125, 0.0078125. Once c reaches e * D the amplitude becomes 0 and the
            // loop ends early.
            A = (1 - Clamp01(c, e * D)) * A * d;
            d = d * d;
            e = e * e;
            ++i;
        }
        const double r = n.m_spectrum_width - N;
        if (r > 0)
        {
            // The fractional octave is read without the phase P and gives no gradient, so it
            // neither drifts with time nor bends the normal.
            const double v = VNoise2D::value(F * x, F * y, n.m_seed + i, 1.0);
            S += r * A * v;
            sum += r * A;
        }
        // Dividing by the summed weights makes this a weighted mean. It needs a positive spectrum
        // width, because at 0 nothing has been summed; that case is tested on the evaluated noise
        // alone.
        mean = S / sum;
        gx /= sum;
        gy /= sum;
        const double a0 = n.m_alpha0, f = n.m_feathering;
        // Opacity rises as the noise falls. With a0 = 0.5, f = 0.2 and mean = 0.4, B is (0.6 -
        // 0.5) / 0.2 = 0.5. A feathering too small to change a0 selects the hard step.
        const double B = a0 + f != a0 ? std::clamp(((1 - mean) - a0) / f, 0.0, 1.0)
                                      : (1 - mean > a0 ? 1.0 : 0.0);
        const double b = Smooth(B);
        opacity = 1 - (1 - b) * (1 - b);
    }
    const double m = n.m_alpha0 + n.m_density_shift;
    // With m = 1.5 and feathering 0.2 the far end is 1.7 / 2.5 = 0.68, while the near end is (mean
    // + 1.5) / 2.5.
    const double density = (h * (m + n.m_feathering) + k * (mean + m)) / (m + 1);
    // Opacity starts its blend only at half the blur distance, later than density does: at c =
    // 0.75 D the ramp's argument is 0.5.
    const double u = Smooth(Clamp01(c - D / 2, D / 2));
    return {density, (1 - u) * opacity + u * n.m_alpha_in_distance, k * gx, k * gy};
}

Pattern Evaluated(const CloudsVNoise& n, double x, double y, double c)
{
    Pattern p{};
    Vector2D g;
    n.evaluate(x, y, c, p.density, p.opacity, g);
    p.gx = g.x;
    p.gy = g.y;
    return p;
}

// The bytes are copied into a vector because the stream's buffer ends with this function.
// Comparing two such vectors compares whole records, tracks included.
template <class Obj> std::vector<unsigned char> PatternBytes(Obj& o)
{
    ompstream os;
    o.write(os);
    const auto* b = reinterpret_cast<const unsigned char*>(os.buffer());
    return std::vector<unsigned char>(b, b + os.length());
}
} // namespace

TEST(SkyMappingShell, RaysMeetTheShellWhereTheSphereIs)
{
    SkyMapping m;
    // The shell is a sphere of radius R + H centred R below the origin, so the origin is on the
    // ground and the top of the shell is at z = H.
    const double R = m.m_earth_r, H = m.m_atmosphere_h;
    struct Row
    {
        Vector3D from, dir;
        double t;
    };
    const Row rows[] = {
        {Vector3D(0, 0, 0), Vector3D(0, 0, 1), H},
        {Vector3D(0, 0, 2 * H), Vector3D(0, 0, 1), -1},
        {Vector3D(0, 0, 2 * H), Vector3D(0, 0, -1), H},
        // Far below the earth's centre looking sideways never meets it.
        {Vector3D(0, 0, -3 * R), Vector3D(1, 0, 0), -1},
    };
    for (const Row& r : rows)
    {
        double t;
        // p goes in as the ray's start and comes back as the hit, so it is set afresh for each
        // ray.
        Vector3D p = r.from;
        m.intersect(r.dir, nullptr, t, p);
        EXPECT_NEAR(t, r.t, 1e-6) << r.from.z;
    }

    // From points on the vertical the hit lies on the sphere, ahead.
    std::mt19937 rng(9);
    // All these starting heights are inside the sphere, so every direction has exactly one
    // crossing ahead and t must be positive.
    std::uniform_real_distribution<double> u(-1, 1), z(-0.5 * H, 0.9 * H);
    for (int i = 0; i < 10000; ++i)
    {
        // Drawn from the last coordinate to the first, one a statement:
        // arguments have no order of their own.
        const double dz = u(rng), dy = u(rng), dx = u(rng);
        const Vector3D d = Unit(dx, dy, dz);
        const Vector3D from(0, 0, z(rng));
        Vector3D p = from;
        double t;
        m.intersect(d, nullptr, t, p);
        ASSERT_GT(t, 0);
        const double r = std::hypot(p.x, p.y, p.z + R);
        EXPECT_NEAR(r / (R + H), 1.0, 1e-9);
        EXPECT_NEAR((p - from - d * t).length(), 0.0, 1e-6);
    }
}

TEST(SkyMappingShell, APointOnTheShellKeepsTheNearRootWithinTheTolerance)
{
    SkyMapping m;
    const double A = m.m_earth_r + m.m_atmosphere_h;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1, 1), below(0.0, 2e-3);
    for (int i = 0; i < 2000; ++i)
    {
        // A point placed on the shell, rounded a millimetre or two inside,
        // looking back in towards the ground as a shadow sample does.
        const Vector3D on(0, 0, m.m_atmosphere_h - below(rng));
        // The z part is at most -0.4 before normalising, so the ray always points down. At its
        // shallowest, with x and y at 1, the unit z is about -0.27.
        const double iz = -0.4 - std::fabs(u(rng)), iy = u(rng), ix = u(rng);
        const Vector3D in = Unit(ix, iy, iz);
        double t;
        Vector3D p = on;
        m.intersect(in, nullptr, t, p, 1e-9);
        EXPECT_GE(t, 0.0);
        EXPECT_LT((p - on).length(), 1.0);
        // Without the tolerance the same sample falls to the far side.
        p = on;
        m.intersect(in, nullptr, t, p);
        // The chord to the far side is about 2 * A * |z|, at least 0.54 A for these directions,
        // which is why half of A separates the two roots.
        EXPECT_GT(t, A * 0.5);
    }
}

TEST(SkyMappingCoordinates, TurnScaleShiftAndTheGradientBack)
{
    SkyMapping m;
    double x = 10000, y = 0;
    m.transform(x, y);
    EXPECT_NEAR(x, 1.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);

    // Set through the track setter, the turn follows the angle.
    const double A = 0.6;
    m.set_angle(A);
    m.set_scale_x(0.002);
    m.m_shift_x = 3;
    m.m_shift_y = -1;
    x = 400;
    y = 250;
    m.transform(x, y);
    EXPECT_NEAR(x, (400 * std::cos(A) - 250 * std::sin(A)) * 0.002 + 3, 1e-12);
    // Only the x scale was changed, so y still uses 0.0001. The order is turn, then scale, then
    // shift; the shift itself is not scaled.
    EXPECT_NEAR(y, (250 * std::cos(A) + 400 * std::sin(A)) * 0.0001 - 1, 1e-12);

    // Equal scales: the gradient turned back by A and doubled.
    m.set_scale_x(0.0001);
    const Vector2D g = m.back_transform(Vector2D(0.3, -0.7));
    EXPECT_NEAR(g.x, 2 * (0.3 * std::cos(A) - 0.7 * std::sin(A)), 1e-12);
    EXPECT_NEAR(g.y, 2 * (-0.7 * std::cos(A) - 0.3 * std::sin(A)), 1e-12);
    // A zero scale must give an exactly zero gradient, with no infinity or NaN from a division by
    // the scale.
    m.set_scale_y(0.0);
    const Vector2D flat = m.back_transform(Vector2D(0.3, -0.7));
    EXPECT_EQ(flat.x, 0.0);
    EXPECT_EQ(flat.y, 0.0);
}

TEST(CloudsVNoisePattern, MatchesTheTranscriptionNearAndFar)
{
    struct Case
    {
        const char* name;
        double width, feathering;
        bool animated;
    };
    const Case cases[] = {{"defaults", 4.7, 0.2, false},
                          {"whole octaves, hard edge", 3.0, 0.0, false},
                          {"drifting in a preview", 4.7, 0.2, true}};
    for (const Case& c : cases)
    {
        CloudsVNoise n;
        n.m_spectrum_width = c.width;
        n.m_feathering = c.feathering;
        n.m_animated = c.animated;
        // With the global clock off the time comes from the preview time, so the transcription and
        // the evaluation see the same phase.
        n.m_use_global_clock = false;
        n.m_preview_time = 1234.5;
        n.m_turbulence = 0.01;
        std::mt19937 rng(21);
        std::uniform_real_distribution<double> u(-50, 50), dist(0, 1.2 * n.m_blur_distance);
        int edges = 0;
        for (int i = 0; i < 10000; ++i)
        {
            const double x = u(rng), y = u(rng), d = i % 4 == 0 ? 0.0 : dist(rng);
            const Pattern want = Transcribed(n, x, y, d), got = Evaluated(n, x, y, d);
            EXPECT_NEAR(got.density, want.density, 1e-9) << c.name;
            EXPECT_NEAR(got.opacity, want.opacity, 1e-9) << c.name;
            EXPECT_NEAR(got.gx, want.gx, 1e-9) << c.name;
            EXPECT_NEAR(got.gy, want.gy, 1e-9) << c.name;
            // Counts partly opaque points, since agreement on wholly clear or solid ones would say
            // little. With the hard edge these come from the distance blend.
            edges += want.opacity > 0.05 && want.opacity < 0.95;
        }
        EXPECT_GT(edges, 100) << c.name << ": the points must cross cloud edges";
    }
}

TEST(CloudsVNoisePattern, FarVeilPartialOctaveAndStillClock)
{
    CloudsVNoise n;
    // At and beyond the blur distance: one veil wherever the point is.
    for (double x : {0.0, 17.3, -400.0})
    {
        const Pattern p = Evaluated(n, x, 2 * x, n.m_blur_distance * 1.5);
        // The defaults are stored as floats, so the expected values use double(0.2f): plain 0.2
        // differs by about 3e-9 and would miss the tolerance.
        EXPECT_NEAR(p.density, (0.5 + 1 + double(0.2f)) / (0.5 + 1 + 1), 1e-12);
        EXPECT_NEAR(p.opacity, double(0.2f), 1e-12);
        EXPECT_EQ(p.gx, 0.0);
        EXPECT_EQ(p.gy, 0.0);
    }
    // No spectrum at all is that veil too, near as well as far.
    n.m_spectrum_width = 0.0;
    const Pattern none = Evaluated(n, 3, 4, 0);
    EXPECT_NEAR(none.opacity, double(0.2f), 1e-12);
    EXPECT_FALSE(std::isnan(none.density));

    // Half an octave: the noise at three times the coordinates alone.
    n.m_spectrum_width = 0.5;
    for (double x : {0.25, 1.7, -9.1})
    {
        // With no whole octave the mean is r * A * v / (r * A) = v, whatever the fraction is.
        const double v = VNoise2D::value(3 * x, 3 * -x, n.m_seed, 1.0);
        const Pattern p = Evaluated(n, x, -x, 0);
        EXPECT_NEAR(p.density, (v + 1.5) / 2.5, 1e-12);
        EXPECT_EQ(p.gx, 0.0) << "the partial octave adds no gradient";
    }

    // Not animated, the clock does not move the clouds; animated it does.
    CloudsVNoise still;
    still.m_use_global_clock = false;
    still.m_preview_time = 0;
    const Pattern before = Evaluated(still, 1.1, 2.2, 0);
    still.m_preview_time = 500;
    EXPECT_EQ(Evaluated(still, 1.1, 2.2, 0).density, before.density);
    still.m_animated = true;
    still.m_turbulence = 0.05;
    EXPECT_NE(Evaluated(still, 1.1, 2.2, 0).density, before.density);
}

TEST(CloudsPatternRecords, ReadBackAndRefuseACutRecord)
{
    SkyMapping m;
    m.m_atmosphere_h = 3200;
    m.set_angle(0.4);
    m.m_shift_x_track.insert_key(new GDoubleAnimatableParameter(2, 5.0));
    CloudsVNoise n;
    n.m_seed = 99;
    n.m_animated = true;
    n.set_wind_speed(7);
    n.m_turbulence_track.insert_key(new GDoubleAnimatableParameter(3, 0.2));
    const std::vector<unsigned char> mb = PatternBytes(m), nb = PatternBytes(n);

    SkyMapping m2;
    impstream mi(mb.data(), long(mb.size()));
    m2.read(mi);
    // Writing the read object again and comparing bytes covers every recorded field, including the
    // inserted track key, without naming each one.
    EXPECT_EQ(PatternBytes(m2), mb);
    double x = 100, y = 0;
    m2.transform(x, y);
    EXPECT_NEAR(y, 100 * std::sin(0.4) * 0.0001, 1e-15) << "the turn refreshed after reading";

    CloudsVNoise n2;
    impstream ni(nb.data(), long(nb.size()));
    n2.read(ni);
    EXPECT_EQ(PatternBytes(n2), nb);
    EXPECT_NEAR(n2.wind_velocity().x, 7 * std::sin(std::numbers::pi / 2), 1e-12);

    // Each record is cut after its first byte, in the middle and one byte short of its end; every
    // cut must throw rather than leave a half-read object unnoticed.
    for (const auto* bytes : {&mb, &nb})
        for (size_t cut : {size_t(1), bytes->size() / 2, bytes->size() - 1})
        {
            impstream in(bytes->data(), long(cut));
            if (bytes == &mb)
            {
                SkyMapping partial;
                EXPECT_THROW(partial.read(in), InvalidPStream_Exception) << cut;
            }
            else
            {
                CloudsVNoise partial;
                EXPECT_THROW(partial.read(in), InvalidPStream_Exception) << cut;
            }
        }
}
