/*
 * Checks the index arithmetic and the float grid that the cloud's data is laid out on. The grid
 * object holds only shape and step: the samples live in a separate array that is addressed through
 * get_index and passed to each lookup. A grid must therefore be given its shape with init before
 * indexes or lookups mean anything. The small fixture fills its array with a linear field, for
 * which the right interpolated value is known at any point.
 */
#include "plugins/Stormcell/VoxelGrid.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
TEST(VoxelGrid, IndexArithmetic)
{
    // Division by zero leaves the index unchanged. Otherwise each part is cut towards zero, so 7 /
    // 2 is 3 and 9 / 2 is 4.
    EXPECT_EQ(Index3D(7, -8, 9) / 0, Index3D(7, -8, 9));
    EXPECT_EQ(Index3D(7, -8, 9) / 2, Index3D(3, -4, 4));
    EXPECT_EQ(Index3D(-3, 0, 5).iabs(), Index3D(3, 0, 5));
    Index3D a(1, 2, 3);
    a += Index3D(1, 1, 1);
    a -= Index3D(0, 2, 0);
    EXPECT_EQ(a, Index3D(2, 1, 4));
    EXPECT_EQ(a * 3 - Index3D(6, 3, 12), Index3D(0, 0, 0));
}

TEST(VoxelGrid, DefaultCloudGridShape)
{
    FloatArray3DManager g;
    g.init(Index3D(50, 50, 35), 3.0);
    // The count is of samples, 50 * 50 * 35. The box spans the gaps between them, one fewer each
    // way: 49 * 3 = 147 and 34 * 3 = 102.
    EXPECT_EQ(g.get_count(), 87500);
    EXPECT_DOUBLE_EQ(g.get_box().getXlen(), 147.0);
    EXPECT_DOUBLE_EQ(g.get_box().getYlen(), 147.0);
    EXPECT_DOUBLE_EQ(g.get_box().getZlen(), 102.0);
    // The area of a circle one step across, pi * 1.5 * 1.5.
    EXPECT_EQ(g.get_voxel_cross_section(), 7.0685834705770345);
    for (int k = 0; k < 35; ++k)
        for (int j = 0; j < 50; ++j)
            for (int i = 0; i < 50; ++i)
                ASSERT_EQ(g.get_index_3d(g.get_index(i, j, k)), Index3D(i, j, k));
}

TEST(VoxelGrid, CountOfAHugeGridIsNotWrapped)
{
    // 70000 cubed is 3.43e14, far beyond 32 bits but within 64. A negative size counts as 0, and a
    // product past 64 bits stops at the largest value.
    EXPECT_EQ(FloatArray3DManager::count_of(Index3D(70000, 70000, 70000)),
              int64_t(70000) * 70000 * 70000);
    EXPECT_EQ(FloatArray3DManager::count_of(Index3D(-1, 5, 5)), 0);
    // Past 64 bits, as a damaged cloud record may declare.
    constexpr int kMost = std::numeric_limits<int>::max();
    EXPECT_EQ(FloatArray3DManager::count_of(Index3D(kMost, kMost, kMost)),
              std::numeric_limits<int64_t>::max());
    FloatArray3DManager g;
    // A grid too large to use is left empty by init, so callers can test the count.
    g.init(Index3D(70000, 70000, 70000), 1.0);
    EXPECT_EQ(g.get_count(), 0);
}

// A 3 x 3 x 3 grid holding f(i, j, k) = i + 10 j + 100 k, a linear field
// that trilinear interpolation reproduces everywhere.
class SmallGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.init(Index3D(3, 3, 3), 2.0);
        data.resize(27);
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    data[size_t(grid.get_index(i, j, k))] = float(i + 10 * j + 100 * k);
    }
    // Dividing by the step of 2 turns a position into grid units: (1.5, 0.5, 3.25) gives 0.75 +
    // 2.5 + 162.5 = 165.75.
    static double Field(const Vector3D& p) { return p.x / 2 + 10 * p.y / 2 + 100 * p.z / 2; }

    FloatArray3DManager grid;
    std::vector<float> data;
};

TEST_F(SmallGrid, LookupsInsideOnFacesAndOutside)
{
    struct Case
    {
        Vector3D p;
        bool inside;
    };
    // The box runs from 0 to (3 - 1) * 2 = 4, and its upper faces belong to it. Points just past a
    // face count as outside, with no tolerance.
    const Case cases[] = {
        {{0, 0, 0}, true},          {{2, 2, 2}, true},  {{1, 0, 0}, true},
        {{1.5, 0.5, 3.25}, true},   {{4, 1, 1}, true},  {{1, 4, 1}, true},
        {{1, 1, 4}, true},          {{4, 4, 4}, true},  {{-1e-9, 1, 1}, false},
        {{1, 1, 4.0000001}, false}, {{5, 5, 5}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << ", " << c.p.z);
        const float v = grid.get_value_of(data.data(), c.p);
        if (c.inside)
            EXPECT_NEAR(v, Field(c.p), 1e-4);
        else
        {
            EXPECT_EQ(v, 0.0f);
            EXPECT_EQ(grid.get_index_3d(c.p), Index3D::Invalid);
        }
    }
}

TEST_F(SmallGrid, CellsAndTheirEdges)
{
    // A cell is named by its lowest corner, so three samples a side make two cells and the highest
    // valid index is 1. (2, 0, 0) is a sample but starts no cell.
    EXPECT_TRUE(grid.valid_index_3d(Index3D(1, 1, 1)));
    EXPECT_FALSE(grid.valid_index_3d(Index3D(2, 0, 0)));
    EXPECT_FALSE(grid.valid_index_3d(Index3D(0, -1, 0)));
    // The midpoint of an edge is the mean of its two samples.
    EXPECT_FLOAT_EQ(
        grid.get_value_of(data.data(), Index3D(0, 1, 0), Vector3D(0, 0.5, 0)),
        0.5f * (data[size_t(grid.get_index(0, 1, 0))] + data[size_t(grid.get_index(0, 2, 0))]));
    EXPECT_EQ(grid.get_pos(long(grid.get_index(1, 2, 0))), Vector3D(2, 4, 0));
}
} // namespace
