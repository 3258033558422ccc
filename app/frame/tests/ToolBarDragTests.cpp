// Buttons dragged by scripted mouse input: between two action tool bars,
// inside one, onto a target that discards them, and the gesture that starts
// a drag with the tool-bar dialog open and closed. Every change is read
// back from the bars' strings, where "Button" items and separators count.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/frame/ActionToolBar.h"
#include "gui/NamesMapper.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxids.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* const kFirst = "A;SelectionContext;Button;MoveContext;0;ScaleContext;";
const char* const kSecond = "B;RotateContext;";

/// A window that discards the buttons dropped on it.
struct Bin
{
    CWnd wnd;
    GActionDropTarget target;
};

struct ToolBarDrag : ::testing::Test
{
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    ToolBarDrag()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        contexts.Init();
        frame = new CFrameWnd;
        frame->Create(nullptr, "Drags", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 300));
        app.m_pMainWnd = frame;
        frame->EnableDocking(CBRS_ALIGN_ANY);
        for (GActionToolBar* bar : {&first, &second})
        {
            bar->CreateEx(frame, 0x1900, 0x50402834, CRect(0, 0, 0, 0),
                          bar == &first ? 0x1201 : 0x1202);
            bar->EnableDocking(CBRS_ALIGN_ANY);
            frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
        }
        first->LoadToolBar(GString(kFirst));
        second->LoadToolBar(GString(kSecond));
        frame->RecalcLayout();
        bin.wnd.CreateEx(0, nullptr, "Bin", WS_POPUP | WS_VISIBLE, 0, 400, 200, 100, nullptr,
                         nullptr);
        bin.target.Register(&bin.wnd);
        mrvtest::PumpPendingMessages();
    }
    ~ToolBarDrag() override
    {
        GActionToolBar::SetEditState(false);
        bin.target.Revoke();
        bin.wnd.DestroyWindow();
        first.DestroyWindow();
        second.DestroyWindow();
        // No longer the main window, it leaves the thread no quit message.
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        NamesMapper::Restore(namesBefore);
        mrvtest::PumpPendingMessages();
    }
    /// A point of button `index` in screen coordinates: left or right of
    /// its middle.
    POINT At(GActionToolBar& bar, int index, bool right = false)
    {
        RECT r{};
        bar.SendMessage(TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
        POINT p{right ? r.right - 2 : r.left + 2, (r.top + r.bottom) / 2};
        bar.ClientToScreen(&p);
        return p;
    }
    /// Presses at `from` (with `pressKey` held), holds `key` (0: none)
    /// while moving to `to` and lets go there.
    void Drag(POINT from, POINT to, UINT key = 0, UINT pressKey = 0)
    {
        // A click on the bin first, so that this press makes no double click.
        MrvInjectMouse(WM_LBUTTONDOWN, 190, 490, 0);
        MrvInjectMouse(WM_LBUTTONUP, 190, 490, 0);
        if (pressKey)
            MrvInjectKey(pressKey, TRUE);
        MrvInjectMouse(WM_MOUSEMOVE, from.x, from.y, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
        MrvInjectMouse(WM_MOUSEMOVE, from.x + 8, from.y + 8, MK_LBUTTON);
        if (pressKey)
            MrvInjectKey(pressKey, FALSE);
        if (key)
            MrvInjectKey(key, TRUE);
        MrvInjectMouse(WM_MOUSEMOVE, to.x - 3, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        if (key)
            MrvInjectKey(key, FALSE);
        mrvtest::PumpPendingMessages();
    }
    std::string String(GActionToolBar& bar) { return bar->getToolBarString().c_str(); }

    CWinApp app;
    ContextManager contexts;
    CFrameWnd* frame = nullptr;
    GActionToolBar first, second;
    Bin bin;
};
} // namespace

TEST_F(ToolBarDrag, DropsFollowTheIndexRuleAndMovesRemoveTheDraggedButtonsOwnItem)
{
    ASSERT_EQ(first.GetToolBarCtrl().GetButtonCount(), 4);
    GActionToolBar::SetEditState(true);
    const struct
    {
        const char* what;
        int from;     ///< button of the first bar
        bool onFirst; ///< dropped on the first bar, else on the second
        int to;       ///< button dropped on
        bool right;   ///< right of its middle
        UINT key;     ///< held while dropping
        const char* first;
        const char* second;
    } cases[] = {
        {"onto the right half of the other bar's last button: a copy appended", 1, false, 0, true,
         0, kFirst, "B;RotateContext;MoveContext;"},
        {"onto its left half: inserted before it", 1, false, 0, false, 0, kFirst,
         "B;MoveContext;RotateContext;"},
        {"moved with Shift: the source loses the item of the dragged button", 1, false, 0, true,
         VK_SHIFT, "A;SelectionContext;Button;0;ScaleContext;", "B;RotateContext;MoveContext;"},
        {"inside the bar: moved to the drop place of the shortened bar", 0, true, 3, true, 0,
         "A;Button;MoveContext;0;ScaleContext;SelectionContext;", kSecond},
        {"inside the bar onto itself: nothing changes", 1, true, 1, false, 0, kFirst, kSecond},
        {"a separator moved with Shift: its own item goes, not the item at its index", 2, false, 0,
         true, VK_SHIFT, "A;SelectionContext;Button;MoveContext;ScaleContext;",
         "B;RotateContext;0;"},
        {"inside the bar with Ctrl: a copy is inserted", 3, true, 0, false, VK_CONTROL,
         "A;ScaleContext;SelectionContext;Button;MoveContext;0;ScaleContext;", kSecond},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        first->LoadToolBar(GString(kFirst));
        second->LoadToolBar(GString(kSecond));
        frame->RecalcLayout();
        mrvtest::PumpPendingMessages();
        GActionToolBar& target = c.onFirst ? first : second;
        Drag(At(first, c.from), At(target, c.to, c.right), c.key);
        EXPECT_EQ(String(first), c.first);
        EXPECT_EQ(String(second), c.second);
        EXPECT_FALSE(first.isShowingDragImage());
        EXPECT_FALSE(second.isShowingDragImage());
    }
}

TEST_F(ToolBarDrag, ABarKeepsItsLastRealButtonAndADiscardingTargetTakesMovedButtons)
{
    GActionToolBar::SetEditState(true);
    // The only real button, moved: copied there, the source unchanged.
    Drag(At(second, 0), At(first, 0), VK_SHIFT);
    EXPECT_EQ(String(second), kSecond);
    EXPECT_EQ(String(first), "A;RotateContext;SelectionContext;Button;MoveContext;0;ScaleContext;");

    first->LoadToolBar(GString(kFirst));
    frame->RecalcLayout();
    mrvtest::PumpPendingMessages();
    POINT bin{100, 450};
    Drag(At(first, 3), bin);
    EXPECT_EQ(String(first), "A;SelectionContext;Button;MoveContext;0;");
}

TEST_F(ToolBarDrag, TheDialogsEditStateInvertsTheGesture)
{
    const struct
    {
        bool editState;
        UINT pressKey;
        bool drags;
    } cases[] = {
        {true, 0, true}, {true, VK_MENU, false}, {false, 0, false}, {false, VK_SHIFT, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.editState << " " << c.pressKey);
        GActionToolBar::SetEditState(c.editState);
        second->LoadToolBar(GString(kSecond));
        frame->RecalcLayout();
        mrvtest::PumpPendingMessages();
        Drag(At(first, 0), At(second, 0, true), 0, c.pressKey);
        EXPECT_EQ(String(second), c.drags ? "B;RotateContext;SelectionContext;" : kSecond);
    }
}
