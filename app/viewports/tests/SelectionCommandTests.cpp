// The selection commands: the five kinds of change, each undone and redone
// exactly with the context manager told; a change that changes nothing
// leaves no undo step; selecting the next object of a class wraps round;
// the scene is selected only when nothing is; dropping the selection
// refreshes also inside another command; a change after a selected object
// was destroyed touches nothing of it.
#include "app/commands/CommandRefresh.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/SelectionCommands.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// Notes the selections it is told were replaced.
class ContextSpy : public ContextManager
{
public:
    void selection_changed(const SelectorItemList& old_selection, bool flag) override
    {
        told.push_back(old_selection);
        ContextManager::selection_changed(old_selection, flag);
    }
    std::vector<SelectorItemList> told;
};

/// Three objects a, b, c in the scene.
struct Selection : SceneFixture
{
    Selection()
    {
        for (G3D_Object*& o : objects)
        {
            o = new G3D_Object;
            doc->insert(o);
        }
    }
    ObjectSelectorItem* Item(int i) { return CreateObjectSelectorItemFor(objects[i]); }
    SelectorItemList List(const std::string& which)
    {
        SelectorItemList list;
        for (char c : which)
            list.insert(Item(c - 'a'));
        return list;
    }
    /// The selected objects as letters, in the selector's order.
    std::string Selected()
    {
        std::string line;
        SelectorItemList now;
        selector.get_current_selection(now, false);
        for (long i = 0; i < now.getCount(); ++i)
            for (int o = 0; o < 3; ++o)
                if (now.at(i) == Item(o))
                    line += char('a' + o);
        return line;
    }
    static std::string Sorted(std::string s)
    {
        std::sort(s.begin(), s.end());
        return s;
    }
    G3D_Object* objects[3] = {};
    ContextSpy spy; // made last: the manager of the system
};
} // namespace

TEST_F(Selection, EachKindIsUndoneAndRedoneExactly)
{
    const struct
    {
        const char* before;
        long kind;
        const char* list;
        const char* after;
    } cases[] = {
        {"a", SelectionCommand::NewSelection, "b", "b"},
        {"a", SelectionCommand::AddToSelection, "bc", "abc"},
        {"abc", SelectionCommand::RemoveFromSelection, "b", "ac"},
        {"ab", SelectionCommand::DropSelection, "", ""},
        {"a", SelectionCommand::KeepSelection, "b", "a"},
    };
    for (const auto& c : cases)
    {
        selector.new_selection(List(c.before));
        spy.told.clear();
        auto* command = new SelectionCommand;
        command->Set(List(c.list), c.kind);
        ASSERT_TRUE(command->Do()) << c.kind;
        EXPECT_EQ(Sorted(Selected()), c.after) << c.kind;
        const bool changes = c.kind != SelectionCommand::KeepSelection;
        ASSERT_EQ(spy.told.size(), changes ? 1u : 0u) << c.kind;
        if (changes)
        {
            EXPECT_TRUE(spy.told[0] == List(c.before)) << c.kind;
        }
        EXPECT_TRUE(undo.canUndo());
        undo.Undo();
        EXPECT_EQ(Sorted(Selected()), c.before) << c.kind;
        if (changes)
        {
            EXPECT_TRUE(spy.told.back() == List(c.after)) << c.kind;
        }
        undo.Redo();
        EXPECT_EQ(Sorted(Selected()), c.after) << c.kind;
        if (changes)
        {
            EXPECT_TRUE(spy.told.back() == List(c.before)) << c.kind;
        }
        undo.flush();
    }
}

TEST_F(Selection, AChangeThatChangesNothingLeavesNoUndoStep)
{
    selector.new_selection(List("ab"));
    for (long kind : {SelectionCommand::NewSelection, SelectionCommand::AddToSelection})
    {
        auto* command = new SelectionCommand;
        command->Set(List("ba"), kind);
        EXPECT_FALSE(command->Do());
    }
    auto* remove = new SelectionCommand;
    remove->Set(List("c"), SelectionCommand::RemoveFromSelection);
    EXPECT_FALSE(remove->Do());
    EXPECT_EQ(undo.getCount(), 0);
    EXPECT_EQ(Sorted(Selected()), "ab");
}

TEST_F(Selection, TheMaskAsksForTheFastRedrawWhileFastSelectionIsOn)
{
    const bool was = ObjectSelector::FastSelection;
    for (bool fast : {true, false})
    {
        ObjectSelector::FastSelection = fast;
        SelectionCommand command;
        EXPECT_EQ(command.get_mask(), fast ? 0x30BDul : 0x303Dul);
        command.set_mask(0x20);
        EXPECT_EQ(command.get_mask(), fast ? 0xA0ul : 0x20ul);
    }
    ObjectSelector::FastSelection = was;
}

TEST_F(Selection, SelectingTheNextObjectOfTheClassWrapsRound)
{
    // A group of the same scene with a plain object in it.
    auto* group = new G3D_Group;
    auto* inner = new G3D_Object;
    group->insert(inner);
    doc->insert(group);
    std::vector<G3D_Object*> plain;
    for (Scene_Iterator it(true); it(); ++it)
        if (it.object()->getMetaClass() == &G3D_Object::gMetaClass_)
            plain.push_back(it.object());
    ASSERT_EQ(plain.size(), 4u);

    auto selectNext = [this]
    {
        auto* command = new SelectNextObjectOfTheSameTypeCommand;
        return command->Do();
    };
    SelectorItemList one;
    one = plain[2];
    selector.new_selection(one);
    ASSERT_TRUE(selectNext());
    EXPECT_EQ(selector.get_selected_object(false), plain[3]);
    ASSERT_TRUE(selectNext());
    EXPECT_EQ(selector.get_selected_object(false), plain[0]);
    // Undo goes back over the wrap.
    undo.Undo();
    EXPECT_EQ(selector.get_selected_object(false), plain[3]);
    undo.Undo();
    EXPECT_EQ(selector.get_selected_object(false), plain[2]);
    // The one object of its class is found again.
    one = group;
    selector.new_selection(one);
    EXPECT_TRUE(selectNext());
    EXPECT_EQ(selector.get_selected_object(false), group);
    // Two selected, or none: nothing.
    selector.new_selection(List("ab"));
    EXPECT_FALSE(selectNext());
    selector.unselect_all();
    EXPECT_FALSE(selectNext());
    EXPECT_EQ(selector.count_selected(false), 0);
}

TEST_F(Selection, TheSceneIsSelectedOnlyWhenNothingIs)
{
    selector.new_selection(List("a"));
    auto* check = new CheckAndSelectSceneCommand;
    EXPECT_FALSE(check->Do());
    EXPECT_EQ(Selected(), "a");
    selector.unselect_all();
    check = new CheckAndSelectSceneCommand;
    EXPECT_TRUE(check->Do());
    EXPECT_EQ(selector.get_selected_object(false), static_cast<GObject*>(doc));
    EXPECT_EQ(undo.getCount(), 0);
}

namespace
{
struct TreeSpy : CommandRefreshTarget
{
    bool refresh(unsigned long, AbstractCommand*) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};
} // namespace

TEST_F(Selection, DroppingTheSelectionRefreshesEvenInsideAnotherCommand)
{
    TreeSpy tree;
    CommandRefreshTarget* before =
        CommandRefresh::Register(CommandRefresh::SceneTreeSelection, &tree);
    selector.new_selection(List("ab"));
    // The group keeps its own mask: what is refreshed is the drop's own.
    auto* group = new GeneralCommand;
    group->EnableOverrideMask(true);
    group->insert(new DropSelectionCommand);
    ASSERT_TRUE(group->Do());
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(tree.calls, 1);
    undo.Undo();
    EXPECT_EQ(Sorted(Selected()), "ab");
    EXPECT_EQ(tree.calls, 2);
    CommandRefresh::Register(CommandRefresh::SceneTreeSelection, before);
}

TEST_F(Selection, AChangeAfterTheSelectedObjectWentTouchesNothingOfIt)
{
    AbstractContext context;
    spy.activate_context(&context, false);
    ASSERT_EQ(ContextManager::GetCurrentContext(), &context);
    selector.new_selection(List("a"));
    // As a script's DELETE does: condemned, then destroyed.
    objects[0]->condemn();
    SuspendedDestruction::DestroyAll();
    objects[0] = nullptr;
    auto* command = new SelectionCommand;
    SelectorItemList b;
    b.insert(Item(1));
    command->Set(b, SelectionCommand::NewSelection);
    ASSERT_TRUE(command->Do());
    EXPECT_EQ(selector.get_selected_object(false), objects[1]);
    ASSERT_EQ(spy.told.size(), 1u);
    undo.flush();
}
