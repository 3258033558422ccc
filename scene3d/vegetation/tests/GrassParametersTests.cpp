// Grass parameters and meadow contents: the records read back, converted
// by a stream's unit scale (speeds by its root, the clump radius by it, the
// density by its inverse square, keys of the combined track like the
// values), the single tracks of old records merged into one combined
// track, old contents records and the derived drawing records.
#include "scene3d/vegetation/GrassDialogData.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/WindInTheGrass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Reads at a unit scale and puts the scale back.
struct GrassScaleScope
{
    explicit GrassScaleScope(double s) { GSUSInfo::InputScale(s); }
    ~GrassScaleScope() { GSUSInfo::InputScale(1.0); }
};

// The fields before the shaders, as every version stores them.
void WriteGrassValues(opstream& os, float v, float h)
{
    os << v << 0.2f << 0.2f << h << 0.2f << 10 << 5 << 1.0f << 2.0f << 0.2f << 0.12f;
    os << RGB_Color(70, 120, 20) << RGB_Color(200, 200, 100) << RGB_Color(50, 54, 20);
}
} // namespace

TEST(GrassParameters, UnitScaleConvertsSpeedsRadiusDensityAndTheirKeys)
{
    MeadowContents contents;
    GrassDialogData& grass = contents.get_grass();
    grass.VVelocity = 0.5f;
    grass.HVelocity = 0.7f;
    grass.clumpsRadius = 1.5f;
    grass.clumpsDensity = 32;
    grass.clumps_density_track().insert_key(new GDoubleAnimatableParameter(3, 64));
    grass.combined_track().insert_key(new GVector3DAnimatableParameter(2, Vector3D(0.9, 0.3, 1.2)));
    contents.set_patch_radius(2.5);
    ompstream os;
    os.writeStreamablePointer(&contents, true);

    GrassScaleScope scale(4.0);
    impstream is(os.buffer(), os.length());
    GOwned<MeadowContents> back(g_cast<MeadowContents>(is.readPointer()));
    ASSERT_TRUE(back);
    GrassDialogData& g = back->get_grass();
    EXPECT_FLOAT_EQ(g.VVelocity, 1.0f);
    EXPECT_FLOAT_EQ(g.HVelocity, 1.4f);
    EXPECT_FLOAT_EQ(g.clumpsRadius, 6.0f);
    EXPECT_FLOAT_EQ(g.clumpsDensity, 2.0f);
    ASSERT_EQ(g.clumps_density_track().getCount(), 1);
    EXPECT_DOUBLE_EQ(g.clumps_density_track().at(0)->value, 4.0);
    ASSERT_EQ(g.combined_track().getCount(), 1);
    const Vector3D key = g.combined_track().at(0)->value;
    EXPECT_NEAR(key.x, 1.8, 1e-12);
    EXPECT_NEAR(key.y, 0.3, 1e-12);
    EXPECT_NEAR(key.z, 2.4, 1e-12);
    EXPECT_DOUBLE_EQ(back->get_patch_radius(), 10.0);
    // The other values come back as they were.
    EXPECT_EQ(g.clumpNBlades, 10);
    EXPECT_EQ(g.greenColor, RGB_Color(70, 120, 20));
    EXPECT_NE(dynamic_cast<LightBreezeInTheGrass*>(g.get_wind()), nullptr);
}

TEST(GrassParameters, OldSingleTracksMergeIntoCombinedKeys)
{
    // A block of version 3: inline conditions, the single tracks of V (keys
    // at 0 and 10) and H (a key at 5) where the combined track is now.
    ompstream os;
    os.writeByte(3);
    WriteGrassValues(os, 0.8f, 0.8f);
    PhongPhotometricShader phong(1, 0.7f, 0.2f, 1);
    os.writeStreamable(&phong);
    os.writeByte(0);
    os << -5.0 << 250.0 << 0.0 << 45.0 << 1.0 << 0.0 << 360.0;
    os << GString() << GFile("grass.bmp");
    os.writeStreamablePointer(nullptr, true);
    os.writeStreamablePointer(nullptr, true);
    // Each track is its own object: a stream writes an interpolator once.
    GSUSDoubleAnimationTrack v, h, spread, radius, minH, maxH;
    v.insert_key(new GSUSDoubleAnimatableParameter(0, 1.0));
    v.insert_key(new GSUSDoubleAnimatableParameter(10, 2.0));
    h.insert_key(new GSUSDoubleAnimatableParameter(5, 0.5));
    std::vector<GDoubleAnimationTrack> plain(13);
    GFColorAnimationTrack colours[3];
    os << v << plain[0] << plain[1] << h << spread;
    os << plain[2] << plain[3] << radius << plain[4] << plain[5] << plain[6];
    os << colours[0] << colours[1] << colours[2];
    os << minH << maxH << plain[7] << plain[8] << plain[9] << plain[10] << plain[11];
    os << plain[12] << GDoubleAnimationTrack();

    GrassDialogData grass;
    impstream is(os.buffer(), os.length());
    grass.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    EXPECT_EQ(grass.get_placing_conditions().m_MaxH, 250.0);
    EXPECT_EQ(grass.get_placing_conditions().m_MaxSlopeAngle, 45.0);
    GVector3DAnimationTrack& combined = grass.combined_track();
    ASSERT_EQ(combined.getCount(), 3);
    const long frames[] = {0, 5, 10};
    const double vertical[] = {1.0, 1.5, 2.0};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(combined.at(i)->frame, frames[i]);
        EXPECT_NEAR(combined.at(i)->value.z, vertical[i], 1e-9);
        EXPECT_NEAR(combined.at(i)->value.y, 0.2, 1e-6); // no spread keys: the value read
    }
    EXPECT_NEAR(combined.at(1)->value.x, 0.5, 1e-9);

    // Cut short anywhere, the record is refused with the stream error.
    const std::string bytes(os.buffer(), size_t(os.length()));
    for (size_t cut : {size_t(1), size_t(30), bytes.size() / 2, bytes.size() - 1})
    {
        impstream part(bytes.data(), long(cut));
        GrassDialogData refused;
        EXPECT_ANY_THROW(refused.read(part)) << cut;
    }
}

TEST(GrassParameters, OldestContentsGetTheirPatchFromTheSeedlingDistance)
{
    MeadowContents source;
    source.set_distance(8);
    ompstream os;
    os.writeByte(0);
    source.GardenerContents::write(os);
    os << GFile("icon.bmp");
    WriteGrassValues(os, 0.6f, 0.9f);
    PhongPhotometricShader phong(1, 0.7f, 0.2f, 1);
    os.writeStreamable(&phong);

    MeadowContents read;
    impstream is(os.buffer(), os.length());
    read.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    EXPECT_DOUBLE_EQ(read.get_patch_radius(), 12.0);
    EXPECT_FLOAT_EQ(read.get_grass().VVelocity, 0.6f);
    EXPECT_FLOAT_EQ(read.get_grass().HVelocity, 0.9f);
    // A new contents is as wide as one and a half seedling distances too.
    MeadowContents fresh;
    EXPECT_DOUBLE_EQ(fresh.get_patch_radius(), 1.5 * fresh.get_distance());
}

TEST(GrassParameters, DrawingRecordsAndPlacesFollowTheBlock)
{
    GrassDialogData grass;
    grass.VVelocity = 2;
    grass.deltaVVelocity = 0.5f;
    grass.deltaHVelocity = 0.25f;
    grass.HVelocity = 3;
    grass.HVelocitySpread = 0.1f;
    grass.clumpsRadius = 2;
    grass.yellowColor = RGB_Color(255, 51, 204);
    grass.colorVariance = 0.3f;
    BladeData blade(&grass);
    EXPECT_FLOAT_EQ(blade.verticalSpread, 1.0f);
    EXPECT_FLOAT_EQ(blade.sideways, 0.5f);
    EXPECT_FLOAT_EQ(blade.flightSpread, 0.3f);
    // The wind adds the other speed to each largest one only while on.
    EXPECT_FLOAT_EQ(blade.GetMaxVVelocity(), 3.0f);
    EXPECT_FLOAT_EQ(blade.GetMaxHVelocity(), 0.5f);
    grass.get_wind()->switch_on(true);
    EXPECT_FLOAT_EQ(blade.GetMaxVVelocity(), 3.5f);
    EXPECT_FLOAT_EQ(blade.GetMaxHVelocity(), 3.5f);
    grass.calculate_mean_height();
    EXPECT_FLOAT_EQ(grass.get_mean_height(), 4.5f);

    // The variance leaves room up to 1 above top colour 2.
    GrassColorData colors(&grass);
    EXPECT_FLOAT_EQ(colors.variance.red, 0.0f);
    EXPECT_NEAR(colors.variance.green, 0.3f, 1e-6);
    EXPECT_NEAR(colors.variance.blue, 0.2f, 1e-6);
    EXPECT_NEAR(colors.meanTop.red, 0.8f * 70 / 255 + 0.2f * 1.0f, 1e-6);

    // Without a mesh a place is scaled by the clump radius at height 0.
    const Vector3D p = grass.make_pos(Vector2D(0.25, -1.5));
    EXPECT_EQ(p.x, 0.5);
    EXPECT_EQ(p.y, -3.0);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(grass.make_normal(Vector2D(3, 4)).z, 1.0);

    // Limits given the wrong way round are exchanged.
    grass.get_placing_conditions().m_MinH = 300;
    grass.get_placing_conditions().m_MaxH = -10;
    grass.validate();
    EXPECT_EQ(grass.get_placing_conditions().m_MinH, -10.0);
    EXPECT_EQ(grass.get_placing_conditions().m_MaxH, 300.0);
}
