// The unit-square triangulation: the start, the two kinds of split, and the
// Delaunay property of many random points judged by Eigen's determinant of
// the in-circle matrix.
#include "platform/program/TestSupport.h"
#include "plugins/Greenfetch/PlantEngine/Triangulation2D.h"

#include <gtest/gtest.h>

#if MRV_HAVE_EIGEN
#include <Eigen/Dense>
#endif

#include <array>
#include <map>
#include <random>
#include <set>

namespace
{
using Corners = std::array<int32_t, 3>;

/// The triangles as corner triples, each turned to start at its smallest
/// index (the same triangle in any rotation compares equal).
std::set<Corners> trianglesOf(const Triangulation2D& t)
{
    std::set<Corners> out;
    for (const TriangleRec* r : t.triangles)
    {
        Corners c{r->corners[0], r->corners[1], r->corners[2]};
        while (c[0] > c[1] || c[0] > c[2])
            c = {c[1], c[2], c[0]};
        out.insert(c);
    }
    return out;
}

double signedArea(const Triangulation2D& t, const TriangleRec& r)
{
    const Vec2f a = t.points[size_t(r.corners[0])], b = t.points[size_t(r.corners[1])],
                c = t.points[size_t(r.corners[2])];
    return 0.5 *
           ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

/// Every triangle counter-clockwise with positive area, every neighbour link
/// answered by the neighbour, and the areas summing to the square.
void expectConsistent(const Triangulation2D& t)
{
    double total = 0;
    for (const TriangleRec* r : t.triangles)
    {
        const double area = signedArea(t, *r);
        EXPECT_GT(area, 0) << r->corners[0] << " " << r->corners[1] << " " << r->corners[2];
        total += area;
        for (int k = 0; k < 3; ++k)
        {
            const TriangleRec* n = r->neighbours[k];
            if (!n)
                continue;
            int back = 0;
            for (const TriangleRec* m : n->neighbours)
                back += m == r;
            EXPECT_EQ(back, 1);
        }
    }
    EXPECT_NEAR(total, 1.0, 1e-9);
}

TEST(Triangulation2D, SplitsOfTheSquare)
{
    struct Case
    {
        const char* name;
        std::vector<Vec2f> added;
        std::set<Corners> want;
    };
    const Case cases[] = {
        {"corners alone", {}, {{0, 1, 2}, {1, 3, 2}}},
        // The centre lies on the diagonal both triangles share.
        {"centre", {Vec2f(0.5f, 0.5f)}, {{0, 1, 4}, {1, 3, 4}, {2, 4, 3}, {0, 4, 2}}},
        // The middle of the bottom border splits only the lower triangle;
        // the new point lies inside the circle of (1, 3, 2), so the diagonal
        // flips to (4, 3).
        {"border", {Vec2f(0.5f, 0)}, {{0, 4, 2}, {1, 3, 4}, {2, 4, 3}}},
        // Outside the square, or twice the same point: left out.
        {"outside", {Vec2f(1.5f, 0.5f), Vec2f(-0.1f, 0.2f)}, {{0, 1, 2}, {1, 3, 2}}},
        {"repeated",
         {Vec2f(0.5f, 0.5f), Vec2f(0.5f, 0.5f), Vec2f(0, 0)},
         {{0, 1, 4}, {1, 3, 4}, {2, 4, 3}, {0, 4, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Triangulation2D t;
        for (const Vec2f& p : c.added)
            t.points.push_back(p);
        t.insertAll();
        EXPECT_EQ(trianglesOf(t), c.want);
        expectConsistent(t);
    }
}

TEST(Triangulation2D, RandomPointsMakeADelaunayTriangulation)
{
#if !MRV_HAVE_EIGEN
    MRV_SKIP_UNLESS_CI("Eigen is not installed");
#else
    constexpr int kPoints = 10000;
    Triangulation2D t;
    std::mt19937 random(89);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < kPoints; ++i)
    {
        // y drawn before x, one a statement: arguments have no order.
        const float y = unit(random), x = unit(random);
        t.points.emplace_back(x, y);
    }
    t.insertAll();

    // n inner points of a square triangulate into 2n + 2 triangles.
    EXPECT_EQ(t.triangles.size(), size_t(2 * kPoints + 2));
    expectConsistent(t);
    for (const TriangleRec* cell : t.grid)
        EXPECT_NE(cell, nullptr);

    // For each inner edge, the far corner of the neighbour lies outside the
    // circumcircle: the in-circle determinant of the counter-clockwise
    // triangle (a, b, c) and the point d is not positive.
    int inner = 0;
    for (const TriangleRec* r : t.triangles)
        for (int k = 0; k < 3; ++k)
        {
            const TriangleRec* n = r->neighbours[k];
            if (!n)
                continue;
            int far = -1;
            for (int32_t c : n->corners)
                if (c != r->corners[(k + 1) % 3] && c != r->corners[(k + 2) % 3])
                    far = c;
            ASSERT_GE(far, 0);
            const Vec2f d = t.points[size_t(far)];
            Eigen::Matrix3d m;
            for (int row = 0; row < 3; ++row)
            {
                const Vec2f p = t.points[size_t(r->corners[row])];
                const double x = double(p.x) - d.x, y = double(p.y) - d.y;
                m.row(row) << x, y, x * x + y * y;
            }
            EXPECT_LE(m.determinant(), 1e-12)
                << "edge " << r->corners[(k + 1) % 3] << "-" << r->corners[(k + 2) % 3];
            ++inner;
        }
    EXPECT_GT(inner, 0);
#endif
}
} // namespace
