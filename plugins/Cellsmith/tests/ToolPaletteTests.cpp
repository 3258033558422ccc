// The tool palette "Plant Editor Tools" over the headless view port: each
// button activates its context or executes its command, "Fork on paste" is
// read at each press, a cancelled material choice executes nothing, and the
// close box ends plant editing.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/PlantEditorContext.h"
#include "plugins/Cellsmith/PlantEditorToolPalette.h"
#include "plugins/Cellsmith/TreeCommands.h"

#include "platform/controls.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <string>

using namespace cellsmithtest;

namespace
{
struct Palette : PlantEditing
{
    Palette()
    {
        undo.flush();
        Edit();
        window = Cellsmith::tool_palette();
    }
    /// The button clicked as the mouse clicks it.
    void Press(int id) { SendMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0); }
    /// One cell selected in cell selection.
    void ChooseS2()
    {
        UseTool("SelectCellsContext");
        Click(Middle(S2));
    }
    HWND window = nullptr;
};
} // namespace

TEST_F(Palette, EachButtonActivatesItsContextOrExecutesItsCommand)
{
    ASSERT_NE(window, nullptr);
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Plant Editor Tools");
    EXPECT_TRUE(IsWindowVisible(window));
    for (const PlantEditorToolPalette::Button& b : PlantEditorToolPalette::kButtons)
    {
        SCOPED_TRACE(b.action);
        ASSERT_NE(GetDlgItem(window, b.id), nullptr);
        // The action's icon is on the button.
        EXPECT_NE(SendMessageA(GetDlgItem(window, b.id), BM_GETIMAGE, IMAGE_ICON, 0), 0);
        if (!b.is_context)
            continue;
        Select({plant});
        Press(b.id);
        EXPECT_STREQ(Current(), b.action);
        // Switching between plant contexts keeps the palette shown.
        if (std::string(b.action) != "PlantCreatorContext")
            EXPECT_EQ(Cellsmith::tool_palette_state(), Cellsmith::PaletteState::Shown);
    }
    const struct
    {
        int id;
        const char* stored;
    } commands[] = {{1028, "InsertLeavesCommand"},     {1023, "InsertPineNeedlesCommand"},
                    {1027, "InsertFirNeedlesCommand"}, {1020, "DeleteCellsCommand"},
                    {1014, "CutCellsCommand"},         {1013, "PasteCellsCommand"}};
    for (const auto& c : commands)
    {
        SCOPED_TRACE(c.stored);
        Select({plant});
        ChooseS2();
        Press(c.id);
        EXPECT_EQ(undo.get_UndoCmdName(), GString(c.stored));
    }
    // "Fork on paste" is read at each press.
    ChooseS2();
    Press(1012);
    CheckDlgButton(window, PlantEditorToolPalette::kForkOnPaste, BST_CHECKED);
    Press(1013);
    EXPECT_EQ(undo.get_UndoCmdName(), GString("ForkPasteCellsCommand"));
    mrvtest::MessageBoxAnswer answer;
    Select({plant});
    Press(1010);
    EXPECT_EQ(answer.texts().size(), 1u);
}

TEST_F(Palette, ACancelledMaterialExecutesNothingAndTheCloseBoxEndsPlantEditing)
{
    ASSERT_NE(window, nullptr);
    ChooseS2();
    const int steps = undo.get_current();
    const mrvtest::DialogRun cancelled =
        mrvtest::ActInDialog([](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); },
                             [this]
                             {
                                 Press(1021);
                                 return true;
                             });
    EXPECT_TRUE(cancelled.opened);
    EXPECT_EQ(undo.get_current(), steps);

    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_STREQ(Current(), "SelectionContext");
}
