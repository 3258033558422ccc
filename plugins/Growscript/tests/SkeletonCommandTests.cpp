// Skeleton lines through the node commands: nodes added, read and moved in
// the scene's or the line's coordinates, closing, fractal subdivision and
// its question, node animation and the influence on the landscape.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <string>
#include <vector>

namespace
{
class ScriptSkeletons : public scripttest::ScriptScene
{
protected:
    /// A labelled line of the nodes.
    ProjectableBrokenLine3D* AddLine(const char* label, unsigned char closed,
                                     const std::vector<Vector3D>& nodes)
    {
        auto* line = new ProjectableBrokenLine3D(closed);
        for (const Vector3D& p : nodes)
            line->insert_last(p);
        line->set_label(label);
        G3D_Object::Scene()->insert(line);
        return line;
    }
    /// The first skeleton line of the scene's top level.
    static ProjectableBrokenLine3D* SceneLine()
    {
        G3D_Scene* scene = G3D_Object::Scene();
        for (long i = 0; i < scene->getCount(); ++i)
            if (auto* line = g_cast<ProjectableBrokenLine3D>(scene->at(i)))
                return line;
        return nullptr;
    }
    static std::vector<Vector3D> Nodes(ProjectableBrokenLine3D& line)
    {
        std::vector<Vector3D> nodes;
        for (unsigned short i = 0; i < line.points_number(); ++i)
            nodes.push_back(line.get_vertex(i));
        return nodes;
    }
    static std::vector<double> Xs(ProjectableBrokenLine3D& line)
    {
        std::vector<double> xs;
        for (const Vector3D& p : Nodes(line))
            xs.push_back(p.x);
        return xs;
    }
    /// A line of n nodes along x, none coinciding.
    static std::vector<Vector3D> Row(int n)
    {
        std::vector<Vector3D> nodes;
        for (int i = 0; i < n; ++i)
            nodes.emplace_back(i, i % 3, 0);
        return nodes;
    }
};

TEST_F(ScriptSkeletons, AddNodeAppendsInsertsAndKeepsItsLastPosition)
{
    EXPECT_EQ(WrittenValues("VAR l = NEW(\"Skeleton\"), n0 = GET_NODES_NUMBER(l);"
                            " ADD_NODE id = l, x = 1; ADD_NODE id = l, x = 2;"
                            " VAR n2 = GET_NODES_NUMBER(l);"
                            " ADD_NODE id = l, x = 3, after = 0; ADD_NODE id = l, x = 4, after = 3;"
                            " ADD_NODE id = l, x = 5, after = 2; ADD_NODE id = l, x = 6;",
                            "n0, n2, GET_NODES_NUMBER(l), GET_NODES_NUMBER(0)"),
              "0 2 5 -1");
    ProjectableBrokenLine3D* line = SceneLine();
    ASSERT_NE(line, nullptr);
    // "after" 3 was the count: nothing; the call without "after" inserts
    // at 2 again.
    EXPECT_EQ(Xs(*line), (std::vector<double>{3, 1, 6, 5, 2}));
}

TEST_F(ScriptSkeletons, GetNodeGivesSceneOrOwnCoordinatesAndZerosForNoNode)
{
    ProjectableBrokenLine3D* line = AddLine("moved", 0, {{1, 2, 3}, {4, 5, 6}});
    line->set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 5)));
    const std::string found = "VAR h = HANDLE(\"moved\"), light = NEW(\"Light\", 1);";
    const std::string node = "GET_NODE.x, GET_NODE.y, GET_NODE.z";
    const struct
    {
        const char* calls;
        const char* point;
    } cases[] = {
        {"GET_NODE id = h, n = 1, cs = 1;", "4 5 6"},
        {"GET_NODE id = h, n = 1, cs = 0;", "14 5 11"},
        // Each failing call follows one that found a node.
        {"GET_NODE id = h, n = 1; GET_NODE id = 77, n = 0;", "0 0 0"},
        {"GET_NODE id = h, n = 1; GET_NODE id = light, n = 0;", "0 0 0"},
        {"GET_NODE id = h, n = 1; GET_NODE id = h, n = 2;", "0 0 0"},
        {"SET_NODE id = h, n = 0, x = 20, y = 1, z = 2, cs = 0; GET_NODE id = h, n = 0, cs = 0;",
         "20 1 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrittenValues(found + c.calls, node), c.point) << c.calls;
    EXPECT_EQ(line->get_vertex(0), Vector3D(10, 1, -3));
}

TEST_F(ScriptSkeletons, LinesCloseAndFractalSubdivisionIsUndone)
{
    EXPECT_EQ(WrittenValues("VAR l = NEW(\"Skeleton\"); CLOSE_SKELETON id = l, flag = 0;"
                            " VAR open = IS_CLOSED(l); CLOSE_SKELETON id = l, flag = 1;",
                            "open, IS_CLOSED(l), IS_CLOSED(0), IS_CLOSED(77)"),
              "0 1 -1 -1");
    const struct
    {
        unsigned char closed;
        std::vector<Vector3D> nodes;
        unsigned short after;
    } cases[] = {
        {0, Row(2), 3},
        {1, Row(3), 6},
        // A segment of length 0 gets no node.
        {0, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 4},
    };
    for (const auto& c : cases)
    {
        ProjectableBrokenLine3D* line = AddLine("split", c.closed, c.nodes);
        EXPECT_EQ(WrittenValues("VAR h = HANDLE(\"split\");"
                                " FRACTALIZE id = h, flag = 1, dx = 0.5, dy = 0.25, dz = 0;"
                                " VAR n = GET_NODES_NUMBER(h);"
                                " FRACTALIZE id = h, flag = 0, dx = 0.75, dy = 0, dz = 2;"
                                " GET_FRACTAL_DELTA id = h, dx = 9, dy = 9, dz = 9;",
                                "n, GET_FRACTAL_DELTA.dx * 100, GET_FRACTAL_DELTA.dy * 100,"
                                " GET_FRACTAL_DELTA.dz * 100"),
                  std::to_string(c.after) + " 75 0 200")
            << c.nodes.size();
        EXPECT_EQ(Nodes(*line), c.nodes);
        line->condemn();
        SuspendedDestruction::DestroyAll();
    }
}

TEST_F(ScriptSkeletons, FractalizeAsksALongLineOnceARunAndNeverAnAbsentUser)
{
    const std::string twice = "VAR h = HANDLE(\"long\");"
                              " FRACTALIZE id = h, flag = 1; FRACTALIZE id = h, flag = 1;";
    // A run that holds a renderable object asks no one either.
    const std::string drawing = "VAR o = NEW(\"LSProceduralObject\");";
    const struct
    {
        int answer;
        bool unattended;
        const char* before;
        unsigned short after;
        size_t asked;
    } cases[] = {
        {IDYES, false, "", 257, 1},
        {IDNO, false, "", 65, 1},
        {IDYES, true, "", 65, 0},
        {IDYES, false, drawing.c_str(), 65, 0},
    };
    for (const auto& c : cases)
    {
        ProjectableBrokenLine3D* line = AddLine("long", 0, Row(65));
        mrvtest::MessageBoxAnswer answers(c.answer);
        MrvSetUnattended(c.unattended ? TRUE : FALSE);
        EXPECT_TRUE(RunBody(c.before + twice).ran);
        MrvSetUnattended(FALSE);
        EXPECT_EQ(answers.count(), c.asked) << c.answer << c.unattended << c.before;
        EXPECT_EQ(line->points_number(), c.after) << c.answer << c.unattended << c.before;
        line->condemn();
        SuspendedDestruction::DestroyAll();
    }
}

TEST_F(ScriptSkeletons, NodesAnimationReachesNewNodesAndInfluenceNeedsAModificator)
{
    // A line without its landscape modificator.
    ProjectableBrokenLine3D* plain = AddLine("plain", 0, Row(2));
    plain->destroy_all_behaviours();
    ASSERT_TRUE(RunBody("VAR p = HANDLE(\"plain\"), l = NEW(\"Skeleton\");"
                        " ADD_NODE id = l, x = 1; NODES_ANIMATION id = l, flag = 1;"
                        " ADD_NODE id = l, x = 2; SET_INFLUENCE id = l, flag = 0;"
                        " SET_INFLUENCE id = p, flag = 1;")
                    .ran);
    ProjectableBrokenLine3D* made = nullptr;
    for (long i = 0; i < G3D_Object::Scene()->getCount() && !made; ++i)
    {
        auto* line = g_cast<ProjectableBrokenLine3D>(G3D_Object::Scene()->at(i));
        made = line != plain ? line : nullptr;
    }
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->points_number(), 2);
    EXPECT_TRUE(made->animate_points());
    EXPECT_TRUE(made->at(0)->is_animate());
    EXPECT_TRUE(made->at(1)->is_animate());
    EXPECT_EQ(made->influenceOnLandscape(), 0);
    // No modificator: no influence to switch on, and none made.
    EXPECT_EQ(plain->influenceOnLandscape(), 0);
    EXPECT_EQ(plain->get_behaviours(), nullptr);
}
} // namespace
