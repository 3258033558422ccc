// The rolling-particle erosion on small terrains: repeatable runs, the
// level count that rolls no particle, the cap and parabola cuts against
// their formulas, the smoothing written out by hand, short paths, flat and
// small grids, Esc, and the record.
#include "plugins/Landshaper/RollingParticles.h"

#include "plugins/Landshaper/tests/LandshaperTestTerrain.h"

#include "base/GException.h"
#include "image/GTools.h"
#include "math/FMatrix.h"
#include "math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using landshapertest::Terrain;

namespace
{
/// Hills falling along x on a 65 x 65 terrain of unit cells.
void RollingFillHills(Terrain<RollingParticles>& t)
{
    // The plane drops 0.7 a row, from 80 at row 0 to 35.2 at row 64, and the ripple of amplitude 5
    // runs across it along j. Its slope along i reaches 0.75 against those 0.7, so in places the
    // ground rises slightly instead of falling.
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
            t.at(i, j) = float(80.0 - 0.7 * i + 5 * std::sin(j * 0.25) * std::cos(i * 0.15));
}

/// Settings light enough for the tests: a narrow channel, few particles.
void RollingLight(RollingParticles& m, int particles)
{
    // The test of interrupted runs reads the width 6 and the depth 2 back, so a change here must
    // be repeated there.
    m.set_particles_number(particles);
    m.set_channel_width(6);
    m.set_excavation_depth(2);
    m.set_channel_twisting(1);
}

// Compares exactly, without a tolerance, and takes its bounds from a, so b must be at least as
// large. A NaN equals nothing, not even itself, and would make two copies of one grid differ.
bool RollingSame(const FMatrix& a, const FMatrix& b)
{
    for (long i = 0; i < a.getRows(); ++i)
        for (long j = 0; j < a.getCols(); ++j)
            if (a[i][j] != b[i][j])
                return false;
    return true;
}

/// FNV-1a over the bits of every height.
uint64_t RollingFingerprint(const FMatrix& a)
{
    // The start value and the multiplier below are the standard 64-bit FNV constants; changing
    // either invalidates the stored fingerprints.
    uint64_t h = 14695981039346656037ull;
    for (long i = 0; i < a.getRows(); ++i)
        for (long j = 0; j < a.getCols(); ++j)
        {
            // The bits are copied rather than converted, so even a difference in the last binary
            // digit of a height changes the hash. The elements must be 32-bit floats.
            uint32_t bits = 0;
            std::memcpy(&bits, &a[i][j], sizeof bits);
            // Takes the bytes from the lowest up by shifting, which makes the hash independent of
            // the machine's byte order.
            for (int k = 0; k < 4; ++k)
                h = (h ^ ((bits >> (8 * k)) & 0xffu)) * 1099511628211ull;
        }
    return h;
}

/// The model's grids of one level over its whole matrix, without a run.
void RollingPrepare(Terrain<RollingParticles>& t)
{
    // ASSERT_TRUE needs a function returning void, which is why the grids are reached through the
    // terrain and not returned. Call this after the heights are set, since load_matrices() takes
    // them into the working grid.
    ASSERT_TRUE(t.m->prepare_erosion());
    t.m->allocate_matrices(0, 0);
    t.m->update_cell_size();
    t.m->load_matrices();
    t.m->find_extremes();
}
} // namespace

TEST(RollingParticles, TheSameSeedRepeatsAndAnotherDiffers)
{
    // Each call builds a terrain of its own with the same hills, so the seed is the one thing that
    // varies. The heights are returned as a copy because the terrain dies with the call.
    const auto run = [](int seed)
    {
        Terrain<RollingParticles> t(6);
        RollingFillHills(t);
        RollingLight(*t.m, 60);
        t.m->set_random_seed(seed);
        t.m->apply();
        // A completed run clears the mark; the flat, small and interrupted runs tested further
        // down leave it set.
        EXPECT_FALSE(t.m->get_changed());
        return t.heights();
    };
    Terrain<RollingParticles> start(6);
    RollingFillHills(start);
    // The third comparison needs the untouched hills: without it a run that did nothing would
    // still pass as repeatable.
    const FMatrix first = run(3), again = run(3), other = run(4);
    EXPECT_TRUE(RollingSame(first, again));
    EXPECT_FALSE(RollingSame(first, other));
    EXPECT_FALSE(RollingSame(first, start.heights()));
}

TEST(RollingParticles, RunsCarveTheHeightsTheyAlwaysCarved)
{
    // Fingerprints of whole runs on 129 x 129 hills: the default channel
    // (caps on the first level, parabolas after it, twisted paths) and a
    // narrow one on a grid that is not coarsened.
    struct Case
    {
        double width, depth, twisting;
        int particles;
        uint64_t fingerprint;
    };
    // The fingerprints pin every bit of the result, so a reordered sum or one more random draw
    // fails here even if the terrain looks the same.
    for (const Case c : {Case{30, 10, 10, 300, 15710988775401939421ull},
                         Case{3, 0.5, 0, 200, 2441047973491191536ull}})
    {
        Terrain<RollingParticles> t(7);
        RollingFillHills(t);
        t.m->set_channel_width(c.width);
        t.m->set_excavation_depth(c.depth);
        t.m->set_channel_twisting(c.twisting);
        t.m->set_particles_number(c.particles);
        t.m->apply();
        // Shows that particles did cut, so the fingerprint is not that of a run that merely
        // smoothed.
        EXPECT_GT(t.m->carved_writes, 0);
        EXPECT_EQ(RollingFingerprint(t.heights()), c.fingerprint) << c.width;
    }
}

TEST(RollingParticles, FewerParticlesThanTheLevelsNeedRollNoneButStillSmoothAndWriteBack)
{
    // 2^3 - 1 = 7 particles make one per level: 6 give none, as 0 do.
    const auto run = [](int particles)
    {
        Terrain<RollingParticles> t(6);
        RollingFillHills(t);
        RollingLight(*t.m, particles);
        t.m->set_soil_roughness(0);
        t.m->apply();
        return t.heights();
    };
    Terrain<RollingParticles> start(6);
    RollingFillHills(start);
    // Six and none must agree to the bit. Comparing none with the start then rules out that they
    // agree because the run ended early, and seven shows that the threshold lies exactly there.
    const FMatrix six = run(6), none = run(0), seven = run(7);
    EXPECT_TRUE(RollingSame(six, none));
    EXPECT_FALSE(RollingSame(none, start.heights())) << "the smoothing still ran";
    EXPECT_FALSE(RollingSame(seven, none)) << "seven particles roll";
}

TEST(RollingParticles, ShallowChannelsAreSphericalCapsAndDeepOnesParabolas)
{
    // On flat ground, the cut at distance r from the centre of a channel w
    // wide and d deep: the cap (R - d) - sqrt(R^2 - r^2) with
    // R = (w^2 / 4d + d) / 2, or the parabola r^2 d / (4 w^2) - d, whose
    // rim stays 15/16 of the depth deep.
    struct Case
    {
        double depth;
        bool parabola;
    };
    const double w = 8;
    // The last cap and the first parabola are 3.84 and 3.92 deep, on either side of the switch. A
    // cap of depth w / 2 = 4 would be a full half sphere.
    for (const Case c :
         {Case{0.3 * w, false}, Case{0.48 * w, false}, Case{0.49 * w, true}, Case{0.9 * w, true}})
    {
        Terrain<RollingParticles> t(5);
        t.m->set_erosion_strength(0);
        RollingPrepare(t);
        FMatrix& A = *t.m->get_working();
        t.m->carve_at(16, 16, w, c.depth);
        // For d = 2.4, R = (64 / 9.6 + 2.4) / 2 = 4.533. At the centre the cap gives 2.133 - 4.533
        // = -2.4, and at r = 4 it gives 2.133 - 2.133 = 0, so it meets the ground at the rim.
        const double d = c.depth, R = (w * w / (4 * d) + d) / 2;
        // The window reaches 6 cells from the centre while the channel reaches 4, so the cells
        // around it are checked to stay at 0.
        for (int i = 10; i <= 22; ++i)
            for (int j = 10; j <= 22; ++j)
            {
                const double r = std::hypot(i - 16.0, j - 16.0);
                double expected = 0;
                // The comparison is strict, which matters for the parabola: at depth 3.92 the cell
                // (19, 16) with r = 3 is cut to -3.782, but (20, 16) with r = 4 stays at 0 and
                // does not get the formula's -3.675.
                if (r < w / 2)
                    expected = c.parabola ? r * r * d / (4 * w * w) - d
                                          : (R - d) - std::sqrt(R * R - r * r);
                EXPECT_NEAR(A[i][j], expected, 1e-5) << c.depth << " at " << i << "," << j;
            }
    }
}

TEST(RollingParticles, WithinALevelTheDeepestCutWinsAndCutsDoNotAddUp)
{
    Terrain<RollingParticles> t(5);
    RollingPrepare(t);
    FMatrix& A = *t.m->get_working();
    // On ground at 0 the cuts of 2 and 1 must leave -2, where adding would give -3. The cut of 3
    // then takes over and leaves -3, where adding to the -2 would give -5.
    t.m->carve_at(16, 16, 8, 2);
    t.m->carve_at(16, 16, 8, 1);
    EXPECT_NEAR(A[16][16], -2, 1e-6);
    t.m->carve_at(16, 16, 8, 3);
    EXPECT_NEAR(A[16][16], -3, 1e-6);
}

TEST(RollingParticles, TheSmoothingIsTheWeightedMeanWrittenOutAndNoiseOnlyWhenAsked)
{
    Terrain<RollingParticles> t(4);
    Math::SetRand(5);
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
            t.at(i, j) = float(Math::Rand() * 10);
    RollingPrepare(t);
    const FMatrix before = *t.m->get_working();
    const int n = t.side();
    const auto mean = [&](int i, int j)
    {
        // The centre weighs 1, a side neighbour 1 / 1.25 = 0.8 and a diagonal one 1 / 1.5 = 0.667,
        // in all 6.867. At a corner of the grid only four cells remain, 3.267 in all; dividing by
        // the weights really used keeps the borders from sinking.
        double sum = 0, weights = 0;
        for (int p = i - 1; p <= i + 1; ++p)
            for (int q = j - 1; q <= j + 1; ++q)
                if (p >= 0 && q >= 0 && p < n && q < n)
                {
                    const double w = 1 / (1 + 0.25 * (std::abs(p - i) + std::abs(q - j)));
                    sum += w * before[p][q];
                    weights += w;
                }
        return sum / weights;
    };
    t.m->smooth_working(1, 0);
    const FMatrix plain = *t.m->get_working();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(plain[i][j], mean(i, j), 1e-5) << i << "," << j;
    *t.m->get_working() = before;
    // Starts again from the saved grid, so the two results differ by the noise alone and can be
    // compared cell by cell.
    t.m->smooth_working(1, 0.5);
    const FMatrix noisy = *t.m->get_working();
    bool differs = false;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // The noise only raises a cell, by 0 up to but not including 0.5; the 1e-5 allows for
            // float rounding.
            EXPECT_GE(noisy[i][j], plain[i][j] - 1e-5f);
            EXPECT_LT(noisy[i][j], plain[i][j] + 0.5f + 1e-5f);
            differs = differs || noisy[i][j] != plain[i][j];
        }
    // Both bounds would also hold without noise, so at least one cell has to differ.
    EXPECT_TRUE(differs);

    // A strength of 0 skips the pre-smoothing.
    *t.m->get_working() = before;
    t.m->set_erosion_strength(0);
    t.m->presmooth();
    EXPECT_TRUE(RollingSame(*t.m->get_working(), before));
    // The grid is still the saved one, because the call with strength 0 left it alone. The
    // strength is thus the only change between the two calls.
    t.m->set_erosion_strength(0.5);
    t.m->presmooth();
    EXPECT_FALSE(RollingSame(*t.m->get_working(), before));
}

TEST(RollingParticles, PathsOfThreePointsOrFewerCarveNothing)
{
    Terrain<RollingParticles> t(6);
    RollingFillHills(t);
    RollingLight(*t.m, 1);
    RollingPrepare(t);
    int shortPaths = 0, longPaths = 0;
    // Gives 21 starts, i = 2, 5 .. 62, all in column 30, each rolled on its own.
    for (int i = 2; i < t.side() - 2; i += 3)
    {
        // Reloading undoes the carving of the previous start, so whatever differs afterwards comes
        // from this particle.
        t.m->load_matrices();
        const FMatrix before = *t.m->get_working();
        // A seed of its own makes each path independent of how many draws the earlier ones took.
        Math::SetRand(i);
        t.m->roll_particle(GPoint(i, 30), 0);
        const bool carved = !RollingSame(*t.m->get_working(), before);
        // get_path() holds the points of the particle just rolled, so it has to be read before the
        // next one.
        if (t.m->get_path().size() <= 3)
        {
            ++shortPaths;
            EXPECT_FALSE(carved) << i;
        }
        else
            ++longPaths;
    }
    // Both kinds must turn up among the starts, otherwise the check on short paths could pass
    // without ever being made.
    EXPECT_GT(shortPaths, 0);
    EXPECT_GT(longPaths, 0);
}

TEST(RollingParticles, FlatSmallAndInterruptedRunsKeepTheChangedFlag)
{
    enum Case
    {
        Flat,
        Small,
        Esc
    };
    for (const Case c : {Flat, Small, Esc})
    {
        Terrain<RollingParticles> t(6);
        if (c != Flat)
            RollingFillHills(t);
        RollingLight(*t.m, 40);
        t.m->set_erosion_strength(0);
        FMatrix small(9, 9);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                small[i][j] = t.at(i, j);
        // Replaces the matrix handed over by the terrain's constructor. The run works directly on
        // small, which therefore has to outlive apply().
        if (c == Small)
            t.m->set_initial_values(&small, 1, GRect(0, 0, 9, 9));
        const FMatrix before = c == Small ? small : t.heights();
        // The interrupt is already pending when apply() begins. It is reset straight after the
        // call so that neither the next case nor another test sees it.
        if (c == Esc)
            GTools::Interrupt();
        t.m->apply();
        GTools::ResetInterrupt();
        EXPECT_TRUE(t.m->get_changed()) << c;
        if (c != Esc)
            EXPECT_TRUE(RollingSame(c == Small ? small : t.heights(), before)) << c;
        EXPECT_EQ(t.m->get_channel_width(), 6.0) << "the parameters keep their values";
        EXPECT_EQ(t.m->get_excavation_depth(), 2.0);
    }
}

TEST(RollingParticles, RecordsRoundTripNewerOnesReadAndHostileOnesAreRefused)
{
    RollingParticles written;
    written.set_particles_number(321);
    written.set_iterations_number(4);
    written.set_random_seed(99);
    written.set_excavation_depth(3.5);
    written.set_channel_twisting(2.5);
    written.set_soil_roughness(0.25);
    written.set_channel_width(12);
    written.set_erosion_strength(0.75);
    std::string bytes = landshapertest::RecordOf(written);
    // The first byte is the record's version; 3 stands for a newer writer, and the fields must
    // still be read in full.
    bytes[0] = 3;
    RollingParticles back;
    {
        // The guard has to live through the read as well as the checks. The four lengths come back
        // scaled, a depth of 3.5 as 1.75, while the counts, the seed and the strength do not.
        landshapertest::InputScaleGuard half;
        landshapertest::ReadInto(back, bytes);
        EXPECT_EQ(back.get_particles_number(), 321);
        EXPECT_EQ(back.get_iterations_number(), 4);
        EXPECT_EQ(back.get_random_seed(), 99);
        EXPECT_EQ(back.get_excavation_depth(), 3.5 * half.scale());
        EXPECT_EQ(back.get_channel_twisting(), 2.5 * half.scale());
        EXPECT_EQ(back.get_soil_roughness(), 0.25 * half.scale());
        EXPECT_EQ(back.get_channel_width(), 12 * half.scale());
        EXPECT_EQ(back.get_erosion_strength(), 0.75) << "a coefficient keeps its value";
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        int particles, iterations;
        double width;
    };
    // Each case spoils one field and keeps the other two valid, so the refusal can be put down to
    // that field.
    for (const Case c : {Case{-1, 3, 30}, Case{RollingParticles::MostParticles + 1, 3, 30},
                         Case{10, 0, 30}, Case{10, 40, 30}, Case{10, 3, nan}, Case{10, 3, -1}})
    {
        RollingParticles hostile;
        hostile.set_particles_number(c.particles);
        hostile.set_iterations_number(c.iterations);
        hostile.set_channel_width(c.width);
        RollingParticles refused;
        // The setters accept the bad values and write() stores them, which leaves the refusing to
        // read().
        EXPECT_THROW(landshapertest::ReadInto(refused, landshapertest::RecordOf(hostile)),
                     InvalidPStream_Exception)
            << c.particles << " " << c.iterations << " " << c.width;
        // A refused record leaves the defaults in place, even where the spoilt field comes with
        // others that are valid.
        EXPECT_EQ(refused.get_particles_number(), RollingParticles::DefaultParticles);
        EXPECT_EQ(refused.get_channel_width(), 30.0);
    }
}
