// Placing conditions: where a contents may be, its competition and
// transition weights, their records old and new.
#include "scene3d/areas/PlacingConditions.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace
{
const double kDeg = M_PI / 180;

Vector3D Up()
{
    return Vector3D(0, 0, 1);
}

/// A unit normal of the slope (degrees from vertical) facing the compass
/// direction (degrees around z; 0 faces +y, 90 faces -x, as the azimuth).
Vector3D Slope(double slope, double facing)
{
    // The z part is the cosine of the slope, whatever the facing. Slope(60, 0) is (0, 0.866, 0.5)
    // and Slope(60, 90) is (-0.866, 0, 0.5).
    const double s = std::sin(slope * kDeg);
    return Vector3D(-std::sin(facing * kDeg) * s, std::cos(facing * kDeg) * s,
                    std::cos(slope * kDeg));
}

// Two conditions with equal bytes agree in everything a record holds, tracks included, so the
// tests compare these strings instead of field by field. The length is passed because the bytes
// may include zeros.
std::string PlacingConditionsBytes(GStreamable& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(PlacingConditions, WhereContentsMayBe)
{
    // Default conditions are switched off and accept everything, so m_Ignore is cleared first.
    // Fields written directly do not update the values derived from them, such as m_CosMaxSlope;
    // set_auxiliary has to follow each such change.
    PlacingConditions on;
    on.m_Ignore = 0;
    on.set_auxiliary();
    PlacingConditions sector = on;
    // A range of 359 reaches 179.5 degrees to either side of azimuth 0, so a face at 170 is inside
    // and one at 180 is outside. At 360 there is no sector to fail. Flat ground faces nowhere and
    // passes in any case.
    sector.m_AzimuthRange = 359;
    sector.set_auxiliary();
    PlacingConditions exposed = sector;
    // Facing counts only on slopes steeper than this angle: at 20 degrees a face turned to 180
    // passes, at 40 degrees it fails.
    exposed.m_ExposureThresholdAngle = 30;
    exposed.set_auxiliary();
    const struct
    {
        const char* what;
        // Null stands for the default conditions declared below the table, which accept even a
        // point under the band with its normal pointing down.
        const PlacingConditions* c;
        Vector3D point, normal;
        int valid;
    } cases[] = {
        {"switched off", nullptr, Vector3D(0, 0, -5), Vector3D(0, 0, -1), 1},
        {"height 0.5", &on, Vector3D(0, 0, 0.5), Up(), 1},
        {"height 1.5", &on, Vector3D(0, 0, 1.5), Up(), 0},
        {"60 degrees", &on, Vector3D(0, 0, 0.5), Slope(60, 45), 1},
        {"overhang", &on, Vector3D(0, 0, 0.5), Vector3D(0.6, 0, -0.8), 0},
        // cos(90 degrees) is 6.1e-17, not 0: a vertical face is too steep.
        {"vertical face", &on, Vector3D(0, 0, 0.5), Vector3D(1, 0, 0), 0},
        {"range 360 faces away", &on, Vector3D(0, 0, 0.5), Slope(40, 180), 1},
        {"range 359 faces away", &sector, Vector3D(0, 0, 0.5), Slope(40, 180), 0},
        {"range 359 within", &sector, Vector3D(0, 0, 0.5), Slope(40, 170), 1},
        {"range 359 flat", &sector, Vector3D(0, 0, 0.5), Up(), 1},
        {"flatter than exposure", &exposed, Vector3D(0, 0, 0.5), Slope(20, 180), 1},
        {"steeper than exposure", &exposed, Vector3D(0, 0, 0.5), Slope(40, 180), 0},
    };
    PlacingConditions off;
    for (const auto& c : cases)
        EXPECT_EQ((c.c ? *c.c : off).valid(c.point, c.normal), c.valid) << c.what;
    // The tiny remainder matters: the vertical face has a normal with z exactly 0, which is below
    // 6.1e-17 and so refused. Rounded to 0, the limit would let it in.
    EXPECT_NE(on.m_CosMaxSlope, 0.0);
    EXPECT_NEAR(on.m_CosMaxSlope, 6.123233995736766e-17, 1e-30);
}

TEST(PlacingConditions, SoftEdgesOfTheHeightBand)
{
    // A transition of 0.1 on a band from 0 to 100 gives a ramp 10 high at each end. Height 5 is
    // halfway up the lower one and 95 halfway down the upper one, so both weigh 0.5.
    PlacingConditions c(0, 0, 100, 0, 90, 0, 0, 360);
    c.m_HeightTransition = 0.1;
    // The surface reaches past the band on both sides, which is what makes both edges soft.
    c.set_heights_range(-1000, 1000);
    const struct
    {
        double z;
        float weight;
    } cases[] = {{0, 0}, {5, 0.5f}, {10, 1}, {50, 1}, {90, 1}, {95, 0.5f}, {100, 0}};
    for (const auto& k : cases)
        EXPECT_NEAR(c.get_weight(Vector3D(0, 0, k.z), Up()), k.weight, 1e-6) << k.z;
    // The band starts at the lowest height of the surface: a hard edge.
    c.set_heights_range(0, 1000);
    EXPECT_EQ(c.get_weight(Vector3D(0, 0, 0), Up()), 1.0f);
    // set_auxiliary forgets the range.
    c.set_auxiliary();
    // Since the limits go back to the widest values, set_heights_range has to be called after
    // set_auxiliary, not before it.
    EXPECT_EQ(c.m_LowestTerrainHeight, -double(FLT_MAX));
    EXPECT_EQ(c.m_HighestTerrainHeight, double(FLT_MAX));

    PlacingConditions off;
    off.m_HeightTransition = 0.1;
    // The two overloads answer different questions. The one with a point and a normal is the soft
    // edge weight, 1 when switched off. The one that also takes chart coordinates is the weight in
    // the competition, where switched off conditions get a tiny value that still beats 0.
    EXPECT_EQ(off.get_weight(Vector3D(0, 0, 0), Up()), 1.0f);
    EXPECT_EQ(off.get_weight(0, 0, Vector3D(0, 0, 0), Up()), 2e-12f);
}

TEST(PlacingConditions, EachBandDensityPeaksAtOneOverItsWidth)
{
    const double bands[][2] = {{0, 1}, {-20, 80}, {0.25, 0.5}, {0, 6.123233995736766e-17 + 1}};
    for (const auto& b : bands)
    {
        // For the band from -20 to 80 the width is 100 and the middle 30: the density is 0.01
        // there, less at 55, and below 0.000001 at either end.
        const double w = b[1] - b[0], mid = (b[0] + b[1]) / 2;
        const double m = PlacingConditions::DensityMargin;
        EXPECT_DOUBLE_EQ(PlacingConditions::band_density(b[0], b[1], mid, m), 1 / w);
        EXPECT_LT(PlacingConditions::band_density(b[0], b[1], b[0], m), 1e-4 / w);
        EXPECT_LT(PlacingConditions::band_density(b[0], b[1], b[1], m), 1e-4 / w);
        EXPECT_LT(PlacingConditions::band_density(b[0], b[1], mid + w / 4, m), 1 / w);
    }
    // A band without width would mean a division by zero; it gives 0 instead.
    EXPECT_EQ(PlacingConditions::band_density(1, 1, 1, 0.001), 0);
    // An empty height band weighs nothing anywhere.
    PlacingConditions flat(0, 5, 5, 0, 90, 0, 0, 360);
    EXPECT_EQ(flat.get_weight(0, 0, Vector3D(0, 0, 5), Up()), 0.0f);
    // A narrower band weighs more at its middle.
    PlacingConditions wide(0, 0, 100, 0, 90, 0, 0, 360), narrow(0, 40, 60, 0, 90, 0, 0, 360);
    // The slope is 45 degrees because flat ground lies on the edge of the slope band, where the
    // density almost vanishes. Both conditions share that slope band, so only the heights decide:
    // 1/20 against 1/100 at their middle.
    EXPECT_GT(narrow.get_weight(0, 0, Vector3D(0, 0, 50), Slope(45, 0)),
              wide.get_weight(0, 0, Vector3D(0, 0, 50), Slope(45, 0)));
}

TEST(PlacingConditions, RecordsRoundTripAndTheOldFormsReadAsTheySay)
{
    PlacingConditions a(0, 1, 20, 5, 60, 10, 45, 90);
    a.min_h_track().insert_key(new GSUSDoubleAnimatableParameter(3, 2.5));
    a.azimuth_track().insert_key(new GDoubleAnimatableParameter(7, 30));
    const std::string bytes = PlacingConditionsBytes(a);
    storedfiles::KeepRecord("PlacingConditions-v1", "PlacingConditions",
                            [&](opstream& os) { a.write(os); });
    PlacingConditions b;
    impstream in(bytes.data(), long(bytes.size()));
    b.read(in);
    EXPECT_EQ(PlacingConditionsBytes(b), bytes);
    EXPECT_EQ(b.m_Ignore, 0);
    EXPECT_EQ(b.m_MaxH, 20);
    EXPECT_EQ(b.min_h_track().getCount(), 1);
    // The largest slope of 60 degrees gives 0.5. The test does not call set_auxiliary on b, so
    // reading has to do it.
    EXPECT_NEAR(b.m_CosMaxSlope, 0.5, 1e-12); // recomputed

    // Version 0: a number where the exposure track is; the track keeps its
    // keys, the others take the record's.
    auto version0 = [](opstream& os)
    {
        // The order is not that of the constructor: the fourth number is the largest slope, 80,
        // and the fifth the lowest height, 2.
        os.writeByte(0);
        os.writeDWord(0);
        os << 0.0 << 360.0 << 0.0 << 80.0 << 2.0 << 3.0 << 0.0;
        GSUSDoubleAnimationTrack minH, maxH;
        GDoubleAnimationTrack minS, maxS, az, range;
        maxS.insert_key(new GDoubleAnimatableParameter(1, 70));
        os << minH << maxH << minS << maxS;
        os << 12.5;
        os << az << range;
    };
    storedfiles::KeepRecord("PlacingConditions-v0", "PlacingConditions", version0);
    ompstream os;
    version0(os);
    os.writeByte(0x5A);
    PlacingConditions old;
    // Keys set beforehand show what reading does to each track: the exposure key must survive, the
    // lowest height key must give way to the empty track of the record, and the largest slope
    // gains the one key stored there.
    old.exposure_track().insert_key(new GDoubleAnimatableParameter(4, 1));
    old.min_h_track().insert_key(new GSUSDoubleAnimatableParameter(4, 1));
    impstream oldIn(os.buffer(), os.length());
    old.read(oldIn);
    EXPECT_EQ(oldIn.readByte(), 0x5A); // exactly the record was read
    EXPECT_EQ(old.m_MinH, 2);
    EXPECT_EQ(old.m_MaxSlopeAngle, 80);
    EXPECT_EQ(old.exposure_track().getCount(), 1);
    EXPECT_EQ(old.min_h_track().getCount(), 0);
    EXPECT_EQ(old.max_slope_track().getCount(), 1);

    // A later version is refused and changes nothing.
    std::string later = bytes;
    // The first byte is the version; 2 is one above the version that write produces.
    later[0] = 2;
    impstream laterIn(later.data(), long(later.size()));
    const std::string kept = PlacingConditionsBytes(old);
    EXPECT_THROW(old.read(laterIn), InvalidPStream_Exception);
    EXPECT_EQ(PlacingConditionsBytes(old), kept);
    // A record cut short changes nothing either.
    impstream cut(bytes.data(), long(bytes.size()) - 3);
    // The last three bytes are missing, so the failure comes when nearly everything has been read.
    // To leave the target as it was, read may change it only after the whole record is in.
    EXPECT_THROW(old.read(cut), InvalidPStream_Exception);
    EXPECT_EQ(PlacingConditionsBytes(old), kept);
}

TEST(PlacingConditions, TheOldMappingFormBecomesAnglesAndKeepsItsHeights)
{
    // A version byte, the ignore switch, two heights, then the slope limits as cosines: 0.5
    // becomes 60 degrees. They are stored as floats, hence the wider tolerance on the angles.
    ompstream os;
    os.writeByte(3);
    os.writeByte(0);
    os << 10.0f << 50.0f << float(std::cos(20 * kDeg)) << 0.5f;
    // Each track its own record (a track written twice would refer back).
    GSUSDoubleAnimationTrack h[2];
    GDoubleAnimationTrack d[5];
    os << d[0] << d[1] << h[0] << h[1];
    os << 15.0f << 90.0f << 120.0f;
    os << d[2] << d[3] << d[4];
    // A cosine beyond 1 from a damaged record still gives an angle.
    os.writeByte(1);
    os.writeByte(1);
    // 1.5 and -3 are held to 1 and -1, giving 0 and 180 degrees. Without that the arc cosine would
    // be no number at all.
    os << 0.0f << 1.0f << 1.5f << -3.0f;
    PlacingConditions c;
    MappingConditions old;
    impstream in(os.buffer(), os.length());
    old.load(in, c);
    c.set_auxiliary();
    EXPECT_EQ(c.m_Ignore, 0);
    EXPECT_EQ(c.m_MinH, 10);
    EXPECT_EQ(c.m_MaxH, 50);
    EXPECT_NEAR(c.m_MinSlopeAngle, 20, 1e-4);
    EXPECT_NEAR(c.m_MaxSlopeAngle, 60, 1e-4);
    EXPECT_EQ(c.m_ExposureThresholdAngle, 15);
    EXPECT_EQ(c.m_Azimuth, 90);
    EXPECT_EQ(c.m_AzimuthRange, 120);
    EXPECT_NEAR(c.m_CosMinSlope, std::cos(20 * kDeg), 1e-6);
    // Continues in the same stream, so it also shows that the first load stopped exactly at the
    // end of its record.
    old.load(in, c);
    EXPECT_EQ(c.m_MinSlopeAngle, 0);
    EXPECT_EQ(c.m_MaxSlopeAngle, 180);
    EXPECT_EQ(c.m_AzimuthRange, 120); // version 1 holds no sector
}
