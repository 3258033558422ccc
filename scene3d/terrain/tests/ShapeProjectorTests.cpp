/*
 * Checks which grid nodes a GShapeProjector marks in a bit matrix, and which heights it writes,
 * for points, lines and triangles. Each case draws on a small grid, then compares the marked nodes
 * as an exact set and a few heights by value. Nodes hit twice are tested with two projectors
 * sharing one grid, because heights written before a projector existed follow other rules than its
 * own.
 */
#include "scene3d/terrain/ShapeProjector.h"

#include "math/FMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace
{
using Node = std::pair<int, int>;

DepthPoint P(int i, int j, float h)
{
    return DepthPoint{i, j, h};
}

// A set drops the order of visits and repeats, so a line given from either end compares equal when
// it marks the same nodes.
std::set<Node> Marked(const BitMatrix& bits)
{
    std::set<Node> out;
    for (int i = 0; i < bits.get_nu(); ++i)
        for (int j = 0; j < bits.get_nv(); ++j)
            if (bits.get_bit(i, j))
                out.insert({i, j});
    return out;
}

struct Grid
{
    Grid(int n = 8) : heights(n, n), bits(short(n), short(n)) { heights.zero(); }
    FMatrix heights;
    BitMatrix bits;
};
} // namespace

TEST(ShapeProjectorTest, LinesVisitBresenhamNodesAndInterpolateByDistanceToTheEnd)
{
    struct Case
    {
        DepthPoint p, q;
        std::vector<Node> nodes;
    };
    const std::vector<Case> cases = {
        {P(0, 0, 0), P(3, 1, 10), {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        // A tie keeps the row.
        {P(0, 0, 0), P(2, 1, 10), {{0, 0}, {1, 0}, {2, 1}}},
        // Ends given in either order; steep lines step along j.
        {P(3, 1, 10), P(0, 0, 0), {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {P(1, 4, 0), P(2, 0, 10), {{1, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}},
        {P(5, 5, 7), P(5, 5, 7), {{5, 5}}},
    };
    for (const Case& c : cases)
    {
        Grid g;
        GShapeProjector(&g.bits, &g.heights).put_line(c.p, c.q);
        EXPECT_EQ(Marked(g.bits), std::set<Node>(c.nodes.begin(), c.nodes.end()));
    }
    Grid g;
    GShapeProjector(&g.bits, &g.heights).put_line(P(0, 0, 0), P(3, 1, 10));
    EXPECT_FLOAT_EQ(g.heights[0][0], 0.0f);
    EXPECT_FLOAT_EQ(g.heights[3][1], 10.0f);
    // Node (2, 1) lies 1 from the end of a line sqrt(10) long, which gives about 6.84;
    // interpolating along i alone would give 6.67.
    EXPECT_NEAR(g.heights[2][1], 10.0 * (1.0 - 1.0 / std::sqrt(10.0)), 1e-5);
}

TEST(ShapeProjectorTest, SharedNodesKeepTheMaximumOrMinimumOrAreOverwritten)
{
    struct Case
    {
        bool maximal, overwrite;
        float expected;
    };
    // The first writes 5 at (2, 2); the second, in its own projector, 3.
    for (const Case c : {Case{true, false, 5.0f}, Case{false, false, 3.0f}, Case{true, true, 3.0f}})
    {
        Grid g;
        GShapeProjector(&g.bits, &g.heights).put_point(P(2, 2, 5));
        GShapeProjector second(&g.bits, &g.heights);
        second.select_maximal_height(c.maximal);
        second.overwrite_initial_values(c.overwrite);
        // When overwriting, this 3 replaces the 5 although the maximum is selected; the 1 put next
        // then loses to the projector's own 3.
        second.put_point(P(2, 2, 3));
        EXPECT_FLOAT_EQ(g.heights[2][2], c.expected);
        // Among its own nodes an overwriting projector keeps the maximum.
        second.put_point(P(2, 2, c.maximal ? 1.0f : 9.0f));
        EXPECT_FLOAT_EQ(g.heights[2][2], c.expected);
    }
}

TEST(ShapeProjectorTest, TrianglesCoverTheirRowsAndNodesOutsideAreDropped)
{
    Grid g;
    GShapeProjector(&g.bits, &g.heights).put_triangle(P(0, 0, 0), P(4, 0, 4), P(0, 4, 0));
    std::set<Node> inside;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; i + j <= 4; ++j)
            inside.insert({i, j});
    EXPECT_EQ(Marked(g.bits), inside);
    EXPECT_FLOAT_EQ(g.heights[4][0], 4.0f);
    // The corners span the plane height = i, so (2, 1) gets 2.
    EXPECT_FLOAT_EQ(g.heights[2][1], 2.0f);

    // Partly outside: only the grid's nodes; a bit matrix of another size
    // is made to fit the heights.
    FMatrix heights(4, 4);
    heights.zero();
    BitMatrix bits(2, 9);
    GShapeProjector clip(&bits, &heights);
    // The long side runs along i + j = 6 through the far corner (3, 3), so the triangle alone
    // covers all 16 nodes.
    clip.put_triangle(P(-3, -3, 1), P(9, -3, 1), P(-3, 9, 1));
    clip.put_line(P(-1, 0, 1), P(5, 0, 1));
    EXPECT_EQ(bits.get_nu(), 4);
    EXPECT_EQ(bits.get_nv(), 4);
    EXPECT_EQ(Marked(bits).size(), 16u);
}
