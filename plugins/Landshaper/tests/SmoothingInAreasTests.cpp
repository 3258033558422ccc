// Smoothing inside an area: the weighted mean of a spike worked out by
// hand, the kept borders, the area's outline, the bounds of every mean,
// and the record with its older versions and hostile values.
#include "plugins/Landshaper/SmoothingInAreas.h"

#include "plugins/Landshaper/tests/LandshaperTestTerrain.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using landshapertest::Terrain;

namespace
{
/// The smoothstep fall-off written out: 1 - 3t^2 + 2t^3 of t = r / R.
double SmoothingHandWeight(double r, double R)
{
    // Clamping t to 1 gives 1 - 3 + 2 = 0 from the radius outwards; unclamped, the cubic would
    // rise again. For r = 1 and R = 3.5, t is 0.286 and the weight about 0.802.
    const double t = std::min(r / R, 1.0);
    return 1 - 3 * t * t + 2 * t * t * t;
}

void SmoothingFillRandom(Terrain<SmoothingInAreas>& t, long seed)
{
    // The fixed seed gives a test the same heights on every run, which the exact checks on changed
    // cells depend on.
    Math::SetRand(seed);
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
            t.at(i, j) = float(Math::Rand() * 10);
}
} // namespace

TEST(SmoothingInAreas, ARadiusUnderOneStepChangesNothingAndClearsTheMark)
{
    Terrain<SmoothingInAreas> t;
    SmoothingFillRandom(t, 7);
    const FMatrix before = t.heights();
    t.m->set_averaging_radius(0.9);
    // A new modifier starts out marked as changed, so the cleared mark below is the work of
    // apply(), which clears it even with nothing to smooth.
    ASSERT_TRUE(t.m->get_changed());
    t.m->apply();
    EXPECT_FALSE(t.m->get_changed());
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
            EXPECT_EQ(t.heights()[i][j], before[i][j]);
}

TEST(SmoothingInAreas, ASpikeBecomesASymmetricBellOfTheRadius)
{
    Terrain<SmoothingInAreas> t;
    const double R = 3.5;
    t.m->set_averaging_radius(R);
    // The rest of the terrain is 0, so each result is the spike's weight alone over the total. The
    // bell covers rows and columns 5 to 11, clear of the borders that smoothing keeps.
    t.at(8, 8) = 1;
    t.m->apply();
    // Each cell takes w(|offset|) / (sum of the weights over the 7 x 7 taps).
    double total = 0;
    // Taps such as (2, 3), at a distance of 3.61, lie beyond the radius and add 0, so summing the
    // whole square gives the same total as summing the disc.
    for (int a = -3; a <= 3; ++a)
        for (int b = -3; b <= 3; ++b)
            total += float(SmoothingHandWeight(std::hypot(a, b), R));
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
        {
            const double r = std::hypot(i - 8, j - 8);
            const double expected = r < R && std::abs(i - 8) <= 3 && std::abs(j - 8) <= 3
                                        ? float(SmoothingHandWeight(r, R)) / total
                                        : 0.0;
            EXPECT_NEAR(t.at(i, j), expected, 1e-6) << i << "," << j;
            // Mirroring in i and swapping i with j together imply the mirror in j as well. Both
            // are compared exactly, so the weights have to be applied symmetrically down to the
            // last bit.
            EXPECT_EQ(t.at(i, j), t.at(16 - i, j));
            EXPECT_EQ(t.at(i, j), t.at(j, i));
        }
    // The bell must fall strictly from the centre; a plain average over the square would be
    // symmetric too.
    EXPECT_GT(t.at(8, 8), t.at(8, 9));
    EXPECT_GT(t.at(8, 9), t.at(8, 10));
}

TEST(SmoothingInAreas, BordersStayAndEveryMeanLiesWithinItsNeighbourhood)
{
    Terrain<SmoothingInAreas> t(5);
    SmoothingFillRandom(t, 11);
    const FMatrix before = t.heights();
    t.m->set_averaging_radius(2.5); // k = 2: rows and columns 4 .. n - 5 change
    t.m->apply();
    const int n = t.side(), k = 2;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // With n = 33 and k = 2 this holds for 4 to 28 both ways. The kept ring is two cells
            // wider than the reach of the taps.
            const bool inner = i >= k + 2 && i < n - k - 2 && j >= k + 2 && j < n - k - 2;
            if (!inner)
            {
                EXPECT_EQ(t.at(i, j), before[i][j]) << i << "," << j;
                continue;
            }
            EXPECT_NE(t.at(i, j), before[i][j]) << i << "," << j;
            // No weight is negative, so a mean cannot leave the range of its taps. The bounds are
            // taken from the copy made before the run, as the neighbours may already be smoothed
            // in the terrain.
            float lo = before[i][j], hi = before[i][j];
            for (int a = -k; a <= k; ++a)
                for (int b = -k; b <= k; ++b)
                {
                    lo = std::min(lo, before[i + a][j + b]);
                    hi = std::max(hi, before[i + a][j + b]);
                }
            EXPECT_GE(t.at(i, j), lo);
            EXPECT_LE(t.at(i, j), hi);
        }
}

TEST(SmoothingInAreas, OutsideTheAreaHeightsStayExact)
{
    Terrain<SmoothingInAreas> t(5);
    SmoothingFillRandom(t, 5);
    const FMatrix before = t.heights();
    // The area covers the half with u up to 0.5 and stays owned by the test; the modifier gets a
    // bare pointer, so the area has to live through apply().
    auto area = landshapertest::RectangleArea(0.0, 0.0, 0.5, 1.0);
    t.m->set_area(area.get());
    t.m->set_averaging_radius(1.5);
    t.m->apply();
    const int n = t.side();
    int changed = 0;
    for (int i = 3; i < n - 3; ++i)
        for (int j = 3; j < n - 3; ++j)
        {
            // With 33 nodes row 16 gives exactly 0.5 and counts as inside, while row 17 is the
            // first that must stay exact.
            const double u = i / double(n - 1);
            if (u > 0.5)
                EXPECT_EQ(t.at(i, j), before[i][j]) << i << "," << j;
            else if (t.at(i, j) != before[i][j])
                ++changed;
        }
    // Rows 3 to 16 and columns 3 to 29 make 14 * 27 = 378 cells, and each one has to change. A
    // radius of 1.5 reaches one cell, which leaves a kept border of three.
    EXPECT_EQ(changed, (16 - 3 + 1) * (n - 6));
}

TEST(SmoothingInAreas, RecordsKeepTheRadiusScaledByTheFile)
{
    SmoothingInAreas written;
    written.set_averaging_radius(5.0);
    written.set_changed(false);
    const std::string bytes = landshapertest::RecordOf(written);
    {
        landshapertest::InputScaleGuard scale;
        // With a factor of 1 the check below would pass even if the radius were never scaled.
        ASSERT_NE(scale.scale(), 1.0);
        SmoothingInAreas back;
        // Both the written and the reading object are unmarked, so the mark found afterwards was
        // set by the read itself.
        back.set_changed(false);
        landshapertest::ReadInto(back, bytes);
        EXPECT_DOUBLE_EQ(back.get_averaging_radius(), 5.0 * scale.scale());
        EXPECT_TRUE(back.get_changed());
    }
    // Older versions: 1 keeps the default radius, 2 carries a scaled one
    // after a dropped 32-bit value and double; a newer one reads as 3.
    struct OldRecord
    {
        uint8_t version;
        double expected; // before the file's scale; -1: the default radius
    } cases[] = {{1, -1}, {2, 7.0}, {4, 7.0}};
    for (const OldRecord& c : cases)
    {
        ompstream os;
        os.writeByte(c.version);
        SmoothingInAreas base;
        // The qualified call writes the base class's part alone, so the fields that follow can be
        // laid out by hand for each version.
        base.MeshModifierBehaviour::write(os);
        if (c.version <= 2)
        {
            // The values 3 and 99 must not show up in the radius; if the reader failed to skip
            // them, version 2 would not yield 7.
            os.writeDWord(3);
            os << 99.0;
        }
        if (c.version >= 2)
            os << 7.0;
        // Set up after the record is written, so that only the read is scaled: 7 becomes 3.5,
        // while the default 16 of version 1 stays as it is.
        landshapertest::InputScaleGuard scale;
        SmoothingInAreas back;
        landshapertest::ReadInto(back, std::string(os.buffer(), size_t(os.length())));
        EXPECT_DOUBLE_EQ(back.get_averaging_radius(),
                         c.expected < 0 ? 16.0 : c.expected * scale.scale())
            << int(c.version);
    }
}

TEST(SmoothingInAreas, HostileRecordsAreRefusedAndLeaveTheRadius)
{
    const double hostile[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), -4.0};
    for (double radius : hostile)
    {
        ompstream os;
        // Version 3 is the current layout, with the radius directly after the base part, so the
        // bad radius is the one thing wrong with the record.
        os.writeByte(3);
        SmoothingInAreas base;
        base.MeshModifierBehaviour::write(os);
        os << radius;
        SmoothingInAreas back;
        EXPECT_THROW(landshapertest::ReadInto(back, std::string(os.buffer(), size_t(os.length()))),
                     InvalidPStream_Exception)
            << radius;
        EXPECT_EQ(back.get_averaging_radius(), 16.0);
    }
    SmoothingInAreas written;
    const std::string bytes = landshapertest::RecordOf(written);
    SmoothingInAreas back;
    // Dropping three bytes cuts the record off inside its last value, and the read must throw
    // instead of accepting a partial number.
    EXPECT_THROW(landshapertest::ReadInto(back, bytes.substr(0, bytes.size() - 3)),
                 InvalidPStream_Exception);
}
