// The erosion modifier on a small terrain: the binding of the grid to the
// matrix, the write-back inside an area, the cells that roads protect, Esc
// half way, its record with older versions and hostile values, and the
// obsolete class of old projects.
#include "plugins/erosion/ErosionByParticle.h"

#include "plugins/Landshaper/tests/LandshaperTestTerrain.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/FMatrix.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using landshapertest::Terrain;

namespace
{
// The tests index cells up to this side while the helpers loop to t.side(), so it has to match the
// side of the Terrain(6) they build. The last index is 64, which is why cells divide by 64.0 to
// get area coordinates from 0 to 1.
constexpr int kErosionTestSide = 65;

/// Hills falling along x on a 65 x 65 terrain of unit cells.
void ErosionFillHills(Terrain<ErosionByParticle>& t)
{
    // The heights fall from about 100 at i = 0 to about 49 at i = 64, with ripples of up to 6 on
    // top. The fall gives particles a way down, and the ripples make smoothing alone change a
    // cell, which the tests below rely on.
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
            t.at(i, j) = float(100.0 - 0.8 * i + 6 * std::sin(j * 0.3) * std::cos(i * 0.2));
}

/// A grid that says whether roads are present and holds the 5 x 5 block
/// of vertices around `centre` as a skeleton line would.
class HeldBlockGrid : public ZMatrixErosionInterface
{
public:
    // The first of the three null pointers is the area, so this grid covers the whole terrain
    // without any weighting.
    HeldBlockGrid(Terrain<ErosionByParticle>& t, bool roads, GPoint centre)
        : ZMatrixErosionInterface(*t.z, static_cast<FMatrix*>(t.z), GRect(0, 0, t.side(), t.side()),
                                  1, nullptr, nullptr, nullptr),
          m_roads(roads), m_centre(centre)
    {
    }
    // The base call has to come first, because the bits go into the `boundary` it sets up. For the
    // centre (30, 32) the block spans x 28 to 32 and y 30 to 34; a centre closer than two cells to
    // an edge would put bits outside the grid.
    void allocate_arrays() override
    {
        ZMatrixErosionInterface::allocate_arrays();
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j)
                boundary->set_bit(m_centre.x + i, m_centre.y + j);
    }
    // The flag is set after the base call so that nothing the base does to it can win. The held
    // bits are there in both runs; only this flag differs, so a different result comes from the
    // flag alone.
    void getInitialConditions() override
    {
        ZMatrixErosionInterface::getInitialConditions();
        roadsPresent = m_roads;
    }

private:
    bool m_roads;
    GPoint m_centre;
};

// Fields not set here, the random seed among them, keep their defaults, so two runs with the same
// count draw the same particles. A kappa of 0.3 cuts 2 * 0.3 = 0.6 deep, far below 5 % of the
// hills' range of roughly 60, so the damping of deep cuts stays out of it.
ParticleErosion ErosionTestRun(int particles)
{
    ParticleErosion e;
    e.numberOfParticles = particles;
    e.width = 6;
    e.kappa = 0.3;
    e.omega = 0.2;
    return e;
}

/// The record of a base modifier, as every version carries it.
std::string ErosionBasePart()
{
    // The class writes its own part, so the hand-built records follow its format without repeating
    // it here. In a record it comes straight after the version byte.
    MeshModifierBehaviour base;
    ompstream os;
    base.write(os);
    // The length is passed because the record is binary and may hold zero bytes, at which a plain
    // C string would end.
    return std::string(os.buffer(), size_t(os.length()));
}

// Builds a record field by field, since the modifier's own writer gives only the newest version.
// The order of the calls is the order of the bytes, so a call moved or left out shifts each field
// after it.
struct ErosionRecordWriter
{
    std::string bytes;
    void byte(uint8_t b) { bytes.push_back(char(b)); }
    // The lowest byte goes first: 120 becomes 78 00 00 00 in hexadecimal.
    void word(uint32_t w)
    {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(char((w >> (8 * k)) & 0xff));
    }
    // The double parameter matters: an integer argument such as 800 is converted before it reaches
    // the stream, so it is written as a double and not as a four-byte integer.
    void number(double d)
    {
        ompstream os;
        os << d;
        bytes.append(os.buffer(), size_t(os.length()));
    }
};
} // namespace

TEST(ErosionByParticle, TheMatrixTakesTheGridWholeWithoutAnAreaAndByWeightInsideOne)
{
    // The same run with and without an area: inside the area's outline
    // the cells move towards the run's heights by the area's weight,
    // outside them and on the two outer rows and columns the heights stay.
    Terrain<ErosionByParticle> whole(6), inArea(6);
    ErosionFillHills(whole);
    ErosionFillHills(inArea);
    const FMatrix before = whole.heights();
    const auto area = landshapertest::RectangleArea(0.2, 0.3, 0.7, 0.8);
    const ParticleErosion run = ErosionTestRun(200);
    for (auto* t : {&whole, &inArea})
    {
        // Both grids get the same settings and so the same particles. That is what lets the result
        // without an area serve below as the expected value for the run inside one.
        ZMatrixErosionInterface grid(*t->z, static_cast<FMatrix*>(t->z),
                                     GRect(0, 0, t->side(), t->side()), 1,
                                     t == &inArea ? area.get() : nullptr, nullptr, nullptr);
        ParticleErosion e = run;
        e.apply_erosion(grid);
    }
    PointArray outline(area->get_region());
    int changedInside = 0, changedWhole = 0;
    for (int i = 0; i < kErosionTestSide; ++i)
        for (int j = 0; j < kErosionTestSide; ++j)
        {
            // Rows and columns 0, 1, 63 and 64 form the ring that an area run leaves alone, even
            // where the outline might reach it.
            const bool ring =
                i < 2 || j < 2 || i >= kErosionTestSide - 2 || j >= kErosionTestSide - 2;
            const float u = float(i / 64.0), v = float(j / 64.0);
            if (whole.at(i, j) != before[i][j])
                ++changedWhole;
            if (!ring && outline.contains(u, v))
            {
                const double w = area->get_weight(u, v);
                // The expected height is a blend: with a weight of 0.25, a height of 80 that the
                // whole run lowers to 76 should end at 79. The tolerance covers the float storage;
                // the cells in the other branch are compared exactly, because they must not be
                // written at all.
                EXPECT_NEAR(inArea.at(i, j), before[i][j] + w * (whole.at(i, j) - before[i][j]),
                            1e-4)
                    << i << "," << j;
                changedInside += inArea.at(i, j) != before[i][j];
            }
            else
                EXPECT_EQ(inArea.at(i, j), before[i][j]) << i << "," << j;
        }
    // Without these counts the loop would also pass if neither run changed anything. The second
    // asks for more than 1600 of the 61 * 61 = 3721 cells inside the ring.
    EXPECT_GT(changedInside, 100);
    EXPECT_GT(changedWhole, 40 * 40) << "without an area every interior cell is written";
}

TEST(ErosionByParticle, CellsInsideAHeldBlockKeepTheirHeightsOnlyWhenRoadsArePresent)
{
    // Every cell of the centre's 3 x 3 neighbourhood lies inside the held
    // block, so with roads the centre ends at the final smoothing of its
    // original neighbourhood.
    const GPoint centre(30, 32);
    for (const bool roads : {false, true})
    {
        Terrain<ErosionByParticle> t(6);
        ErosionFillHills(t);
        const FMatrix before = t.heights();
        HeldBlockGrid grid(t, roads, centre);
        // Enough particles are needed for at least one to cut the centre when the block is not
        // held, or the run without roads could not be told from the smoothing.
        ParticleErosion e = ErosionTestRun(600);
        e.apply_erosion(grid);
        const auto h = [&](int di, int dj) { return double(before[centre.x + di][centre.y + dj]); };
        // The weights add up to 4 * 0.7 + 4 * 0.8 + 1 = 7, so dividing by 7 leaves flat ground at
        // its height.
        const double smoothed = (0.7 * (h(-1, -1) + h(-1, 1) + h(1, -1) + h(1, 1)) +
                                 0.8 * (h(-1, 0) + h(1, 0) + h(0, -1) + h(0, 1)) + h(0, 0)) /
                                7;
        // With roads the match is exact, so this sum has to round to the same float as the core's.
        // Without them the centre must lie lower by more than 0.001, which rounding cannot
        // explain.
        if (roads)
            EXPECT_EQ(t.at(centre.x, centre.y), float(smoothed));
        else
            EXPECT_LT(t.at(centre.x, centre.y), float(smoothed) - 1e-3f);
    }
}

namespace
{
// `seen` is the pointer given at registration and must be the address of a vector of strings.
// Calls without an info or a text are ignored.
void ErosionStopHalfWay(GCallBackReason, void* info, void* seen)
{
    auto* i = static_cast<RenderingProgress::Info*>(info);
    if (!i || !i->text)
        return;
    static_cast<std::vector<std::string>*>(seen)->push_back(i->text);
    // The comparison is not an equality, so the stop still comes if no report falls exactly on 50.
    if (i->percent >= 50)
        GTools::Interrupt();
}
} // namespace

TEST(ErosionByParticle, EscHalfWayLeavesTheMatrixBitwiseAndCountsAsUpToDate)
{
    Terrain<ErosionByParticle> t(6);
    ErosionFillHills(t);
    // The order is particles, omega, kappa, critical speed, seed, width, roughness.
    t.m->setErosionPar(400, 0.2, 0.3, 0, 5, 6, 0);
    const FMatrix before = t.heights();
    const unsigned period = RenderingProgress::GetTimePeriodToTest();
    // With a period of 0 no report is held back by the clock; a fast run could otherwise pass the
    // halfway report and never be stopped.
    RenderingProgress::SetTimePeriodToTest(0);
    std::vector<std::string> seen;
    RenderingProgress::RegisterCallback(GAnyReason, &ErosionStopHalfWay, &seen);
    t.m->apply();
    // The callback goes before the first assertion, since a failed ASSERT leaves the test at once
    // and would leave the registration pointing at the dead local `seen`.
    RenderingProgress::UnRegisterCallback(GAnyReason, &ErosionStopHalfWay, &seen);
    RenderingProgress::SetTimePeriodToTest(period);
    // The flag is read before the reset clears it, and the reset comes before the ASSERT so that a
    // failure here cannot leave later tests interrupted.
    const bool stopped = GTools::GetFlag();
    GTools::ResetInterrupt();
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(t.m->get_changed());
    for (int i = 0; i < kErosionTestSide; ++i)
        for (int j = 0; j < kErosionTestSide; ++j)
            ASSERT_EQ(t.at(i, j), before[i][j]) << i << "," << j;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "Calculating Erosion Modification. Done 0.0% steps.");
    EXPECT_NE(
        std::find(seen.begin(), seen.end(), "Calculating Erosion Modification. Done 50.0% steps."),
        seen.end());
}

TEST(ErosionByParticle, SettersMarkOnlyNewValuesAndTheDefaultsAreTheModifiersOwn)
{
    ErosionByParticle m;
    int particles, seed;
    double omega, kappa, speed, width, roughness;
    m.getErosionPar(particles, omega, kappa, speed, seed, width, roughness);
    EXPECT_EQ(particles, 3000);
    EXPECT_EQ(omega, 0.9);
    EXPECT_EQ(kappa, 0.2);
    EXPECT_EQ(speed, 0.0);
    EXPECT_EQ(width, 8.0);
    EXPECT_EQ(m.getPlacingConditions().m_MinH, 5.0);
    m.set_changed(false);
    // Writing back what was just read, and then the default floor and method, must leave the flag
    // clear. This also pins those two defaults as 0 and false.
    m.setErosionPar(particles, omega, kappa, speed, seed, width, roughness);
    m.setMinHeight(0);
    m.setOldMethod(false);
    EXPECT_FALSE(m.get_changed());
    m.setErosionPar(particles, omega, kappa, speed, seed, 9.0, roughness);
    EXPECT_TRUE(m.get_changed());
    // Cleared again so that the next check can only be met by the change of method.
    m.set_changed(false);
    m.setOldMethod(true);
    EXPECT_TRUE(m.get_changed());
}

TEST(ErosionByParticle, RecordsOfVersionsZeroThreeAndSixReadAsTheirFieldsSay)
{
    // Version 6 as written, and back.
    ErosionByParticle written;
    // The values differ from each other and from the defaults, so a swapped or skipped field shows
    // up.
    written.setErosionPar(120, 0.4, 0.6, 1.5, 77, 11, 0.25);
    written.setMinHeight(-3);
    written.setOldMethod(true);
    ErosionByParticle back;
    landshapertest::ReadInto(back, landshapertest::RecordOf(written));
    int particles, seed;
    double omega, kappa, speed, width, roughness;
    back.getErosionPar(particles, omega, kappa, speed, seed, width, roughness);
    EXPECT_EQ(particles, 120);
    EXPECT_EQ(omega, 0.4);
    EXPECT_EQ(kappa, 0.6);
    EXPECT_EQ(speed, 1.5);
    EXPECT_EQ(seed, 77);
    EXPECT_EQ(width, 11.0);
    EXPECT_EQ(roughness, 0.25);
    EXPECT_EQ(back.getMinHeight(), -3.0);
    EXPECT_TRUE(back.getOldMethod());
    EXPECT_FALSE(back.getCountAppliedOnly());

    // Version 3: the conditions' switch inline, two heights, five values,
    // no count flag (refused cells do not count), no floor or method.
    ErosionRecordWriter v3;
    v3.byte(3);
    v3.bytes += ErosionBasePart();
    // This word is the conditions' switch and reads back as m_Ignore; the particle count follows
    // it.
    v3.word(0);
    v3.word(50);
    v3.number(0.3);
    v3.number(0.7);
    v3.number(2.0);
    v3.word(9);
    v3.number(4.0);
    v3.number(0.5);
    // The upper height comes before the lower one, and in the list below the largest slope angle
    // comes before the smallest.
    v3.number(800);
    v3.number(-20);
    for (const double value : {45.0, 90.0, 60.0, 10.0, 4.0})
        v3.number(value);
    ErosionByParticle old3;
    landshapertest::ReadInto(old3, v3.bytes);
    old3.getErosionPar(particles, omega, kappa, speed, seed, width, roughness);
    EXPECT_EQ(particles, 50);
    EXPECT_EQ(speed, 2.0);
    EXPECT_EQ(width, 4.0);
    EXPECT_EQ(roughness, 0.5);
    // A record without the flag reads as true, while the version 6 record above, written from a
    // new modifier, reads as false.
    EXPECT_TRUE(old3.getCountAppliedOnly());
    EXPECT_FALSE(old3.getOldMethod());
    EXPECT_EQ(old3.getMinHeight(), 0.0);
    const PlacingConditions c3 = old3.getPlacingConditions();
    EXPECT_EQ(c3.m_Ignore, 0);
    EXPECT_EQ(c3.m_MaxH, 800.0);
    EXPECT_EQ(c3.m_MinH, -20.0);
    EXPECT_EQ(c3.m_Azimuth, 45.0);
    EXPECT_EQ(c3.m_AzimuthRange, 90.0);
    EXPECT_EQ(c3.m_MaxSlopeAngle, 60.0);
    EXPECT_EQ(c3.m_MinSlopeAngle, 10.0);
    EXPECT_EQ(c3.m_ExposureThresholdAngle, 4.0);

    // Version 0: two obsolete doubles skipped, no roughness, the heights
    // and placing values of the first projects.
    ErosionRecordWriter v0;
    v0.byte(0);
    v0.bytes += ErosionBasePart();
    v0.word(1);
    v0.word(70);
    v0.number(0.1);
    v0.number(0.2);
    v0.number(0.0);
    // This value and the 456 at the end are the two skipped doubles. If the reader did not step
    // over this one, the seed after it would not come out as 4.
    v0.number(123.0);
    v0.word(4);
    v0.number(5.0);
    v0.number(456.0);
    ErosionByParticle old0;
    landshapertest::ReadInto(old0, v0.bytes);
    old0.getErosionPar(particles, omega, kappa, speed, seed, width, roughness);
    EXPECT_EQ(particles, 70);
    EXPECT_EQ(seed, 4);
    EXPECT_EQ(width, 5.0);
    EXPECT_EQ(roughness, 0.0);
    EXPECT_TRUE(old0.getCountAppliedOnly());
    const PlacingConditions c0 = old0.getPlacingConditions();
    EXPECT_EQ(c0.m_Ignore, 1);
    // These limits are not in the record; the reader supplies them, and they differ from the lower
    // height of 5 that a new modifier has.
    EXPECT_EQ(c0.m_MaxH, 1000.0);
    EXPECT_EQ(c0.m_MinH, -1000.0);
    EXPECT_EQ(c0.m_MinSlopeAngle, 0.0);
    EXPECT_EQ(c0.m_ExposureThresholdAngle, 3.0);
}

TEST(ErosionByParticle, NewerVersionsReadAsTheNewestAndHostileRecordsAreRefused)
{
    ErosionByParticle written;
    written.setErosionPar(120, 0.4, 0.6, 1.5, 77, 11, 0.25);
    std::string bytes = landshapertest::RecordOf(written);
    // The first byte is the version. Only it changes, so the fields behind it are still laid out
    // as in version 6.
    bytes[0] = 9;
    ErosionByParticle newer;
    landshapertest::ReadInto(newer, bytes);
    EXPECT_EQ(newer.erosion().numberOfParticles, 120);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        int particles;
        double width;
    };
    for (const Case c :
         {Case{-1, 8}, Case{ErosionByParticle::MostParticles + 1, 8}, Case{10, nan}, Case{10, -2}})
    {
        ErosionByParticle hostile;
        // The setter takes these values as they are, which is how they get into a record; the
        // refusal happens on reading. NaN needs its own case because each ordered comparison with
        // it is false, so a test for width < 0 alone would let it pass.
        hostile.setErosionPar(c.particles, 0.4, 0.6, 1.5, 77, c.width, 0.25);
        ErosionByParticle refused;
        EXPECT_THROW(landshapertest::ReadInto(refused, landshapertest::RecordOf(hostile)),
                     InvalidPStream_Exception)
            << c.particles << " " << c.width;
        // A refused record must leave the modifier at its defaults, not half filled.
        EXPECT_EQ(refused.erosion().numberOfParticles, 3000);
        EXPECT_EQ(refused.erosion().width, 8.0);
    }
    ErosionByParticle cut;
    EXPECT_THROW(landshapertest::ReadInto(cut, bytes.substr(0, bytes.size() - 4)),
                 InvalidPStream_Exception);
}

TEST(LandscapeErosion, AnOldRecordLoadsInactiveAndIsNotWrittenAgain)
{
    for (const uint8_t version : {0, 2, 3})
    {
        ErosionRecordWriter r;
        r.byte(version);
        // Up to version 2 the record starts with the plain behaviour's part, from version 3 with
        // the modifier's.
        if (version >= 3)
            r.bytes += ErosionBasePart();
        else
        {
            GBehaviour behaviour;
            ompstream os;
            behaviour.write(os);
            r.bytes.append(os.buffer(), size_t(os.length()));
        }
        for (int k = 0; k < 3; ++k)
            r.word(uint32_t(k + 1));
        for (int k = 0; k < 3; ++k)
            r.number(k * 0.5);
        // Later versions append: version 0 ends after the three doubles, while 2 and 3 carry both
        // this word and the double after it.
        if (version >= 1)
            r.word(7);
        if (version >= 2)
            r.number(2.5);
        LandscapeErosion old;
        // Checked first so that the inactive state below is known to come from the reading.
        ASSERT_TRUE(old.get_enabled());
        landshapertest::ReadInto(old, r.bytes);
        EXPECT_FALSE(old.get_enabled()) << int(version);
        EXPECT_FALSE(old.shouldWrite()) << int(version);
        // In all three versions the last field is a double, so dropping two bytes leaves it
        // incomplete.
        EXPECT_THROW(landshapertest::ReadInto(old, r.bytes.substr(0, r.bytes.size() - 2)),
                     InvalidPStream_Exception);
    }
}
