// Fitting lines and splines onto a height grid: lifts by mode, fitting over
// flat and ridged ground checked sample by sample against the surface,
// marks that follow their vertices through insertions, and the tangent
// shaping of splines.
#include "scene3d/terrain/LineInteraction.h"

#include "math/Matrix3D.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/lines/HSpline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/Bits_Pointer.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace scenetest;

namespace
{
// A grid of 41 x 41 nodes over [0, 20] x [0, 20] (step 0.5) with heights
// from a function of x and y.
std::unique_ptr<Tree<ProjectableMesh>>
FittingGroundOf(const std::function<double(double, double)>& f)
{
    auto mesh = std::make_unique<Tree<ProjectableMesh>>(41, 41, 0.0f, 0.0f, 0.5f, 0.5f);
    // Steps of 0.5 are exact in binary, so i * 0.5 names the same place in double here and in the
    // mesh's float coordinates. Row i runs along x, column j along y.
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 41; ++j)
            mesh->set(i, j, float(f(i * 0.5, j * 0.5)));
    return mesh;
}

// A bell of height 3 at its centre: two units away it has fallen to 3 / e, about 1.1, and nine
// units away it is below 1e-8, so the ends of a long line stand on practically flat ground.
double FittingBump(double x, double centre)
{
    return 3 * std::exp(-(x - centre) * (x - centre) / 4);
}

// The height of every sample the fitting looks at (step half a grid step)
// above the surface, at its lowest.
double FittingLowestClearance(ProjectableMesh& mesh, Abstract_BrokenLine3D& line)
{
    // Stays at 1e300 when no segment has any length, so callers also check the number of points.
    double lowest = 1e300;
    const double h = 0.25;
    // Segments count from 1 up to and including segment_number(), unlike vertices, which count
    // from 0.
    for (unsigned short s = 1; s <= line.segment_number(); ++s)
    {
        // The segment length is used as a share of the whole line, so the product is a length in
        // units. A segment without length is skipped, which also keeps h / length finite.
        const double length = line.get_segment_length(s) * line.get_total_lenght();
        if (length <= 0)
            continue;
        // A segment 18 units long is sampled every 0.25 / 18 of its parameter. The cap of 0.5
        // gives even a very short segment a sample at its start and one at its middle. The end, t
        // = 1, is left to the next segment's t = 0, so the line's last vertex is not sampled.
        for (double t = 0; t < 1; t += std::min(h / length, 0.5))
        {
            const Vector3D p = line.interpolation(s, float(t));
            lowest = std::min(lowest, p.z - mesh.make_z(p.x, p.y));
        }
    }
    return lowest;
}
} // namespace

TEST(LineInteraction, FlatGroundPutsEveryVertexAtTheHeightAndAddsNone)
{
    auto ground = FittingGroundOf([](double, double) { return 2.0; });
    // The three starts put the line wholly above the ground at 2, wholly below it, and across it
    // with vertices at 2, 5 and 1. The old heights must not matter: each vertex ends at 2 + 1.5.
    for (double start : {10.0, -5.0, 2.0})
    {
        Tree<BrokenLine3D> line;
        for (const Vector3D& p :
             {Vector3D(1, 1, start), Vector3D(9, 4, start + 3), Vector3D(18, 17, start - 1)})
            line.insert_last(p);
        LineInteraction::adaptate_line_to_mesh(*ground, line, 1.5);
        ASSERT_EQ(line.points_number(), 3) << start;
        for (unsigned short i = 0; i < 3; ++i)
            EXPECT_EQ(line.get_vertex(i).z, 3.5) << start << " vertex " << i;
    }
    // A line moved up by its own matrix is fitted in the mesh's frame.
    Tree<BrokenLine3D> raised;
    // The ground plus the height is 3 in the mesh's frame, and the shift of 10 makes that 3 - 10 =
    // -7 in the line's own coordinates.
    raised.set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 10)));
    raised.insert_last(Vector3D(2, 2, 0));
    raised.insert_last(Vector3D(6, 2, 0));
    LineInteraction::adaptate_line_to_mesh(*ground, raised, 1);
    EXPECT_DOUBLE_EQ(raised.get_vertex(0).z, -7);
    EXPECT_DOUBLE_EQ(raised.make_global_vector(1).z, 3);
}

TEST(LineInteraction, LiftsMoveTheVerticesTheirModeChooses)
{
    auto ground = FittingGroundOf([](double, double) { return 1.0; });
    struct Case
    {
        int mode;
        double low, high; // the vertices' heights after a lift of 0.5
    };
    // On ground at 1 a lifted vertex lands at 1.5. The first vertex starts below ground at -2 and
    // the second above it at 4, so a mode that skips one leaves its old height. Mode 7 is expected
    // to move both, as every_vertex does.
    const Case cases[] = {{LineInteraction::every_vertex, 1.5, 1.5},
                          {LineInteraction::at_or_below, 1.5, 4},
                          {LineInteraction::at_or_above, -2, 1.5},
                          {7, 1.5, 1.5}};
    for (const Case& c : cases)
    {
        Tree<BrokenLine3D> line;
        line.insert_last(Vector3D(3, 3, -2));
        line.insert_last(Vector3D(8, 3, 4));
        Bits_Pointer marks(2);
        LineInteraction::lift_from_mesh(*ground, line, 0.5, marks, c.mode);
        EXPECT_EQ(line.get_vertex(0).z, c.low) << c.mode;
        EXPECT_EQ(line.get_vertex(1).z, c.high) << c.mode;
        // Neither vertex starts at 1.5, so that height proves a move, and exactly the moved
        // vertices must be marked.
        EXPECT_EQ(marks[0], c.low == 1.5) << c.mode;
        EXPECT_EQ(marks[1], c.high == 1.5) << c.mode;
    }
}

TEST(LineInteraction, FittingAcrossARidgeLeavesNoSampleInTheGround)
{
    auto ridge = FittingGroundOf([](double x, double) { return FittingBump(x, 10); });
    for (double height : {0.5, 0.1})
    {
        Tree<BrokenLine3D> line;
        line.insert_last(Vector3D(1, 10, 0));
        // With only its two ends lifted, the line would run near the given height and pass through
        // the ridge, which rises to 3 at x = 10. Clearing it takes inserted vertices.
        line.insert_last(Vector3D(19, 10, 0));
        LineInteraction::adaptate_line_to_mesh(*ridge, line, height);
        EXPECT_GT(line.points_number(), 3) << height;
        EXPECT_GT(FittingLowestClearance(*ridge, line), 1e-6) << height;
        EXPECT_EQ(line.get_vertex(0).z, height + ridge->make_z(1, 10));
    }
    Tree<HSpline> spline;
    spline.insert_last(Vector3D(1, 10, 0));
    spline.insert_last(Vector3D(19, 10, 0));
    spline.create_tangent();
    LineInteraction::adaptate_spline_to_mesh(*ridge, spline, 0.5);
    EXPECT_GT(spline.points_number(), 2);
    EXPECT_GT(FittingLowestClearance(*ridge, spline), 1e-6);
    for (unsigned short i = 0; i < spline.points_number(); ++i)
    {
        Vector3D in, out;
        spline.get_tangents(i, in, out);
        // The sum is infinite or NaN as soon as one of the lengths is, so a single test covers
        // both tangents.
        EXPECT_TRUE(std::isfinite(in.length() + out.length())) << i;
    }
}

TEST(LineInteraction, MarksStayOnTheirVerticesThroughInsertions)
{
    // Two bumps, one under each segment; the middle vertex floats between
    // them and is not marked.
    auto bumps =
        FittingGroundOf([](double x, double) { return FittingBump(x, 5) + FittingBump(x, 15); });
    Tree<BrokenLine3D> line;
    // At height 1 all three vertices float, since the ground under them stays below 0.02, yet both
    // segments cut through a bump of height 3.
    const Vector3D first(0, 10, 1), middle(10, 10, 1), last(20, 10, 1);
    for (const Vector3D& p : {first, middle, last})
        line.insert_last(p);
    Bits_Pointer marks(3);
    marks.set_1(0);
    TGCollection<unsigned short> collisions;
    ASSERT_TRUE(LineInteraction::collision_with_mesh(*bumps, line, &collisions));
    ASSERT_EQ(collisions.getCount(), 2);
    ASSERT_TRUE(LineInteraction::insert_new_vertex_and_lift(*bumps, line, collisions, marks, 0.5,
                                                            LineInteraction::at_or_below));
    ASSERT_GT(line.points_number(), 5);
    // The marks must grow with the line, one bit for each vertex, or the indices below would no
    // longer match.
    ASSERT_EQ(marks.bits_number(), line.points_number());
    for (unsigned short i = 0; i < line.points_number(); ++i)
    {
        const Vector3D v = line.get_vertex(i);
        // Exact comparison works because at_or_below leaves these floating vertices untouched.
        // Vertices inserted ahead of the middle one raise its index, and its clear bit has to move
        // along with it.
        const bool original = v == first || v == middle || v == last;
        EXPECT_EQ(marks[i], !original || v == first) << "vertex " << i << " at " << v.x;
    }
}

TEST(LineInteraction, SplineTangentsFollowTheGroundBetweenExtrema)
{
    Tree<HSpline> spline;
    for (const Vector3D& p :
         {Vector3D(0, 0, 0), Vector3D(2, 0, 1), Vector3D(4, 0, 3), Vector3D(6, 0, 2)})
        spline.insert_last(p);
    spline.create_tangent();
    // The z of 5 is a value to be replaced. The horizontal lengths 1 and 3 share the rise of 3
    // between the neighbours, giving 0.75 for the incoming and 2.25 for the outgoing tangent.
    spline.set_tangents(1, Vector3D(1, 0, 5), Vector3D(3, 0, 5));
    Bits_Pointer marks(4);
    marks.set_all_1();
    LineInteraction::Z_justifing_tangent(spline, marks);
    Vector3D in, out;
    spline.get_tangents(1, in, out);
    // The height change of the neighbours (3 - 0) split by tangent length.
    EXPECT_DOUBLE_EQ(in.z + out.z, 3);
    EXPECT_NEAR(in.z / out.z, std::hypot(1.0, 0.0) / std::hypot(3.0, 0.0), 1e-12);
    // Vertex 2, at height 3, stands above both neighbours at 1 and 2, so a slope through it would
    // overshoot the summit.
    spline.get_tangents(2, in, out);
    EXPECT_EQ(in.z, 0) << "a summit stays flat";
    EXPECT_EQ(out.z, 0);
    spline.get_tangents(3, in, out);
    EXPECT_EQ(in.z, 0) << "an open end is only flattened";
}

TEST(LineInteraction, DegenerateLinesGiveDefinedAnswers)
{
    // The slope is linear in x and ignores y, so the expected height can be read at y = 0: 0.75 +
    // 1 at x = 3 and 1.25 + 1 at x = 5.
    auto ground = FittingGroundOf([](double x, double) { return x / 4; });
    Tree<BrokenLine3D> empty, single, still;
    single.insert_last(Vector3D(3, 3, -1));
    still.insert_last(Vector3D(5, 5, 0));
    still.insert_last(Vector3D(5, 5, 0));
    for (Abstract_BrokenLine3D* line :
         {static_cast<Abstract_BrokenLine3D*>(&empty), static_cast<Abstract_BrokenLine3D*>(&single),
          static_cast<Abstract_BrokenLine3D*>(&still)})
    {
        // The single vertex and the two coincident ones lie below the ground, but without a
        // segment of some length there is nothing to collide. A null collection asks for the
        // answer alone.
        EXPECT_FALSE(LineInteraction::collision_with_mesh(*ground, *line, nullptr));
        LineInteraction::adaptate_line_to_mesh(*ground, *line, 1);
        for (unsigned short i = 0; i < line->points_number(); ++i)
            EXPECT_DOUBLE_EQ(line->get_vertex(i).z, ground->make_z(line->get_vertex(i).x, 0) + 1);
    }
    // A segment without length must not be split, however far its ends are lifted.
    EXPECT_EQ(still.points_number(), 2);
}
