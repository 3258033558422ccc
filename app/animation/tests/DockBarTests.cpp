// Dock bars take their thickness and one pixel from what their owner chain
// leaves of the parent's client area, give it back once hidden or undocked
// at the next layout pass, lay out their children only once their window
// is made, and paint a raised edge unless told not to.
#include "app/animation/GDockBar.h"

#include "platform/mfc/afxext.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{
/// A bar that notes the sizes it is laid out at.
class NotingDockBar : public GDockBar
{
public:
    std::vector<SIZE> layouts;
    void LayoutBar(UINT, int cx, int cy) override { layouts.push_back(SIZE{cx, cy}); }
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

CRect DockBarRectIn(CWnd& parent, CWnd& child)
{
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

/// A borderless parent of 800 x 600 with a pane that takes what the bars
/// leave.
struct DockBarParent : ::testing::Test
{
    DockBarParent()
    {
        EXPECT_TRUE(
            parent.CreateEx(0, nullptr, "Bars", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr));
        EXPECT_TRUE(pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &parent,
                                AFX_IDW_PANE_FIRST));
    }
    ~DockBarParent() override
    {
        for (CWnd* w : std::initializer_list<CWnd*>{&far, &near, &pane, &parent})
            if (w->GetSafeHwnd())
                w->DestroyWindow();
    }
    CRect Pane()
    {
        parent.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
        return DockBarRectIn(parent, pane);
    }

    CWnd parent, pane;
    NotingDockBar near, far;
};
} // namespace

TEST_F(DockBarParent, AChainTakesEachBarAndAPixelAndGivesHiddenRoomBack)
{
    ASSERT_TRUE(near.CreateBar(&parent, nullptr, GDockBar::kLeft, 100, 0));
    ASSERT_TRUE(far.CreateBar(&parent, &near, GDockBar::kBottom, 0, 40));
    EXPECT_EQ(DockBarRectIn(parent, near), CRect(0, 0, 101, 600));
    EXPECT_EQ(DockBarRectIn(parent, far), CRect(101, 559, 800, 600));
    // The size along each bar follows its area.
    EXPECT_EQ(near.getHeight(), 599);
    EXPECT_EQ(far.getWidth(), 699);
    CRect left;
    ASSERT_TRUE(near.ShrinkClientRect(left, &parent));
    EXPECT_EQ(left, CRect(101, 0, 800, 600));
    ASSERT_TRUE(far.ShrinkClientRect(left, &parent));
    EXPECT_EQ(left, CRect(101, 0, 800, 559));
    EXPECT_EQ(Pane(), CRect(101, 0, 800, 559));

    // Hidden or undocked, the near bar's room goes back at the next pass.
    const struct
    {
        bool shown, docked;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        near.ShowWindow(c.shown ? SW_SHOW : SW_HIDE);
        near.setDocked(c.docked);
        EXPECT_EQ(Pane(), CRect(0, 0, 800, 559));
        EXPECT_EQ(DockBarRectIn(parent, far), CRect(0, 559, 800, 600));
        near.ShowWindow(SW_SHOW);
        near.setDocked(true);
        EXPECT_EQ(Pane(), CRect(101, 0, 800, 559));
        EXPECT_EQ(DockBarRectIn(parent, far), CRect(101, 559, 800, 600));
    }

    // The far and right sides: a right bar of 50 owned by the bottom bar.
    NotingDockBar right;
    ASSERT_TRUE(right.CreateBar(&parent, &far, GDockBar::kRight, 50, 0));
    EXPECT_EQ(DockBarRectIn(parent, right), CRect(749, 0, 800, 559));
    EXPECT_EQ(Pane(), CRect(101, 0, 749, 559));
    right.DestroyWindow();
}

TEST_F(DockBarParent, OnlyAMadeBarIsLaidOut)
{
    ASSERT_TRUE(near.CreateBar(&parent, nullptr, GDockBar::kTop, 0, 30));
    EXPECT_TRUE(near.isCreated());
    // The first rectangle the window is made with is never laid out; the
    // placed one is.
    ASSERT_FALSE(near.layouts.empty());
    for (SIZE s : near.layouts)
        EXPECT_FALSE(s.cx == 20 && s.cy == 20);
    EXPECT_EQ(near.layouts.back().cx, 800);
    EXPECT_EQ(near.layouts.back().cy, 31);
    near.DestroyWindow();
    EXPECT_FALSE(near.isCreated());
}

TEST_F(DockBarParent, ABarPaintsARaisedEdgeUnlessToldNot)
{
    EXPECT_EQ(near.getCellSize().cx, 24);
    EXPECT_EQ(near.getCellSize().cy, 24);
    ASSERT_TRUE(near.CreateBar(&parent, nullptr, GDockBar::kLeft, 99, 0));
    parent.ShowWindow(SW_SHOW);
    const HWND bar = near.GetSafeHwnd();
    // Light left and top, shadow right and bottom, the face between.
    EXPECT_EQ(DockBarPixel(bar, 0, 50), 0xFFFFFFu);
    EXPECT_EQ(DockBarPixel(bar, 50, 0), 0xFFFFFFu);
    EXPECT_EQ(DockBarPixel(bar, 99, 50), 0x808080u);
    EXPECT_EQ(DockBarPixel(bar, 50, 599), 0x808080u);
    EXPECT_EQ(DockBarPixel(bar, 50, 50), 0xC0C0C0u);
    near.setBorder(false);
    near.Invalidate();
    EXPECT_EQ(DockBarPixel(bar, 0, 50), 0xC0C0C0u);
    EXPECT_EQ(DockBarPixel(bar, 99, 50), 0xC0C0C0u);
}
