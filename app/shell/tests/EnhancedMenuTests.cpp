// Menus that name actions by class: an item of id 1 takes the action's
// command id and its text or the next text of a ";" list, a pop-up starts
// the list again, and an unknown class still changes its item.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/EnhancedMenu.h"
#include "app/commands/tests/CommandTestScene.h"
#include "gui/NamesMapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
// A copy of one menu entry's id and text, so a test can go on comparing after the menu has
// changed.
struct Item
{
    UINT id;
    std::string text;
};

// Reads one menu level only, in order of position. A pop-up inside it counts as one entry, and its
// own items need a second call on the sub-menu.
std::vector<Item> Items(CMenu& menu)
{
    std::vector<Item> items;
    for (int i = 0; i < int(menu.GetMenuItemCount()); ++i)
    {
        CString text;
        // By position, since unmapped action items all share one id and a lookup by command would
        // find only the first of them.
        menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
        items.push_back({menu.GetMenuItemID(i), std::string(text)});
    }
    return items;
}

/// A pop-up of action items (id 1) and one ordinary command.
void Fill(CMenu& menu, const std::vector<const char*>& classes)
{
    menu.CreatePopupMenu();
    // The class name goes in as the item's text, which is where the mapping reads it from and then
    // writes the user text over it.
    for (const char* name : classes)
        menu.AppendMenu(MF_STRING, GEnhancedMenu::kActionItemId, name);
    // An id other than kActionItemId, so mapping must leave this item alone. It makes each filled
    // menu one entry longer than `classes`.
    menu.AppendMenu(MF_STRING, 57600, "&New");
}

/// The actions collected, with the user names of the application.
struct EnhancedMenu : SceneFixture
{
    // As a member initialiser this runs before the constructor's body, so the tables are saved
    // before Reset empties them.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    EnhancedMenu()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        contexts.Init();
    }
    ~EnhancedMenu() override { NamesMapper::Restore(namesBefore); }
    UINT Id(const char* name) { return contexts.get_id(GString(name)); }
};
} // namespace

TEST_F(EnhancedMenu, ActionItemsTakeTheListsTextsThenTheirOwnAndOtherItemsStay)
{
    // With "Select;Move" the first two items take the list's texts and the third falls back to its
    // own user name. With four texts for three items, "Four" is left over.
    const struct
    {
        const char* names;
        std::vector<const char*> expected;
    } cases[] = {
        {"Select;Move", {"Select", "Move", "Restrict to X Axis"}},
        {"", {"Select Object", "Move", "Restrict to X Axis"}},
        // The list ends at its first empty text.
        {"A;;B;C", {"A", "Move", "Restrict to X Axis"}},
        {"One;Two;Three;Four", {"One", "Two", "Three"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.names);
        // A new menu for each case: mapping replaces the ids and class names, so a mapped menu has
        // no action items left to map with another list.
        GEnhancedMenu menu;
        Fill(menu, {"SelectionContext", "MoveContext", "RestrictToXCommand"});
        menu.MapMenuCommands(&menu, c.names);
        std::vector<Item> items = Items(menu);
        ASSERT_EQ(items.size(), 4u);
        const char* classes[] = {"SelectionContext", "MoveContext", "RestrictToXCommand"};
        for (int i = 0; i < 3; ++i)
        {
            // Checked apart from the equality below, which would also hold if both ids were 0.
            EXPECT_NE(items[i].id, 0u);
            EXPECT_EQ(items[i].id, Id(classes[i]));
            EXPECT_EQ(items[i].text, c.expected[size_t(i)]);
        }
        EXPECT_EQ(items[3].id, 57600u);
        EXPECT_EQ(items[3].text, "&New");
    }
}

TEST_F(EnhancedMenu, APopUpStartsTheListAgainAndAnUnknownClassIsGreyWords)
{
    GEnhancedMenu menu;
    Fill(menu, {"SelectionContext", "NoSuchContextAnywhere"});
    CMenu inner;
    Fill(inner, {"ScaleContext"});
    // Detach hands the pop-up's handle to the outer menu; otherwise `inner` would destroy it at
    // the end of its scope. Fill made positions 0 to 2, so "Tools" stands at position 3.
    menu.AppendMenu(MF_POPUP, UINT_PTR(inner.Detach()), "Tools");

    // One text for two action items at the outer level: SelectionContext uses it up, and
    // ScaleContext in the pop-up gets it again.
    menu.MapMenuCommands(&menu, "Pick");

    std::vector<Item> items = Items(menu);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Pick");
    // The list is used up: the class no module has reads as words, grey.
    EXPECT_EQ(items[1].id, 0u);
    EXPECT_EQ(items[1].text, "No Such Context Anywhere");
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
    std::vector<Item> popup = Items(*menu.GetSubMenu(3));
    ASSERT_EQ(popup.size(), 2u);
    EXPECT_EQ(popup[0].id, Id("ScaleContext"));
    EXPECT_EQ(popup[0].text, "Pick");
}

TEST_F(EnhancedMenu, LoadsTheScenesMenuWithEveryActionItemBoundAndReadsAListFromTheStrings)
{
    GEnhancedMenu missing;
    // A load that fails must also leave the object without a menu handle.
    EXPECT_FALSE(missing.LoadMenuA(g_hAppModule, 65000u, 0u));
    EXPECT_EQ(missing.GetSafeHmenu(), nullptr);

    GEnhancedMenu menu;
    ASSERT_TRUE(menu.LoadMenuA(g_hAppModule, UINT(IDR_MRVTYPE), 0u));
    // No item of id 1 is left, and the refresh command is bound by class.
    int bound = 0;
    // Menus still to be visited. Each pop-up found is pushed here instead of being checked as an
    // item, so nesting of any depth is covered without recursion.
    std::vector<CMenu*> pending{&menu};
    bool refresh = false;
    while (!pending.empty())
    {
        CMenu* m = pending.back();
        pending.pop_back();
        for (int i = 0; i < int(m->GetMenuItemCount()); ++i)
        {
            if (CMenu* sub = m->GetSubMenu(i))
            {
                pending.push_back(sub);
                continue;
            }
            EXPECT_NE(m->GetMenuItemID(i), GEnhancedMenu::kActionItemId);
            CString text;
            m->GetMenuString(UINT(i), text, MF_BYPOSITION);
            if (m->GetMenuItemID(i) == Id("RefreshViewportCommand"))
            {
                refresh = true;
                EXPECT_EQ(std::string(text), "Refresh Viewport");
            }
            // Counts ids from 2024 to 4072, both ends included; ordinary commands such as 57600
            // fall outside.
            bound += m->GetMenuItemID(i) >= 2024 && m->GetMenuItemID(i) <= 4072;
        }
    }
    EXPECT_TRUE(refresh);
    EXPECT_GT(bound, 10);

    GEnhancedMenu selection;
    Fill(selection, {"SelectionContext", "MoveContext", "ScaleContext", "RotateContext",
                     "DuplicateSelectedCommand", "DeleteSelectedCommand", "HideShowCommand",
                     "RestrictToXCommand"});
    selection.map_commands(&selection, g_hAppModule, UINT(IDS_MENU_NAMES_SELECTION));
    std::vector<Item> items = Items(selection);
    const char* expected[] = {"Select",    "Move",   "Scale", "Rotate",
                              "Duplicate", "Delete", "Hide",  "Restrict to X Axis"};
    // Only the eight action items are compared; the ordinary item that Fill adds stands at
    // position 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(items[size_t(i)].text, expected[i]) << i;
}
