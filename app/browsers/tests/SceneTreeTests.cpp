// The scene tree against a scene: its items, nesting, texts and bold states
// as the scene changes; clicks that select in one undo step; the menu's
// group, ungroup, rename and delete as single undo steps, refused ones
// leaving no step; and what a drag inside the tree takes and where it goes.
#include "app/browsers/SceneTreeControl.h"
#include "app/commands/GeneralCommand.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/shell/CMRVScene.h"
#include "app/viewports/WVPDragDropContext.h"
#include "gui/responders/GMover.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using commandtest::SceneFixture;
using commandtest::TestScene;

namespace
{
/// A main tree over a scene holding g (a group of a, b and an auxiliary
/// helper with a child of its own) and an object c without a label.
struct SceneTree : SceneFixture
{
    explicit SceneTree(CRuntimeClass* documentClass = RUNTIME_CLASS(TestScene))
        : SceneFixture(documentClass)
    {
        g->set_label("g");
        a->set_label("a");
        b->set_label("b");
        helper->set_label("helper");
        helper->auxiliary(true);
        helper->insert(new G3D_Object);
        // insert puts a child first: g holds helper, a, b; the scene g, c.
        g->insert(b);
        g->insert(a);
        g->insert(helper);
        doc->insert(c);
        doc->insert(g);
        doc->set_label("");
        EXPECT_EQ(G3D_Object::Scene(), static_cast<G3D_Scene*>(doc));
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400,
                                  nullptr, nullptr));
        EXPECT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                    TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                                CRect(0, 0, 280, 380), &host, 12006));
        tree.allow_mark(true);
        // The preference by which a plain click marks only its item.
        tree.unmark_all_items_on_click(true);
        tree.initial_update();
        tree.expand_all();
    }
    ~SceneTree() override
    {
        tree.DestroyWindow();
        host.DestroyWindow();
    }

    /// The tree as text: each item's text, "*" when bold, "+" when marked,
    /// its children in brackets.
    std::string Outline(HTREEITEM item = nullptr)
    {
        std::string out;
        for (HTREEITEM i = item ? tree.GetChildItem(item) : tree.GetRootItem(); i;
             i = tree.GetNextSiblingItem(i))
        {
            if (!out.empty())
                out += ' ';
            out += LPCSTR(tree.GetItemText(i));
            if (tree.GetItemState(i, TVIS_BOLD) & TVIS_BOLD)
                out += '*';
            if (tree.item_marked(i))
                out += '+';
            if (tree.GetChildItem(i))
                out += "(" + Outline(i) + ")";
        }
        return out;
    }
    void Mouse(UINT message, HTREEITEM item, UINT keys)
    {
        CPoint p(270, 370); // below every item
        if (item)
        {
            CRect r;
            ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
            p = r.CenterPoint();
        }
        tree.SendMessage(message, keys, MAKELPARAM(p.x, p.y));
        if (message == WM_LBUTTONDOWN)
            tree.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
    }
    G3D_Object_List Selected()
    {
        G3D_Object_List list;
        selector.get_selected_G3D_Object_List(list, false);
        return list;
    }
    static G3D_Object_List ListOf(std::vector<G3D_Object*> objects)
    {
        G3D_Object_List list;
        for (G3D_Object* o : objects)
            list.insert(o);
        return list;
    }
    static bool SameObjects(const G3D_Object_List& x, std::vector<G3D_Object*> y)
    {
        if (size_t(x.getCount()) != y.size())
            return false;
        for (G3D_Object* o : y)
            if (x.indexOf(o) < 0)
                return false;
        return true;
    }

    G3D_Group* g = new G3D_Group;
    G3D_Object* a = new G3D_Object;
    G3D_Object* b = new G3D_Object;
    G3D_Object* helper = new G3D_Object;
    G3D_Object* c = new G3D_Object;
    CWnd host;
    GMainSceneTreeControl tree;
};
} // namespace

TEST_F(SceneTree, ItemsFollowTheScene)
{
    // What its class is stands for a missing label; the auxiliary helper and its
    // child have no items.
    EXPECT_EQ(Outline(), "Scene*(g*(a* b*) Object*)");
    EXPECT_EQ(tree.find_item(helper), nullptr);
    EXPECT_EQ(tree.find_item(static_cast<G3D_Object*>(helper->at(0))), nullptr);

    // A new object after an auxiliary first sibling goes first under its
    // owner; labels and hiding reach the items; a removed object's item goes.
    auto* d = new G3D_Object;
    d->set_label("d");
    g->insert_after(d, helper);
    EXPECT_EQ(Outline(), "Scene*(g*(d* a* b*) Object*)");
    c->set_label("c");
    a->hide();
    EXPECT_EQ(Outline(), "Scene*(g*(d* a b*) c*)");
    g->remove(d);
    delete d;
    EXPECT_EQ(Outline(), "Scene*(g*(a b*) c*)");
}

// Filled, the tree opens the scene's item: its objects show from the start.
TEST_F(SceneTree, TheSceneItemOpensAsTheTreeFills)
{
    tree.DeleteAllItems();
    tree.initial_update();
    const HTREEITEM scene = tree.GetRootItem();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(tree.GetItemState(scene, TVIS_EXPANDED) & TVIS_EXPANDED);
    const HTREEITEM group = tree.find_item(g);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(tree.GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED);
}

// A project opened while the tree stands fills the tree once it is read
// whole, the scene's item open; an empty tree stays empty while the
// project's objects join.
TEST_F(SceneTree, AProjectReadFillsTheTree)
{
    const std::string path = ::testing::TempDir() + "scene-tree-project.mrv";
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    tree.DeleteAllItems();
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    std::remove(path.c_str());
    const HTREEITEM scene = tree.GetRootItem();
    ASSERT_NE(scene, nullptr) << "the tree stayed empty";
    EXPECT_TRUE(tree.GetItemState(scene, TVIS_EXPANDED) & TVIS_EXPANDED);
    ASSERT_EQ(G3D_Object::Scene()->getCount(), 2);
    EXPECT_EQ(Outline(), "Scene*(g*(a* b*) Object*)");
}

// One click on the "+" before an item opens its branch and a second
// closes it; neither selects anything.
TEST_F(SceneTree, OneClickOnTheButtonOpensOrClosesTheBranch)
{
    const HTREEITEM group = tree.find_item(g);
    ASSERT_NE(group, nullptr);
    tree.Expand(group, TVE_COLLAPSE);
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(group, &label, TRUE));
    std::optional<CPoint> button;
    for (int x = label.left - 1; x >= 0 && !button; --x)
    {
        UINT where = 0;
        const CPoint p(x, label.CenterPoint().y);
        if (tree.HitTest(p, &where) == group && (where & TVHT_ONITEMBUTTON))
            button = p;
    }
    ASSERT_TRUE(button) << "no button before the group's item";
    const int steps = undo.getCount();
    for (const bool open : {true, false})
    {
        SCOPED_TRACE(open);
        tree.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(button->x, button->y));
        tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(button->x, button->y));
        EXPECT_EQ((tree.GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, open);
    }
    EXPECT_EQ(undo.getCount(), steps);
    EXPECT_EQ(Selected().getCount(), 0);
}

TEST_F(SceneTree, ClicksSelectInOneUndoStepKeptWithTheTreeBit)
{
    // A click on an item selects its object in one step that keeps the
    // scene-tree bit in its mask.
    Mouse(WM_LBUTTONDOWN, tree.find_item(a), 0);
    EXPECT_TRUE(SameObjects(Selected(), {a}));
    ASSERT_EQ(undo.get_current(), 0);
    // (The fast-selection preference may add the selection-only bit.)
    EXPECT_EQ(undo.get_command(0)->get_mask() & ~GeneralCommand::SelectionOnly, 12349ul);
    // Empty space with marks clears the selection; with none it does nothing.
    Mouse(WM_LBUTTONDOWN, nullptr, 0);
    EXPECT_EQ(Selected().getCount(), 0);
    EXPECT_EQ(undo.get_current(), 1);
    Mouse(WM_LBUTTONDOWN, nullptr, 0);
    EXPECT_EQ(undo.get_current(), 1);
    undo.Undo();
    EXPECT_TRUE(SameObjects(Selected(), {a}));
    EXPECT_EQ(Outline(), "Scene*(g*(a*+ b*) Object*)");
}

TEST_F(SceneTree, RightClickReplacesTheMarksOnlyOnAnUnmarkedItemWithoutKeys)
{
    const struct
    {
        G3D_Object* clicked;
        UINT keys;
        std::vector<G3D_Object*> after;
    } cases[] = {
        {c, 0, {c}},
        {c, MK_CONTROL, {a, b}},
        {c, MK_SHIFT, {a, b}},
        {b, 0, {a, b}},
    };
    for (const auto& k : cases)
    {
        tree.set_marked_objects(ListOf({a, b}));
        Mouse(WM_RBUTTONDOWN, tree.find_item(k.clicked), k.keys);
        G3D_Object_List marked;
        tree.get_marked_objects(marked);
        EXPECT_TRUE(SameObjects(marked, k.after)) << k.keys;
    }
}

TEST_F(SceneTree, TheSelectionBecomesTheMarksThroughTheCommandsRefresh)
{
    SelectorItemList list;
    list.insert(CreateObjectSelectorItemFor(b));
    selector.new_selection(list);
    GeneralCommand::update_ui(GeneralCommand::SceneTreeSelection, nullptr);
    EXPECT_EQ(Outline(), "Scene*(g*(a* b*+) Object*)");
    // A passive tree leaves its marks alone.
    tree.influenceFocusOnScene(false);
    selector.new_selection(SelectorItemList());
    tree.update_selection();
    EXPECT_EQ(Outline(), "Scene*(g*(a* b*+) Object*)");
}

TEST_F(SceneTree, GroupTakesTheFirstFreeNameAndIsOneStep)
{
    c->set_label("Group00");
    b->set_label("Group01");
    EXPECT_EQ(tree.default_group_name(), "Group02");
    tree.set_marked_objects(ListOf({a, c}));
    ASSERT_TRUE(tree.group_marked("Group02"));
    EXPECT_EQ(undo.get_current(), 0);
    auto* group = static_cast<G3D_Object*>(doc->find_sub_object("Group02"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->get_owner(), static_cast<GResponder*>(doc));
    EXPECT_EQ(a->get_owner(), static_cast<GResponder*>(group));
    EXPECT_EQ(c->get_owner(), static_cast<GResponder*>(group));
    undo.Undo();
    EXPECT_EQ(a->get_owner(), static_cast<GResponder*>(g));
    EXPECT_EQ(c->get_owner(), static_cast<GResponder*>(doc));
    EXPECT_EQ(Outline(), "Scene*(g*(a* Group01*) Group00*)");
}

TEST_F(SceneTree, RefusedMovesAndRenamesChangeNothing)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    // A group into its own member, and empty labels.
    tree.set_marked_objects(ListOf({g}));
    EXPECT_FALSE(tree.make_as_subobjects(*a, ListOf({g}), nullptr));
    tree.set_marked_objects(ListOf({a, b}));
    EXPECT_FALSE(tree.rename_marked_to({"x", ""}));
    EXPECT_EQ(undo.get_current(), -1);
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(Outline(), "Scene*(g*(a*+ b*+) Object*)");
}

TEST_F(SceneTree, RenameOfSeveralAndUngroupAreOneStepEach)
{
    tree.set_marked_objects(ListOf({a, b, c}));
    G3D_Object_List marked;
    tree.get_marked_objects(marked);
    std::vector<GString> labels;
    for (long i = 0; i < marked.getCount(); ++i)
        labels.push_back(GString("n") + GSceneTreeControl::ItemText(marked.at(i)));
    ASSERT_TRUE(tree.rename_marked_to(labels));
    EXPECT_EQ(undo.get_current(), 0);
    // The renames refresh the marks from the (empty) selection.
    EXPECT_EQ(Outline(), "Scene*(g*(na* nb*) nObject*)");
    undo.Undo();
    EXPECT_EQ(Outline(), "Scene*(g*(a* b*) Object*)");

    tree.set_marked_objects(ListOf({a}));
    tree.unmerge_marked();
    EXPECT_EQ(a->get_owner(), static_cast<GResponder*>(doc));
    EXPECT_EQ(undo.get_current(), 0);
    undo.Undo();
    EXPECT_EQ(a->get_owner(), static_cast<GResponder*>(g));
}

TEST_F(SceneTree, DeleteAsksAndDeletesOnYesOnly)
{
    tree.set_marked_objects(ListOf({b}));
    {
        mrvtest::MessageBoxAnswer boxes(IDNO);
        tree.delete_marked();
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0], "Are you sure you want to delete marked objects ?");
    }
    EXPECT_EQ(b->get_owner(), static_cast<GResponder*>(g));
    mrvtest::MessageBoxAnswer boxes(IDYES);
    tree.delete_marked();
    EXPECT_EQ(b->get_owner(), nullptr);
    EXPECT_EQ(Outline(), "Scene*(g*(a*) Object*)");
    undo.Undo();
    EXPECT_EQ(Outline(), "Scene*(g*(a* b*) Object*)");
}

TEST_F(SceneTree, ADragTakesOnlyTheSceneWithItAndFallsBackToTheScene)
{
    tree.set_marked_objects(ListOf({a, doc}));
    G3D_Object_List dragged;
    tree.get_dragged_objects(tree.find_item(a), dragged);
    EXPECT_TRUE(SameObjects(dragged, {doc}));
    // An unmarked item drags itself alone.
    G3D_Object_List alone;
    tree.get_dragged_objects(tree.find_item(c), alone);
    EXPECT_TRUE(SameObjects(alone, {c}));
    // g cannot go under its own member a: the scene takes it instead; the
    // scene itself goes nowhere.
    EXPECT_EQ(tree.move_target_for(ListOf({g}), tree.find_item(a)), tree.GetRootItem());
    EXPECT_EQ(tree.move_target_for(ListOf({c}), tree.find_item(g)), tree.find_item(g));
    EXPECT_EQ(tree.move_target_for(ListOf({doc}), tree.find_item(g)), nullptr);
}

TEST_F(SceneTree, HideFromTheMenuHidesExactlyTheMarkedObjects)
{
    tree.set_marked_objects(ListOf({a, c}));
    tree.select_marked_objects();
    tree.OnHideMarkedObjects();
    EXPECT_FALSE(a->is_shown() || c->is_shown());
    EXPECT_TRUE(b->is_shown() && g->is_shown());
    EXPECT_EQ(Outline(), "Scene*(g*(a+ b*) Object+)");
    undo.Undo();
    EXPECT_TRUE(a->is_shown() && c->is_shown());
}

namespace
{
/// The scene tree with drags through the framework's drag and drop, made of
/// injected mouse input.
struct SceneTreeDrags : SceneTree
{
    using SceneTree::SceneTree;
    POINT ScreenOf(HTREEITEM item)
    {
        CRect r;
        EXPECT_TRUE(tree.GetItemRect(item, &r, TRUE));
        POINT p{r.CenterPoint().x, r.CenterPoint().y};
        ::ClientToScreen(tree.GetSafeHwnd(), &p);
        return p;
    }
    /// Presses on one item, drags to the other and releases there, then runs
    /// the messages until the drag has ended.
    void DragInside(HTREEITEM from, HTREEITEM to)
    {
        const POINT a = ScreenOf(from), b = ScreenOf(to);
        // A click beside the tree first, so that the press is never taken
        // for the second click of a double click.
        MrvInjectMouse(WM_LBUTTONDOWN, 290, 395, 0);
        MrvInjectMouse(WM_LBUTTONUP, 290, 395, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, a.x, a.y, 0);
        MrvInjectMouse(WM_MOUSEMOVE, a.x + 2, a.y + 12, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, (a.x + b.x) / 2, (a.y + b.y) / 2, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, b.x, b.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, b.x, b.y, 0);
        mrvtest::PumpMessagesUntil([] { return !::GetCapture(); });
        mrvtest::PumpPendingMessages();
    }
    /// Drags the mover from outside the tree onto the item and drops it.
    DROPEFFECT DropFromOutside(GMover& mover, HTREEITEM on)
    {
        const POINT to = ScreenOf(on);
        MrvInjectMouse(WM_LBUTTONDOWN, 290, 395, 0);
        MrvInjectMouse(WM_MOUSEMOVE, (290 + to.x) / 2, (395 + to.y) / 2, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        return mover.do_dragdrop(DROPEFFECT_COPY);
    }
    /// A library entry out of the scene.
    G3D_Object* Entry(const char* label)
    {
        auto* entry = new G3D_Object;
        entry->set_label(label);
        entries.push_back(entry);
        return entry;
    }
    ~SceneTreeDrags() override
    {
        for (G3D_Object* e : entries)
            GStreamable::destroy(e);
    }
    std::vector<G3D_Object*> entries;
};

int gScenesAskedInTheTree = 0;
WVPDragDropContext::SceneAnswer CancelTheDroppedScene()
{
    ++gScenesAskedInTheTree;
    return WVPDragDropContext::Cancel;
}
} // namespace

TEST_F(SceneTreeDrags, MovesInsideTheTreeAreOneUndoStepAndFallBackToTheScene)
{
    const struct
    {
        std::vector<G3D_Object*> marked;
        G3D_Object* from;
        G3D_Object* onto;
        std::string after;
        std::string orAfter; // the marks have no set order
    } cases[] = {
        // The dragged objects go first under the item's object.
        {{}, b, a, "Scene*(g*(a*(b*)) Object*)", ""},
        {{c}, c, g, "Scene*(g*(Object* a* b*))", ""},
        {{a, b}, b, c, "Scene*(g* Object*(a* b*))", "Scene*(g* Object*(b* a*))"},
        // A group cannot go under its own member: the scene takes it.
        {{}, g, a, "Scene*(g*(a* b*) Object*)", ""},
    };
    for (const auto& k : cases)
    {
        const int steps = undo.get_current();
        tree.set_marked_objects(ListOf(k.marked));
        DragInside(tree.find_item(k.from), tree.find_item(k.onto));
        tree.expand_all();
        tree.mark_all(false);
        const std::string now = Outline();
        EXPECT_TRUE(now == k.after || now == k.orAfter) << now << " for " << k.after;
        EXPECT_EQ(k.from->get_owner(), k.from == g ? static_cast<GResponder*>(doc) : k.onto);
        EXPECT_EQ(undo.get_current(), steps + 1) << k.after;
        EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
        undo.Undo();
        tree.expand_all();
        EXPECT_EQ(Outline(), "Scene*(g*(a* b*) Object*)") << k.after;
    }
}

TEST_F(SceneTreeDrags, EntriesFromElsewhereBecomeNamedObjectsUnderTheItemOneStepEach)
{
    GMover mover;
    mover.add_dragged_object(new StreamableDraggedObject(Entry("Rock")));
    mover.add_dragged_object(new StreamableDraggedObject(Entry("Fern")));
    EXPECT_EQ(DropFromOutside(mover, tree.find_item(g)), DROPEFFECT(DROPEFFECT_COPY));
    tree.expand_all();
    // Each creation selects its object, the last one thus marked.
    EXPECT_EQ(Outline(), "Scene*(g*(Fern*+ Rock* a* b*) Object*)");
    EXPECT_EQ(entries[0]->get_owner(), nullptr) << "copies go in, the entries stay out";
    EXPECT_EQ(undo.get_current(), 1);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(Outline(), "Scene*(g*(a* b*) Object*)");

    // A passive tree takes nothing, and a dropped scene that is cancelled
    // changes nothing.
    tree.influenceOnScene(false);
    GMover refused;
    refused.add_dragged_object(new StreamableDraggedObject(Entry("Moss")));
    EXPECT_EQ(DropFromOutside(refused, tree.find_item(g)), DROPEFFECT(DROPEFFECT_NONE));
    tree.influenceOnScene(true);
    auto before = WVPDragDropContext::SetSceneQuestion(&CancelTheDroppedScene);
    auto* other = new G3D_Scene;
    GMover scene;
    scene.add_dragged_object(new StreamableDraggedObject(other));
    // Over a group, the scene falls back to the scene item.
    EXPECT_EQ(DropFromOutside(scene, tree.find_item(a)), DROPEFFECT(DROPEFFECT_COPY));
    WVPDragDropContext::SetSceneQuestion(before);
    EXPECT_EQ(gScenesAskedInTheTree, 1);
    EXPECT_EQ(undo.get_current(), -1);
    EXPECT_EQ(Outline(), "Scene*(g*(a* b*) Object*)");
    GStreamable::destroy(other);
}

namespace
{
/// An object that cannot be placed anywhere.
class UnplaceableObject : public G3D_Object
{
public:
    void set_loc_matr(const Matrix3D&) override
    {
        throw std::runtime_error("Stone will not stand here");
    }
};

/// A scene of the library: an object named as one of the project's, a rock,
/// its own background and frames; failing, also an object that cannot be
/// placed, which goes in last.
class LibraryScene : public DraggedObject
{
public:
    explicit LibraryScene(bool failing = false) : failing(failing) {}
    const GMetaClass* get_object_class_id() override { return &G3D_Scene::gMetaClass_; }

protected:
    GObject* copy_object() override
    {
        auto* scene = new G3D_Scene;
        for (const char* label : {"Rock", "a"})
        {
            auto* object = new G3D_Object;
            object->set_label(label);
            scene->insert(object);
        }
        if (failing)
        {
            auto* stone = new UnplaceableObject;
            stone->set_label("Stone");
            scene->insert(stone);
        }
        scene->set_background_color(GFColor(0.25f, 0.5f, 0.75f));
        scene->get_controller().setFrameRange(10, 59, false);
        return scene;
    }

private:
    bool failing;
};

WVPDragDropContext::SceneAnswer gSceneAnswer = WVPDragDropContext::Cancel;

/// The scene tree over the application's project document.
struct ProjectSceneDrops : SceneTreeDrags
{
    ProjectSceneDrops()
        : SceneTreeDrags(RUNTIME_CLASS(CMRVScene)),
          question(WVPDragDropContext::SetSceneQuestion([] { return gSceneAnswer; }))
    {
    }
    ~ProjectSceneDrops() override { WVPDragDropContext::SetSceneQuestion(question); }
    /// The outline, the frame range and the background of the project.
    std::string State()
    {
        tree.expand_all();
        const MovieController& movie = doc->get_controller();
        const GFColor back = doc->get_background_color();
        char settings[96];
        std::snprintf(settings, sizeof settings, " | %ld-%ld | %.2f %.2f %.2f",
                      movie.getFirstFrame(), movie.getLastFrame(), back.red, back.green, back.blue);
        return Outline() + settings;
    }
    void Drop(WVPDragDropContext::SceneAnswer answer, bool failing)
    {
        gSceneAnswer = answer;
        GMover mover;
        mover.add_dragged_object(new LibraryScene(failing));
        EXPECT_EQ(DropFromOutside(mover, tree.find_item(g)), DROPEFFECT(DROPEFFECT_COPY));
    }
    WVPDragDropContext::AskAboutScene question;
};
} // namespace

TEST_F(ProjectSceneDrops, AMergedSceneJoinsAndAnOverwritingOneReplacesInOneUndoStep)
{
    const std::string start = State();
    const struct
    {
        WVPDragDropContext::SceneAnswer answer;
        std::string after;
    } cases[] = {
        // The project's own "a" keeps its name; the newcomer takes another.
        {WVPDragDropContext::Merge,
         "Scene*+(a0* Rock* g*(a* b*) Object*)" + start.substr(start.find(" |"))},
        {WVPDragDropContext::Overwrite, "Scene*+(a* Rock*) | 10-59 | 0.25 0.50 0.75"},
    };
    for (const auto& c : cases)
    {
        Drop(c.answer, false);
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(undo.get_current(), 0) << c.after;
        undo.Undo();
        EXPECT_EQ(State(), start) << c.after;
        EXPECT_EQ(g->get_owner(), doc) << "the project's own objects come back";
        undo.Redo();
        EXPECT_EQ(State(), c.after);
        undo.Undo();
    }
}

TEST_F(ProjectSceneDrops, ADropThatFailsOnTheWayLeavesTheProjectAsItWasAndSaysWhy)
{
    const std::string start = State();
    for (auto answer : {WVPDragDropContext::Merge, WVPDragDropContext::Overwrite})
    {
        mrvtest::MessageBoxAnswer boxes(IDOK);
        Drop(answer, true);
        EXPECT_EQ(State(), start) << int(answer);
        EXPECT_EQ(undo.get_current(), -1) << int(answer);
        ASSERT_EQ(boxes.texts().size(), 1u) << int(answer);
        EXPECT_NE(boxes.texts()[0].find("Stone will not stand here"), std::string::npos)
            << boxes.texts()[0];
    }
}

TEST_F(SceneTreeDrags, ShiftF10OpensTheMenuAtTheTree)
{
    // The first item of the menu, Hide, hides the marked objects.
    tree.set_marked_objects(ListOf({b}));
    tree.select_marked_objects();
    MrvInjectKey(VK_SHIFT, TRUE);
    mrvtest::PumpPendingMessages();
    ASSERT_TRUE(::GetKeyState(VK_SHIFT) & 0x8000);
    for (UINT key : {VK_DOWN, VK_RETURN})
    {
        MrvInjectKey(key, TRUE);
        MrvInjectKey(key, FALSE);
    }
    MSG press{tree.GetSafeHwnd(), WM_KEYDOWN, VK_F10, 0, 0, {0, 0}};
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(host.GetSafeHwnd(), &press));
    MrvInjectKey(VK_SHIFT, FALSE);
    mrvtest::PumpMessagesUntil([&] { return !b->is_shown(); });
    EXPECT_FALSE(b->is_shown());
    EXPECT_TRUE(a->is_shown() && c->is_shown());
}
