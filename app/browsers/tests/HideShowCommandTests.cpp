// Hiding and showing as undoable steps: exactly the listed (or else the
// selected) objects change, undo does the reverse for every listed object,
// and the command is enabled only for a selection that is not just the
// scene and still has a shown object.
#include "app/browsers/HideShowCommand.h"
#include "app/commands/tests/CommandTestScene.h"

#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <string>

using commandtest::SceneFixture;

namespace
{
/// Objects a, b, c in the scene.
struct HideShow : SceneFixture
{
    HideShow()
    {
        for (G3D_Object*& o : objects)
        {
            o = new G3D_Object;
            doc->insert(o);
        }
    }
    /// The shown state of a, b, c as "1" and "0".
    std::string Shown() const
    {
        std::string s;
        for (G3D_Object* o : objects)
            s += o->is_shown() ? '1' : '0';
        return s;
    }
    void SetShown(const std::string& states)
    {
        for (size_t i = 0; i < 3; ++i)
            states[i] == '1' ? objects[i]->show() : objects[i]->hide();
    }
    G3D_Object_List List(const std::string& which)
    {
        G3D_Object_List list;
        for (char c : which)
            list.insert(objects[c - 'a']);
        return list;
    }
    void Select(const std::string& which)
    {
        SelectorItemList items;
        items = List(which);
        selector.new_selection(items);
    }
    G3D_Object* objects[3] = {};
};
} // namespace

TEST_F(HideShow, ListedOrSelectedObjectsChangeAndUndoReversesThemAll)
{
    const struct
    {
        const char* before;
        const char* list; // empty: the selection
        const char* selected;
        HideShowCommand::ShowHideAction action;
        const char* after;
        const char* undone;
    } cases[] = {
        {"111", "ac", "", HideShowCommand::Hide, "010", "111"},
        {"011", "", "ab", HideShowCommand::Hide, "001", "111"},
        // Undo does not remember: a hidden before is shown by undoing a hide,
        // and undoing a show hides every listed object.
        {"100", "b", "", HideShowCommand::Show, "110", "100"},
        {"110", "ab", "", HideShowCommand::Show, "110", "000"},
        // Nothing listed and nothing selected: nothing changes, still a step.
        {"101", "", "", HideShowCommand::Hide, "101", "101"},
    };
    for (const auto& k : cases)
    {
        SetShown(k.before);
        Select(k.selected);
        auto* command = new HideShowCommand;
        command->SetList(List(k.list), k.action);
        ASSERT_TRUE(command->Do()) << k.list << k.selected;
        EXPECT_EQ(Shown(), k.after) << k.list << k.selected;
        ASSERT_TRUE(undo.canUndo());
        // A command that took the selection keeps it for undo and redo.
        Select("");
        undo.Undo();
        EXPECT_EQ(Shown(), k.undone) << k.list << k.selected;
        undo.Redo();
        EXPECT_EQ(Shown(), k.after) << k.list << k.selected;
        undo.flush();
    }
}

TEST_F(HideShow, EnabledForASelectionBeyondTheSceneWithAShownObject)
{
    const struct
    {
        const char* shown;
        const char* selected;
        bool scene;
        bool enabled;
    } cases[] = {
        {"111", "a", false, true},    {"011", "a", false, false}, {"011", "ab", false, true},
        {"000", "abc", false, false}, {"111", "", true, false},   {"111", "", false, false},
    };
    for (const auto& k : cases)
    {
        SetShown(k.shown);
        if (k.scene)
        {
            SelectorItemList items;
            items = static_cast<G3D_Object*>(doc);
            selector.new_selection(items);
        }
        else
            Select(k.selected);
        HideShowCommand hide, show;
        show.SetToShow();
        EXPECT_EQ(hide.isEnable(), k.enabled) << k.shown << k.selected << k.scene;
        EXPECT_EQ(show.isEnable(), k.enabled) << k.shown << k.selected << k.scene;
    }
}
