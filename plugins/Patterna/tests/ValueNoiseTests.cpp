// The value noise against its transcription, and its continuity and tiling.
#include "plugins/Patterna/ValueNoise.h"
#include "plugins/Patterna/tests/NoiseTranscription.h"

#include "math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Compared with exact equality: a single differing entry would shift the noise wherever it is
// used, so the first mismatch stops the test.
TEST(ValueNoise, MatchesTheTranscription)
{
    const noisecheck::Transcription reference;
    // The module's tables first: they are what every caller reads.
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c)
            ASSERT_EQ(ValueNoiseTables::lattice(r, c), reference.lattice[r][c]);
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(ValueNoiseTables::value(i), reference.values[i]);
}

TEST(ValueNoise, AllFormsMatchTheTranscriptionOnSeededPoints)
{
    const noisecheck::Transcription reference;
    // A fixed seed makes the same points come up on each run, so a failure can be repeated.
    Math::SetRand(77);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 100000; ++i)
    {
        // y drawn before x, one a statement: arguments have no order.
        const double y = Math::Rand(600.0), x = Math::Rand(600.0);
        points.emplace_back(x, y);
    }
    const long seeds[] = {0, 1, 8192, -7};
    const double smoothness[] = {0.0, 0.5, 1.0};
    int checked = 0;
    for (long seed : seeds)
        for (double c : smoothness)
            for (size_t i = 0; i < points.size(); i += 3) // a third per pair keeps it quick
            {
                // i grows by 3 and checked by 1, so the index moves by 4 and wraps at the end of
                // the list. As checked carries on between pairs, the second pair starts at point
                // 33334 and not again at 0.
                const auto [x, y] = points[(i + size_t(checked)) % points.size()];
                ++checked;
                const auto l = reference.lattice_noise(x, y, int32_t(seed), c);
                double v;
                Vector2D g;
                LatticeVNoise2D::get_value_and_grad(x, y, seed, v, g, c);
                // The tolerance allows for rounding when the two sides add their terms in
                // different orders; the value from the gradient form and the plain value are both
                // held to it.
                ASSERT_NEAR(v, l.value, 1e-12) << x << ", " << y;
                ASSERT_NEAR(LatticeVNoise2D::value(x, y, seed, c), l.value, 1e-12);
                ASSERT_NEAR(g.x, l.gx, 1e-12);
                ASSERT_NEAR(g.y, l.gy, 1e-12);
                // The range is half open: 0 may occur, 1 may not.
                ASSERT_GE(v, 0.0);
                ASSERT_LT(v, 1.0);

                // The form without a time is checked against the reference at time 0.
                const auto two = reference.two_layers(0.0, x, y, int32_t(seed), c);
                VNoise2D::get_value_and_grad(x, y, seed, v, g, c);
                ASSERT_NEAR(v, two.value, 1e-12);
                ASSERT_NEAR(VNoise2D::value(x, y, seed, c), two.value, 1e-12);
                ASSERT_NEAR(g.x, two.gx, 1e-12);
                ASSERT_NEAR(g.y, two.gy, 1e-12);
                ASSERT_GE(v, 0.0);
                ASSERT_LT(v, 1.0);

                // Times run from -2 up to just under 3, so the drift is tried on both sides of
                // zero; i = 3000 gives 1.0.
                const double t = 0.001 * double(i % 5000) - 2.0;
                const auto drift = reference.two_layers(t, x, y, int32_t(seed), c);
                VNoise2D::get_value_and_grad(t, x, y, seed, v, g, c);
                ASSERT_NEAR(v, drift.value, 1e-12);
                ASSERT_NEAR(g.x, drift.gx, 1e-12);
                ASSERT_NEAR(g.y, drift.gy, 1e-12);
            }
    // Twelve pairs of 33334 points make 400008 checks; the bound catches loops that ran short.
    EXPECT_GE(checked, 100000);
}

// On whole coordinates the gradient must be exactly zero at each tested smoothness, negative cells
// included. The timed form at t = 0 must equal the untimed one bit for bit, so switching between
// them causes no jump.
TEST(ValueNoise, IntegerPointsAndTheDriftAtRest)
{
    for (double c : {0.0, 0.5, 1.0})
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {-5.0, 3.0}, {127.0, -128.0}})
        {
            const Vector2D g = LatticeVNoise2D::grad(x, y, 3, c);
            EXPECT_EQ(g.x, 0.0);
            EXPECT_EQ(g.y, 0.0);
        }
    for (const auto& [x, y] : {std::pair{0.3, -0.7}, {-123.25, 45.5}, {1e5, 2e5}})
    {
        double v0, v1;
        Vector2D g0, g1;
        VNoise2D::get_value_and_grad(x, y, 5, v0, g0, 0.5);
        VNoise2D::get_value_and_grad(0.0, x, y, 5, v1, g1, 0.5);
        EXPECT_EQ(v0, v1);
        EXPECT_EQ(g0.x, g1.x);
        EXPECT_EQ(g0.y, g1.y);
    }
}

// Compares a point just below an edge with the edge itself. A smooth function moves by about the
// size of the step, far under 1e-6, while a mismatch between neighbouring cells would show as a
// jump.
TEST(ValueNoise, ContinuousAcrossCellEdgesInEveryQuadrant)
{
    // Edges around zero catch rounding toward zero in place of down; 126 and 127 lie at the end of
    // the 127 cells after which the noise can repeat along x.
    const double edges[] = {-1.0, 0.0, 1.0, 126.0, 127.0};
    const double step = 1e-9;
    for (double e : edges)
        for (double other : {-0.4, 0.3, -50.6, 70.2})
            for (double c : {0.0, 1.0})
            {
                // Across x = e, then across y = e.
                EXPECT_LT(std::fabs(LatticeVNoise2D::value(e - step, other, 1, c) -
                                    LatticeVNoise2D::value(e, other, 1, c)),
                          1e-6)
                    << "x edge " << e;
                EXPECT_LT(std::fabs(LatticeVNoise2D::value(other, e - step, 1, c) -
                                    LatticeVNoise2D::value(other, e, 1, c)),
                          1e-6)
                    << "y edge " << e;
                EXPECT_LT(std::fabs(VNoise2D::value(e - step, other, 1, c) -
                                    VNoise2D::value(e, other, 1, c)),
                          1e-6);
            }
}

TEST(ValueNoise, TilesAlongXOnlyForSeedsThatAreMultiplesOf8192)
{
    struct Case
    {
        long seed;
        bool repeats_along_x;
    };
    const Case cases[] = {{0, true}, {8192, true}, {1, false}};
    // Multiples of a quarter are exact in binary, so adding 127 keeps the fraction unchanged
    // (-100.75 becomes 26.25) and the values can be compared with ==.
    const double fractions[][2] = {{0.25, 0.5}, {-3.5, 7.25}, {-100.75, -20.5}};
    for (const Case& k : cases)
        for (const auto& p : fractions)
        {
            const double v = LatticeVNoise2D::value(p[0], p[1], k.seed, 1.0);
            const double along_x = LatticeVNoise2D::value(p[0] + 127.0, p[1], k.seed, 1.0);
            const double along_y = LatticeVNoise2D::value(p[0], p[1] + 127.0, k.seed, 1.0);
            // Checks both directions: seed 1 must differ along x just as surely as 0 and 8192 must
            // repeat.
            EXPECT_EQ(v == along_x, k.repeats_along_x) << "seed " << k.seed << " at " << p[0];
            EXPECT_NE(v, along_y) << "seed " << k.seed << " at " << p[0];
        }
}

TEST(ValueNoise, FarAndDamagedCoordinatesReadOnlyTheTables)
{
    // Cells saturate at the 32-bit range; the sanitizers see every read.
    const double far[] = {1e300, -1e300, 3e9, -3e9, NAN, INFINITY, -INFINITY};
    // Collects the results so that the calls are used; it may become NaN, so nothing is asserted
    // about it.
    double sink = 0.0;
    for (double x : far)
        for (long seed : {1L, -7L, 8192L})
        {
            sink += LatticeVNoise2D::value(x, 0.5, seed, 1.0);
            sink += VNoise2D::value(x, x, seed, 0.5);
        }
    (void)sink;
    // Just inside the range the cells still wrap into the tables.
    const double v = LatticeVNoise2D::value(2147483646.5, -2147483647.5, 3, 1.0);
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
}
