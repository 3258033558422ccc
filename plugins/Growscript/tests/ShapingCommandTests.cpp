// Grid meshes shaped into Voronoi cells, punched, smoothed, cracked and
// sliced by the colours of a picture.
#include "plugins/Growscript/tests/RenderableScriptSupport.h"

#include "plugins/Growscript/RenderableScripts.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Scripts find their objects by label: Run puts the handles of "mesh" and "line" into m and k
// before the body. A test that needs a second mesh drops the first, so that the label names one
// object.
class ScriptShaping : public scripttest::ScriptScene
{
protected:
    /// A mesh labelled "mesh" in the scene, vertex (i, j) at (x[i], y[j], 0).
    static BilinearMesh* Mesh(const std::vector<double>& x, const std::vector<double>& y)
    {
        auto* mesh = new BilinearMesh(static_cast<unsigned short>(x.size()),
                                      static_cast<unsigned short>(y.size()));
        mesh->set_label("mesh");
        for (size_t i = 0; i < x.size(); ++i)
            for (size_t j = 0; j < y.size(); ++j)
                (*mesh)[long(i)][j] = Vector3D(x[i], y[j], 0);
        G3D_Object::Scene()->insert(mesh);
        return mesh;
    }
    /// A skeleton line labelled "line" in the scene through the points.
    static ProjectableBrokenLine3D* Line(const std::vector<Vector3D>& points)
    {
        auto* line =
            new ProjectableBrokenLine3D(1, RGB_Color(0, 128, 0), RGB_Color(64, 255, 255), 0, 1);
        line->set_label("line");
        for (const Vector3D& p : points)
            line->insert_last(p);
        G3D_Object::Scene()->insert(line);
        return line;
    }
    /// Takes the object out of the scene and destroys it.
    static void Drop(G3D_Object* object)
    {
        G3D_Object::Scene()->remove(object);
        delete object;
    }
    static std::vector<Vector3D> Vertices(BilinearMesh& mesh)
    {
        // Ordered by i, then j: vertex (i, j) is at i * nv + j, which the crack test relies on
        // when it indexes `before`.
        std::vector<Vector3D> all;
        for (long i = 0; i < mesh.get_nu(); ++i)
            for (long j = 0; j < mesh.get_nv(); ++j)
                all.push_back(mesh[i][j]);
        return all;
    }
    void Run(const std::string& body)
    {
        const scripttest::ScriptResult run =
            RunBody("VAR m = HANDLE(\"mesh\"); VAR k = HANDLE(\"line\"); " + body);
        EXPECT_TRUE(run.ran) << run.error_message;
    }
};

const std::vector<double> kFiveSteps{0, 1, 2, 3, 4};

TEST_F(ScriptShaping, VoronoyShapeWithoutSitesMakesASphereOfRadiusR)
{
    const Vector3D P(1, 2, 3);
    for (const std::vector<Vector3D>& sites : {std::vector<Vector3D>{}, {P, P}})
    {
        // All 9 x 7 vertices start at the origin, so the sphere comes from the command alone. Two
        // sites at P itself must cut nothing, just like no sites.
        BilinearMesh* mesh = Mesh({0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0});
        ProjectableBrokenLine3D* line = Line(sites);
        Run("VORONOY_SHAPE id = m, x = 1, y = 2, z = 3, skeleton = k, R = 10;");
        for (const Vector3D& v : Vertices(*mesh))
            // The poles keep a spread of 0.0001 R.
            EXPECT_NEAR((v - P).length(), 10, 10 * 2e-4) << sites.size();
        // Row 3 of 0 to 6 is the equator, and column 0 points along x: 1 + 10 = 11. The last row
        // is the pole: 3 + 10 = 13.
        EXPECT_NEAR((*mesh)[0][3].x, 11, 2e-3);
        EXPECT_NEAR((*mesh)[0][6].z, 13, 1e-6);
        Drop(mesh);
        Drop(line);
    }
}

TEST_F(ScriptShaping, VoronoyShapeCutsTheSphereAtTheBisectorOfOneSite)
{
    const Vector3D P(1, 2, 3);
    BilinearMesh* mesh = Mesh(std::vector<double>(33, 0), std::vector<double>(17, 0));
    // One site 2 away along x puts the bisector at 1 from P. Vertices that would reach beyond it
    // end on that plane; the others stay at R = 10.
    Line({P + Vector3D(2, 0, 0)});
    Run("VORONOY_SHAPE id = m, x = 1, y = 2, z = 3, skeleton = k, R = 10;");
    int onPlane = 0, onSphere = 0;
    for (const Vector3D& v : Vertices(*mesh))
    {
        const double along = v.x - P.x;
        EXPECT_LE(along, 1 + 1e-5);
        // Each vertex must lie on one of the two surfaces. The counts checked after the loop show
        // that both kinds occur, so an uncut sphere does not pass.
        if (std::fabs(along - 1) < 1e-4)
            ++onPlane;
        else if (std::fabs((v - P).length() - 10) < 10 * 2e-4)
            ++onSphere;
        else
            ADD_FAILURE() << "neither on the bisector nor at R: " << v.x << " " << v.y << " "
                          << v.z;
    }
    EXPECT_GT(onPlane, 0);
    EXPECT_GT(onSphere, 0);
    // Straight at the site: the bisector at distance 1.
    EXPECT_NEAR(((*mesh)[0][8] - P).length(), 1, 1e-4);
}

TEST_F(ScriptShaping, VoronoyShapeOfASingleRowLeavesTheMesh)
{
    // A mesh of 1 x 5 vertices spans no surface, so the command must change nothing.
    BilinearMesh* mesh = Mesh({0}, kFiveSteps);
    Line({});
    const std::vector<Vector3D> before = Vertices(*mesh);
    Run("VORONOY_SHAPE id = m, skeleton = k, R = 10;");
    EXPECT_EQ(Vertices(*mesh), before);
    // Without a skeleton line nothing happens either.
    Drop(mesh);
    BilinearMesh* other = Mesh(kFiveSteps, kFiveSteps);
    const std::vector<Vector3D> grid = Vertices(*other);
    // The skeleton argument is the mesh itself, an object that is no line. The line made above is
    // still in the scene, but this call does not use it.
    Run("VORONOY_SHAPE id = m, skeleton = m, R = 10;");
    EXPECT_EQ(Vertices(*other), grid);
}

TEST_F(ScriptShaping, PunchPressesADentAgainstTheNormal)
{
    BilinearMesh* mesh = Mesh(kFiveSteps, kFiveSteps);
    const std::vector<Vector3D> flat = Vertices(*mesh);
    // Taken while the grid is flat, because the dent changes the normals. Its direction is not
    // assumed: the dent is checked against N0 whichever way it points.
    const Vector3D N0 = mesh->Normal(2, 2);
    ASSERT_NEAR(N0.length(), 1, 1e-12);
    // Outside the grid, below it or of no radius: nothing moves.
    for (const char* call : {"s = 5, t = 2", "s = -0.5, t = 2", "s = 2, t = 2, radius = 0"})
    {
        Run(std::string("PUNCH id = m, ") + call + ";");
        EXPECT_EQ(Vertices(*mesh), flat) << call;
    }
    // The dent is measured at (2, 2) though s is 2.7: 0.99 * 0.5 = 0.495 against N0. Radius 1.5
    // spares (0, 0), about 2.8 away from there, and reaches (2, 3), 1 away.
    Run("PUNCH id = m, s = 2.7, t = 2, radius = 1.5, force = 0.5;");
    const Vector3D moved = (*mesh)[2][2] - Vector3D(2, 2, 0);
    EXPECT_NEAR((moved + N0 * (0.99 * 0.5)).length(), 0, 1e-6);
    EXPECT_EQ((*mesh)[0][0], Vector3D(0, 0, 0));
    EXPECT_NE((*mesh)[2][3], Vector3D(2, 3, 0));
}

TEST_F(ScriptShaping, SmoothMeshMovesEachVertexTowardsItsNeighboursMidpoints)
{
    BilinearMesh* mesh = Mesh(kFiveSteps, kFiveSteps);
    // A negative zero stays one: force 0 leaves every bit.
    (*mesh)[1][1] = Vector3D(-0.0, 1, -0.0);
    const std::vector<Vector3D> before = Vertices(*mesh);
    Run("SMOOTH_MESH id = m;");
    const std::vector<Vector3D> after = Vertices(*mesh);
    ASSERT_EQ(after.size(), before.size());
    // Compares bytes because == takes -0.0 and 0.0 for equal and would miss a lost sign. The size
    // check before it keeps memcmp inside both vectors.
    EXPECT_EQ(std::memcmp(after.data(), before.data(), sizeof(Vector3D) * after.size()), 0);
    Drop(mesh);

    // The first corner: its neighbours include itself, or across the seam
    // of a mesh closed in s the last column.
    const struct
    {
        const char* topology;
        Vector3D corner;
    } cases[] = {{"s = 0", Vector3D(0.25, 0.25, 0)}, {"s = 1", Vector3D(1.25, 0.25, 0)}};
    // With s open the midpoints are (0.5, 0) and (0, 0.5), whose mean is (0.25, 0.25). With s
    // closed the neighbours in s are x = 4 and x = 1, midpoint 2.5, so the mean's x is 1.25. These
    // fractions are exact in binary, so == can compare them.
    for (const auto& c : cases)
    {
        BilinearMesh* fresh = Mesh(kFiveSteps, kFiveSteps);
        Run(std::string("SET_TOPOLOGY id = m, ") + c.topology +
            ", t = 0; SMOOTH_MESH id = m, force = 1;");
        EXPECT_EQ((*fresh)[0][0], c.corner) << c.topology;
        Drop(fresh);
    }
}

TEST_F(ScriptShaping, PlanarCrackDeepensTheCrackAndDrawsItsSidesIn)
{
    // Vertex (0, 0) is the centre of the mesh's box.
    const std::vector<double> around{0, -1, 1};
    BilinearMesh* mesh = Mesh(around, around);
    // Also serves the second mesh below, which is built from the same coordinates.
    const std::vector<Vector3D> before = Vertices(*mesh);
    // With x from -1 to 1 the crack's plane is halfway, at x = 0. Width 0 leaves just the vertices
    // exactly on it: (0, 1) and (0, 2), at y = -1 and y = 1, besides the centre.
    Run("PLANAR_CRACK id = m, x0 = -1, x1 = 1, width = 0, depth = 0.5;");
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 3; ++j)
        {
            const Vector3D was = before[size_t(i * 3 + j)], now = (*mesh)[i][j];
            // Only vertices on the plane x = 0 but the centre move, by depth.
            const bool moves = was.x == 0 && (i != 0 || j != 0);
            EXPECT_EQ(now == was, !moves) << i << " " << j;
            if (moves)
                EXPECT_NEAR((now - was).length(), 0.5, 1e-12) << i << " " << j;
        }

    // P0 = P1: every vertex is in the crack, moved along its line through
    // the centre; the centre stays.
    Drop(mesh);
    BilinearMesh* other = Mesh(around, around);
    Run("PLANAR_CRACK id = m, x0 = 3, x1 = 3, depth = 0.25;");
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 3; ++j)
        {
            const Vector3D was = before[size_t(i * 3 + j)], now = (*other)[i][j];
            if (i == 0 && j == 0)
            {
                EXPECT_EQ(now, was);
                continue;
            }
            EXPECT_NEAR((now - was).length(), 0.25, 1e-12) << i << " " << j;
            // The product of two vectors is the cross product here; its length is 0 when both lie
            // on one line through the centre.
            EXPECT_NEAR((now * was).length(), 0, 1e-12) << i << " " << j;
        }
}

TEST_F(ScriptShaping, MeshSliceCutsByColourAndAnythingElseIsLeftAlone)
{
    BilinearMesh* mesh = Mesh(kFiveSteps, kFiveSteps);
    const std::vector<Vector3D> grid = Vertices(*mesh);
    G3D_Scene* scene = G3D_Object::Scene();
    const long before = scene->getCount();
    // A picture of two colours: the pieces, the run's until a clone of them
    // is placed.
    Run("VAR p = NEW(\"PixelMap\", 2, 1);"
        " SET_PIXEL bitmap = p, x = 0, y = 0, r = 1, g = 0, b = 0, a = 1;"
        " SET_PIXEL bitmap = p, x = 1, y = 0, r = 0, g = 1, b = 0, a = 1;"
        " VAR g = MESH_SLICE(m, p); VAR c = CLONE(g);");
    // The slice g alone adds nothing to the scene; the one new object is its clone.
    ASSERT_EQ(scene->getCount(), before + 1);
    G3D_Object* pieces = nullptr;
    // Told apart by pointer, since the clone bears the label "mesh" as well.
    for (long i = 0; i < scene->getCount(); ++i)
        if (scene->at(i) != mesh)
            pieces = scene->at(i);
    ASSERT_NE(pieces, nullptr);
    EXPECT_STREQ(pieces->get_label(), "mesh");
    ASSERT_EQ(pieces->getCount(), 2);
    for (short i = 0; i < 2; ++i)
        EXPECT_NE(g_cast<PolyMesh>(pieces->at(i)), nullptr);
    EXPECT_EQ(Vertices(*mesh), grid);

    // A grid mesh that is no bilinear mesh is left alone.
    auto* terrain = new ZMatrix(2, 0, 0, 1, 1);
    terrain->set_label("land");
    terrain->set(1, 2, 5);
    scene->insert(terrain);
    // A real skeleton for VORONOY_SHAPE, so that only the terrain can be the reason nothing moves.
    // SMOOTH_MESH likewise gets force 1, because its default leaves even a bilinear mesh as it is.
    Line({Vector3D(1, 1, 1)});
    const Vector3D vertex = terrain->get_vertex(1, 2);
    Run("VAR t = HANDLE(\"land\"); PUNCH id = t, s = 1, t = 2; SMOOTH_MESH id = t, force = 1;"
        " PLANAR_CRACK id = t, x1 = 1, depth = 1; VORONOY_SHAPE id = t, skeleton = k;");
    EXPECT_EQ(terrain->get_vertex(1, 2), vertex);
    EXPECT_EQ((*terrain)[1][2], 5);
}

TEST_F(ScriptShaping, MeshSliceGivesMinusOneForWhatIsNoMeshOrPicture)
{
    Mesh(kFiveSteps, kFiveSteps);
    // In turn: a mesh where the picture belongs, a picture where the mesh belongs, and a number
    // that names no object.
    const scripttest::ScriptResult run = RunWriting(
        "VAR m = HANDLE(\"mesh\"); VAR p = NEW(\"PixelMap\", 2, 1);"
        " WRITELN id = f, string = FORMAT(\"%d %d %d\", MESH_SLICE(m, m), MESH_SLICE(p, p),"
        " MESH_SLICE(m, 99));");
    ASSERT_TRUE(run.ran) << run.error_message;
    EXPECT_EQ(Written(), "-1 -1 -1\n");
}

using ScriptedObjectsSlicing = scripttest::ScriptedObjects;

TEST_F(ScriptedObjectsSlicing, ADrawingSlicesNothing)
{
    auto* mesh = new BilinearMesh(3, 3);
    mesh->set_label("mesh");
    G3D_Scene* scene = G3D_Object::Scene();
    scene->insert(mesh);
    LSProceduralObject* object = AddObject();
    // Both arguments are of the right kinds, unlike in the test above, so the -1 comes from
    // running inside a drawing.
    Serve(object, WriteLine("MESH_SLICE(HANDLE(\"mesh\"), NEW(\"PixelMap\", 2, 1))"));
    // Counted after the mesh and the object are made, so a difference could come only from the
    // drawing.
    const long before = scene->getCount();
    scripttest::DrawFilled(*object, 8, 8);
    EXPECT_EQ(Written(), scripttest::Numbers({-1}) + "\n");
    EXPECT_EQ(scene->getCount(), before);
}
} // namespace
