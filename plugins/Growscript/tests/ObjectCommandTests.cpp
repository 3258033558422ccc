// The object commands on the test scene: handles, creation, copies,
// deletion, the output object, and the walks of the trees.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/ScriptTranslator.h"

#include "animation/MovieController.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/shaders/Shader.h"

namespace
{
class ScriptObjectCommands : public scripttest::ScriptScene
{
protected:
    /// A labelled box at the top level, or under `parent`.
    Box3D* AddBox(const char* label, G3D_Object* parent = nullptr)
    {
        auto* box = new Box3D(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                              Vector3D(0, 0, 1), RGB_Color(1, 0, 0));
        box->set_label(label);
        (parent ? parent : static_cast<G3D_Object*>(G3D_Object::Scene()))->insert(box);
        return box;
    }
    /// Writes the values (a comma-separated list), "%d" each, as one line.
    std::string Values(const std::string& setup, const std::string& values)
    {
        std::string format = "%d";
        for (char c : values)
            if (c == ',')
                format += " %d";
        const scripttest::ScriptResult run = RunWriting(
            setup + " WRITELN id = f, string = FORMAT(\"" + format + "\", " + values + ");");
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = Written();
        while (!written.empty() && (written.back() == '\n' || written.back() == ' '))
            written.pop_back();
        return written;
    }
};

TEST_F(ScriptObjectCommands, HandlesNameTheSceneAndNewObjects)
{
    G3D_Scene* scene = G3D_Object::Scene();
    ASSERT_NE(scene, nullptr);
    const long before = scene->getCount();
    // The first NEW after the scene (0), the script object (1) and the
    // file (2) is 3; its parent is the scene.
    EXPECT_EQ(Values("VAR s = NEW(\"Skeleton\");",
                     "s, PARENT(s), PARENT(0), NEW(\"NoSuchClass\"), NEW(\"Light\", 3), "
                     "NEW(\"ScriptTranslator\")"),
              "3 0 -1 -1 -1 -1");
    EXPECT_EQ(scene->getCount(), before + 1);
}

TEST_F(ScriptObjectCommands, HandleFindsTheFirstDepthFirstAndKeepsIt)
{
    Box3D* parent = AddBox("outer");
    AddBox("twin", parent);
    Box3D* second = AddBox("twin");
    // Inserted at the front: the second twin comes first in the walk.
    EXPECT_EQ(Values("", "HANDLE(\"twin\"), HANDLE(\"twin\"), HANDLE(\"none\")"), "3 3 -1");
    EXPECT_EQ(Values("VAR h = HANDLE(\"twin\");", "PARENT(h), NCHILDS(PARENT(h))"),
              "0 " + std::to_string(G3D_Object::Scene()->getCount()));
    (void)second;
}

TEST_F(ScriptObjectCommands, CloneLandsAtTheTopAndDeleteEndsAHandle)
{
    Box3D* parent = AddBox("outer");
    AddBox("inner", parent);
    G3D_Scene* scene = G3D_Object::Scene();
    const long before = scene->getCount();
    EXPECT_EQ(Values("VAR c = CLONE(HANDLE(\"inner\"));", "PARENT(c), NCHILDS(HANDLE(\"outer\"))"),
              "0 1");
    EXPECT_EQ(scene->getCount(), before + 1);
    // The copy carries the label too and comes first: the child is taken
    // from its parent.
    EXPECT_EQ(Values("VAR d = CHILD(HANDLE(\"outer\"), 0); DELETE id = d; DELETE id = 0;",
                     "NAME(d), HANDLE(\"inner\") - d"),
              "-1 1");
    EXPECT_EQ(parent->getCount(), 0);
}

TEST_F(ScriptObjectCommands, ChildrenNamesAndKinds)
{
    Box3D* box = AddBox("first");
    EXPECT_EQ(Values("VAR n = NCHILDS(0);",
                     "CHILD(0, 0) - HANDLE(\"first\"), CHILD(0, n), CHILD(0, -1), "
                     "NAME(CHILD(0, 0)) - NAME(CHILD(0, 0)), "
                     "IS_KIND_OF(\"G3D_Object\", CHILD(0, 0)), IS_KIND_OF(\"Shader\", 0), "
                     "IS_KIND_OF(\"G3D_Object\", 77)"),
              "0 -1 -1 0 1 0 -1");
    EXPECT_EQ(Values("VAR h = HANDLE(\"first\"); RENAME id = h, string = \"renamed\";",
                     "HANDLE(\"renamed\") - h, HANDLE(\"first\")"),
              "0 -1");
    EXPECT_STREQ(box->get_label(), "renamed");
}

TEST_F(ScriptObjectCommands, InsertMovesSceneObjectsUnderAParent)
{
    Box3D* parent = AddBox("parent");
    Box3D* child = AddBox("child");
    ASSERT_TRUE(RunBody("INSERT child = HANDLE(\"child\"), parent = HANDLE(\"parent\");").ran);
    EXPECT_EQ(child->get_owner(), parent);
    // Under itself: refused, and the child stays where it was.
    ASSERT_TRUE(RunBody("INSERT child = HANDLE(\"parent\"), parent = HANDLE(\"child\");").ran);
    EXPECT_EQ(parent->get_owner(), static_cast<GResponder*>(G3D_Object::Scene()));
}
} // namespace

namespace
{
/// Refuses every object into the scene while it lives.
class SceneRefusal : public G3D_InsertChecker
{
public:
    SceneRefusal() : G3D_InsertChecker("ScriptTestRefusal") {}
    bool pre_insert(G3D_Object* parent, G3D_Object*) override
    {
        return parent != G3D_Object::Scene();
    }
};

TEST_F(ScriptObjectCommands, AnObjectTheSceneRefusesIsTheRunsToDestroy)
{
    G3D_Scene* scene = G3D_Object::Scene();
    const long before = scene->getCount();
    // Every scene object alive is on the controller's list.
    const long alive = MovieController::Get()->getObjectsList().getCount();
    {
        SceneRefusal refusal;
        EXPECT_EQ(Values("VAR s = NEW(\"Skeleton\");", "s, PARENT(s)"), "3 -1");
    }
    EXPECT_EQ(scene->getCount(), before);
    EXPECT_EQ(MovieController::Get()->getObjectsList().getCount(), alive);
}
} // namespace
