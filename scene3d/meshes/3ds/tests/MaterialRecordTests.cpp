// Accessors of the 3DS map records and the materials table.
#include "scene3d/meshes/3ds/Simple3DSMap.h"
#include "scene3d/meshes/MaterialsTable.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MaterialRecords, MaskRotationFollowsScalesAngleAndMapping)
{
    const double pi = std::acos(-1.0);
    const double c = std::cos(pi / 6), s = 0.5;
    struct Case
    {
        MAT_MASK::MapVersion version;
        bool oldMapping;
        // The matrix is listed row by row. With scales 2 and 3 and an angle of 30 degrees,
        // mvCurrent gives (1.732, 1) and (1.5, -2.598). Among these cases the old-mapping switch
        // matters for mvOld alone: there the scales then multiply columns instead of rows, so m01
        // goes from -2s to -3s and m10 from 3s to 2s.
        double m00, m01, m10, m11;
    } cases[] = {
        {MAT_MASK::mvCurrent, false, 2 * c, 2 * s, 3 * s, -3 * c},
        {MAT_MASK::mvCurrent, true, 2 * c, 2 * s, 3 * s, -3 * c},
        {MAT_MASK::mvOld, false, 2 * c, -2 * s, 3 * s, 3 * c},
        {MAT_MASK::mvOld, true, 2 * c, -3 * s, 2 * s, 3 * c},
        {MAT_MASK::mvTextureCoordinates, false, 2 * c, -2 * s, 3 * s, 3 * c},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.version << " " << k.oldMapping);
        // The switch is static, so it is set before the setters compute the matrix and returned to
        // false after the loop; otherwise later masks would inherit it.
        MAT_MASK::OldMapping(k.oldMapping);
        MAT_MASK mask;
        mask.set_mapping_version(k.version);
        // Each setter of a scale or of the angle brings the matrix along.
        mask.set_rotangle(pi / 6);
        mask.set_uscale(2);
        mask.set_vscale(3);
        const float* m = mask.get_rot_matrix();
        EXPECT_NEAR(m[0], k.m00, 1e-6);
        EXPECT_NEAR(m[1], k.m01, 1e-6);
        EXPECT_NEAR(m[2], k.m10, 1e-6);
        EXPECT_NEAR(m[3], k.m11, 1e-6);
    }
    MAT_MASK::OldMapping(false);
    // Offsets and blur are stored only, in single precision.
    MAT_MASK mask;
    // Scales of 1 and angle 0 under mvCurrent give cos 0 = 1 and -cos 0 = -1.
    const float before[4] = {1, 0, 0, -1};
    mask.set_uoffset(0.1);
    mask.set_voffset(-0.3);
    mask.set_blur(0.7);
    // 0.1 kept as a float and widened again is about 0.1000000015, so the exact comparison has to
    // go through 0.1f.
    EXPECT_EQ(mask.get_uoffset(), double(0.1f));
    EXPECT_EQ(mask.get_voffset(), double(-0.3f));
    EXPECT_EQ(mask.get_blur(), double(0.7f));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mask.get_rot_matrix()[i], before[i]);
    EXPECT_EQ(mask.get_mapping_version(), MAT_MASK::mvCurrent);
}

TEST(MaterialRecords, MapDefaultsAndSixteenBitStrength)
{
    Simple3DSMap map;
    EXPECT_EQ(map.get_strength(), 100);
    EXPECT_EQ(map.get_pyramidal_scale(), 1.0f);
    EXPECT_EQ(map.get_filter_type(), 0);
    map.set_strength(70000);
    // 70000 wraps to 4464 in sixteen bits.
    EXPECT_EQ(map.get_strength(), 70000 - 65536);
    map.set_strength(-5);
    EXPECT_EQ(map.get_strength(), -5);
}

TEST(MaterialRecords, TableAppendsOwnsAndCountsItself)
{
    // The counter is shared by the whole process, so the test compares with its value at the
    // start, not with zero.
    const long before = MaterialsTable::instances;
    {
        MaterialsTable table;
        EXPECT_EQ(MaterialsTable::instances, before + 1);
        Shader* first = new Shader(1);
        EXPECT_EQ(table.insert(first), 0);
        EXPECT_EQ(table.insert(new Shader(2)), 1);
        EXPECT_EQ(table.at(0), first);
        EXPECT_EQ(table.at(1)->get_type(), 2);
    }
    EXPECT_EQ(MaterialsTable::instances, before);
}
