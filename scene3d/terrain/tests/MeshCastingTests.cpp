// Casting rays onto parametric meshes: agreement with a brute-force search
// over every triangle (height fields, mirrored and upright grids, placed
// meshes), no hit behind the origin, the limit, and picking through a
// view port onto a terrain and a bilinear mesh.
#include "scene3d/terrain/MeshCasting.h"

#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "math/ViewportRecords.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GPicking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
struct Hit
{
    bool found = false;
    double t = 0;
    Vector3D point;
};

/// The mesh's vertices, read once for all the rays.
struct Grid
{
    explicit Grid(ParametricMesh& mesh) : nu(mesh.get_nu()), nv(mesh.get_nv())
    {
        vertices.reserve(size_t(nu) * size_t(nv));
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                vertices.push_back(mesh.get_vertex(static_cast<unsigned short>(i),
                                                   static_cast<unsigned short>(j)));
    }
    const Vector3D& operator()(int i, int j) const
    {
        return vertices[size_t(i) * size_t(nv) + size_t(j)];
    }
    int nu, nv;
    std::vector<Vector3D> vertices;
};

// The nearest crossing with the two triangles of every cell, (i, j),
// (i, j + 1), (i + 1, j) and (i, j + 1), (i + 1, j + 1), (i + 1, j), in the
// mesh's local coordinates: the plane of the triangle, then inside tests
// by the signs of the three sub-triangle normals.
Hit BruteForce(const Grid& P, const Vector3D& o, const Vector3D& d)
{
    Hit best;
    const int nu = P.nu, nv = P.nv;
    for (int i = 0; i + 1 < nu; ++i)
        for (int j = 0; j + 1 < nv; ++j)
        {
            const Vector3D tris[2][3] = {{P(i, j), P(i, j + 1), P(i + 1, j)},
                                         {P(i, j + 1), P(i + 1, j + 1), P(i + 1, j)}};
            for (const auto& tri : tris)
            {
                const Vector3D n = (tri[1] - tri[0]) * (tri[2] - tri[0]);
                const double g = n & d;
                if (std::fabs(g) < 1e-12 * n.length() * d.length())
                    continue;
                const double t = ((tri[0] - o) & n) / g;
                if (t < 0)
                    continue;
                const Vector3D p = o + d * t;
                bool inside = true;
                for (int e = 0; e < 3; ++e)
                {
                    const Vector3D a = tri[e], b = tri[(e + 1) % 3];
                    if ((((b - a) * (p - a)) & n) < -1e-9 * n.length() * (b - a).length())
                        inside = false;
                }
                if (inside && (!best.found || t < best.t))
                {
                    best.found = true;
                    best.t = t;
                    best.point = p;
                }
            }
        }
    return best;
}

std::unique_ptr<ProjectableMesh> HeightField(unsigned short n, float x0, float y0, float dx,
                                             float dy, unsigned seed)
{
    auto mesh = std::make_unique<ProjectableMesh>(n, n, x0, y0, dx, dy);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> h(-3.0f, 3.0f);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            mesh->set(i, j, h(random) + 0.2f * float(i));
    return mesh;
}

// A bilinear grid standing upright in the x-z plane (y a gentle wave), or
// its mirror image (u running along -x).
std::unique_ptr<BilinearMesh> Upright(int n, bool mirrored)
{
    auto mesh = std::make_unique<BilinearMesh>(static_cast<unsigned short>(n),
                                               static_cast<unsigned short>(n));
    for (int u = 0; u < n; ++u)
        for (int v = 0; v < n; ++v)
        {
            const double x = mirrored ? -u : u;
            mesh->set_vertex(static_cast<unsigned short>(u), static_cast<unsigned short>(v),
                             Vector3D(x, 0.3 * std::sin(u * 0.7 + v * 0.4), v));
        }
    mesh->reset_bounding_box();
    return mesh;
}

// Rays downward, oblique and (for the upright grids) horizontal, from
// origins above, beside and inside the meshes' boxes.
void Agree(ParametricMesh& mesh, int rays, unsigned seed, bool horizontal)
{
    std::mt19937 random(seed);
    const GBox box = mesh.bounding_box();
    Vector3D lo = box.get_vertex(0), hi = lo;
    for (int v = 1; v < 8; ++v)
    {
        const Vector3D p = box.get_vertex(v);
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    std::uniform_real_distribution<double> unit(0, 1);
    const Matrix3D toLocal = mesh.make_local();
    const Matrix3D toWorld = mesh.make_global();
    const Grid grid(mesh);
    int hits = 0;
    for (int r = 0; r < rays; ++r)
    {
        // Every vector drawn from its last coordinate to its first, one a
        // statement: arguments have no order of their own.
        const double oz = unit(random) * 3 - 0.5, oy = unit(random) * 1.4 - 0.2,
                     ox = unit(random) * 1.4 - 0.2;
        Vector3D o(lo.x + (hi.x - lo.x) * ox, lo.y + (hi.y - lo.y) * oy, lo.z + (hi.z - lo.z) * oz);
        Vector3D d(0, 0, -1);
        if (r % 3 == 1)
        {
            const double dz = -unit(random) * 0.3 - 0.02, dy = unit(random) - 0.5,
                         dx = unit(random) - 0.5;
            d = Vector3D(dx, dy, dz);
        }
        else if (r % 3 == 2 && horizontal)
        {
            const double dz = unit(random) - 0.5, dy = unit(random) * 2 - 1,
                         dx = unit(random) - 0.5;
            d = Vector3D(dx, dy, dz);
        }
        else if (r % 3 == 2)
        {
            const double dy = unit(random) * 4 - 2, dx = unit(random) * 4 - 2;
            d = Vector3D(dx, dy, -1);
        }
        // The ray in world coordinates.
        const Vector3D wo = toWorld * o, wd = toWorld & d;
        const Hit expected = BruteForce(grid, o, d);
        MeshCasting casting(&mesh);
        Vector3D result(0, 0, 0);
        const bool got = casting.check(wo, wd, result, true);
        ASSERT_EQ(got, expected.found) << "ray " << r;
        if (!got)
            continue;
        ++hits;
        const Vector3D local = toLocal * result;
        ASSERT_LT((local - expected.point).length(), 1e-6) << "ray " << r;
        // On the ray, in front of the origin.
        EXPECT_GE((result - wo) & wd, 0.0);
        EXPECT_LT(((result - wo) * wd).length(), 1e-6 * wd.length() * (1 + (result - wo).length()));
        EXPECT_GE(casting.hit().s, 0.0f);
        EXPECT_LE(casting.hit().s, 1.0f);
        EXPECT_GE(casting.hit().t, 0.0f);
        EXPECT_LE(casting.hit().t, 1.0f);
    }
    EXPECT_GT(hits, rays / 10);
}
} // namespace

TEST(MeshCasting, AgreesWithBruteForceOnHeightFields)
{
    struct Case
    {
        float x0, y0, dx, dy;
        bool placed;
    } cases[] = {
        {0, 0, 1, 1, false},
        {-20.5f, 13.25f, 0.75f, 1.5f, false},
        {10, 10, -1.0f, 0.5f, false}, // mirrored along x
        {3, -4, 1.25f, 1.25f, true},  // rotated, scaled and mirrored by its matrix
    };
    unsigned seed = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " placed " << c.placed);
        auto mesh = HeightField(32, c.x0, c.y0, c.dx, c.dy, seed);
        if (c.placed)
            mesh->set_loc_matr(Matrix3D::rot(Vector3D(0.3, 0.2, 1).normalized(), 0.7) *
                               Matrix3D::scale(1.5, -0.8, 2.0));
        Agree(*mesh, 2500, seed++, false);
    }
}

// Large enough for the squares of cells that the walk skips.
TEST(MeshCasting, AgreesWithBruteForceOnALargeHeightField)
{
    auto mesh = HeightField(129, 0, 0, 1, 1, 9);
    Agree(*mesh, 300, 9, false);
}

TEST(MeshCasting, AgreesWithBruteForceOnUprightAndMirroredGrids)
{
    for (bool mirrored : {false, true})
    {
        auto mesh = Upright(12, mirrored);
        Agree(*mesh, 2000, mirrored ? 21 : 20, true);
    }
}

TEST(MeshCasting, NothingBehindTheOriginParallelRaysAndTheLimit)
{
    ProjectableMesh flat(5, 5, 0, 0, 1, 1);
    MeshCasting casting(&flat);
    Vector3D result(0, 0, 0);
    // Below the plane looking down, and in its plane: no hit.
    EXPECT_FALSE(casting.check(Vector3D(2, 2, -1), Vector3D(0, 0, -1), result, true));
    EXPECT_FALSE(casting.check(Vector3D(-1, 2, 0), Vector3D(1, 0, 0), result, true));
    EXPECT_FALSE(casting.check(Vector3D(2, 2, 5), Vector3D(0, 0, 0), result, true));
    EXPECT_EQ(result, Vector3D(0, 0, 0));
    // Looking up from below hits it; a limit nearer than the hit refuses.
    ASSERT_TRUE(casting.check(Vector3D(2.5, 1.5, -1), Vector3D(0, 0, 1), result, true));
    EXPECT_LT((result - Vector3D(2.5, 1.5, 0)).length(), 1e-12);
    EXPECT_NEAR(casting.hit().s, 2.5 / 4, 1e-6);
    EXPECT_NEAR(casting.hit().t, 1.5 / 4, 1e-6);
    Vector3D limit(2.5, 1.5, -0.5);
    EXPECT_FALSE(casting.check(Vector3D(2.5, 1.5, -1), Vector3D(0, 0, 1), limit, true));
    EXPECT_EQ(limit, Vector3D(2.5, 1.5, -0.5));
    limit = Vector3D(2.5, 1.5, 3);
    EXPECT_TRUE(casting.check(Vector3D(2.5, 1.5, -1), Vector3D(0, 0, 1), limit, true));
    // An origin on the surface is its own hit.
    EXPECT_TRUE(casting.check(Vector3D(1.25, 3.5, 0), Vector3D(0.3, 0.1, -1), result, false));
    EXPECT_LT((result - Vector3D(1.25, 3.5, 0)).length(), 1e-12);
}

TEST(MeshCasting, PixelsPickTheSurfaceUnderThem)
{
    Projector view;
    view.set_resolution(GPoint(80, 60), true);
    view.setCameraInfo(CameraParameters_Info(Vector3D(8, 2, 40), Vector3D(0, 0, -1),
                                             Vector3D(0, 1, 0), 14.0f, 0.5f));
    ZMatrix terrain(4, 0, 0, 1, 1);
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
            terrain.set(i, j, float(std::sin(i * 0.5) * 2 + j * 0.1));
    auto bilinear = Upright(9, false);
    bilinear->set_loc_matr(Matrix3D::rot(Vector3D(1, 0, 0), M_PI / 2)); // lying down
    for (ParametricMesh* mesh :
         {static_cast<ParametricMesh*>(&terrain), static_cast<ParametricMesh*>(bilinear.get())})
    {
        int picked = 0;
        const Grid grid(*mesh);
        for (int x = 0; x < 80; x += 4)
            for (int y = 0; y < 60; y += 4)
            {
                const GPoint pixel(x, y);
                const Vector3D o = view.pixelToWorld(pixel);
                const Vector3D d = -view.fromPixelToEye(pixel);
                const Matrix3D toLocal = mesh->make_local();
                const Hit expected = BruteForce(grid, toLocal * o, toLocal & d);
                Vector3D hit;
                float u = -1, v = -1;
                const bool got = GPicking::intersect(pixel, view, mesh, hit, u, v);
                ASSERT_EQ(got, expected.found) << x << ", " << y;
                if (!got)
                    continue;
                ++picked;
                EXPECT_LT((toLocal * hit - expected.point).length(), 1e-6) << x << ", " << y;
            }
        EXPECT_GT(picked, 10);
    }
}
