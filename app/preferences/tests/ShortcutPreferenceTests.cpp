// The shortcut page: the hot-key edit shows the combination typed into it
// and never the character; a category shows only its actions; Assign takes
// the key from its previous holder, on every row; Reset brings the table
// back, and OK keeps it in the registry.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/preferences/ShortcutPreference.h"
#include "app/preferences/tests/PreferenceRegistry.h"
#include "app/preferences/tests/PreferenceSheetDriver.h"
#include "gui/NamesMapper.h"
#include "platform/program/MessagePump.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/actions/Shortcuts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
/// The application's actions with their texts, the shortcuts at their
/// defaults and a registry of the test's own.
struct ShortcutPageFixture : commandtest::SceneFixture
{
    // Initialised before the constructor body runs, so it holds the tables as they stood before
    // Reset() below. The destructor hands them back, and the next test in the process finds the
    // names it would have found without this fixture.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    ShortcutPageFixture()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        // The shortcut manager is one shared object, so a key assigned by an earlier test would
        // still be in it. The expectations below, such as Ctrl+L for LoadSceneCommand, hold only
        // from the defaults.
        shortcuts->RestoreDefaults();
        contexts.Init();
    }
    ~ShortcutPageFixture() override
    {
        // Runs while the members still exist: the registry and its folder go only after this body
        // has ended.
        shortcuts->RestoreDefaults();
        NamesMapper::Restore(namesBefore);
    }
    /// Per row: the action's class name and the hot key the row shows.
    static std::map<std::string, std::string> Rows(CEditShortcutPage& page)
    {
        // Keyed by action name, so two results compare equal whatever the order of their rows. Two
        // rows of one name would leave only the later one.
        std::map<std::string, std::string> rows;
        for (int row = 0; row < page.m_list.GetItemCount(); ++row)
        {
            // Each row's item data must be a pointer to its AbstractShortcut; the cast checks
            // nothing, so a list that stored something else there would break both helpers.
            auto* shortcut = reinterpret_cast<AbstractShortcut*>(page.m_list.GetItemData(row));
            rows[shortcut->action_name(nullptr)] = LPCSTR(page.m_list.GetItemText(row, 1));
        }
        return rows;
    }
    // Gives -1 when no row has the action, which is the case while a category without it is
    // chosen. Callers assert on the result before they select the row.
    static int RowOf(CEditShortcutPage& page, const std::string& action)
    {
        for (int row = 0; row < page.m_list.GetItemCount(); ++row)
            if (reinterpret_cast<AbstractShortcut*>(page.m_list.GetItemData(row))
                    ->action_name(nullptr) == action)
                return row;
        return -1;
    }

    // Declared before the registry, whose initialiser asks it for a file name; being destroyed in
    // reverse order, the folder also outlives the registry that uses it.
    mrvtest::ScratchFolder folder{"mrv-shortcuts-"};
    PreferenceRegistry registry{folder.file("registry.txt"), "ShortcutsTests"};
    ShortcutManager* shortcuts = ShortcutManager::Get();
};
} // namespace

TEST_F(ShortcutPageFixture, TheHotKeyEditShowsTheCombinationTypedAndNotTheCharacter)
{
    CHotKeyEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 30), main, 100));
    // With this answer a dialog leaves every key to the control, including Tab, Enter and the
    // arrows it would otherwise use for moving between controls.
    EXPECT_EQ(edit.SendMessage(WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTALLKEYS));
    // Keyboard input goes to the window with the focus, so the parent is activated first and the
    // focus then checked; without it the keys below would prove nothing.
    SetActiveWindow(main->GetSafeHwnd());
    edit.SetFocus();
    ASSERT_EQ(GetFocus(), edit.GetSafeHwnd());
    // Ctrl stays down while K arrives, and the character is injected as well as the key. An edit
    // that let characters through would show a "k" besides the combination.
    MrvInjectKey(VK_CONTROL, TRUE);
    MrvInjectKey('K', TRUE);
    MrvInjectChar('k');
    // The injected input has to be dispatched before the text is read.
    mrvtest::PumpPendingMessages();
    EXPECT_EQ(std::string(LPCSTR(edit.GetHotKeyText())), "Ctrl+K");
    // Both keys are released before the next step, so that the "x" below arrives with no modifier
    // held.
    MrvInjectKey('K', FALSE);
    MrvInjectKey(VK_CONTROL, FALSE);
    mrvtest::PumpPendingMessages();
    // A plain character typed alone does not enter either.
    MrvInjectChar('x');
    mrvtest::PumpPendingMessages();
    EXPECT_EQ(std::string(LPCSTR(edit.GetHotKeyText())), "Ctrl+K");
    edit.DestroyWindow();
}

TEST_F(ShortcutPageFixture, ACategoryShowsItsActionsAssignMovesTheKeyAndResetBringsTheTableBack)
{
    // Filled while the sheet is open and judged after it has closed. An ASSERT inside the callback
    // leaves only the callback, not the test.
    std::map<std::string, std::string> all, category, assigned, reset;
    std::string categoryName, typed;
    bool onlyThatCategory = true, kept = false;
    GPreferencesList list(true);
    // Set up before show_dialog(), which returns only once the sheet is closed; the callback does
    // its work in between.
    PreferenceSheetDriver driver(
        {[&](CPropertySheet& sheet)
         {
             // The page has to be the active one before GetActivePage() can return it for the
             // cast.
             ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, "Shortcut"));
             auto* page = dynamic_cast<CEditShortcutPage*>(sheet.GetActivePage());
             ASSERT_NE(page, nullptr);
             // The rows at the defaults, the measure for the later comparison with `reset`.
             all = Rows(*page);
             // Ctrl+K typed into the page's hot-key edit shows as a
             // combination; the page so is kept as shortcuts-page.png.
             SetActiveWindow(sheet.GetSafeHwnd());
             page->m_hotKey.SetFocus();
             MrvInjectKey(VK_CONTROL, TRUE);
             MrvInjectKey('K', TRUE);
             MrvInjectChar('k');
             mrvtest::PumpPendingMessages();
             MrvInjectKey('K', FALSE);
             MrvInjectKey(VK_CONTROL, FALSE);
             mrvtest::PumpPendingMessages();
             typed = LPCSTR(page->m_hotKey.GetHotKeyText());
             kept = mrvtest::KeepWindowScreenshot(sheet.GetSafeHwnd(), "shortcuts-page.png");
             // The category "Selection": its actions alone.
             const int selection = page->m_category.FindStringExact(-1, "Selection");
             ASSERT_GE(selection, 0);
             page->m_category.SetCurSel(selection);
             // SetCurSel sends no CBN_SELCHANGE of its own, so the notification a user's choice
             // would cause is sent by hand: the code in the high word, the control's id in the low
             // one.
             page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHORTCUT_CATEGORY, CBN_SELCHANGE),
                               LPARAM(page->m_category.GetSafeHwnd()));
             category = Rows(*page);
             ContextManager* actions = ContextManager::Get();
             // Stays true for an empty list as well, which is why the test also expects `category`
             // not to be empty.
             for (const auto& [name, key] : category)
                 onlyThatCategory =
                     onlyThatCategory &&
                     std::string(actions->get_action(name.c_str())->ai_category(nullptr, false)) ==
                         "Selection";
             // Back to the full list: Undo's row must be found in it, and `reset` is later
             // compared with `all` row by row.
             page->m_category.SetCurSel(page->m_category.FindStringExact(-1, "All Actions"));
             page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SHORTCUT_CATEGORY, CBN_SELCHANGE),
                               LPARAM(page->m_category.GetSafeHwnd()));
             // Ctrl+L, the load command's, given to Undo.
             const int undo = RowOf(*page, "UndoCommand");
             ASSERT_GE(undo, 0);
             // Assign works on the selected row, so Undo is selected before the click.
             page->m_list.SetItemState(undo, LVIS_SELECTED | LVIS_FOCUSED,
                                       LVIS_SELECTED | LVIS_FOCUSED);
             page->m_hotKey.SetHotKeyText("Ctrl+L", false);
             page->SendDlgItemMessage(IDC_SHORTCUT_ASSIGN, BM_CLICK, 0, 0);
             // BM_CLICK is sent, not posted, so the rows can be read at once.
             assigned = Rows(*page);
             page->SendDlgItemMessage(IDC_SHORTCUT_RESET, BM_CLICK, 0, 0);
             reset = Rows(*page);
             // Assigned again, then OK keeps the assignment.
             page->m_hotKey.SetHotKeyText("Ctrl+L", false);
             // Undo is not selected again here; the click counts on its row having stayed selected
             // through Reset.
             page->SendDlgItemMessage(IDC_SHORTCUT_ASSIGN, BM_CLICK, 0, 0);
             PreferenceSheetDriver::Press(sheet, IDOK);
         }});
    ASSERT_TRUE(list.show_dialog());
    EXPECT_EQ(typed, "Ctrl+K");
    EXPECT_TRUE(kept);
    EXPECT_EQ(all.at("LoadSceneCommand"), "Ctrl+L");
    EXPECT_EQ(all.at("UndoCommand"), "Ctrl+Z");
    EXPECT_FALSE(category.empty());
    // Fewer rows than the full list, so the filter did leave something out.
    EXPECT_LT(category.size(), all.size());
    EXPECT_TRUE(onlyThatCategory);
    EXPECT_EQ(category.count("SelectionContext"), 1u);

    EXPECT_EQ(assigned.at("UndoCommand"), "Ctrl+L");
    EXPECT_EQ(assigned.at("LoadSceneCommand"), "none") << "taken from its holder, on its row too";
    EXPECT_EQ(reset, all);

    // The fallback "-" tells a value that was never written from one that was.
    EXPECT_EQ(std::string(
                  LPCSTR(RegistryManager::get().GetProfileString("Shortcuts", "UndoCommand", "-"))),
              "Ctrl+L");
    // The manager in memory must agree with the page: the load command has lost its key there too.
    EXPECT_EQ(
        std::string(shortcuts->getShortcutByName("LoadSceneCommand")->getHotKeyString().c_str()),
        "none");
}

TEST_F(ShortcutPageFixture, CancelKeepsTheStoredShortcutsAndDropsThePagesChanges)
{
    // A stored shortcut away from its default.
    GString stored("UndoCommand Ctrl+L");
    // The text is the action's name, a blank and the key. Ctrl+L differs from Undo's default
    // Ctrl+Z, so a Cancel that restored defaults would be noticed.
    shortcuts->addShortcat(stored);
    shortcuts->writeRegistry();
    GPreferencesList list(true);
    PreferenceSheetDriver driver({[&](CPropertySheet& sheet)
                                  {
                                      ASSERT_TRUE(PreferenceSheetDriver::Show(sheet, "Shortcut"));
                                      auto* page =
                                          dynamic_cast<CEditShortcutPage*>(sheet.GetActivePage());
                                      ASSERT_NE(page, nullptr);
                                      // Another action than the stored one, so that the dropped
                                      // change and the kept shortcut can be told apart.
                                      const int redo = RowOf(*page, "RedoCommand");
                                      ASSERT_GE(redo, 0);
                                      page->m_list.SetItemState(redo, LVIS_SELECTED | LVIS_FOCUSED,
                                                                LVIS_SELECTED | LVIS_FOCUSED);
                                      page->m_hotKey.SetHotKeyText("Ctrl+K", false);
                                      page->SendDlgItemMessage(IDC_SHORTCUT_ASSIGN, BM_CLICK, 0, 0);
                                      // The assignment has already been made on the page when
                                      // Cancel comes.
                                      PreferenceSheetDriver::Press(sheet, IDCANCEL);
                                  }});
    list.show_dialog();
    // Reads the manager in memory, not the page or the registry.
    auto key = [&](const char* action)
    { return std::string(shortcuts->getShortcutByName(action)->getHotKeyString().c_str()); };
    EXPECT_EQ(key("UndoCommand"), "Ctrl+L") << "not put back to its default";
    EXPECT_NE(key("RedoCommand"), "Ctrl+K") << "the page's change dropped";
}
