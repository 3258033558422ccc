// Surface detectors over several height grids: the highest point and its
// normal against the analytic planes, each mesh asked at the caller's
// point, missing and deleted meshes, the route finder's middle point,
// patch size and records.
#include "scene3d/meshes/water/SurfaceDetector.h"

#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/water/WaterDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// A grid over [x0, x0 + 40] x [y0, y0 + 40] carrying the plane
// c + gx x + gy y of its own coordinates.
ProjectableMesh* Plane(double x0, double y0, double c, double gx, double gy)
{
    auto* m = new ProjectableMesh(41, 21, float(x0), float(y0), 1.0f, 2.0f);
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 21; ++j)
            m->set(i, j,
                   float(c + gx * m->get_x(static_cast<unsigned short>(i)) +
                         gy * m->get_y(static_cast<unsigned short>(j))));
    return m;
}

void SurfaceDetectorDestroy(ProjectableMesh* m)
{
    m->shut_down();
    delete m;
}

// Water everywhere below the line y = 0.
class HalfWater : public WaterDetector
{
public:
    int under_water(const Vector3D& p, double& depth) override
    {
        depth = -p.y;
        return p.y < 0;
    }
};
} // namespace

TEST(SurfaceDetector, HighestOfTwoTurnedMeshes)
{
    ProjectableMesh* a = Plane(-20, -20, 10, 0.1, 0.0);
    ProjectableMesh* b = Plane(-20, -20, 11, 0.0, 0.05);
    a->set_loc_matr(Matrix3D::shift(Vector3D(3, 0, 0)));
    const double angle = 0.5;
    b->set_loc_matr(Matrix3D::shift(Vector3D(0, 2, 0)) * Matrix3D::rot(Vector3D(0, 0, 1), angle));
    SurfaceDetector detector;
    detector.copy_from({a, b});
    EXPECT_FALSE(detector.is_trivial());

    std::mt19937 rng(42);
    std::uniform_real_distribution<> c(-12, 12);
    int fromA = 0, fromB = 0;
    for (int k = 0; k < 2000; ++k)
    {
        // y drawn before x, one a statement: arguments have no order.
        const double y = c(rng), x = c(rng);
        const Vector3D p(x, y, 100);
        // Each mesh's plane in world coordinates.
        const double xa = p.x - 3, za = 10 + 0.1 * xa;
        const double xr = p.x, yr = p.y - 2;
        const double yb = -std::sin(angle) * xr + std::cos(angle) * yr, zb = 11 + 0.05 * yb;
        const Vector3D q = detector.put_on_surface(p);
        ASSERT_NEAR(q.z, std::max(za, zb), 1e-4);
        EXPECT_NEAR(q.x, p.x, 1e-9);
        EXPECT_NEAR(q.y, p.y, 1e-9);
        Vector3D want;
        if (za > zb)
        {
            want = Vector3D(-0.1, 0, 1);
            ++fromA;
        }
        else
        {
            want = Vector3D(-0.05 * -std::sin(angle), -0.05 * std::cos(angle), 1);
            ++fromB;
        }
        want = want / want.length();
        EXPECT_LT((detector.get_normal_at(p) - want).length(), 1e-5) << p.x << " " << p.y;
    }
    EXPECT_GT(fromA, 100);
    EXPECT_GT(fromB, 100);

    // Outside every mesh: ground level and straight up.
    const Vector3D far(500, 500, 3);
    EXPECT_EQ(detector.put_on_surface(far).z, 0);
    EXPECT_LT((detector.get_normal_at(far) - Vector3D(0, 0, 1)).length(), 1e-12);

    // A deleted mesh drops out as an empty entry.
    SurfaceDetectorDestroy(a);
    EXPECT_FALSE(detector.is_trivial());
    EXPECT_EQ(detector.get_meshes()[0].get(), nullptr);
    const Vector3D p(1, 1, 0);
    const double yb = -std::sin(angle) * 1 + std::cos(angle) * -1;
    EXPECT_NEAR(detector.put_on_surface(p).z, 11 + 0.05 * yb, 1e-4);
    SurfaceDetectorDestroy(b);
    SurfaceDetector empty;
    EXPECT_TRUE(empty.is_trivial());
    EXPECT_EQ(empty.put_on_surface(p).z, 0);
}

TEST(SurfaceDetector, EachMeshIsAskedAtTheCallersPointInEitherOrder)
{
    // A low mesh tilted about Y moves a point it lands by some 15 in X; the
    // high plane above must still be read at the caller's X.
    ProjectableMesh* tilted = Plane(-20, -20, -50, 0, 0);
    ProjectableMesh* high = Plane(-20, -20, 10, 0.1, 0.0);
    tilted->set_loc_matr(Matrix3D::rot(Vector3D(0, 1, 0), 0.3));
    for (const bool tiltedFirst : {true, false})
    {
        SurfaceDetector detector;
        detector.copy_from(tiltedFirst ? SurfaceDetector::MeshList{tilted, high}
                                       : SurfaceDetector::MeshList{high, tilted});
        for (const double x : {-5.0, 0.0, 5.0})
        {
            const Vector3D p(x, 1, 0);
            const Vector3D q = detector.put_on_surface(p);
            EXPECT_NEAR(q.z, 10 + 0.1 * x, 1e-4) << tiltedFirst << " " << x;
            EXPECT_EQ(q.x, p.x);
            EXPECT_EQ(q.y, p.y);
        }
    }
    SurfaceDetectorDestroy(tilted);
    SurfaceDetectorDestroy(high);
}

TEST(SurfaceDetector, RouteFinderAndRecords)
{
    ProjectableMesh* flat = Plane(-20, -20, 5, 0, 0);
    ProjectorOnMultipleMeshes finder;
    finder.copy_from({flat});
    Vector3D a(-6, 1, 0), b(6, 3, 0);
    double cost = 1;
    const Vector3D m = finder.inbetween_point(a, b, 1.0, 0.01, cost);
    EXPECT_NEAR(a.z, 5, 1e-6);
    EXPECT_NEAR(m.x, 0, 0.2);
    EXPECT_NEAR(m.y, 2, 0.2);
    EXPECT_NEAR(m.z, 5, 1e-6);
    EXPECT_NEAR(cost, 1 + (a - b).length(), 0.01);

    // Water costs five times: a route across y = 0 bends to the dry side.
    HalfWater water;
    finder.set_water(&water);
    Vector3D c(-4, 0.5, 0), d(4, 0.5, 0);
    double wet = 0;
    const Vector3D dry = finder.inbetween_point(c, d, 1.0, 0.001, wet);
    EXPECT_GE(dry.y, 0.0);
    finder.set_water(nullptr);

    // Equal end points: the midpoint at z 0, the cost unchanged.
    Vector3D e(2, 2, 0), f(2, 2, 0);
    double same = 3;
    EXPECT_EQ(finder.inbetween_point(e, f, 0.5, 0.01, same).z, 0);
    EXPECT_EQ(same, 3);

    // The finest spacing: a 40 x 40 box over 41 rows.
    EXPECT_NEAR(finder.get_minimal_patch_size(), 40.0 / 41, 1e-9);
    EXPECT_EQ(ProjectorOnMultipleMeshes().get_minimal_patch_size(), 100.0);

    // Records: the version-1 layout holds the inner byte, version 0 not.
    for (int version : {1, 0})
    {
        ompstream os;
        os.writeByte(uint8_t(version));
        if (version)
            os.writeByte(0);
        os.writeDWord(2);
        os.writePointer(nullptr);
        os.writePointer(nullptr);
        ProjectorOnMultipleMeshes back;
        impstream is(os.buffer(), os.length());
        back.read(is);
        EXPECT_EQ(back.get_meshes().size(), 2u);
        EXPECT_FALSE(back.is_trivial());
        ompstream again;
        back.write(again);
        if (version)
        {
            EXPECT_EQ(std::string(again.buffer(), size_t(again.length())),
                      std::string(os.buffer(), size_t(os.length())));
        }
    }
    ompstream huge;
    huge.writeByte(0);
    huge.writeDWord(0xFFFFFFFFu);
    ProjectorOnMultipleMeshes refused;
    impstream his(huge.buffer(), huge.length());
    EXPECT_THROW(refused.read(his), InvalidPStream_Exception);
    SurfaceDetectorDestroy(flat);
}
