// The container dialog: its child fills it and shows with it, the close box
// only hides both, the default placement inside the parent, the size it
// cannot be made smaller than, and wheel turns passed on to the child.
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"

#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <vector>

/// A child that notes the wheel turns it receives.
class WheelNotingChild : public CWnd
{
    DECLARE_DYNCREATE(WheelNotingChild)
public:
    std::vector<std::pair<WPARAM, LPARAM>> wheels;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEWHEEL)
            wheels.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(WheelNotingChild, CWnd)

namespace
{
/// A borderless parent at the screen's origin whose client area is
/// 1010 x 555, and the library's container in it.
struct Container : ::testing::Test
{
    Container()
    {
        EXPECT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 1010, 555,
                                    nullptr, nullptr));
        EXPECT_TRUE(dialog.Create(IDD_CONTAINER_LIBRARY, nullptr, RUNTIME_CLASS(WheelNotingChild),
                                  &parent));
    }
    ~Container() override
    {
        dialog.DestroyWindow();
        parent.DestroyWindow();
    }
    WheelNotingChild* Child() { return dynamic_cast<WheelNotingChild*>(dialog.GetChild()); }
    static bool Shown(CWnd* w) { return w && (w->GetStyle() & WS_VISIBLE); }

    CWnd parent;
    GContainerDialog dialog;
};
} // namespace

TEST_F(Container, TheCloseBoxOnlyHidesAndActivateBringsTheChildBack)
{
    WheelNotingChild* child = Child();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(dialog.IsChildClient());
    EXPECT_FALSE(Shown(&dialog) || Shown(child)) << "made hidden";
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_STREQ(LPCSTR(caption), "Library");

    dialog.Activate(true);
    EXPECT_TRUE(Shown(&dialog) && Shown(child));
    CRect client, placed;
    dialog.GetClientRect(&client);
    child->GetWindowRect(&placed);
    dialog.ScreenToClient(&placed);
    EXPECT_EQ(placed, client);

    dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
    EXPECT_FALSE(Shown(&dialog) || Shown(child));
    dialog.Activate(true);
    EXPECT_EQ(dialog.GetChild(), child);
    EXPECT_TRUE(Shown(&dialog) && Shown(child));

    // A resize keeps the child over the whole client area.
    dialog.SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);
    dialog.GetClientRect(&client);
    child->GetWindowRect(&placed);
    dialog.ScreenToClient(&placed);
    EXPECT_EQ(placed, client);
}

TEST_F(Container, TheDefaultPlaceLiesInsideTheParent)
{
    const struct
    {
        CRect parentClient, expected;
    } cases[] = {
        // W = 400, H = 500: from (40, 50), 320 x 400.
        {CRect(0, 0, 1010, 555), CRect(40, 50, 360, 450)},
        // Narrower than 410: W = 100; H = 245 gives y0 = 24 (truncated).
        {CRect(0, 0, 400, 300), CRect(10, 24, 90, 220)},
        // Low as well: H = 100.
        {CRect(0, 0, 300, 100), CRect(10, 10, 90, 90)},
        // The parent's origin shifts the place.
        {CRect(20, 30, 1030, 585), CRect(60, 80, 380, 480)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GContainerDialog::DefaultRect(c.parentClient), c.expected)
            << c.parentClient.Width() << " x " << c.parentClient.Height();

    dialog.SetDefaultPos();
    CRect placed;
    dialog.GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(40, 50, 360, 450));
}

TEST_F(Container, ItCannotShrinkBelowItsResourceAndPassesWheelTurnsToItsChild)
{
    CRect made;
    dialog.GetWindowRect(&made);
    MINMAXINFO info{};
    dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, made.Width());
    EXPECT_EQ(info.ptMinTrackSize.y, made.Height());

    // The child leaves the turn to its parent, which does not pass it on
    // again: the child sees it once.
    const WPARAM turn = MAKEWPARAM(MK_CONTROL, WORD(short(-240)));
    const LPARAM at = MAKELPARAM(123, 45);
    dialog.SendMessage(WM_MOUSEWHEEL, turn, at);
    ASSERT_EQ(Child()->wheels.size(), 1u);
    EXPECT_EQ(Child()->wheels[0].first, turn);
    EXPECT_EQ(Child()->wheels[0].second, at);
}

TEST(ContainerCreation, WithoutAChildClassNothingIsCarried)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    GContainerDialog dialog;
    EXPECT_FALSE(dialog.Create(IDD_CONTAINER_CURVE_EDITOR, nullptr,
                               static_cast<CRuntimeClass*>(nullptr), &parent));
    EXPECT_FALSE(dialog.IsChildClient());
    dialog.Activate(true); // nothing to show: it stays hidden
    EXPECT_FALSE(dialog.GetSafeHwnd() && (dialog.GetStyle() & WS_VISIBLE));
    dialog.DestroyWindow();
    parent.DestroyWindow();
}
