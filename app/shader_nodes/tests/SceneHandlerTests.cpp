// The scene node: its children in order and its greyed object commands,
// "Disable all" on the aerial perspective's fogs and on the post-process
// filters (each switch an undo step), and filter classes picked in the
// class picker of which one is refused.
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "app/object_nodes/SceneHandlers.h"
#include "app/shader_nodes/GRenderingFilterEditorHandler.h"
#include "app/shader_nodes/TableObjectHandler.h"

#include "app/AppResource.h"
#include "gui/GMfcHelpers.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/tests/ClassPickerUser.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "render/GRenderingFilter.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/shaders/FogShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A filter class of the tests; the class named by `refused` cannot go
/// into any list.
class SceneHdlFilter : public GRenderingFilter
{
public:
    // The test compares the exact class, so refusing one filter class leaves its siblings
    // insertable, and a null `refused` stops none of them. The list asked about plays no part.
    bool can_insert(const GRenderingFilterList*) override { return getMetaClass() != refused; }
    // Static because the filters of the picker test are built inside the add command, where the
    // test has no object to mark beforehand. It is shared by the whole program, so a test that
    // sets it has to put it back to null.
    static const GMetaClass* refused;
    G_DECLARE_META()
};
const GMetaClass* SceneHdlFilter::refused = nullptr;
class SceneHdlFilterA : public SceneHdlFilter
{
    G_DECLARE_META()
};
class SceneHdlFilterB : public SceneHdlFilter
{
    G_DECLARE_META()
};
class SceneHdlFilterC : public SceneHdlFilter
{
    G_DECLARE_META()
};
class SceneHdlFilterHandler : public GRenderingFilterEditorHandler
{
    G_DECLARE_META()
};
/// A scene class that takes a modifier.
class SceneHdlScene : public G3D_Scene
{
    G_DECLARE_META()
};
class SceneHdlModifier : public ExternalObjectModifier
{
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_ABSTRACT_META(SceneHdlFilter, GRenderingFilter, nullptr)
G_IMPLEMENT_META(SceneHdlFilterA, SceneHdlFilter, nullptr)
G_IMPLEMENT_META(SceneHdlFilterB, SceneHdlFilter, nullptr)
G_IMPLEMENT_META(SceneHdlFilterC, SceneHdlFilter, nullptr)
G_IMPLEMENT_META(SceneHdlFilterHandler, GRenderingFilterEditorHandler, nullptr)
G_IMPLEMENT_META(SceneHdlScene, G3D_Scene, nullptr)
G_IMPLEMENT_META(SceneHdlModifier, ExternalObjectModifier, nullptr)

namespace
{
// The handler is tied to the common base, with no registration for A, B and C one by one.
const GEditorRegistrator gSceneHdlFilterEditor(&SceneHdlFilterHandler::gMetaClass_,
                                               &SceneHdlFilter::gMetaClass_);
// The modifier is registered for SceneHdlScene and not for G3D_Scene, which is why the fixture's
// own scene shows four children and a SceneHdlScene five.
const GModifierRegistrator gSceneHdlModifier(&SceneHdlModifier::gMetaClass_,
                                             &SceneHdlScene::gMetaClass_, true);

/// The command-test scene shown in a property editor of its own.
struct SceneNode : SceneFixture
{
    // Declared ahead of `editor`, so it is in place before the editor is constructed and is
    // destroyed after it.
    mrvtest::MessageBoxAnswer boxes;

    SceneNode()
    {
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        Show();
    }
    ~SceneNode() override
    {
        // The window goes first, then the undo steps, and the fogs last, so that neither a node
        // nor a recorded switch is left when the fog it worked on is destroyed.
        editor.DestroyWindow();
        undo.flush();
        // The scene-wide shaders outlive scenes: the test's go with it.
        for (Shader* fog : fogs)
            if (Shader::IsGlobalShader(fog))
            {
                // Taken off the global list before it is destroyed, so the list does not keep a
                // pointer to a dead shader. A fog that is no longer on the list is left alone.
                Shader::RemoveGlobalShader(fog);
                GStreamable::Destroy(fog);
            }
    }
    // The qualified name matters: a plain Scene() here would call this method again without end.
    G3D_Scene* Scene() { return G3D_Object::Scene(); }
    // AddFog and AddFilter change the scene behind the editor's back, so a test calls this
    // afterwards to have nodes for what it added. Handlers are looked up again after it, not kept
    // from before.
    void Show() { editor.set_new_object(Scene(), false, true); }
    GEditorHandler* Node(const GMetaClass& cls)
    {
        // The callback returns true to go on and false to stop, so the traversal hands back the
        // handler whose class is exactly `cls`, or null when there is none. The const_cast merely
        // fits the void pointer; the callback just compares it. A node that is found also becomes
        // the current one, which is what Command then acts on.
        const GMetaClass* wanted = &cls;
        GEditorHandler* found = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* data)
            { return h.getMetaClass() != static_cast<const GMetaClass*>(data); },
            const_cast<GMetaClass*>(wanted));
        if (found)
            editor.make_current(found);
        return found;
    }
    // SendMessage returns after the command has run, so a test can check the result on its next
    // line.
    void Command(unsigned id) { editor.SendMessage(WM_COMMAND, id, 0); }
    Shader* AddFog()
    {
        // Inserted directly and not by a command, so adding a fog does not count in Steps().
        auto* fog = new FogShader;
        fogs.push_back(fog);
        Shader::InsertGlobalShader(fog);
        return fog;
    }
    SceneHdlFilter* AddFilter(const GMetaClass& cls, bool on)
    {
        // `cls` has to be a concrete class derived from SceneHdlFilter, as the result of the cast
        // is used at once. The flag is turned round on the way: `on` true calls turn_off(0).
        auto* filter = dynamic_cast<SceneHdlFilter*>(cls.buildObject());
        filter->turn_off(on ? 0 : 1);
        Scene()->get_filters().insert(filter);
        return filter;
    }
    std::vector<int> FiltersOff()
    {
        // One entry per filter in list order, 1 for a filter that is off.
        std::vector<int> off;
        for (long i = 0; i < Scene()->get_filters().getCount(); ++i)
            off.push_back(Scene()->get_filters().at(i)->is_turnoff());
        return off;
    }
    // get_current() is an index, -1 for an empty buffer, so adding one gives the number of steps.
    int Steps() const { return undo.get_current() + 1; }

    PropertiesEditor editor;
    std::vector<Shader*> fogs;
};
} // namespace

TEST_F(SceneNode, ShowsItsFourSettingsThenTheModifiersAndGreysTheObjectCommands)
{
    GEditorHandler* root = editor.get_root_handler();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getMetaClass(), &GSceneEditorHandler::gMetaClass_);
    EXPECT_EQ(root->get_menu_idr(), unsigned(IDR_PE_OBJECT_MENU));
    std::vector<const GMetaClass*> children;
    // A root without a subnode list leaves `children` empty, and the comparison below then fails
    // without a null pointer being followed.
    for (long i = 0; root->get_subnodes() && i < root->get_subnodes()->getCount(); ++i)
        children.push_back(root->get_subnodes()->at(i)->getMetaClass());
    EXPECT_EQ(children, (std::vector<const GMetaClass*>{&AmbientEditorHandler::gMetaClass_,
                                                        &SceneBackgroundEditorHandler::gMetaClass_,
                                                        &AerialEditorHandler::gMetaClass_,
                                                        &RFiltersEditorHandler::gMetaClass_}));
    for (unsigned id : {ID_OBJECT_DUPLICATE, ID_OBJECT_DELETE, ID_MANIP_MOVE, ID_MANIP_ROTATE,
                        ID_MANIP_SCALE, ID_OBJECT_TRAJECTORY_EDIT})
        EXPECT_FALSE(GMfcCommandEnabled(*root, id)) << id;

    // A scene class with modifiers has their node last.
    SceneHdlScene modifiable;
    // This handler works without an editor window, so the test fills and frees its subnodes
    // itself. The count is the four settings plus one modifiers node, at index 4.
    GSceneEditorHandler handler;
    handler.set_object(&modifiable);
    handler.fill_subnodes();
    ASSERT_NE(handler.get_subnodes(), nullptr);
    ASSERT_EQ(handler.get_subnodes()->getCount(), 5);
    EXPECT_EQ(handler.get_subnodes()->at(4)->getMetaClass(),
              &ExternalModifiersHandler::gMetaClass_);
    handler.free_subnodes();
}

TEST_F(SceneNode, DisableAllSwitchesBothFogsOffAndThenOnAgain)
{
    Shader* first = AddFog();
    Shader* second = AddFog();
    Show();
    GEditorHandler* aerial = Node(AerialEditorHandler::gMetaClass_);
    ASSERT_NE(aerial, nullptr);
    ASSERT_NE(aerial->get_subnodes(), nullptr);
    EXPECT_EQ(aerial->get_subnodes()->getCount(), 2);
    // Called with 1, turn_off just asks: -1 means that no fog is off, 2 that both are. The filters
    // node in the next test answers -2 when its list is empty.
    EXPECT_EQ(aerial->turn_off(1), -1);
    Command(ID_PE_TURN_OFF);
    EXPECT_EQ(first->isDisabled(), 1);
    EXPECT_EQ(second->isDisabled(), 1);
    // Two fogs were switched but there is one step, so a single undo covers both.
    EXPECT_EQ(Steps(), 1);
    // The item shows checked.
    aerial = Node(AerialEditorHandler::gMetaClass_);
    EXPECT_EQ(aerial->turn_off(1), 2);
    Command(ID_PE_TURN_OFF);
    EXPECT_EQ(first->isDisabled(), 0);
    EXPECT_EQ(second->isDisabled(), 0);
    EXPECT_EQ(Node(AerialEditorHandler::gMetaClass_)->turn_off(1), -1);
}

TEST_F(SceneNode, DisableAllOnFiltersIsGreyedWhenEmptyAndSwitchesAMixedListOff)
{
    GEditorHandler* filters = Node(RFiltersEditorHandler::gMetaClass_);
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->turn_off(1), -2);
    EXPECT_FALSE(GMfcCommandEnabled(*filters, ID_PE_TURN_OFF));

    // The list starts as {0, 1}. The command gives all filters one common state, {1, 1}, where
    // flipping each would have given {1, 0}; with everything off, the next command gives {0, 0}.
    AddFilter(SceneHdlFilterA::gMetaClass_, true);
    AddFilter(SceneHdlFilterB::gMetaClass_, false);
    Show();
    filters = Node(RFiltersEditorHandler::gMetaClass_);
    EXPECT_TRUE(GMfcCommandEnabled(*filters, ID_PE_TURN_OFF));
    Command(ID_PE_TURN_OFF);
    EXPECT_EQ(FiltersOff(), (std::vector<int>{1, 1}));
    Command(ID_PE_TURN_OFF);
    EXPECT_EQ(FiltersOff(), (std::vector<int>{0, 0}));
}

TEST_F(SceneNode, ARefusedFirstFilterIsReportedTheOthersAddedAndNoNewNodeOpens)
{
    // Gives the classes the display names by which the picker's entries are ticked further down.
    NamesMapper::Initialize(CString(
        "SceneHdlFilterA=(Filter A) SceneHdlFilterB=(Filter B) SceneHdlFilterC=(Filter C)"));
    // The picker lists the classes in the order they are offered; the
    // first of the three is refused.
    GClassDictionary offered;
    CollectAllDescendantsMetaClasses(GRenderingFilter::gMetaClass_, offered);
    std::vector<const GMetaClass*> ours;
    for (int i = 0; i < offered.getCount(); ++i)
        if (offered.at(i)->isKindOf(&SceneHdlFilter::gMetaClass_))
            ours.push_back(offered.at(i));
    // isKindOf is also true for the abstract base itself, so a count of three shows that the base
    // is not offered.
    ASSERT_EQ(ours.size(), 3u);
    SceneHdlFilter::refused = ours[0];

    GEditorHandler* filters = Node(RFiltersEditorHandler::gMetaClass_);
    ASSERT_NE(filters, nullptr);
    auto run = mrvtest::ActInDialog(
        [](HWND box) {
            mrvtest::TickClassesAndConfirm(box, {"Filter A", "Filter B", "Filter C"});
        },
        [&]
        {
            Command(ID_PE_ADD);
            return true;
        });
    // Reset before the assertions, because a failing ASSERT leaves the test at once and would let
    // the refusal leak into later tests.
    SceneHdlFilter::refused = nullptr;
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts().back(),
              std::string("Can not add ") + ours[0]->getName() + " filter!!! ");
    std::vector<const GMetaClass*> added;
    for (long i = 0; i < Scene()->get_filters().getCount(); ++i)
        added.push_back(Scene()->get_filters().at(i)->getMetaClass());
    EXPECT_EQ(added.size(), 2u);
    EXPECT_EQ(std::count(added.begin(), added.end(), ours[0]), 0);
    // Each filter that went in is a step of its own; the refused one adds none.
    EXPECT_EQ(Steps(), 2);
    // The filter node stays the current one.
    EXPECT_EQ(editor.get_current_handler(), filters);

    // Deleting the current filter is one more step.
    Show();
    GEditorHandler* kept = Node(RFiltersEditorHandler::gMetaClass_)->get_subnodes()->at(0);
    editor.make_current(kept);
    Command(ID_PE_DELETE);
    EXPECT_EQ(Scene()->get_filters().getCount(), 1);
    EXPECT_EQ(Steps(), 3);
    undo.Undo();
    EXPECT_EQ(Scene()->get_filters().getCount(), 2);
}
