// Areas of projectable meshes: made from skeleton lines by NEW, counted and
// found by their handles, and their contour points read, moved and added
// through the node commands.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/AreaOperations.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
/// The height of every vertex of the test grounds.
constexpr float kGroundHeight = 1.5f;

class ScriptAreas : public scripttest::ScriptScene
{
protected:
    /// A labelled grid of nu columns from x0 step dx and nv rows from y0
    /// step dy, in the scene.
    ProjectableMesh* AddGround(const char* label, unsigned short nu, unsigned short nv, float x0,
                               float y0, float dx, float dy)
    {
        auto* mesh = new ProjectableMesh(nu, nv, x0, y0, dx, dy);
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                mesh->set(i, j, kGroundHeight);
        mesh->set_label(label);
        G3D_Object::Scene()->insert(mesh);
        return mesh;
    }
    /// An area of those contour points on the mesh, made area-editable.
    Area* AddArea(ProjectableMesh* mesh, std::initializer_list<Vector2D> points)
    {
        AreaEditBehaviour::convert_into_areaeditable(mesh);
        auto* contour = new Polyangle(RGB_Color(0, 0, 0), 0);
        for (const Vector2D& p : points)
            contour->add_point_data(p);
        auto* area = new Area(contour);
        area_collection_of(mesh)->insert_area(area);
        return area;
    }
    static std::vector<std::pair<double, double>> Contour(const Area& area)
    {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < area.get_region()->count(); ++i)
            points.emplace_back(area.get_region()->get_point_data(i).x,
                                area.get_region()->get_point_data(i).y);
        return points;
    }
};

/// A skeleton line through (0, 0), (8, 2) and (4, 3) of the scene.
const std::string kAreaLine = "VAR l = NEW(\"Skeleton\");"
                              " ADD_NODE id = l, x = 0, y = 0; ADD_NODE id = l, x = 8, y = 2;"
                              " ADD_NODE id = l, x = 4, y = 3;";

TEST_F(ScriptAreas, NewAreasComeFromLinesOnAreaEditableMeshes)
{
    // Columns 0 ... 8 along x, rows 0 ... 2 along y.
    ProjectableMesh* ground = AddGround("ground", 5, 3, 0, 0, 2, 1);
    EXPECT_EQ(WrittenValues(kAreaLine +
                                " VAR m = HANDLE(\"ground\");"
                                " VAR before = NEW(\"Area\", m, l), n0 = GET_AREAS_NUMBER(m);"
                                " ENABLE_AREAS id = m;"
                                " VAR n1 = GET_AREAS_NUMBER(m), a = NEW(\"Area\", m, l);",
                            "before, n0, n1, GET_AREAS_NUMBER(m), GET_AREA(m, 1) - a,"
                            " GET_AREA(m, 1) - GET_AREA(m, 1), GET_AREA(m, -1), GET_AREA(m, 2),"
                            " GET_AREAS_NUMBER(l), NEW(\"Area\", l, m)"),
              "-1 -1 1 2 0 0 -1 -1 -1 -1");
    AreaCollection* areas = area_collection_of(ground);
    ASSERT_NE(areas, nullptr);
    ASSERT_EQ(areas->getCount(), 2);
    Area* made = areas->area_at(1);
    EXPECT_EQ(made->get_own_name().str(), "area");
    // The last column gives u = 1 and a point beyond the rows v > 1; u and
    // v each by their own extent.
    EXPECT_EQ(Contour(*made), (std::vector<std::pair<double, double>>{{0, 0}, {1, 1}, {0.5, 1.5}}));
}

TEST_F(ScriptAreas, AnAreaKeepsOneHandleUntilItIsDeleted)
{
    ProjectableMesh* ground = AddGround("ground", 5, 3, 0, 0, 2, 1);
    AddArea(ground, {{0, 0}, {1, 0}, {1, 1}});
    AddArea(ground, {{0, 0}, {0.5, 0}, {0.5, 0.5}});
    EXPECT_EQ(WrittenValues("VAR m = HANDLE(\"ground\"), a = GET_AREA(m, 1), b = GET_AREA(m, 1);"
                            " DELETE id = a; VAR c = GET_AREA(m, 1);",
                            "b - a, NAME(a), GET_NODES_NUMBER(a), c - a, GET_AREAS_NUMBER(m)"),
              "0 -1 -1 1 2");
    EXPECT_EQ(Contour(*area_collection_of(ground)->area_at(1)),
              (std::vector<std::pair<double, double>>{{0, 0}, {0.5, 0}, {0.5, 0.5}}));
}

TEST_F(ScriptAreas, NodeCommandsReadAndWriteContourPointsOnTheirOwnMesh)
{
    ProjectableMesh* ground = AddGround("ground", 5, 3, 0, 0, 2, 1);
    Area* area = AddArea(ground, {{0, 0}, {1, 1}, {0.5, 1}});
    // A second mesh of another grid: its area uses that grid.
    ProjectableMesh* other = AddGround("other", 3, 5, 100, -2, 1, 1);
    AddArea(other, {{0, 0}, {1, 1}, {0, 1}});
    ground->set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 5)));
    const std::string areas = "VAR a = GET_AREA(HANDLE(\"ground\"), 1),"
                              " o = GET_AREA(HANDLE(\"other\"), 1);";
    const std::string node = "GET_NODE.x, GET_NODE.y, GET_NODE.z";
    const struct
    {
        const char* call;
        const char* point;
    } reads[] = {
        {"GET_NODE id = a, n = 1, cs = 1;", "8.0 2.0 1.5"},
        {"GET_NODE id = a, n = 1, cs = 0;", "18.0 2.0 6.5"},
        {"GET_NODE id = o, n = 1, cs = 1;", "102.0 2.0 1.5"},
        {"GET_NODE id = a, n = 3;", "0.0 0.0 0.0"},
        {"GET_NODE id = a, n = -1;", "0.0 0.0 0.0"},
        // Given in the scene's coordinates, read back in them.
        {"SET_NODE id = a, n = 0, x = 14, y = 1, cs = 0; GET_NODE id = a, n = 0, cs = 0;",
         "14.0 1.0 6.5"},
    };
    for (const auto& c : reads)
        EXPECT_EQ(WrittenValues(areas + c.call, node, "%.1f"), c.point) << c.call;
    EXPECT_EQ(Contour(*area),
              (std::vector<std::pair<double, double>>{{0.5, 0.5}, {1, 1}, {0.5, 1}}));

    // At the count nothing is added; -1 appends and 0 inserts first.
    EXPECT_EQ(WrittenValues(areas + " ADD_NODE id = a, x = 2, y = 0, after = 3, cs = 1;"
                                    " VAR n0 = GET_NODES_NUMBER(a);"
                                    " ADD_NODE id = a, x = 2, y = 0, after = -1, cs = 1;"
                                    " VAR n1 = GET_NODES_NUMBER(a);"
                                    " ADD_NODE id = a, x = 0, y = 2, after = 0, cs = 1;",
                            "n0, n1, GET_NODES_NUMBER(a), IS_CLOSED(a)"),
              "3 4 5 -1");
    EXPECT_EQ(Contour(*area), (std::vector<std::pair<double, double>>{
                                  {0, 1}, {0.5, 0.5}, {1, 1}, {0.5, 1}, {0.25, 0}}));
}

TEST_F(ScriptAreas, AGridOfNoExtentMakesNoAreaAndKeepsTheContour)
{
    // Columns or rows all at one coordinate: no contour coordinates.
    const struct
    {
        float dx, dy;
    } grids[] = {{0, 1}, {2, 0}};
    for (const auto& g : grids)
    {
        ProjectableMesh* ground = AddGround("flat", 5, 3, 0, 0, 2, 1);
        Area* area = AddArea(ground, {{0, 0}, {1, 1}, {0.5, 1}});
        ground->resize_xy_plan(0, 0, g.dx, g.dy);
        EXPECT_EQ(WrittenValues(kAreaLine + " VAR m = HANDLE(\"flat\"), a = GET_AREA(m, 1);"
                                            " SET_NODE id = a, n = 1, x = 1, y = 1, cs = 1;"
                                            " ADD_NODE id = a, x = 1, y = 1, after = -1, cs = 1;"
                                            " GET_NODE id = a, n = 1, cs = 1;",
                                "NEW(\"Area\", m, l), GET_AREAS_NUMBER(m), GET_NODES_NUMBER(a),"
                                " GET_NODE.x, GET_NODE.y, GET_NODE.z"),
                  "-1 2 3 0 0 0")
            << g.dx << " " << g.dy;
        EXPECT_EQ(Contour(*area),
                  (std::vector<std::pair<double, double>>{{0, 0}, {1, 1}, {0.5, 1}}));
        ground->condemn();
        SuspendedDestruction::DestroyAll();
    }
}

TEST_F(ScriptAreas, ContentsLeaveTheirAreaAndLooseContentsAreDeleted)
{
    ProjectableMesh* ground = AddGround("ground", 5, 3, 0, 0, 2, 1);
    Area* area = AddArea(ground, {{0, 0}, {1, 0}, {1, 1}});
    auto* held = new Contents;
    area->add_contents(held);
    EXPECT_EQ(area_of_contents(held), area);
    GPointer heldAlive(held);
    EXPECT_EQ(WrittenValues("VAR a = GET_AREA(HANDLE(\"ground\"), 1), c = CHILD(a, 0);"
                            " DELETE id = c;",
                            "NCHILDS(a), NAME(c)"),
              "0 -1");
    EXPECT_EQ(heldAlive.get(), nullptr);

    // A drawing's run keeps its new mesh out of the scene: the contents
    // leave that mesh's area too, and are not left behind in it.
    EXPECT_EQ(WrittenValues("VAR o = NEW(\"LSProceduralObject\"), m = NEW(\"ProjectableMesh\");"
                            " ENABLE_AREAS id = m; VAR a = GET_AREA(m, 0), n = NCHILDS(a);"
                            " DELETE id = CHILD(a, 0);",
                            "PARENT(m), n, NCHILDS(a)"),
              "-1 1 0");

    auto* loose = new Contents;
    GPointer looseAlive(loose);
    EXPECT_EQ(area_of_contents(loose), nullptr);
    delete_contents(loose);
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(looseAlive.get(), nullptr);
}
} // namespace
