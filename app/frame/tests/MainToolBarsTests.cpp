// The main frame's own bars: the bottom bar's rows expanded and collapsed,
// its status lines registered with the message boxes and filled from
// another thread through message 1361, and the drag-scrolling of the top
// and left bars, which never passes either end, with the cursors of a bar
// that scrolls; the frame slider follows the animator bar while a
// rendering runs.
#include "app/frame/MainToolBars.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/gdi.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
CRect RectIn(CWnd& parent, CWnd& child)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

struct BottomBar : ::testing::Test
{
    BottomBar()
    {
        frame = new CFrameWnd;
        frame->Create(nullptr, "Bars");
        frame->SetWindowPos(nullptr, 0, 0, 1000, 500, SWP_NOZORDER);
        app.m_pMainWnd = frame;
        created = bar.CreateBar(frame);
        frame->RecalcLayout();
    }
    ~BottomBar() override
    {
        bar.DestroyWindow();
        // No longer the main window, it leaves the thread no quit message.
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
    }
    int Height()
    {
        CRect r;
        bar.GetWindowRect(&r);
        return r.Height();
    }
    bool Shown(CWnd& wnd) { return wnd.GetSafeHwnd() && (wnd.GetStyle() & WS_VISIBLE); }

    CWinApp app;
    CFrameWnd* frame = nullptr;
    GMainToolBarBottom bar;
    BOOL created = FALSE;
};
} // namespace

TEST_F(BottomBar, ExpandedItHasThreeRowsAndCollapsedOneWithTheMessageAndInformationLines)
{
    ASSERT_TRUE(created);
    // Three rows of 24 and both margins, and the bar's own pixel above.
    EXPECT_EQ(bar.getHeight(), 76);
    EXPECT_EQ(Height(), 77);
    EXPECT_TRUE(Shown(bar.getFrameSlider()));
    EXPECT_TRUE(Shown(bar.getAnimatorBar()));
    const int widths[] = {0, 0, 72, 72, 72, 96};
    CRect line1 = RectIn(bar, bar.getStatusLine(1));
    for (int line = 2; line < 6; ++line)
    {
        EXPECT_TRUE(Shown(bar.getStatusLine(line))) << line;
        CRect r = RectIn(bar, bar.getStatusLine(line));
        EXPECT_EQ(r.Width(), widths[line]) << line;
        EXPECT_EQ(r.top, line1.top) << line;
    }
    CRect line0 = RectIn(bar, bar.getStatusLine(0));
    CRect slider = RectIn(bar, bar.getFrameSlider());
    EXPECT_LT(slider.top, line1.top);
    EXPECT_LT(line1.top, line0.top);
    // The control panel sits in the bottom-right corner beside line 0; the
    // three rows leave the bar one spare pixel, so it lies a pixel lower.
    CRect panel = RectIn(bar, bar.getControlPanel());
    EXPECT_EQ(panel.right, bar.getInnerRect().right);
    EXPECT_EQ(panel.bottom, bar.getInnerRect().bottom);
    EXPECT_EQ(panel.top, line0.top + 1);
    EXPECT_LE(line0.right, panel.left);

    bar.set_expanded(false);
    EXPECT_FALSE(bar.is_expanded());
    EXPECT_EQ(Height(), 29);
    EXPECT_FALSE(Shown(bar.getFrameSlider()));
    EXPECT_FALSE(Shown(bar.getAnimatorBar()));
    for (int line = 2; line < 6; ++line)
        EXPECT_FALSE(Shown(bar.getStatusLine(line))) << line;
    line0 = RectIn(bar, bar.getStatusLine(0));
    line1 = RectIn(bar, bar.getStatusLine(1));
    panel = RectIn(bar, bar.getControlPanel());
    EXPECT_EQ(line0.top, line1.top);
    EXPECT_EQ(line0.left, bar.getInnerRect().left);
    EXPECT_LE(line0.right, line1.left);
    EXPECT_LE(line1.right, panel.left);
    EXPECT_LE(std::abs(line0.Width() - line1.Width()), 2);

    bar.set_expanded(true);
    EXPECT_EQ(Height(), 77);
    EXPECT_TRUE(Shown(bar.getFrameSlider()));
}

TEST_F(BottomBar, TheFrameSliderIsDisabledWhileARenderingRuns)
{
    ASSERT_TRUE(created);
    CAnimatorBar& animator = bar.getAnimatorBar();
    animator.idle();
    EXPECT_TRUE(bar.getFrameSlider().IsWindowEnabled());
    ViewPortSettings::SequentialRendering(true);
    animator.idle();
    EXPECT_FALSE(bar.getFrameSlider().IsWindowEnabled());
    ViewPortSettings::SequentialRendering(false);
    animator.idle();
    EXPECT_TRUE(bar.getFrameSlider().IsWindowEnabled());
}

TEST_F(BottomBar, StatusTextFromAnotherThreadReachesItsLineAndTheLinesAreReleasedAtTheEnd)
{
    ASSERT_TRUE(created);
    EXPECT_EQ(MsgBox::GetStatusBarOwner(), &bar);
    for (int line = 0; line < 6; ++line)
        EXPECT_EQ(MsgBox::GetInfoLine(MsgBox::InfoLineType(line)), &bar.getStatusLine(line));

    std::thread worker([] { MsgBox::PutInfo("%s", "from a worker"); });
    worker.join();
    // The line changes only on this thread, when message 1361 arrives.
    auto text = [&]()
    {
        char shown[128] = {};
        bar.getStatusLine(1).GetWindowText(shown, sizeof shown);
        return std::string(shown);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text() != "from a worker" && std::chrono::steady_clock::now() < deadline)
    {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
        std::this_thread::yield();
    }
    EXPECT_EQ(text(), "from a worker");

    bar.DestroyWindow();
    EXPECT_EQ(MsgBox::GetStatusBarOwner(), nullptr);
    for (int line = 0; line < 6; ++line)
        EXPECT_EQ(MsgBox::GetInfoLine(MsgBox::InfoLineType(line)), nullptr);
}

TEST(BarScrolling, TheOffsetNeverBecomesPositiveNorLetsTheEndPassTheInnerEnd)
{
    const struct
    {
        int offset, movement, inner, extent, allowed;
    } cases[] = {
        {0, -50, 100, 300, -50},   // towards the start, room enough
        {0, -250, 100, 300, -200}, // stops where the end meets the inner end
        {-200, -10, 100, 300, 0},  // already at the end
        {-50, 80, 100, 300, 50},   // towards the end: back to 0 at most
        {0, 20, 100, 300, 0},      {-30, 10, 100, 300, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllowedScroll(c.offset, c.movement, c.inner, c.extent), c.allowed)
            << c.offset << " " << c.movement;
}

namespace
{
/// The cursor shown, told by the hot spot of the two hands and the colour
/// of their pixel (8, 1), a finger of the open hand: "hover" (white),
/// "drag" (the closed hand: nothing there, black) or "other".
std::string CursorShown()
{
    ICONINFO info{};
    HCURSOR cursor = ::GetCursor();
    if (!cursor || !::GetIconInfo(cursor, &info))
        return "other";
    std::string kind = "other";
    if (info.xHotspot == 8 && info.yHotspot == 7 && info.hbmColor)
    {
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, info.hbmColor);
        const COLORREF finger = ::GetPixel(dc, 8, 1);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        kind = finger == RGB(255, 255, 255) ? "hover" : finger == RGB(0, 0, 0) ? "drag" : "other";
    }
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return kind;
}
} // namespace

TEST(BarScrolling, ABarThatScrollsShowsTheHoverCursorAndWhileDraggedTheDragCursor)
{
    const struct
    {
        int frameWidth;
        const char *over, *pressed, *released;
    } cases[] = {
        {1000, "other", "other", "other"}, // everything fits: the default cursor
        {20, "hover", "drag", "hover"},
    };
    CWinApp app;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frameWidth);
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Bars"));
        frame->SetWindowPos(nullptr, 0, 0, c.frameWidth, 300, SWP_NOZORDER);
        GMainToolBarTop bar;
        ASSERT_TRUE(bar.CreateBar(frame));
        frame->RecalcLayout();
        EXPECT_EQ(bar.isScrollable(), c.frameWidth < 100);
        HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
        auto hover = [&]
        {
            ::SetCursor(arrow);
            bar.SendMessage(WM_SETCURSOR, WPARAM(bar.GetSafeHwnd()),
                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        };
        hover();
        EXPECT_EQ(CursorShown(), c.over);
        ::SetCursor(arrow);
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(CursorShown(), c.pressed);
        EXPECT_EQ(bar.isDragging(), c.frameWidth < 100);
        ::SetCursor(arrow);
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        if (bar.isScrollable())
            EXPECT_EQ(CursorShown(), c.released);
        hover();
        EXPECT_EQ(CursorShown(), c.released);
        bar.DestroyWindow();
        frame->DestroyWindow();
    }
}
