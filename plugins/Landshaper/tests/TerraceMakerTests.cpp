// Terraces: heights of the cut worked out from the terraces' records by an
// independent transcription, the number of terraces, repeats of a seed, the
// kept outer rows, Esc, terraces without width, and the records.
#include "plugins/Landshaper/TerraceMaker.h"

#include "plugins/Landshaper/tests/LandshaperTestTerrain.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "scene3d/lines/PointArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using landshapertest::Terrain;

namespace
{
/// A 33 x 33 terrain in steps of 2 with a hill, terraces that overlap,
/// no noise, no smoothing and the placing conditions switched off.
struct TerraceTerrain : Terrain<TerraceMaker>
{
    // The order 5 gives 2^5 + 1 = 33 nodes a side, and with a step of 2 node (i, j) stands at (2i,
    // 2j). The tests below use these coordinates when they work heights out by hand.
    TerraceTerrain() : Terrain<TerraceMaker>(5, 2)
    {
        // The heights stay between 15 and 25 and vary in both directions, so a pull towards one
        // level shows at nearly any node.
        for (int i = 0; i < side(); ++i)
            for (int j = 0; j < side(); ++j)
                at(i, j) = float(20 + 3 * std::sin(i * 0.3) + 2 * std::cos(j * 0.2));
        // TerraceHandHeight() has no term for conditions, noise or smoothing. All three must be
        // off here, or its heights would no longer match those of the pass.
        m->conditions().m_Ignore = 1;
        m->set_averaging_radius(1.0); // under one step: no smoothing
        m->set_random_height(0);
        m->set_width_average(12);
        m->set_width_variance(4);
        m->set_depth_average(8);
        m->set_depth_variance(2);
        m->set_terrace_number(4);
    }
    /// The terraces the pass draws.
    std::vector<TerraceMaker::Terrace> terraces()
    {
        // create_terraces() goes on from wherever the generator stands. Seeding right before it
        // makes the drawn terraces the same as those apply() cuts; without it each call would give
        // other records.
        Math::SetRand(m->get_random_seed());
        return m->create_terraces(*z, nullptr, 0, 0);
    }
};

/// The cut written out: the first terrace that holds the point pulls it to
/// its level, fully over the inner half, linearly to 0 at the edge.
float TerraceHandHeight(const std::vector<TerraceMaker::Terrace>& terraces, double x, double y,
                        float h, int* holders)
{
    *holders = 0;
    // A point that no terrace holds keeps its height h unchanged.
    double result = h;
    for (const TerraceMaker::Terrace& t : terraces)
    {
        // The offset from the centre is projected on each axis, so a and b are distances along the
        // terrace's own width and depth however it is turned. This takes the axes to be of unit
        // length.
        const double a = std::fabs((x - t.cx) * t.width_axis.x + (y - t.cy) * t.width_axis.y);
        const double b = std::fabs((x - t.cx) * t.depth_axis.x + (y - t.cy) * t.depth_axis.y);
        if (a > t.half_width || b > t.half_depth)
            continue;
        // Counting goes on after the first holder so that the caller can see overlaps, but later
        // terraces don't touch the height.
        if (++*holders > 1)
            continue;
        // With half_width 6, a = 2 gives 2 * 4 / 6 = 1.33, cut to 1, while a = 4.5 gives 2 * 1.5 /
        // 6 = 0.5. At a = 6 the weight is 0, so the cut joins the ground without a step.
        const double fa = std::min(1.0, 2 * (t.half_width - a) / t.half_width);
        const double fb = std::min(1.0, 2 * (t.half_depth - b) / t.half_depth);
        // From h = 20 and level 24, weights of 0.5 and 1 give 22.
        result = h + (t.level - h) * fa * fb;
    }
    return float(result);
}
} // namespace

TEST(TerraceMaker, CutHeightsFollowTheFirstTerraceThatHoldsThePoint)
{
    TerraceTerrain t;
    const FMatrix before = t.heights();
    // Drawn before apply(), while the terrain still has the heights that the pass itself will
    // start from.
    const std::vector<TerraceMaker::Terrace> terraces = t.terraces();
    ASSERT_EQ(terraces.size(), 5u);
    t.m->apply();
    // A pass that ran to its end clears the changed mark; the Esc test below expects the opposite.
    EXPECT_FALSE(t.m->get_changed());
    int shared = 0, cut = 0;
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
        {
            // Nodes 0, 1, 31 and 32 in either direction are kept exactly, even where a terrace
            // reaches over them.
            if (i < 2 || j < 2 || i >= t.side() - 2 || j >= t.side() - 2)
            {
                EXPECT_EQ(t.at(i, j), before[i][j]) << i << "," << j;
                continue;
            }
            int holders = 0;
            const float expected =
                TerraceHandHeight(terraces, 2.0 * i, 2.0 * j, before[i][j], &holders);
            shared += holders > 1;
            // A held point on the very edge has weight 0 and keeps its height, so being held alone
            // doesn't count as cut.
            cut += holders > 0 && expected != before[i][j];
            EXPECT_NEAR(t.at(i, j), expected, 1e-4) << i << "," << j;
        }
    // Without a shared point the rule that the first terrace wins would go untested.
    EXPECT_GT(shared, 0) << "no point lies in two terraces";
    EXPECT_GT(cut, 0);
}

TEST(TerraceMaker, ANumberNCutsNPlusOneTerracesAndASeedRepeats)
{
    struct Case
    {
        int32_t number;
        size_t made;
    } cases[] = {{0, 1}, {30, 31}};
    for (const Case& c : cases)
    {
        TerraceTerrain t;
        t.m->set_terrace_number(c.number);
        EXPECT_EQ(t.terraces().size(), c.made) << c.number;
    }

    // With noise and smoothing, two passes from the same heights agree bit
    // for bit, and another seed differs.
    TerraceTerrain t;
    t.m->set_random_height(2);
    t.m->set_averaging_radius(4.5);
    // A copy by value, as apply() changes the terrain in place and each later pass has to start
    // from these same heights.
    const FMatrix start = t.heights();
    t.m->apply();
    const FMatrix first = t.heights();
    *static_cast<FMatrix*>(t.z) = start;
    // No seeding by hand here: the pass must seed the generator itself, or the second run would
    // draw other terraces and other noise.
    t.m->apply();
    int differ = 0, moved = 0;
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
        {
            EXPECT_EQ(t.at(i, j), first[i][j]);
            // A pass that did nothing would repeat itself too, so some heights must have moved.
            moved += first[i][j] != start[i][j];
        }
    EXPECT_GT(moved, 0);
    *static_cast<FMatrix*>(t.z) = start;
    t.m->set_random_seed(t.m->get_random_seed() + 1);
    t.m->apply();
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
            differ += t.at(i, j) != first[i][j];
    EXPECT_GT(differ, 0);
}

TEST(TerraceMaker, EscLeavesTheHeightsUnsmoothedAndTheModifierChanged)
{
    TerraceTerrain t;
    t.m->set_averaging_radius(4.5);
    const FMatrix before = t.heights();
    // The interrupt is pending before the pass begins. It is global state, so it is reset right
    // after apply() and doesn't stop the passes of later tests.
    GTools::Interrupt();
    t.m->apply();
    GTools::ResetInterrupt();
    EXPECT_TRUE(t.m->get_changed());
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
            EXPECT_EQ(t.at(i, j), before[i][j]);
}

TEST(TerraceMaker, ATerraceWithoutWidthOrDepthIsSkipped)
{
    struct Case
    {
        double width, depth;
    } cases[] = {{0, 8}, {12, 0}};
    for (const Case& c : cases)
    {
        TerraceTerrain t;
        t.m->set_width_average(c.width);
        // The variance goes to 0 together with the average, so that the drawn size is exactly 0
        // and not a small spread around it.
        t.m->set_width_variance(c.width == 0 ? 0 : 4);
        t.m->set_depth_average(c.depth);
        t.m->set_depth_variance(c.depth == 0 ? 0 : 2);
        // Noise is on, so a terrace of no size that was worked on after all would have something
        // to show.
        t.m->set_random_height(2);
        const FMatrix before = t.heights();
        t.m->apply();
        for (int i = 0; i < t.side(); ++i)
            for (int j = 0; j < t.side(); ++j)
                ASSERT_EQ(t.at(i, j), before[i][j]) << c.width << " " << c.depth;
    }
}

TEST(TerraceMaker, CircularTerracesFaceTheMiddleOfTheArea)
{
    TerraceTerrain t;
    auto area = landshapertest::RectangleArea(0.25, 0.25, 0.75, 0.75);
    t.m->set_area(area.get());
    t.m->set_terrace_type(TerraceMaker::Circular);
    PointArray inside(area->get_region());
    // terraces() draws without an area, so this test seeds the generator and passes the area's
    // points and their mean itself.
    Math::SetRand(t.m->get_random_seed());
    // The nodes of 8 .. 24 in both directions lie inside: their mean is 32.
    const std::vector<TerraceMaker::Terrace> terraces = t.m->create_terraces(*t.z, &inside, 32, 32);
    ASSERT_EQ(terraces.size(), 5u);
    for (const TerraceMaker::Terrace& r : terraces)
    {
        EXPECT_GE(r.cx, 16);
        EXPECT_LE(r.cx, 48);
        // The depth axis has to point from the middle outwards. A centre at (40, 32) gives angle 0
        // and thus the axis (1, 0); an axis turned inwards would differ by pi.
        const double radial = std::atan2(r.cy - 32, r.cx - 32);
        EXPECT_NEAR(std::atan2(r.depth_axis.y, r.depth_axis.x), radial, 1e-9);
        EXPECT_NEAR(r.width_axis.x * r.depth_axis.x + r.width_axis.y * r.depth_axis.y, 0, 1e-12);
    }
    const FMatrix before = t.heights();
    t.m->apply();
    // Terraces centred inside can reach over the area's border, yet nodes outside 8 .. 24 must not
    // change at all.
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
            if (i < 8 || i > 24 || j < 8 || j > 24)
                EXPECT_EQ(t.at(i, j), before[i][j]) << i << "," << j;
}

TEST(TerraceMaker, AzimuthTurnsTheDirection)
{
    // Azimuth 0 looks along +y and grows counterclockwise, so the direction is (-sin, cos). The
    // 270 case also shows that get_azimuth() answers with 270 and not -90.
    const struct
    {
        double degrees, x, y;
    } cases[] = {{0, 0, 1}, {90, -1, 0}, {180, 0, -1}, {270, 1, 0}, {45, -M_SQRT1_2, M_SQRT1_2}};
    for (const auto& c : cases)
    {
        TerraceMaker m;
        m.set_azimuth(c.degrees);
        EXPECT_NEAR(m.get_direction().x, c.x, 1e-12) << c.degrees;
        EXPECT_NEAR(m.get_direction().y, c.y, 1e-12) << c.degrees;
        EXPECT_NEAR(m.get_azimuth(), c.degrees, 1e-9);
    }
}

TEST(TerraceMaker, RecordsRoundTripAndVersionZeroConvertsRadians)
{
    TerraceMaker written;
    written.set_width_average(7);
    written.set_terrace_number(12);
    written.set_random_seed(99);
    written.set_terrace_type(TerraceMaker::Circular);
    written.set_azimuth(30);
    TerraceMaker back;
    landshapertest::ReadInto(back, landshapertest::RecordOf(written));
    EXPECT_EQ(back.get_width_average(), 7);
    EXPECT_EQ(back.get_terrace_number(), 12);
    EXPECT_EQ(back.get_random_seed(), 99);
    EXPECT_EQ(back.get_terrace_type(), TerraceMaker::Circular);
    EXPECT_NEAR(back.get_azimuth(), 30, 1e-9);
    // This test sets no condition, so 5 is the default, and it has to come through the record as
    // well.
    EXPECT_EQ(back.conditions().m_MinSlopeAngle, 5);

    // Version 0: the conditions follow inline, angles in radians.
    ompstream os;
    os.writeByte(0);
    SmoothingInAreas smoothing;
    smoothing.SmoothingInAreas::write(os);
    // The fields are told apart by position: the fourth number, 4.0, comes back as the depth
    // variance, and the second integer, 7, as the seed.
    os << 1.0 << 2.0 << 3.0 << 4.0 << 5.0;
    os << int32_t(6) << int32_t(7) << int32_t(0);
    os << Vector2D(0, 1);
    os.writeDWord(0);
    const double pi = std::numbers::pi;
    // In degrees these are 90, 180, 60, 10 and, last, 3. The 500 and 10 between them are heights,
    // which take the input scale while the angles don't.
    os << pi / 2 << pi << pi / 3 << pi / 18 << 500.0 << 10.0 << pi / 60;
    landshapertest::InputScaleGuard scale;
    TerraceMaker old;
    // The length is given because the record begins with a zero byte; a string made from the
    // pointer alone would be empty.
    landshapertest::ReadInto(old, std::string(os.buffer(), size_t(os.length())));
    const PlacingConditions& c = old.conditions();
    EXPECT_EQ(c.m_Ignore, 0);
    EXPECT_NEAR(c.m_Azimuth, 90, 1e-9);
    EXPECT_NEAR(c.m_AzimuthRange, 180, 1e-9);
    EXPECT_NEAR(c.m_MaxSlopeAngle, 60, 1e-9);
    EXPECT_NEAR(c.m_MinSlopeAngle, 10, 1e-9);
    EXPECT_NEAR(c.m_ExposureThresholdAngle, 3, 1e-9);
    EXPECT_DOUBLE_EQ(c.m_MaxH, 500 * scale.scale());
    EXPECT_DOUBLE_EQ(c.m_MinH, 10 * scale.scale());
    EXPECT_DOUBLE_EQ(old.get_depth_variance(), 4 * scale.scale());
    EXPECT_EQ(old.get_random_seed(), 7);
}

TEST(TerraceMaker, HostileRecordsAreRefused)
{
    TerraceMaker written;
    written.set_depth_average(std::numeric_limits<double>::quiet_NaN());
    const std::string nan = landshapertest::RecordOf(written);
    TerraceMaker back;
    EXPECT_THROW(landshapertest::ReadInto(back, nan), InvalidPStream_Exception);
    // The refused value hasn't reached the modifier, which still has its default depth.
    EXPECT_EQ(back.get_depth_average(), 10.0);
    TerraceMaker plain;
    const std::string bytes = landshapertest::RecordOf(plain);
    // Five bytes short, the record ends inside its data, and the reader has to throw instead of
    // filling in the rest.
    EXPECT_THROW(landshapertest::ReadInto(back, bytes.substr(0, bytes.size() - 5)),
                 InvalidPStream_Exception);
}
