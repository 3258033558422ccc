/*
 * Tests the point-in-polygon check, ear cutting and the projection of a 3D polygon into its own
 * plane. Outlines are written as standard vectors, copied into TGVector for the calls, and the
 * resulting corner indices are checked against the outline: same turn, inside it, areas adding up.
 * Those checks use PolygonContainsPoint, which has a test of its own first. TriangulatePolygon
 * appends to its output, so a test starts from an empty vector unless appending is the point.
 */
#include "math/Math.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include "base/TGVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
TGVector<Vector2D> tg(const std::vector<Vector2D>& p)
{
    TGVector<Vector2D> v;
    for (const Vector2D& x : p)
        v.append(x);
    return v;
}

TGVector<Vector3D> tg(const std::vector<Vector3D>& p)
{
    TGVector<Vector3D> v;
    for (const Vector3D& x : p)
        v.append(x);
    return v;
}

std::vector<long> triangulate(const std::vector<Vector2D>& p, bool* ok = nullptr)
{
    // Starts empty because the indices are appended; on failure the caller gets whatever was cut
    // up to then, so ok has to be looked at.
    TGVector<long> t;
    bool r = Math::TriangulatePolygon(tg(p), t);
    if (ok)
        *ok = r;
    return std::vector<long>(t.begin(), t.end());
}

double signedArea(const std::vector<Vector2D>& p)
{
    double s = 0.0;
    // j trails i by one and starts at the last corner, which closes the outline. For an empty
    // outline size() - 1 wraps round, but the loop body never runs. Counterclockwise outlines give
    // a positive area.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        s += p[j].x * p[i].y - p[i].x * p[j].y;
    return s / 2.0;
}

double triangleArea(const Vector2D& a, const Vector2D& b, const Vector2D& c)
{
    // Same sign rule as signedArea: (0, 0), (1, 0), (0, 1) gives 0.5, and swapping two corners
    // gives -0.5.
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
}

// Checks a triangulation: n - 2 triangles, each oriented as the polygon,
// inside it, with areas adding up to the polygon's.
void expectTiling(const std::vector<Vector2D>& poly, const std::vector<long>& tris)
{
    int n = int(poly.size());
    // A failed ASSERT leaves this helper but not the test that called it. The size and range
    // checks come first because the indexing below relies on them.
    ASSERT_EQ(tris.size(), size_t(3 * (n - 2)));
    double area = signedArea(poly), sum = 0.0;
    for (size_t t = 0; t < tris.size(); t += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_GE(tris[t + k], 0);
            ASSERT_LT(tris[t + k], n);
        }
        const Vector2D &a = poly[tris[t]], &b = poly[tris[t + 1]], &c = poly[tris[t + 2]];
        double ta = triangleArea(a, b, c);
        // The product is positive if both turn the same way, whichever way that is. A triangle of
        // no area fails too.
        EXPECT_GT(ta * area, 0.0) << "triangle " << t / 3 << " turned the other way";
        sum += ta;
        Vector2D centre = (a + b + c) / 3.0;
        EXPECT_TRUE(Math::PolygonContainsPoint(poly.data(), n, centre));
    }
    // The triangles' areas are signed, so one turned the wrong way would lower the sum. The
    // tolerance grows with the polygon's area.
    EXPECT_NEAR(sum, area, 1e-9 * std::fabs(area));
}
} // namespace

TEST(PolygonContainsPoint, InsideBoundaryOutside)
{
    const Vector2D square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(Math::PolygonContainsPoint(square, 4, Vector2D(0.5, 0.5)));
    EXPECT_TRUE(Math::PolygonContainsPoint(square, 4, Vector2D(1, 0.5)));
    EXPECT_TRUE(Math::PolygonContainsPoint(square, 4, Vector2D(0, 0)));
    EXPECT_TRUE(Math::PolygonContainsPoint(square, 4, Vector2D(0.5, 1)));
    EXPECT_FALSE(Math::PolygonContainsPoint(square, 4, Vector2D(1.5, 0.5)));
    EXPECT_FALSE(Math::PolygonContainsPoint(square, 4, Vector2D(-0.5, 0.5)));
    EXPECT_FALSE(Math::PolygonContainsPoint(square, 4, Vector2D(0.5, 1.5)));
    // A ray through a vertex counts once.
    const Vector2D diamond[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // The line y = 0 runs through the corner (1, 0), where two edges meet. Counting both would
    // make the crossings even and put this inner point outside; the next point has the corners
    // (-1, 0) and (1, 0) on its line and must stay outside.
    EXPECT_TRUE(Math::PolygonContainsPoint(diamond, 4, Vector2D(-0.5, 0)));
    EXPECT_FALSE(Math::PolygonContainsPoint(diamond, 4, Vector2D(-1.5, 0)));
}

TEST(Triangulation, SmallPolygons)
{
    bool ok = false;
    std::vector<long> t = triangulate({{0, 0}, {1, 0}, {0, 1}}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(t, (std::vector<long>{0, 1, 2})); // the corner of largest x first

    const std::vector<Vector2D> quad = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    t = triangulate(quad, &ok);
    EXPECT_TRUE(ok);
    expectTiling(quad, t);

    // Triangles are appended to what the vector holds.
    TGVector<long> held;
    held.append(99);
    EXPECT_TRUE(Math::TriangulatePolygon(tg(quad), held));
    // A quadrilateral gives 2 triangles, so 6 indices follow the one already held.
    EXPECT_EQ(held.getCount(), 7);
    EXPECT_EQ(held[0], 99);

    // An L of 6 points: the notch (1.5, 1.5) is in no triangle.
    const std::vector<Vector2D> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    t = triangulate(ell, &ok);
    EXPECT_TRUE(ok);
    expectTiling(ell, t);
    for (size_t i = 0; i < t.size(); i += 3)
    {
        const Vector2D corners[3] = {ell[t[i]], ell[t[i + 1]], ell[t[i + 2]]};
        Vector2D notch(1.5, 1.5);
        EXPECT_FALSE(Math::PolygonContainsPoint(corners, 3, notch));
    }

    // Three points on one line enclose no area, so there is no ear to cut and the call reports
    // failure.
    triangulate({{0, 0}, {1, 1}, {2, 2}}, &ok);
    EXPECT_FALSE(ok);
}

TEST(Triangulation, RandomStarShapedPolygons)
{
    // A fixed seed lets a failing round be run again, and the trace below names the round.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> radius(0.2, 3.0), jitter(0.0, 1.0);
    const double pi = 3.14159265358979323846;
    for (int round = 0; round < 200; ++round)
    {
        int n = 3 + round % 40;
        std::vector<Vector2D> poly;
        for (int i = 0; i < n; ++i)
        {
            // Corner i stays within the first 0.8 of its own sector, so the angles strictly
            // increase and the outline can't cross itself, however much the radii differ.
            double angle = 2 * pi * (i + 0.8 * jitter(rng)) / n;
            double r = radius(rng);
            poly.emplace_back(5 + r * std::cos(angle), -2 + r * std::sin(angle));
        }
        // Odd rounds run clockwise, so both turns are covered.
        if (round % 2)
            std::reverse(poly.begin(), poly.end());
        SCOPED_TRACE(round);
        bool ok = false;
        std::vector<long> t = triangulate(poly, &ok);
        ASSERT_TRUE(ok);
        expectTiling(poly, t);
    }
}

TEST(Triangulation, PolygonInItsOwnPlane)
{
    const std::vector<Vector3D> square = {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}};
    TGVector<Vector2D> out;
    ASSERT_TRUE(Math::Make2DPolygon(tg(square), out));
    ASSERT_EQ(out.getCount(), 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            Vector2D d = out[i] - out[j];
            Vector3D e = square[i] - square[j];
            // The projection may turn, shift or mirror the polygon, so the distances between all
            // pairs of corners are compared rather than coordinates.
            EXPECT_NEAR(d.x * d.x + d.y * d.y, e.sqlength(), 1e-12);
        }
    // A tilted hexagon keeps its area.
    std::vector<Vector3D> hex;
    for (int i = 0; i < 6; ++i)
    {
        double a = i * 3.14159265358979323846 / 3;
        // Since 0.6 squared plus 0.8 squared is 1, this tilts a regular hexagon of radius 1
        // without stretching it, and its area stays 3 sqrt(3) / 2 = 2.598.
        hex.emplace_back(std::cos(a), std::sin(a) * 0.6, std::sin(a) * 0.8 + 1);
    }
    // The vector still holds the square's four points. The area below comes out right only if a
    // successful call replaces them, unlike the triangulation, which appends.
    ASSERT_TRUE(Math::Make2DPolygon(tg(hex), out));
    EXPECT_NEAR(std::fabs(signedArea(std::vector<Vector2D>(out.begin(), out.end()))),
                3 * std::sqrt(3.0) / 2, 1e-12);
    TGVector<long> t;
    EXPECT_TRUE(Math::TriangulatePolygon(tg(hex), t));
    EXPECT_EQ(t.getCount(), 12);

    const std::vector<Vector3D> same = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    out.clear();
    out.append(Vector2D(7, 7));
    EXPECT_FALSE(Math::Make2DPolygon(tg(same), out));
    // Coinciding points span no plane. A failed call leaves the output as it was, here the one
    // point (7, 7).
    EXPECT_EQ(out.getCount(), 1);
    EXPECT_FALSE(Math::Make2DPolygon(TGVector<Vector3D>(), out));
    EXPECT_FALSE(Math::TriangulatePolygon(tg(same), t));
}

TEST(Triangulation, WhatEarsCannotCutEndsAsAFanAndEveryCornerInATriangle)
{
    // What ear cutting cuts whole stays as it cuts it; a bow tie and an
    // outline on one line end as a fan where the ears stop.
    const struct
    {
        std::vector<Vector3D> outline;
        bool whole;
    } cases[] = {
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0.5, 0}, {0, 1, 0}}, true},
        {{{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}}, false},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false},
    };
    for (const auto& c : cases)
    {
        // Two vectors, because both calls append and the results are compared.
        TGVector<long> cut, fan;
        const bool whole = Math::TriangulatePolygon(tg(c.outline), cut);
        EXPECT_EQ(Math::TriangulatePolygonOrFan(tg(c.outline), fan), c.whole) << c.outline.size();
        EXPECT_EQ(whole, c.whole) << c.outline.size();
        const std::vector<long> triangles(fan.begin(), fan.end());
        // The count is n - 2 triangles even when the call returns false: the fan fills up what the
        // ears left, so a caller still gets a full set of indices.
        ASSERT_EQ(triangles.size(), 3 * (c.outline.size() - 2)) << c.outline.size();
        if (c.whole)
            EXPECT_EQ(triangles, std::vector<long>(cut.begin(), cut.end()));
        // Marks the corners that appear in some triangle. The count at the end must reach the
        // outline's size, so no corner is dropped even from a degenerate outline.
        std::vector<bool> used(c.outline.size(), false);
        for (long corner : triangles)
        {
            ASSERT_GE(corner, 0);
            ASSERT_LT(size_t(corner), c.outline.size());
            used[size_t(corner)] = true;
        }
        EXPECT_EQ(std::count(used.begin(), used.end(), true), long(c.outline.size()));
    }
}

namespace
{
/// A square of side 10 with square holes of side 2 along y = 5, each
/// joined to the bottom edge by a bridge of two repeated corners.
std::vector<Vector2D> SquareWithHoles(int holes)
{
    std::vector<Vector2D> p = {{0, 0}};
    for (int h = 0; h < holes; ++h)
    {
        // The first hole spans x = 1 to 3, the second 5 to 7, with bridges at x = 2 and x = 6. A
        // third would reach x = 11, past the right edge, so two is the most that fits.
        const double x = 1 + 4 * h;
        // Up the bridge, round the hole against the rim's turn, back down.
        for (const Vector2D& q : std::vector<Vector2D>{
                 {x + 1, 0}, {x + 1, 4}, {x, 4}, {x, 6}, {x + 2, 6}, {x + 2, 4}, {x + 1, 4}})
            p.push_back(q);
        p.push_back({x + 1, 0});
    }
    for (const Vector2D& q : std::vector<Vector2D>{{10, 0}, {10, 10}, {0, 10}})
        p.push_back(q);
    return p;
}

/// A keyhole: a round hole with a slot below it, joined to the left edge.
std::vector<Vector2D> Keyhole()
{
    std::vector<Vector2D> p = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 6}, {3.5, 6}};
    const double pi = 3.14159265358979323846;
    const auto round = [&](int i) {
        // The circle has centre (5, 6) and radius 1.5. Step 0 would be its left point (3.5, 6),
        // and each step goes 30 degrees clockwise.
        p.push_back({5 + 1.5 * std::cos(pi - pi * i / 6), 6 + 1.5 * std::sin(pi - pi * i / 6)});
    };
    // Against the rim's turn, from the left of the circle to the slot,
    // down and up the slot, and on to the left again.
    for (int i = 1; i <= 8; ++i)
        round(i);
    // The height at which the slot's sides, 0.5 either side of the centre, meet the circle: 6 -
    // sqrt(2) = 4.586. Step 9, the circle's lowest point, falls in the slot's mouth and is left
    // out.
    const double top = 6 - std::sqrt(1.5 * 1.5 - 0.5 * 0.5);
    for (const Vector2D& q : std::vector<Vector2D>{{5.5, top}, {5.5, 2}, {4.5, 2}, {4.5, top}})
        p.push_back(q);
    for (int i = 10; i <= 11; ++i)
        round(i);
    p.push_back({3.5, 6});
    p.push_back({0, 6});
    return p;
}

/// A comb of five teeth whose gaps end on one line.
std::vector<Vector2D> Comb()
{
    std::vector<Vector2D> p = {{0, 0}, {10, 0}, {10, 4}};
    // t takes 9, 7, 5 and 3, giving four gaps one unit wide from t - 1 to t; the last tooth is
    // wider, from x = 0 to 2. All gap floors lie on y = 1 and all tooth tips on y = 4, so many
    // corners share a line.
    for (int t = 9; t > 1; t -= 2)
        for (const Vector2D& q : std::vector<Vector2D>{
                 {double(t), 4}, {double(t), 1}, {double(t - 1), 1}, {double(t - 1), 4}})
            p.push_back(q);
    p.push_back({0, 4});
    return p;
}

/// A band winding three times round the origin.
std::vector<Vector2D> Spiral()
{
    std::vector<Vector2D> outer, inner;
    for (int i = 0; i <= 60; ++i)
    {
        // The radius grows by about 3.14 per turn while the band is 0.4 wide, so neighbouring
        // turns stay clear of each other. The angle ends at 18 radians, a little under three
        // turns.
        const double a = i * 0.3, r = 1 + a * 0.5;
        outer.push_back({r * std::cos(a), r * std::sin(a)});
        inner.push_back({(r - 0.4) * std::cos(a), (r - 0.4) * std::sin(a)});
    }
    // The inner side is appended backwards, so the outline goes out along one side and returns
    // along the other.
    outer.insert(outer.end(), inner.rbegin(), inner.rend());
    return outer;
}
} // namespace

TEST(Triangulation, BridgedHolesKeyholesCombsAndSpiralsAreCutCoveringThemOnce)
{
    const struct
    {
        const char* name;
        std::vector<Vector2D> outline;
        /// Whether plain ear cutting (whose bridges always hold a corner
        /// of the ear) cuts it too.
        bool plain;
    } cases[] = {
        {"a square with a hole", SquareWithHoles(1), false},
        {"a square with two holes", SquareWithHoles(2), false},
        {"a keyhole", Keyhole(), false},
        {"a comb", Comb(), true},
        {"a spiral", Spiral(), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In a tilted plane, as a file's polygon lies.
        std::vector<Vector3D> tilted;
        // The tilt keeps lengths, so triangles found in space can be checked by their indices
        // against the flat outline.
        for (const Vector2D& q : c.outline)
            tilted.emplace_back(q.x, q.y * 0.6, q.y * 0.8 + 3);
        TGVector<long> plain, cut;
        // The bridged outlines must fail here and succeed in the next call, which shows that the
        // second function cuts them itself instead of ending in a fan.
        EXPECT_EQ(Math::TriangulatePolygon(tg(tilted), plain), c.plain);
        ASSERT_TRUE(Math::TriangulatePolygonOrFan(tg(tilted), cut));
        const std::vector<long> t(cut.begin(), cut.end());
        ASSERT_EQ(t.size() % 3, 0u);
        const std::vector<Vector2D>& poly = c.outline;
        const int n = int(poly.size());
        const double area = signedArea(poly);
        double sum = 0.0;
        for (size_t i = 0; i < t.size(); i += 3)
        {
            const Vector2D &a = poly[size_t(t[i])], &b = poly[size_t(t[i + 1])],
                           &d = poly[size_t(t[i + 2])];
            const double ta = triangleArea(a, b, d);
            EXPECT_GT(ta * area, 0.0) << "triangle " << i / 3;
            sum += ta;
            EXPECT_TRUE(Math::PolygonContainsPoint(poly.data(), n, (a + b + d) / 3.0))
                << "triangle " << i / 3;
        }
        // For the square with two holes this is 100 - 8 = 92. The sum alone could hide an overlap
        // that makes up for a gap, so the grid below checks coverage point by point.
        EXPECT_NEAR(sum, area, 1e-9 * std::fabs(area));
        // Points of a grid off every edge: in one triangle inside the
        // polygon (its holes are outside), in none outside it.
        double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
        for (const Vector2D& q : poly)
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y),
            y1 = std::max(y1, q.y);
        constexpr int kGrid = 97;
        int wrong = 0;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
            {
                // The uneven offsets keep the points off the edges. A point on an edge shared by
                // two triangles would count as inside both and be reported as covered twice.
                const Vector2D q(x0 + (x1 - x0) * (i + 0.5123) / kGrid,
                                 y0 + (y1 - y0) * (j + 0.4871) / kGrid);
                int covered = 0;
                for (size_t k = 0; k < t.size(); k += 3)
                {
                    const Vector2D corners[3] = {poly[size_t(t[k])], poly[size_t(t[k + 1])],
                                                 poly[size_t(t[k + 2])]};
                    covered += Math::PolygonContainsPoint(corners, 3, q) ? 1 : 0;
                }
                // Covered must be exactly 1 inside and 0 outside, so a gap, an overlap and a
                // triangle reaching into a hole all count as wrong. The tally gives one failure
                // per outline rather than one for each of the 9409 points.
                wrong += covered != (Math::PolygonContainsPoint(poly.data(), n, q) ? 1 : 0);
            }
        EXPECT_EQ(wrong, 0);
    }
}
