// The curve editor's track tree on a test scene: nodes only for what is
// animated (every group with its placement channels, a deep animated
// member inside), rebuilt in place so renamed objects keep their marks,
// renamed channels get new nodes, and the items of deleted objects leave
// the editor's list and selection; marked channels are the editor's listed
// items; the commands' tree refresh reaches a shown editor only.
#include "app/keyframes/GCurveEditorTree.h"

#include "animation/GVector3DAnimation.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/GeneralCommand.h"
#include "app/editor/GEditorHandler.h"
#include "gui/NamesMapper.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
/// A track the curve editor may not edit.
class CurveTreeDisabledTrack : public GVector3DAnimationTrack
{
public:
    bool is_enabled() const override { return false; }
};
} // namespace

/// An object whose handler lists its position as channels of the given
/// names, or only a disabled track.
class CurveTreeThing : public G3D_Object
{
public:
    std::string names[3] = {"X", "Y", "Z"};
    bool onlyDisabled = false;
    CurveTreeDisabledTrack disabled;
    G_DECLARE_META()
};
G_IMPLEMENT_META(CurveTreeThing, G3D_Object, nullptr)

class CurveTreeThingHandler : public GEditorHandler
{
public:
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override
    {
        auto* thing = g_cast<CurveTreeThing>(get_object());
        if (!thing)
            return;
        for (int c = 0; c < 3; ++c)
        {
            GAnimationTrack* track = thing->onlyDisabled
                                         ? static_cast<GAnimationTrack*>(&thing->disabled)
                                         : &thing->get_position_track();
            tracks->append(new TrackServiceItem(track, new RangedVectorTrackDivider(c),
                                                thing->names[c].c_str(),
                                                GCurveEditor::getRColor()));
        }
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(CurveTreeThingHandler, GEditorHandler, nullptr)

namespace
{
/// The scene's own channels, listed before its members: the red, green and
/// blue of its ambient and of its background colour.
const std::string kSceneChannels = "Red Green Blue Red Green Blue ";

/// A group's node: its placement channels (the move, scale and height
/// pages'), then what lies inside.
std::string Group(const std::string& label, const std::string& inside = std::string())
{
    return label + "(X  Y  Z  Scale X  Scale Y  Scale Z  Height above zero" +
           (inside.empty() ? "" : " " + inside) + ")";
}
/// The fixture's tree under the scene's channels, the outer group as named.
std::string Groups(const std::string& outer, const std::string& inner)
{
    return "Scene(" + kSceneChannels + Group(outer, Group("g2", Group("g3", inner))) + ")";
}

GEditorRegistrator gCurveTreeThingRegistration(&CurveTreeThingHandler::gMetaClass_,
                                               &CurveTreeThing::gMetaClass_);

/// A scene: group g1 > g2 > g3 > thing (animated), and "off", whose handler
/// lists a disabled track only; a tree pane showing it. No names tables are
/// read while it lives, whatever ran before: the channels keep their own
/// names.
struct CurveEditorTree : ::testing::Test
{
    CurveEditorTree()
    {
        NamesMapper::Reset();
        G3D_Object::SetScene(&scene);
        scene.set_label(nullptr); // shown as "Scene"
        g1->set_label("g1");
        g2->set_label("g2");
        g3->set_label("g3");
        thing->set_label("thing");
        off->set_label("off");
        off->onlyDisabled = true;
        scene.insert(g1);
        scene.insert(off);
        g1->insert(g2);
        g2->insert(g3);
        g3->insert(thing);
        EXPECT_TRUE(pane.CreateEx(0, AfxRegisterWndClass(0), "tree", WS_POPUP, 0, 0, 200, 300,
                                  nullptr, nullptr));
        editor.setPanes(&pane, nullptr);
    }
    ~CurveEditorTree() override
    {
        pane.DestroyWindow();
        editor.setPanes(nullptr, nullptr);
        G3D_Object::SetScene(nullptr);
        NamesMapper::Restore(namesBefore);
    }
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    GCurveEditorSceneTree& Tree() { return pane.getSceneTree(); }
    /// The tree as text: label(children...), marked nodes with a star.
    std::string Outline(HTREEITEM item = TVI_ROOT)
    {
        std::string text;
        for (HTREEITEM child = item == TVI_ROOT ? Tree().GetRootItem() : Tree().GetChildItem(item);
             child; child = Tree().GetNextSiblingItem(child))
        {
            if (!text.empty())
                text += " ";
            text += std::string(LPCSTR(Tree().GetItemText(child)));
            if (Tree().item_marked(child))
                text += "*";
            const std::string below = Outline(child);
            if (!below.empty())
                text += "(" + below + ")";
        }
        return text;
    }
    HTREEITEM Channel(const char* name)
    {
        HTREEITEM found = nullptr;
        std::pair<const char*, HTREEITEM*> look(name, &found);
        Tree().traverse_tree(
            [](GTreeCtrl& tree, HTREEITEM item, void* data)
            {
                auto* look = static_cast<std::pair<const char*, HTREEITEM*>*>(data);
                auto* node = static_cast<GCurveEditorSceneTree&>(tree).nodeOf(item);
                if (node && node->kind == GCurveEditorSceneTree::CENode::Track &&
                    tree.GetItemText(item) == look->first)
                {
                    *look->second = item;
                    return false;
                }
                return true;
            },
            &look);
        return found;
    }
    std::string Listed()
    {
        std::string names;
        TrackServiceCollection* listed = editor.getTrackServices();
        for (long i = 0; i < listed->getCount(); ++i)
            names += (i ? " " : "") + std::string(listed->at(i)->get_name().c_str());
        return names;
    }
    void Mark(const char* name, bool on)
    {
        Tree().mark_item(Channel(name), on);
        Tree().listMarkedTracks();
    }

    scenetest::Tree<G3D_Scene> scene;
    G3D_Group* g1 = new G3D_Group;
    G3D_Group* g2 = new G3D_Group;
    G3D_Group* g3 = new G3D_Group;
    CurveTreeThing* thing = new CurveTreeThing;
    CurveTreeThing* off = new CurveTreeThing;
    GCurveEditor& editor = GCurveEditor::getEditor();
    GCurveEditorTree pane;
};
} // namespace

TEST_F(CurveEditorTree, OnlyAnimatedObjectsGetNodesAndTheGroupsTheirPlacement)
{
    Tree().updateObjectTree();
    EXPECT_EQ(Outline(), Groups("g1", "thing(X Y Z)"));
    // A second rebuild keeps every node.
    HTREEITEM x = Channel("X");
    Tree().updateObjectTree();
    EXPECT_EQ(Channel("X"), x);
    EXPECT_EQ(Outline(), Groups("g1", "thing(X Y Z)"));
}

TEST_F(CurveEditorTree, RebuildsKeepMarksOfRenamedObjectsAndReplaceRenamedChannels)
{
    Tree().updateObjectTree();
    Mark("X", true);
    Mark("Y", true);
    EXPECT_EQ(Listed(), "X Y");

    thing->set_label("moved");
    Tree().updateObjectTree();
    EXPECT_EQ(Outline(), Groups("g1", "moved(X* Y* Z)"));
    EXPECT_EQ(Listed(), "X Y");

    thing->names[0] = "X2";
    Tree().updateObjectTree();
    EXPECT_EQ(Outline(), Groups("g1", "moved(Y* Z X2)"));
    EXPECT_EQ(Listed(), "Y");

    Mark("Y", false);
    EXPECT_EQ(Listed(), "");
}

TEST_F(CurveEditorTree, DeletingTheObjectOfTheSelectedKeyTakesItsItemsOutOfTheEditor)
{
    Tree().updateObjectTree();
    Mark("Z", true);
    ASSERT_EQ(Listed(), "Z");
    editor.setSelectedService(editor.getTrackServices()->at(0));
    editor.setSelectedFrame(5);
    g3->remove(thing);
    GStreamable::destroy(thing);
    Tree().updateObjectTree();
    EXPECT_EQ(Outline(), "Scene(" + kSceneChannels + Group("g1", Group("g2", Group("g3"))) + ")");
    EXPECT_EQ(Listed(), "");
    EXPECT_EQ(editor.getSelectedService(), nullptr);
}

TEST_F(CurveEditorTree, TheCommandsRefreshTheTreeOfAShownEditorOnly)
{
    GCurveEditor::Init();
    ASSERT_TRUE(editor.CreateEx(0, AfxRegisterWndClass(0), "editor", WS_POPUP, 0, 0, 400, 300,
                                nullptr, nullptr));
    editor.setPanes(&pane, nullptr); // this fixture's tree instead of the window's
    GeneralCommand::update_ui(GeneralCommand::CurveEditorTree, nullptr);
    EXPECT_EQ(Outline(), "");   // hidden
    editor.ShowWindow(SW_SHOW); // showing rebuilds
    EXPECT_EQ(Outline(), Groups("g1", "thing(X Y Z)"));
    g1->set_label("first");
    GeneralCommand::update_ui(GeneralCommand::CurveEditorCanvas, nullptr);
    EXPECT_EQ(Outline(), Groups("g1", "thing(X Y Z)"));
    GeneralCommand::update_ui(GeneralCommand::PropertiesReset, nullptr);
    EXPECT_EQ(Outline(), Groups("first", "thing(X Y Z)"));
    g1->set_label("again");
    GeneralCommand::update_ui(GeneralCommand::CurveEditorTree, nullptr);
    EXPECT_EQ(Outline(), Groups("again", "thing(X Y Z)"));
    editor.ShowWindow(SW_HIDE);
    g1->set_label("hidden");
    GeneralCommand::update_ui(GeneralCommand::SceneTreeSelection, nullptr);
    EXPECT_EQ(Outline(), Groups("again", "thing(X Y Z)"));
    editor.DestroyWindow();
}
