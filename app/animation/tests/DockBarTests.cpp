// Dock bars take their side's strip of what the bars before them leave of
// the frame, give it back once hidden or no longer taking space, and lay out
// their children only once their window is made; each paints a raised
// edge unless told not to.
#include "app/animation/GDockBar.h"

#include "platform/mfc/afxframe.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
/// A bar that counts its layouts.
class CountingDockBar : public GDockBar
{
public:
    using GDockBar::GDockBar;
    int layouts = 0;

protected:
    void Layout() override { ++layouts; }
};

/// The colour of a pixel of the window as it is composed.
uint32_t DockBarPixel(HWND window, int x, int y)
{
    MrvPaintPendingWindows();
    HBITMAP shot = MrvCaptureWindow(window);
    DIBSECTION ds{};
    uint32_t colour = 0xFFFFFFFFu;
    if (shot && GetObject(shot, sizeof ds, &ds) && ds.dsBm.bmBitsPixel == 32 &&
        x < ds.dsBm.bmWidth && y < ds.dsBm.bmHeight)
    {
        const auto* p = static_cast<const unsigned char*>(ds.dsBm.bmBits) +
                        size_t(y) * ds.dsBm.bmWidthBytes + size_t(x) * 4;
        colour = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    if (shot)
        DeleteObject(shot);
    return colour;
}

CRect DockBarRectIn(CWnd& frame, CWnd& child)
{
    CRect r;
    child.GetWindowRect(&r);
    frame.ScreenToClient(&r);
    return r;
}
} // namespace

TEST(DockBars, StripsFollowTheChainAndHiddenBarsGiveTheirRoomBack)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CRect client;
    frame->GetClientRect(&client);
    CountingDockBar left(GDockBar::Left, 100), bottom(GDockBar::Bottom, 40);
    ASSERT_TRUE(left.Create(frame, 1));
    // The size the window is made with lays out nothing.
    EXPECT_EQ(left.layouts, 0);
    ASSERT_TRUE(bottom.Create(frame, 2, &left));
    frame->RecalcLayout();
    EXPECT_GT(left.layouts, 0);
    EXPECT_EQ(DockBarRectIn(*frame, left), CRect(0, 0, 100, client.bottom));
    EXPECT_EQ(DockBarRectIn(*frame, bottom),
              CRect(100, client.bottom - 40, client.right, client.bottom));

    // Hidden, or not taking space, the left bar's strip goes to the next.
    left.ShowWindow(SW_HIDE);
    frame->RecalcLayout();
    EXPECT_EQ(DockBarRectIn(*frame, bottom),
              CRect(0, client.bottom - 40, client.right, client.bottom));
    left.ShowWindow(SW_SHOW);
    left.setTakesSpace(false);
    frame->RecalcLayout();
    EXPECT_EQ(DockBarRectIn(*frame, bottom).left, 0);
    left.setTakesSpace(true);
    frame->RecalcLayout();
    EXPECT_EQ(DockBarRectIn(*frame, bottom).left, 100);

    // A raised edge: light left and top, shadow right and bottom.
    frame->ShowWindow(SW_SHOW);
    const HWND bar = left.GetSafeHwnd();
    EXPECT_EQ(DockBarPixel(bar, 0, 50), 0xFFFFFFu);
    EXPECT_EQ(DockBarPixel(bar, 50, 0), 0xFFFFFFu);
    EXPECT_EQ(DockBarPixel(bar, 99, 50), 0x808080u);
    EXPECT_EQ(DockBarPixel(bar, 50, 50), 0xC0C0C0u);
    left.setBorder(false);
    left.Invalidate();
    EXPECT_EQ(DockBarPixel(bar, 0, 50), 0xC0C0C0u);
    bottom.DestroyWindow();
    left.DestroyWindow();
    frame->DestroyWindow();
}
