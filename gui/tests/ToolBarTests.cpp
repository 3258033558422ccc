// Tool bars: row wrapping of buttons of different widths, the plain control's
// idle updates and prompt, check buttons, place holders, and a floating bar
// that keeps one row across reloads.
#include "gui/application/GWinApp.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/data/ToolBarTest.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/// Buttons from widths: positive a button, negative a plain separator of
/// that width, 1000 + w a place holder of width w; all 22 high.
std::vector<TBButtonInfo> Buttons(const std::vector<int>& widths)
{
    // Command ids are numbered from 1 across buttons and place holders alike, while plain
    // separators keep the default id. {24, 1030, 24} therefore gives the ids 1, 502 and 3.
    std::vector<TBButtonInfo> out;
    int id = 1;
    for (int w : widths)
    {
        TBButtonInfo b;
        b.height = 22;
        if (w < 0)
        {
            b.tbb.fsStyle = TBSTYLE_SEP;
            b.tbb.iBitmap = -w;
            b.width = -w;
        }
        else if (w > 1000)
        {
            // A place holder has the same style as a plain separator; the command id set below is
            // all that tells them apart here. The test is w > 1000, so 1000 itself would be an
            // ordinary button.
            b.tbb.fsStyle = TBSTYLE_SEP;
            b.tbb.idCommand = 500 + id++;
            b.tbb.iBitmap = w - 1000;
            b.width = w - 1000;
        }
        else
        {
            b.tbb.idCommand = id++;
            b.width = w;
        }
        out.push_back(b);
    }
    return out;
}

// Indices of the buttons that carry the wrap flag, each being the last item of its row. {0, 1} for
// three buttons thus means three rows of one button.
std::vector<int> Wraps(const std::vector<TBButtonInfo>& b)
{
    std::vector<int> out;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].tbb.fsState & TBSTATE_WRAP)
            out.push_back(int(i));
    return out;
}

TEST(GToolBarLayout, RowsWrapAtSeparatorsElseBeforeTheOverflow)
{
    // The sizes follow from the wraps: the width is that of the widest row, the height 22 for each
    // row. A separator that wraps adds its own width to the height instead of to its row, so {24,
    // 60, -6, 24} at 90 gives 24 + 60 = 84 wide and 22 + 6 + 22 = 50 high. For the place holder,
    // 24 + 30 = 54 exceeds 50 and button 0 wraps; the second row then stays 54 wide, over the
    // limit, because the place holder may not take the wrap.
    struct Case
    {
        const char* name;
        std::vector<int> widths;
        int width;
        int rows;
        std::vector<int> wraps;
        CSize size;
    } cases[] = {
        {"one row", {24, 60, 24}, 200, 1, {}, {108, 22}},
        {"each button alone", {24, 60, 24}, 80, 3, {0, 1}, {60, 66}},
        {"the separator wraps", {24, 60, -6, 24}, 90, 2, {2}, {84, 50}},
        {"an earlier separator, then the button before", {24, -6, 24, 60}, 60, 3, {1, 2}, {60, 72}},
        {"place holders never wrap", {24, 1030, 24}, 50, 2, {0}, {54, 44}},
        {"narrowest", {24, 60, -6, 24}, 0, 3, {0, 2}, {60, 72}},
    };
    for (const Case& c : cases)
    {
        std::vector<TBButtonInfo> b = Buttons(c.widths);
        // The order matters: WrapToolBar leaves its result as wrap flags in b, which Wraps and
        // CalcSize then read.
        EXPECT_EQ(GToolBar::WrapToolBar(b.data(), int(b.size()), c.width), c.rows) << c.name;
        EXPECT_EQ(Wraps(b), c.wraps) << c.name;
        EXPECT_EQ(GToolBar::CalcSize(b.data(), int(b.size())), c.size) << c.name;
    }

    // Hidden buttons take no room.
    std::vector<TBButtonInfo> b = Buttons({24, 60, 24});
    // With the 60 wide button hidden the row needs 24 + 24 = 48, which fits into 50; shown, it
    // would need 108 and wrap.
    b[1].tbb.fsState |= TBSTATE_HIDDEN;
    EXPECT_EQ(GToolBar::WrapToolBar(b.data(), 3, 50), 1);
    EXPECT_EQ(GToolBar::CalcSize(b.data(), 3), CSize(48, 22));

    // Sizing for a width finds the narrowest width of as many rows.
    b = Buttons({24, 24, 24, 24});
    // Two buttons take 48 and a third would take 72, over the 70 allowed, so two rows are needed.
    // 48 is the least width that still gives two rows, hence the wrap after index 1.
    GToolBar::SizeToolBar(b.data(), 4, 70, false);
    EXPECT_EQ(Wraps(b), (std::vector<int>{1}));
    EXPECT_EQ(GToolBar::CalcSize(b.data(), 4), CSize(48, 44));
}

/// A message target with a handler for the first command only.
class Target : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    int runs = 0;
    void OnFirst() { ++runs; }
    void OnUpdateFirst(CCmdUI* ui) { ui->SetCheck(check); }
    // The state handed to the button at the next idle step: 0 unchecked, 1 checked, 2
    // indeterminate. Tests change it between two calls of idle().
    int check = 1;
};
// Only ID_TEST_CMD_A is mapped. ID_TEST_CMD_B has to stay without an entry, since the tests expect
// its button to be disabled for want of a handler.
BEGIN_MESSAGE_MAP(Target, CWnd)
ON_COMMAND(ID_TEST_CMD_A, OnFirst)
ON_UPDATE_COMMAND_UI(ID_TEST_CMD_A, OnUpdateFirst)
END_MESSAGE_MAP()

class ToolBarCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Allocated with new and not deleted by the fixture: a CFrameWnd deletes itself once its
        // window is destroyed, so it must not become a plain member.
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, "Tools"));
        frame_->SetWindowPos(nullptr, 100, 100, 400, 200, SWP_NOZORDER);
        app_.m_pMainWnd = frame_;
        ASSERT_TRUE(target_.CreateEx(0, nullptr, "target", WS_CHILD, 0, 0, 10, 10, frame_->m_hWnd,
                                     nullptr));
        // The static control 77 marks where the bar goes. It must exist before bar_.Create, which
        // looks it up by id and takes over its place and its id.
        ASSERT_TRUE(::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 30,
                                      frame_->m_hWnd, HMENU(UINT_PTR(77)), nullptr, nullptr));
        ASSERT_TRUE(bar_.Create(frame_, 77u));
        frame_->ShowWindow(SW_SHOW);
        guitest::Pump();
    }
    void TearDown() override
    {
        // Cleared before the frame goes, so that the application does not keep a pointer to a
        // deleted window while the last messages are pumped.
        app_.m_pMainWnd = nullptr;
        frame_->DestroyWindow();
        guitest::Pump();
    }
    // The rectangle is in the bar's client coordinates; a mouse position needs ClientToScreen
    // first.
    RECT ItemRect(int index) const
    {
        RECT r{};
        ::SendMessageA(bar_.m_hWnd, TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
        return r;
    }
    /// Moves the mouse over the centre of a button (or away) and runs the idle step.
    void HoverAndIdle(int index)
    {
        // Screen coordinates left of the frame, which starts at x = 100, so a negative index
        // leaves every button.
        POINT p{10, 150};
        if (index >= 0)
        {
            RECT r = ItemRect(index);
            p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ::ClientToScreen(bar_.m_hWnd, &p);
        }
        // The move is injected first, then pumped so that it reaches the windows, and only then
        // does idle() update the buttons and the prompt for the new mouse position.
        MrvInjectMouse(WM_MOUSEMOVE, int(p.x), int(p.y), 0);
        guitest::Pump();
        bar_.idle();
    }
    /// How many pixels of the colour the button shows.
    int CountColour(int index, COLORREF colour) const
    {
        // Reads the pixels actually drawn, so a caller must have the bar painted first, as with
        // UpdateWindow.
        RECT r = ItemRect(index);
        HDC dc = ::GetDC(bar_.m_hWnd);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += ::GetPixel(dc, x, y) == colour;
        ::ReleaseDC(bar_.m_hWnd, dc);
        return n;
    }

    GWinApp app_;
    CFrameWnd* frame_ = nullptr;
    Target target_;
    GToolBarCtrl bar_;
    HINSTANCE self_ = ::GetModuleHandleA(nullptr);
};

TEST_F(ToolBarCtrlTest, TakesThePlaceHolderAndRefusesAMissingOne)
{
    EXPECT_EQ(bar_.GetDlgCtrlID(), 77);
    EXPECT_EQ(::GetDlgItem(frame_->m_hWnd, 77), bar_.m_hWnd);
    CRect r;
    // The window rectangle comes in screen coordinates; turned into the frame's, its corner must
    // be the (10, 10) of the static control from SetUp.
    bar_.GetWindowRect(&r);
    frame_->ScreenToClient(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(10, 10));
    // The frame has no control 78, so Create fails and leaves the object without a window.
    GToolBarCtrl other;
    EXPECT_FALSE(other.Create(frame_, 78u));
    EXPECT_EQ(other.m_hWnd, nullptr);
}

TEST_F(ToolBarCtrlTest, CommandWithoutHandlerIsDrawnDisabledAndPromptsFollowTheMouse)
{
    ASSERT_EQ(bar_->LoadToolBar(self_, GString("E"), IDR_TEST_BAR), 1);
    // The target must be set before the first idle step, because the enabled and check states
    // asserted below come from its message map.
    bar_.SentMessagesTo(&target_);
    bar_.DisableButtonWhenNoHandler(TRUE);
    HoverAndIdle(0);
    EXPECT_TRUE(bar_.IsButtonEnabled(ID_TEST_CMD_A));
    EXPECT_FALSE(bar_.IsButtonEnabled(ID_TEST_CMD_B));
    EXPECT_TRUE(bar_.IsButtonChecked(ID_TEST_CMD_A)); // made a check button by its handler
    // Paints the pending changes now; otherwise the pixel counts could still see the buttons as
    // they were before the idle step.
    bar_.UpdateWindow();
    EXPECT_GT(CountColour(0, RGB(255, 0, 0)), 20);
    // Index 2 is the second command's button. Drawn disabled, it must show none of its pure blue,
    // while the enabled first button keeps its red.
    EXPECT_EQ(CountColour(2, RGB(0, 0, 255)), 0);

    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::PromptLine), "Run the first command");
    EXPECT_EQ(GToolBarCtrl::PromptOwner(), &bar_);
    HoverAndIdle(2);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::PromptLine), "Run the second command");

    // A modal state (the top-level window disabled) removes the prompt.
    frame_->EnableWindow(FALSE);
    HoverAndIdle(0);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::PromptLine), "");
    EXPECT_EQ(GToolBarCtrl::PromptOwner(), nullptr);
    frame_->EnableWindow(TRUE);

    // Without a handler setting the check state the button is unchecked.
    target_.check = 0;
    bar_.idle();
    EXPECT_FALSE(bar_.IsButtonChecked(ID_TEST_CMD_A));
    target_.check = 2;
    bar_.idle();
    EXPECT_TRUE(bar_.IsButtonIndeterminate(ID_TEST_CMD_A));

    // Help on a button, and on the bar's free part.
    POINT centre{(ItemRect(0).left + ItemRect(0).right) / 2, 10};
    // The answer encodes what was hit: 0x10000 plus the command id for a button, 0x20000 plus the
    // control id, here 77, for the bar outside its buttons.
    EXPECT_EQ(bar_.SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(centre.x, centre.y)),
              0x10000 + ID_TEST_CMD_A);
    EXPECT_EQ(bar_.SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(390, 5)), 0x20000 + 77);
}

TEST_F(ToolBarCtrlTest, ButtonsBecomeCheckButtonsAndGroupsSwitchTogether)
{
    ASSERT_EQ(bar_->LoadToolBar(self_, GString("E"), IDR_TEST_BAR), 1);
    // A drop-down button on purpose: the exact comparison with TBSTYLE_CHECK below shows that
    // SetButtonCheckable replaces the old style rather than adding to it, while image and command
    // survive.
    TBBUTTON b{};
    b.idCommand = 300;
    b.fsStyle = TBSTYLE_DROPDOWN;
    b.fsState = TBSTATE_ENABLED;
    b.iBitmap = 1;
    b.iString = -1;
    bar_.InsertButton(1, &b);
    bar_.SetButtonCheckable(300);
    TBBUTTON now{};
    bar_.GetButton(1, &now);
    EXPECT_EQ(now.fsStyle, TBSTYLE_CHECK);
    EXPECT_EQ(now.iBitmap, 1);
    EXPECT_EQ(now.idCommand, 300);

    CButtonsControl group;
    // The group addresses buttons by command id and passes the change on to its bars. Check also
    // turns the plain button into a check button, as the style read back shows.
    group.AddControl(&bar_);
    group.Enable(ID_TEST_CMD_B, false);
    EXPECT_FALSE(bar_.IsButtonEnabled(ID_TEST_CMD_B));
    group.Check(ID_TEST_CMD_B, true);
    EXPECT_TRUE(bar_.IsButtonChecked(ID_TEST_CMD_B));
    // The index is looked up because the button inserted at 1 has shifted those after it.
    bar_.GetButton(int(bar_.CommandToIndex(ID_TEST_CMD_B)), &now);
    EXPECT_EQ(now.fsStyle, TBSTYLE_CHECK);

    EXPECT_EQ(bar_.IndexToCommand(0), unsigned(ID_TEST_CMD_A));
    // An index past the end gives command 0 rather than an error.
    EXPECT_EQ(bar_.IndexToCommand(99), 0u);
    EXPECT_NE(bar_.DeleteButtonByID(4711), 0); // not there: success
    EXPECT_NE(bar_.DeleteButtonByID(300), 0);
    // The resource brings three entries and the inserted button made four, so removing 300
    // restores three; the unknown id 4711 took nothing away.
    EXPECT_EQ(bar_.GetButtonCount(), 3);
    CRect all;
    bar_.GetRectForAllBars(all);
    EXPECT_EQ(all.left, ItemRect(0).left);
    EXPECT_EQ(all.right, ItemRect(2).right);
    bar_.DeleteAllButtons();
    EXPECT_EQ(bar_.GetButtonCount(), 0);
}

TEST_F(ToolBarCtrlTest, FloatingBarResizedToOneRowReloadsAsOneRow)
{
    // Both the frame and the bar have to allow docking before FloatControlBar can move the bar
    // into a floating frame of its own.
    frame_->EnableDocking(CBRS_ALIGN_ANY);
    GToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame_, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                             CRect(0, 0, 0, 0), 4000));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_EQ(bar->LoadToolBar(self_, GString("E"), IDR_TEST_BAR), 1);
    frame_->FloatControlBar(&bar, CPoint(500, 300));
    ASSERT_NE(bar.getDockFrame(), nullptr);
    guitest::Pump();
    int buttonHeight = int(bar.GetToolBarCtrl().GetButtonSize().cy);
    // Asks the live control rather than the stored layout, so it shows what a reload really put
    // into the bar.
    auto wrapped = [&]()
    {
        TBBUTTON b{};
        for (int i = 0; i < bar.GetToolBarCtrl().GetButtonCount(); ++i)
            if (bar.GetToolBarCtrl().GetButton(i, &b) && (b.fsState & TBSTATE_WRAP))
                return true;
        return false;
    };

    // The user narrows the bar to two rows: it reloads at that width.
    CSize two = bar.CalcDynamicLayout(30, LM_HORZ | LM_COMMIT);
    // One and a half button heights is the dividing line: one row with its borders stays below it,
    // two rows exceed it.
    EXPECT_GT(two.cy, buttonHeight * 3 / 2);
    EXPECT_NE(bar.getRestoreWidth(), 0x7FFF);
    ASSERT_EQ(bar->ReloadToolBar(false), 1);
    EXPECT_TRUE(wrapped());

    // Widened to one row: reloading keeps one row.
    CSize one = bar.CalcDynamicLayout(400, LM_HORZ | LM_COMMIT);
    EXPECT_LE(one.cy, buttonHeight * 3 / 2);
    EXPECT_EQ(bar.getRestoreWidth(), 0x7FFF);
    // A narrow layout that is no user's resize leaves the width to restore.
    bar.CalcDynamicLayout(200, LM_HORZ | LM_COMMIT | LM_LENGTHY);
    EXPECT_EQ(bar.getRestoreWidth(), 0x7FFF);
    // A length of -1 with LM_MRUWIDTH measures the bar at its last committed width. It is still
    // more than one row high here, so the single row after the reload must come from the width to
    // restore.
    EXPECT_GT(bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH).cy, buttonHeight * 3 / 2);
    ASSERT_EQ(bar->ReloadToolBar(false), 1);
    EXPECT_FALSE(wrapped());
    CSize now = bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    EXPECT_LE(now.cy, buttonHeight * 3 / 2);

    // The application's reload request and the bar's title on its frame.
    EXPECT_EQ(bar.SendMessage(kToolBarReload), 1);
    char title[64] = {};
    ::GetWindowTextA(bar.getDockFrame()->m_hWnd, title, sizeof title);
    // The title is the name that was passed to LoadToolBar.
    EXPECT_STREQ(title, "E");
    // The bar is a local object, so its window is destroyed here, while both the object and the
    // main frame still exist.
    bar.DestroyWindow();
    guitest::Pump();
}
} // namespace
