/*
 * Checks polygon containment, ear clipping and the projection of a 3-D polygon into its own plane.
 * Known shapes pin the edge cases, and seeded random polygons then go through expectTiling, which
 * judges a triangulation by its properties, so any valid choice of ears passes. That helper also
 * calls Math::PolygonContainsPoint, so a containment error can show up as a triangulation failure.
 */
#include "math/Math.h"
#include "math/PolygonTriangulation.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Shoelace sum: positive for a counter-clockwise polygon, negative for a clockwise one. The 2 x 1
// rectangle in SmallPolygons sums to 4 and gives 2.
double signedArea(const std::vector<Vector2D>& p)
{
    double s = 0.0;
    // j trails i by one and starts at the last point, so the closing edge is counted too. An empty
    // polygon skips the loop and gives 0.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        s += p[j].x * p[i].y - p[i].x * p[j].y;
    return s / 2.0;
}

double triangleArea(const Vector2D& a, const Vector2D& b, const Vector2D& c)
{
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
}

// Checks a triangulation: n - 2 triangles, each oriented as the polygon,
// inside it, with areas adding up to the polygon's.
void expectTiling(const std::vector<Vector2D>& poly, const std::vector<long>& tris)
{
    int n = int(poly.size());
    ASSERT_EQ(tris.size(), size_t(3 * (n - 2)));
    double area = signedArea(poly), sum = 0.0;
    for (size_t t = 0; t < tris.size(); t += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Indices are checked before they are used to read poly; a failed ASSERT leaves this
            // helper, not the calling test.
            ASSERT_GE(tris[t + k], 0);
            ASSERT_LT(tris[t + k], n);
        }
        const Vector2D &a = poly[tris[t]], &b = poly[tris[t + 1]], &c = poly[tris[t + 2]];
        double ta = triangleArea(a, b, c);
        // The product is positive only when both areas have the same sign, so flat triangles fail
        // as well.
        EXPECT_GT(ta * area, 0.0) << "triangle " << t / 3 << " turned the other way";
        sum += ta;
        Vector2D centre = (a + b + c) / 3.0;
        EXPECT_TRUE(Math::PolygonContainsPoint(poly.data(), n, centre));
    }
    // The tolerance scales with the polygon's area. With every triangle turned the same way, an
    // overlap cannot be cancelled by a negative area.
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
    // This point is level with the vertices (-1, 0) and (1, 0).
    EXPECT_TRUE(Math::PolygonContainsPoint(diamond, 4, Vector2D(-0.5, 0)));
    EXPECT_FALSE(Math::PolygonContainsPoint(diamond, 4, Vector2D(-1.5, 0)));
}

TEST(Triangulation, SmallPolygons)
{
    std::vector<long> t;
    const Vector2D tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_TRUE(mrv_polygon::Triangulate(tri, 3, t));
    EXPECT_EQ(t.size(), 3u);

    const std::vector<Vector2D> quad = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    // Triangulate appends, so leftover triples would break the count in expectTiling.
    t.clear();
    EXPECT_TRUE(mrv_polygon::Triangulate(quad.data(), 4, t));
    expectTiling(quad, t);

    // An L of 6 points: the notch (1.5, 1.5) is in no triangle.
    const std::vector<Vector2D> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    t.clear();
    EXPECT_TRUE(mrv_polygon::Triangulate(ell.data(), 6, t));
    expectTiling(ell, t);
    for (size_t i = 0; i < t.size(); i += 3)
    {
        const Vector2D corners[3] = {ell[t[i]], ell[t[i + 1]], ell[t[i + 2]]};
        Vector2D notch(1.5, 1.5);
        EXPECT_FALSE(Math::PolygonContainsPoint(corners, 3, notch));
    }

    // Collinear points enclose no area, so there is no ear to clip.
    const Vector2D line[3] = {{0, 0}, {1, 1}, {2, 2}};
    t.clear();
    EXPECT_FALSE(mrv_polygon::Triangulate(line, 3, t));
}

TEST(Triangulation, RandomStarShapedPolygons)
{
    // The fixed seed makes the generator repeat its sequence on every run.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> radius(0.2, 3.0), jitter(0.0, 1.0);
    const double pi = 3.14159265358979323846;
    for (int round = 0; round < 200; ++round)
    {
        // n runs from 3 to 42, each size five times.
        int n = 3 + round % 40;
        std::vector<Vector2D> poly;
        for (int i = 0; i < n; ++i)
        {
            // Jitter stays below 0.8 of a step, so the angles keep rising and the outline never
            // crosses itself.
            double angle = 2 * pi * (i + 0.8 * jitter(rng)) / n;
            double r = radius(rng);
            poly.emplace_back(5 + r * std::cos(angle), -2 + r * std::sin(angle));
        }
        // Odd rounds run clockwise, so both orientations are covered.
        if (round % 2)
            std::reverse(poly.begin(), poly.end());
        SCOPED_TRACE(round);
        std::vector<long> t;
        ASSERT_TRUE(mrv_polygon::Triangulate(poly.data(), n, t));
        expectTiling(poly, t);
    }
}

TEST(Triangulation, PolygonInItsOwnPlane)
{
    const Vector3D square[4] = {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}};
    std::vector<Vector2D> out;
    ASSERT_TRUE(mrv_polygon::Make2D(square, 4, out));
    ASSERT_EQ(out.size(), 4u);
    // Comparing all pairwise distances leaves the frame's origin and axes free.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            Vector2D d = out[i] - out[j];
            Vector3D e = square[i] - square[j];
            EXPECT_NEAR(d.x * d.x + d.y * d.y, e.sqlength(), 1e-12);
        }
    // A tilted hexagon keeps its area.
    std::vector<Vector3D> hex;
    for (int i = 0; i < 6; ++i)
    {
        double a = i * 3.14159265358979323846 / 3;
        // As 0.6² + 0.8² = 1, the points stay on a unit circle, whose regular hexagon has area
        // 3√3/2.
        hex.emplace_back(std::cos(a), std::sin(a) * 0.6, std::sin(a) * 0.8 + 1);
    }
    ASSERT_TRUE(mrv_polygon::Make2D(hex.data(), 6, out));
    EXPECT_NEAR(std::fabs(signedArea(out)), 3 * std::sqrt(3.0) / 2, 1e-12);

    const Vector3D same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    // The single marker point shows that a failed call leaves out alone.
    out.assign(1, Vector2D(7, 7));
    EXPECT_FALSE(mrv_polygon::Make2D(same, 3, out));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_FALSE(mrv_polygon::Make2D(nullptr, 0, out));
}
