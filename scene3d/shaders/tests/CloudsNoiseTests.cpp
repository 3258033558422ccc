// Cloud noise: drift and deformation over time against a model of the
// displacement, its defaults and its stream.

#include "scene3d/shaders/CloudsNoise.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/// The drifted and deformed point, written out step by step.
Vector2D Drifted(Vector2D p, double time, double azimuth, double V, double A, double F, double S)
{
    // The offset makes the noise look-ups for the two axes read different places, so the x and y
    // displacements are not copies of each other.
    const Vector2D O(12.347591, 8.2254987);
    const double t = time * 0.05;
    // Time enters only through t and this vector. At time 0 both are zero, so B vanishes, e1 and
    // e2 cancel, the last line adds nothing and p comes back unchanged.
    const Vector2D a(t * std::cos(azimuth), t * std::sin(azimuth));
    const Vector2D P(p.x + V * a.x, p.y + V * a.y);
    const double m = (NoisyEffects::noise(P + O) + 0.5) * F;
    const Vector2D B(m * a.x, m * a.y), C(S * P.x, S * P.y);
    auto fr = [](const Vector2D& q) { return NoisyEffects::fractal(q, 2); };
    const double e1 = fr(C + O) - fr(C + B + O);
    const double e2 = fr(C) - fr(C + B);
    // The differences are crossed: e2, taken without the offset, moves x, and e1, taken with it,
    // moves y.
    const Vector2D P1(P.x + A * e2, P.y + A * e1);
    const double g2 = NoisyEffects::noise(Vector2D(P1.x + 2 * O.x, P1.y + 2 * O.y));
    // This reduces to -2 * g2 * F. With g2 = 0.25, F = 0.3 and time 250, w is -0.15, t is 12.5 and
    // the angle t * w is -1.875.
    const double w = (1 - 2 * (g2 + 0.5)) * F;
    return Vector2D(P1.x + A * g2 * (1 - std::cos(t * w)), P1.y + A * g2 * std::sin(t * w));
}
} // namespace

TEST(CloudsNoise, DriftFollowsTheModelAndStandsStillAtTimeZero)
{
    CloudsNoise c;
    c.get_noise_data()->get_parameters()->m_noise_type = 0;
    c.get_noise_data()->get_parameters()->m_octaves = 3;
    c.set_use_global_time(false);
    NewColorDeviation2D& base = c;
    const Vector2D points[] = {{0.3, 0.7}, {-4.25, 13.5}, {100.125, -7.75}};
    for (const Vector2D& p : points)
    {
        // The qualified call bypasses the override, giving the plain noise value without any
        // drift.
        const double still = base.NewColorDeviation2D::deviation(p);
        for (double time : {0.0, 3.0, 250.0})
        {
            c.set_stored_time(time);
            c.setBlowingEnableState(false);
            // From the second pass on, the blowing parameters of the pass before are still set, so
            // the flag alone has to switch the drift off.
            EXPECT_EQ(c.deviation(VectorND(p)), still);
            c.setBlowingEnableState(true);
            c.setBlowingParams(0.6f, 2.0f, 0.4f, 0.3f, 1.7f);
            // The model gets the floats widened to double: 0.6f differs from 0.6 by about 2e-8,
            // far more than the 1e-12 tolerance below.
            const Vector2D q = Drifted(p, time, double(0.6f), double(2.0f), double(0.4f),
                                       double(0.3f), double(1.7f));
            EXPECT_NEAR(c.deviation(VectorND(p)), base.NewColorDeviation2D::deviation(q), 1e-12);
            if (time == 0.0)
            {
                EXPECT_EQ(c.deviation(VectorND(p)), still);
            }
        }
    }
}

TEST(CloudsNoise, DefaultsAndAzimuth)
{
    CloudsNoise c;
    EXPECT_FALSE(c.getBlowingEnableState());
    EXPECT_DOUBLE_EQ(c.getDriftAzimut(), -M_PI / 2);
    // The default direction follows the stored azimuth.
    EXPECT_NEAR(c.getDriftDirection().x, 0.0, 1e-15);
    EXPECT_NEAR(c.getDriftDirection().y, -1.0, 1e-15);
    c.setDriftAzimut(M_PI / 2);
    EXPECT_NEAR(c.getDriftDirection().x, 0.0, 1e-15);
    EXPECT_NEAR(c.getDriftDirection().y, 1.0, 1e-15);
    // Exact on purpose: 0.1 that had passed through a float would widen to about 0.1000000015 and
    // fail.
    EXPECT_EQ(double(c.getDriftVelocity()), 0.1);
    EXPECT_EQ(c.getDeformScale(), 1.5);
    EXPECT_EQ(c.get_color_data()->getCount(), 2);
}

TEST(CloudsNoise, StreamKeepsTheStoredDirection)
{
    CloudsNoise c;
    c.setBlowingParams(1.0f, 0.5f, 0.25f, 0.75f, 2.0f);
    c.setBlowingEnableState(true);
    ompstream os;
    c.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    std::vector<uint8_t> bytes(b, b + os.length());
    CloudsNoise r(GStreamable::streamableInit);
    {
        impstream is(bytes.data(), long(bytes.size()));
        r.read(is);
        EXPECT_EQ(is.tellg(), long(bytes.size()));
    }
    EXPECT_TRUE(r.getBlowingEnableState());
    EXPECT_EQ(r.getDeformFreq(), 0.75f);
    ompstream again;
    // Writing the read object again and comparing bytes also covers stored fields that have no
    // check of their own here.
    r.write(again);
    EXPECT_EQ(
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(again.buffer()),
                             reinterpret_cast<const uint8_t*>(again.buffer()) + again.length()),
        bytes);

    // Version 0 with a direction that disagrees with its azimuth, no tracks.
    ompstream v0;
    v0.writeByte(0);
    c.NewColorDeviation::write(v0);
    v0.writeByte(1);
    // Azimuth 0 would give the direction (1, 0), but (0, 1) is stored, so the checks below can
    // tell a kept direction from a recomputed one.
    v0 << 0.0 << 0.5 << 0.25 << 0.75 << Vector2D(0.0, 1.0) << 2.0;
    CloudsNoise old(GStreamable::streamableInit);
    impstream is(v0.buffer(), v0.length());
    old.read(is);
    EXPECT_EQ(is.tellg(), v0.length());
    EXPECT_EQ(old.getDriftDirection().y, 1.0);
    EXPECT_EQ(old.getDriftAzimut(), 0.0);
}
