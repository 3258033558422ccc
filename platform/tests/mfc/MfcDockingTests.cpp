// Tool bars as control bars: the classic wrapping, docking into a frame's
// sides, floating and docking back, and their tips through EnableToolTips;
// a dialog bar made from a template, docked at the top.
#include "platform/mfc/afxext.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxwin.h"
#include "platform/tests/WinTestUtil.h"

#include "platform/tests/mfc/data/MfcTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
const bool kDockingHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

// Handles messages until the queue is empty. The peek leaves each message in place for
// AfxPumpMessage to fetch, which would otherwise wait when nothing is queued.
void PumpDocking()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage(&m);
}

TBBUTTON Button(int id)
{
    TBBUTTON b{};
    b.idCommand = id;
    // The zeroed struct would mean a disabled button, so the enabled state is set explicitly.
    b.fsState = TBSTATE_ENABLED;
    b.iString = -1;
    return b;
}

// For a separator iBitmap holds the width in pixels, not an image index. A nonzero id makes it a
// place holder for a control, which wraps differently from a plain gap.
TBBUTTON Separator(int width, int id = 0)
{
    TBBUTTON b{};
    b.iBitmap = width;
    b.idCommand = id;
    b.fsStyle = TBSTYLE_SEP;
    b.iString = -1;
    return b;
}

TEST(MfcToolBar, WrapsAtTheLastSeparatorElseBeforeTheOverflow)
{
    CToolBar bar; // the wrapping needs no window; buttons are 23 wide
    // In the first case two buttons take 46 of 50 and the third would reach 69, so the wrap falls
    // on index 1. At width 0 each button gets its own row, yet the last is never flagged. With the
    // place holder, 46 + 30 exceeds 60, so the row ends before it, and 30 + 23 fits the second
    // row.
    struct Case
    {
        std::vector<TBBUTTON> buttons;
        int width;
        int rows;
        std::vector<int> wraps; // indices with TBSTATE_WRAP
    } cases[] = {
        {{Button(1), Button(2), Button(3)}, 50, 2, {1}},
        {{Button(1), Button(2), Button(3)}, 80, 1, {}},
        {{Button(1), Button(2), Button(3)}, 0, 3, {0, 1}},
        {{Button(1), Button(2), Separator(6), Button(3)}, 50, 2, {2}},
        {{Button(1), Separator(6), Button(2), Button(3)}, 60, 2, {1}},
        // A place holder for a control is never a wrap point.
        {{Button(1), Button(2), Separator(30, 77), Button(3)}, 60, 2, {1}},
    };
    // Taken by non-const reference because WrapToolBar sets the wrap flags in the buttons
    // themselves. A flag sits on the last item of a row, so there is one fewer flag than there are
    // rows.
    for (auto& c : cases)
    {
        int rows = bar.WrapToolBar(c.buttons.data(), int(c.buttons.size()), c.width);
        std::vector<int> wraps;
        for (size_t i = 0; i < c.buttons.size(); ++i)
            if (c.buttons[i].fsState & TBSTATE_WRAP)
                wraps.push_back(int(i));
        EXPECT_EQ(rows, c.rows) << c.width;
        EXPECT_EQ(wraps, c.wraps) << c.width;
    }
    // Rows are as high as the buttons; a wrapping separator adds its width.
    std::vector<TBBUTTON> b{Button(1), Separator(8), Button(2)};
    // The flag is set by hand, so this checks CalcSize apart from WrapToolBar: two rows of one
    // button with the gap of 8 between them, 52 high.
    b[1].fsState |= TBSTATE_WRAP;
    CSize s = bar.CalcSize(b.data(), 3);
    EXPECT_EQ(s.cx, 23); // the wrapping separator takes no width
    EXPECT_EQ(s.cy, 22 + 8 + 22);
}

// A frame with a view in its first pane and a tool bar docked at the top. The frame is on the heap
// and deletes itself with its window; the view and the bar are members and have to outlive that
// window.
struct DockFrame
{
    // A test may pass in its own frame class. The frame must not have a window yet, since it is
    // created here.
    explicit DockFrame(CFrameWnd* made = new CFrameWnd) : frame(made)
    {
        EXPECT_TRUE(frame->Create(nullptr, "Dock", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(50, 50, 450, 350)));
        // The pane id makes the layout give this window whatever the bars leave, so the 10 by 10
        // size does not last.
        EXPECT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                                AFX_IDW_PANE_FIRST));
        EXPECT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS |
                                          CBRS_SIZE_DYNAMIC));
        // The separator takes an index too: command 102 is at index 2, not 1.
        const UINT ids[] = {101, ID_SEPARATOR, 102, 103};
        EXPECT_TRUE(bar.SetButtons(ids, 4));
        bar.SetWindowText("Tools");
        // The bar and the frame must both allow docking before DockControlBar, as the frame's dock
        // bars are made by its EnableDocking.
        bar.EnableDocking(CBRS_ALIGN_ANY);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(&bar);
        // Lets pending layout finish, so that a test can read window positions straight away.
        PumpDocking();
    }
    // The body runs before the members are destroyed, so the frame's window goes while the view
    // and bar objects still exist.
    ~DockFrame()
    {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        PumpDocking();
    }
    // Gives the view's place in the frame's client coordinates, so it can be compared directly
    // with the frame's client rectangle.
    CRect ViewRect()
    {
        CRect r;
        view.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }
    CFrameWnd* frame;
    CWnd view;
    CToolBar bar;
};

TEST(MfcToolBar, DockedBarTakesItsStripFloatsAndDocksBack)
{
    DockFrame f;
    CRect client;
    f.frame->GetClientRect(&client);
    CRect view = f.ViewRect();
    CRect barRect;
    f.bar.GetWindowRect(&barRect);
    // A docked bar is a child of one of the frame's dock bars, not of the frame, so the parent's
    // id tells the side.
    ASSERT_EQ(f.bar.GetParent()->GetDlgCtrlID(), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(barRect.Height(), 22 + 4); // buttons and borders
    EXPECT_EQ(view.top, barRect.Height());
    EXPECT_EQ(view.bottom, client.bottom);
    EXPECT_EQ(view.Width(), client.Width());
    EXPECT_FALSE(f.bar.IsFloating());

    // Floating: the view gets the whole client area; the bar lives in a
    // tool window of its own, titled by the bar.
    f.frame->FloatControlBar(&f.bar, CPoint(600, 100));
    PumpDocking();
    EXPECT_TRUE(f.bar.IsFloating());
    EXPECT_EQ(f.ViewRect(), client);
    CWnd* dock = f.bar.GetParent();
    ASSERT_EQ(dock->GetDlgCtrlID(), AFX_IDW_DOCKBAR_FLOAT);
    // A floating bar sits two levels deep: the bar in a dock bar, and that in the small frame
    // window.
    CWnd* mini = dock->GetParent();
    // The handle is copied because the small frame is destroyed when the bar docks again, and the
    // CWnd pointer may not be used then.
    HWND miniHwnd = mini->m_hWnd;
    EXPECT_TRUE(mini->IsWindowVisible());
    CString title;
    mini->GetWindowText(title);
    EXPECT_STREQ(title, "Tools");
    CRect miniClient;
    mini->GetClientRect(&miniClient);
    // Three buttons take 69 and the separator 6; with the last two terms the client width is 79.
    EXPECT_EQ(miniClient.Width(), 23 * 3 + 6 + 2 + 2);

    // Docked on the left it stands upright.
    f.frame->DockControlBar(&f.bar, AFX_IDW_DOCKBAR_LEFT);
    PumpDocking();
    // The small frame held only this bar, so it must not outlive the docking.
    EXPECT_FALSE(::IsWindow(miniHwnd));
    EXPECT_FALSE(f.bar.IsFloating());
    f.bar.GetWindowRect(&barRect);
    EXPECT_GT(barRect.Height(), barRect.Width());
    EXPECT_EQ(f.ViewRect().left, barRect.Width());
    EXPECT_EQ(f.ViewRect().top, 0);

    // A double click on the free part floats it again; on the caption of the
    // floating frame it docks back where it was.
    CRect r;
    f.bar.GetClientRect(&r);
    // The point is in the middle across and two pixels above the lower edge, clear of the buttons.
    f.bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(r.Width() / 2, r.bottom - 2));
    PumpDocking();
    EXPECT_TRUE(f.bar.IsFloating());
    // Two parents up is the small frame. The bar must return to the left side, its last place, and
    // not to the top where it began.
    f.bar.GetParent()->GetParent()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    PumpDocking();
    EXPECT_FALSE(f.bar.IsFloating());
    EXPECT_EQ(f.bar.GetParent()->GetDlgCtrlID(), AFX_IDW_DOCKBAR_LEFT);
}

/// A frame that counts the clicks of button 102.
class CClickFrame : public CFrameWnd
{
    DECLARE_MESSAGE_MAP()
public:
    void OnButton() { ++clicks; }
    int clicks = 0;
};

BEGIN_MESSAGE_MAP(CClickFrame, CFrameWnd)
ON_COMMAND(102, OnButton)
END_MESSAGE_MAP()

/// Presses and releases the first mouse button on button `index` of the bar,
/// as the mouse does.
void ClickButton(CToolBar& bar, int index)
{
    RECT r{};
    // A failed assertion here leaves only this helper, not the calling test; the caller then fails
    // on its click count.
    ASSERT_TRUE(bar.SendMessage(TB_GETITEMRECT, WPARAM(index), LPARAM(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The button sends its command on release, and only if the press was on it too, so both
    // messages use the same point, in the bar's client coordinates.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    bar.SendMessage(WM_LBUTTONUP, 0, at);
}

TEST(MfcToolBar, AClickOnADockedOrFloatingBarReachesTheFrame)
{
    auto* frame = new CClickFrame;
    DockFrame f(frame);
    ClickButton(f.bar, 2);
    EXPECT_EQ(frame->clicks, 1);
    // Now the bar's parents lead to the small frame first, and the command must still reach the
    // main frame. The count rises from 1 to 2.
    f.frame->FloatControlBar(&f.bar, CPoint(600, 100));
    PumpDocking();
    ASSERT_TRUE(f.bar.IsFloating());
    ClickButton(f.bar, 2);
    EXPECT_EQ(frame->clicks, 2);
}

// Holds the id of the last tip request; -1 means none has come.
int gTipId = -1;

class CTipBar : public CToolBar
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL OnTip(UINT, NMHDR* hdr, LRESULT* result)
    {
        // The notification header is the first member of the tip structure, so the pointer can be
        // converted back to it.
        auto* tt = reinterpret_cast<TOOLTIPTEXTA*>(hdr);
        gTipId = int(hdr->idFrom);
        std::snprintf(tt->szText, sizeof tt->szText, "Command %d", gTipId);
        *result = 0;
        // TRUE ends the routing; FALSE would pass the notification on to further handlers.
        return TRUE;
    }
};

// Tool tip notifications arrive with control id 0 whatever the button, so the entry is for 0 and
// the handler takes the command from idFrom.
BEGIN_MESSAGE_MAP(CTipBar, CToolBar)
ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnTip)
END_MESSAGE_MAP()

TEST(MfcToolBar, ButtonTipsComeFromTheBarsHitTest)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(
        frame->Create(nullptr, "Tips", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350)));
    CTipBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    const UINT ids[] = {201, 202};
    bar.SetButtons(ids, 2);
    // This bar is not docked, so the frame's own layout puts it in place. That must be done before
    // button positions are turned into screen points.
    frame->RecalcLayout();
    PumpDocking();
    CRect second;
    bar.GetItemRect(1, &second);
    // The hit test takes client coordinates and answers with the command id, not the index. The
    // null is for tool details, which are not wanted here.
    EXPECT_EQ(bar.OnToolHitTest(second.CenterPoint(), nullptr), 202);
    CPoint p = second.CenterPoint();
    bar.ClientToScreen(&p);
    gTipId = -1;
    MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
    HWND tip = nullptr;
    // The tip is a top-level window and no child of the frame, so the search runs over the
    // desktop's children. The handle found is kept in tip for the text check.
    auto visibleTip = [&]
    {
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        {
            char cls[64] = {};
            GetClassNameA(w, cls, sizeof cls);
            if (std::string(cls) == TOOLTIPS_CLASS && IsWindowVisible(w))
                tip = w;
        }
        return tip != nullptr;
    };
    // The tip shows after a delay, so emptying the queue once would not be enough.
    ASSERT_TRUE(wintest::PumpUntil(visibleTip, &PumpDocking));
    EXPECT_EQ(gTipId, 202);
    char text[64] = {};
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "Command 202");
    frame->DestroyWindow();
    PumpDocking();
}
} // namespace

namespace
{
/// A child that notes whether each layout pass would let it move.
class PlacingNotedWnd : public CWnd
{
public:
    // One entry per layout pass, in order: true for a pass that may move the window, false for a
    // query.
    std::vector<bool> placing;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZEPARENT)
        {
            // The handle is null when the parent only asks for the free area. Returning without
            // changing the rectangle means that this child claims no space.
            placing.push_back(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam)->hDWP != nullptr);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(MfcLayoutPass, APlacingPassCarriesAHandleAndAQueryNone)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Pass", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    PlacingNotedWnd bar;
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
    // The default mode moves the children, so this pass carries a handle. No child has the pane
    // id, so nothing takes up the rest.
    parent.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    CRect free;
    parent.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &free, nullptr, TRUE);
    EXPECT_EQ(bar.placing, (std::vector<bool>{true, false}));
    // The child claimed nothing and the popup has no border, so the whole 300 by 200 area is free.
    EXPECT_EQ(free, CRect(0, 0, 300, 200));
    bar.DestroyWindow();
    parent.DestroyWindow();
}

TEST(MfcDialogBar, ATemplateBarHasTheTemplatesSizeAndControlsAndDocksAtTheTop)
{
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(
        frame->Create(nullptr, "Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350)));
    CWnd view;
    ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                            AFX_IDW_PANE_FIRST));
    CDialogBar missing;
    // No template has this id, so Create must report failure.
    EXPECT_FALSE(missing.Create(frame, 9999u, WS_CHILD | CBRS_TOP, 9999));

    CDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, IDD_BAR, WS_CHILD | WS_VISIBLE | CBRS_TOP, 12005));
    EXPECT_EQ(bar.GetDlgCtrlID(), 12005);
    EXPECT_EQ(bar.GetParent(), frame);
    EXPECT_TRUE(bar.GetStyle() & WS_CHILD);
    // The size is in dialog units, which depend on the dialog's font. The mapping therefore needs
    // the bar's window and can only follow Create.
    CRect units(0, 0, 101, 19);
    ::MapDialogRect(bar.m_hWnd, &units);
    EXPECT_EQ(bar.m_sizeDefault, units.Size());
    CWnd* combo = bar.GetDlgItem(IDC_BAR_COMBO);
    ASSERT_NE(combo, nullptr);
    // The template's controls belong to the bar, not the frame, so they move along when it docks.
    EXPECT_EQ(combo->GetParent(), &bar);

    frame->EnableDocking(CBRS_ALIGN_TOP);
    bar.EnableDocking(CBRS_ALIGN_TOP);
    frame->DockControlBar(&bar);
    PumpDocking();
    CRect client, barRect, viewRect;
    frame->GetClientRect(&client);
    bar.GetWindowRect(&barRect);
    frame->ScreenToClient(&barRect);
    view.GetWindowRect(&viewRect);
    frame->ScreenToClient(&viewRect);
    EXPECT_EQ(barRect.top, 0);
    EXPECT_EQ(barRect.Height(), units.Height());
    EXPECT_GE(viewRect.top, barRect.bottom) << "the view starts below the bar";
    EXPECT_EQ(viewRect.bottom, client.bottom);
    // The view and the bars are on the stack, so their windows go with the frame while the objects
    // still exist.
    frame->DestroyWindow();
    PumpDocking();
}
