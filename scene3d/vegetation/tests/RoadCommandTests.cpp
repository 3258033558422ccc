// The road creation commands with scripted answers to their questions.
#include "scene3d/vegetation/RoadCommands.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/Road.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A scene object that is no road template line.
class RoadCommandOther : public G3D_Object
{
public:
    G_DECLARE_META()
};

// The selector's item of the objects these tests select.
class RoadCommandItem : public ObjectSelectorItem
{
public:
    bool isVisible() override { return true; }
    bool is_G3D_Item() override { return true; }
    G_DECLARE_META()
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(RoadCommandOther, G3D_Object, &::GDefaultBuilder<RoadCommandOther>)
G_IMPLEMENT_META(RoadCommandItem, ObjectSelectorItem, &g_h3DModule)

namespace
{
const ObjectSelectorItemRegistrator gRoadCommandOthers(RoadCommandItem::gMetaClass_,
                                                       RoadCommandOther::gMetaClass_);
const ObjectSelectorItemRegistrator gRoadCommandLines(RoadCommandItem::gMetaClass_,
                                                      RoadTemplateLine::gMetaClass_);

// A scene and a selector of its own while a test lives.
struct RoadCommandScene : ::testing::Test
{
    RoadCommandScene()
    {
        G3D_Object::SetScene(&scene);
        ObjectSelector::Install(&selector);
    }
    ~RoadCommandScene() override
    {
        ObjectSelector::Install(nullptr);
        delete ObjectSelector::m_FilterList;
        ObjectSelector::m_FilterList = nullptr;
        G3D_Object::SetScene(nullptr);
    }
    template <class T> std::vector<T*> children_of(GResponder& parent)
    {
        std::vector<T*> out;
        for (long i = 0; i < parent.getCount(); ++i)
            if (auto* t = g_cast<T>(static_cast<GObject*>(parent.at(i))))
                out.push_back(t);
        return out;
    }
    void select(G3D_Object* object)
    {
        SelectorItemList list;
        list += object;
        selector.new_selection(list);
    }

    scenetest::Tree<G3D_Scene> scene;
    ObjectSelector selector;
};
using RoadCommands = RoadCommandScene;
} // namespace

// The object on top is the one inserted last. With a skeleton line on top, Cancel leaves the scene
// as it was and OK puts a template line with the same vertices in its place.
TEST_F(RoadCommands, ASkeletonLineOnTopIsConvertedWhenTheUserAgrees)
{
    auto* skeleton = new ProjectableBrokenLine3D(0);
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(4, 1, 0), Vector3D(9, 3, 2)})
        skeleton->insert_last(p);
    scene.insert(skeleton);
    GPointer skeletonAlive(skeleton);
    std::vector<Vector3D> vertices;
    for (unsigned short i = 0; i < skeleton->points_number(); ++i)
        vertices.push_back(skeleton->get_vertex(i));
    {
        mrvtest::MessageBoxAnswer cancel(IDCANCEL);
        CreateNewRoadTemplate();
        ASSERT_EQ(cancel.boxes().size(), 1u);
        EXPECT_EQ(cancel.boxes()[0].text, "Convert the skeleton line\nto road template?");
        EXPECT_EQ(cancel.boxes()[0].type & MB_TYPEMASK, UINT(MB_OKCANCEL));
        EXPECT_EQ(cancel.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
    }
    EXPECT_TRUE(children_of<RoadTemplateLine>(scene).empty());
    ASSERT_FALSE(skeletonAlive.expired());
    EXPECT_FALSE(skeleton->isCondemned());
    {
        mrvtest::MessageBoxAnswer ok(IDOK);
        CreateNewRoadTemplate();
    }
    const auto lines = children_of<RoadTemplateLine>(scene);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->points_number(), 3);
    for (unsigned short i = 0; i < 3; ++i)
        EXPECT_EQ(lines[0]->get_vertex(i), vertices[i]) << i;
    EXPECT_NE(std::strstr(lines[0]->get_label(), "_RoadTemplate"), nullptr);
    EXPECT_TRUE(skeletonAlive.expired() || skeleton->isCondemned());
    // Under an object inserted later, the skeleton line is not on top.
    {
        auto* under = new ProjectableBrokenLine3D(0);
        scene.insert(under);
        scene.insert(new RoadCommandOther);
        mrvtest::MessageBoxAnswer none(IDOK);
        CreateNewRoadTemplate();
        EXPECT_TRUE(none.boxes().empty());
    }
}

// A template line on top is not converted again: an empty one is added.
TEST_F(RoadCommands, ATemplateLineOnTopGetsAnEmptySecondOne)
{
    auto* first = new RoadTemplateLine();
    first->insert_last(Vector3D(1, 1, 1));
    scene.insert(first);
    mrvtest::MessageBoxAnswer none(IDOK);
    CreateNewRoadTemplate();
    EXPECT_TRUE(none.boxes().empty());
    const auto lines = children_of<RoadTemplateLine>(scene);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->points_number() + lines[1]->points_number(), 1);
}

// A road needs a selected template line; each call adds one more road on
// it, as its child.
TEST_F(RoadCommands, RoadsAreLaidOnTheSelectedTemplateLineOnly)
{
    auto* other = new RoadCommandOther;
    scene.insert(other);
    select(other);
    {
        mrvtest::MessageBoxAnswer ok(IDOK);
        CreateNewRoad();
        ASSERT_EQ(ok.boxes().size(), 1u);
        EXPECT_EQ(ok.boxes()[0].text, "Select a road template\nand repeat the command.");
        EXPECT_EQ(ok.boxes()[0].type & MB_TYPEMASK, UINT(MB_OK));
    }
    auto* line = new RoadTemplateLine();
    line->insert_last(Vector3D(0, 0, 0));
    line->insert_last(Vector3D(6, 0, 0));
    scene.insert(line);
    select(line);
    mrvtest::MessageBoxAnswer none(IDOK);
    CreateNewRoad();
    CreateNewRoad();
    EXPECT_TRUE(none.boxes().empty());
    const auto roads = children_of<Road>(*line);
    ASSERT_EQ(roads.size(), 2u);
    for (Road* road : roads)
        EXPECT_EQ(road->get_template(), line);
    EXPECT_STRNE(roads[0]->get_label(), roads[1]->get_label());
}
