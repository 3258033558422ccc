#include "plugins/Vevuz/MeshBuilder.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "image/GTools.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace
{
// Shores along +x, 300 long, a point every 50; the right one at y = -100
// (or at +100, on the left-hand side).
void Shores(RiverSurface& river, double rightY)
{
    for (int i = 0; i <= 6; ++i)
    {
        river.get_left_spline().set_point(i, {50.0 * i, 0, 0});
        river.get_right_spline().set_point(i, {50.0 * i, rightY, 0});
    }
    river.get_left_spline().coefficients();
    river.get_right_spline().coefficients();
}

// The grid size as the river's rows come out of the sampling of its shores
// (the mean horizontal extent of the straight river is (300 + 100) / 2).
int SampleRows(RiverSurface& river)
{
    const int n = int(river.getAverageLength() / river.get_river_mesh_step() + 0.5) + 1;
    const MeshBuilder builder(river.get_left_spline(), river.get_right_spline(), n, 200.0);
    river.compute_left_shore(builder);
    river.compute_right_shore(builder);
    return builder.count();
}

double FaceNormalZ(RiverSurface& river, long face)
{
    const Vector3D a = river.ivector(face, 0), b = river.ivector(face, 1),
                   c = river.ivector(face, 2);
    return ((b - a) * (c - a)).z;
}
} // namespace

TEST(RiverMesh, StraightRiverMeasures)
{
    RiverSurface river;
    Shores(river, -100);
    EXPECT_NEAR(river.getAverageWidth(), 100.0, 1e-9);
    EXPECT_NEAR(river.getMinimalWidth(), 100.0, 1e-9);
    EXPECT_NEAR(river.getAverageLength(), 300.0, 1e-9);
    int nx = 0, ny = 0;
    river.getRoughNxNyNumber(nx, ny);
    EXPECT_EQ(nx, 8); // 100 / 15 rounded, + 1
    EXPECT_EQ(ny, 21);
}

// The grid lies between the sampled shore rows, (s, t) runs over it, and
// every triangle faces up whichever side the right shore is on.
TEST(RiverMesh, GridBetweenTheShores)
{
    for (double rightY : {-100.0, 100.0})
    {
        SCOPED_TRACE(rightY);
        RiverSurface river;
        Shores(river, rightY);
        EXPECT_EQ(river.check_directions(), rightY < 0 ? 1 : -1);
        const int ny = SampleRows(river);
        ASSERT_EQ(ny, 21);
        const int nx = 8;
        ASSERT_EQ(river.BuildRiverMesh(nx, ny), 1);
        ASSERT_EQ(river.get_vertices_count(), long(nx) * ny);
        ASSERT_EQ(river.get_faces_count(), 2L * (nx - 1) * (ny - 1));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
            {
                const long v = long(j) * nx + i;
                const Vector3D expected(300.0 * j / (ny - 1), rightY * i / (nx - 1), 0);
                // The arc-length search finds a point to 0.1 % of its 50-unit segment.
                EXPECT_NEAR((river.ivector(v) - expected).length(), 0.0, 0.05) << i << " " << j;
                float s = 0, t = 0;
                river.get_parametric_coordinates(v, s, t);
                EXPECT_FLOAT_EQ(s, float(double(i) / (nx - 1)));
                EXPECT_FLOAT_EQ(t, float(double(j) / (ny - 1)));
            }
        for (long f = 0; f < river.get_faces_count(); ++f)
            EXPECT_GT(FaceNormalZ(river, f), 0.0) << f;
    }
}

TEST(RiverMesh, NothingIsBuiltWithoutEnoughRows)
{
    RiverSurface river;
    Shores(river, -100);
    const int ny = SampleRows(river);
    // A rough size may ask for more rows than there are samples.
    EXPECT_EQ(river.BuildRiverMesh(8, ny + 1), 0);
    EXPECT_EQ(river.get_vertices_count(), 0);
    EXPECT_EQ(river.BuildRiverMesh(1, ny), 0);
    // Escape stops the build and leaves the mesh empty.
    GTools::Interrupt();
    EXPECT_EQ(river.BuildRiverMesh(8, ny), 0);
    GTools::ResetInterrupt();
    EXPECT_EQ(river.get_vertices_count(), 0);
    EXPECT_TRUE(river.get_mesh_changed());
    EXPECT_EQ(river.BuildRiverMesh(8, ny), 1);
}

TEST(RiverMesh, ClosePointsAreDropped)
{
    struct Case
    {
        const char* name;
        std::vector<double> xs;
        std::vector<double> kept;
    };
    const std::vector<Case> cases = {
        {"a near neighbour", {0, 50, 50.1, 100}, {0, 50, 100}},
        {"a doubled end", {0, 50, 100, 100}, {0, 50, 100}},
        {"none close", {0, 50, 52, 100}, {0, 50, 52, 100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LinearSpline spline;
        for (double x : c.xs)
            spline.set_point(spline.get_number_points(), {x, 0, 0});
        RiverSurface::removeClosePoints(spline);
        ASSERT_EQ(spline.get_number_points(), int(c.kept.size()));
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(spline.get_point(int(i)).x, c.kept[i]);
    }
}

namespace
{
// The straight river of the tests above, built.
struct BuiltRiver
{
    RiverSurface river;
    int nx = 8, ny = 0;
    BuiltRiver()
    {
        Shores(river, -100);
        ny = SampleRows(river);
        river.BuildRiverMesh(nx, ny);
    }
};
} // namespace

TEST(RiverQueries, PositionsWidthsAndFlow)
{
    BuiltRiver b;
    RiverSurface& r = b.river;
    EXPECT_EQ(r.getPosAtRiver(0, 0), r.get_left_points()[0]);
    EXPECT_EQ(r.getPosAtRiver(1, 1), r.get_right_points()[b.ny - 1]);
    for (double t : {0.0, 0.3, 0.77, 1.0})
    {
        const Vector3D half = r.getPosAtRiver(0.5, t);
        EXPECT_NEAR(half.y, -50.0, 1e-9);
        EXPECT_NEAR(((r.getPosAtRiver(0, t) + r.getPosAtRiver(1, t)) * 0.5 - half).length(), 0.0,
                    1e-9);
        EXPECT_NEAR(half.x, 300.0 * t, 0.05);
        EXPECT_NEAR(r.getWidth(t), 100.0, 1e-9);
        const Vector2D flow = r.getVelocityDir(0.5, t);
        EXPECT_NEAR(flow.x, 1.0, 1e-9);
        EXPECT_NEAR(flow.y, 0.0, 1e-9);
    }
    // Outside [0, 1] the coordinates are clamped: no array is read past its end.
    EXPECT_EQ(r.getPosAtRiver(-3, 7), r.getPosAtRiver(0, 1));
    EXPECT_EQ(r.getPosAtRiver(2, -1), r.getPosAtRiver(1, 0));
    EXPECT_NEAR(r.getSpeedCoefficient(0.5), 1.0, 1e-9);
    EXPECT_NEAR(r.getSpeedCoefficient(0.0), 0.0, 1e-9);
    // The flow runs along +x: angles from directions a known turn away.
    struct Turn
    {
        Vector2D dir;
        double angle;
    };
    const double q = std::acos(0.0);
    for (const Turn& c :
         std::vector<Turn>{{{1, 0}, 0.0}, {{0, -1}, q}, {{0, 1}, -q}, {{-1, 0}, 2 * q}})
        EXPECT_NEAR(r.getAngle(0.5, 0.4, c.dir), c.angle, 1e-6) << c.dir.x << " " << c.dir.y;
    Vector2D u, v;
    r.get_st_dir(3, u, v);
    EXPECT_NEAR(u.x, 0.0, 1e-12);
    EXPECT_NEAR(u.y, -1.0, 1e-12); // from the left shore at y = 0 to the right at -100
    EXPECT_NEAR(v.x, 1.0, 1e-12);  // along the flow
    RiverSurface empty;
    EXPECT_EQ(empty.getPosAtRiver(0.5, 0.5), gNoPoint);
}

// Channel membership: points inside and on edges get (s, t) inside their
// cell, points outside are refused; rays meet the water plane or miss.
TEST(RiverQueries, ChannelMembershipAndRays)
{
    BuiltRiver b;
    RiverSurface& r = b.river;
    const double dx = 300.0 / (b.ny - 1), dy = 100.0 / (b.nx - 1);
    struct Case
    {
        const char* name;
        Vector3D p;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"first triangle of a cell", {3.2 * dx, -(2.7) * dy, 0}, true},
        {"second triangle of a cell", {3.7 * dx, -(2.2) * dy, 0}, true},
        {"on a mesh edge", {4 * dx, -2.5 * dy, 0}, true},
        {"on the left shore", {150, 0, 0}, true},
        {"beyond the right shore", {150, -100.5, 0}, false},
        {"before the first row", {-1, -50, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float s = -1, t = -1;
        ASSERT_EQ(r.PointBelongsToTheChannel(c.p, s, t), c.inside ? 1 : 0);
        if (!c.inside)
            continue;
        // Independently: the position's fraction across and along.
        const double wantS = -c.p.y / 100.0, wantT = c.p.x / 300.0;
        EXPECT_NEAR(s, wantS, 1e-3);
        EXPECT_NEAR(t, wantT, 2e-3);
        EXPECT_EQ(int(std::floor(s * (b.nx - 1) + 1e-6)),
                  int(std::floor(wantS * (b.nx - 1) + 1e-6)));
    }
    Vector3D hit;
    float s = 0, t = 0;
    EXPECT_TRUE(r.ray_intersects_mesh({100, -40, 50}, {0.1, 0, -1}, hit, s, t));
    EXPECT_NEAR(hit.x, 105.0, 1e-9);
    EXPECT_EQ(hit.z, 0.0);
    EXPECT_FALSE(r.ray_intersects_mesh({100, -40, 50}, {1, 0, 0}, hit, s, t)); // parallel
    EXPECT_FALSE(r.ray_intersects_mesh({100, -40, 50}, {0, 0, 1}, hit, s, t)); // away
    EXPECT_FALSE(r.ray_intersects_mesh({100, 40, 50}, {0, 0, -1}, hit, s, t)); // beside
}
