// The check list box on the window layer, headless: its checks follow the
// lines as they are added and removed, a click on a box (or the space bar)
// changes an automatic check and tells the parent, and the boxes are drawn
// as buttons draw theirs.
#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr UINT kListId = 301;

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

/// A parent that reflects the drawing requests and records the check
/// notifications.
class Host : public CWnd
{
public:
    std::vector<int> changed; // the caret line at each notification

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == CLBN_CHKCHANGE && LOWORD(wParam) == kListId)
            changed.push_back(int(::SendMessageA(HWND(lParam), LB_GETCARETINDEX, 0, 0)));
        return CWnd::OnCommand(wParam, lParam);
    }
};

struct CheckList : ::testing::Test
{
    Host host;
    CCheckListBox list;
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200,
                                  nullptr, nullptr));
        ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(10, 10, 210, 150), &host, kListId));
        for (const char* line : {"one", "two", "three"})
            list.AddString(line);
        Pump();
    }
    void TearDown() override { host.DestroyWindow(); }

    std::vector<int> Checks()
    {
        std::vector<int> c;
        for (int i = 0; i < list.GetCount(); ++i)
            c.push_back(list.GetCheck(i));
        return c;
    }
    /// A click at (x, y) of the list's client area.
    void Click(int x, int y)
    {
        POINT p{x, y};
        ::ClientToScreen(list.m_hWnd, &p);
        MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, p.x, p.y, 0);
        MrvInjectMouse(WM_LBUTTONUP, p.x, p.y, 0);
        Pump();
    }
    /// The middle of line i's box, and a point of its text.
    POINT BoxOf(int i)
    {
        RECT r{};
        list.GetItemRect(i, &r);
        return POINT{r.left + 2 + 6, (r.top + r.bottom) / 2};
    }
    POINT TextOf(int i)
    {
        RECT r{};
        list.GetItemRect(i, &r);
        return POINT{r.left + 60, (r.top + r.bottom) / 2};
    }
    /// Dark pixels inside line i's box as the screen shows it.
    int MarkPixels(int i)
    {
        list.UpdateWindow();
        RECT r{};
        list.GetItemRect(i, &r);
        const int top = r.top + (r.bottom - r.top - 13) / 2;
        HDC screen = ::GetDC(nullptr);
        int dark = 0;
        for (int y = top + 3; y < top + 10; ++y)
            for (int x = r.left + 2 + 3; x < r.left + 2 + 10; ++x)
            {
                POINT p{x, y};
                ::ClientToScreen(list.m_hWnd, &p);
                const COLORREF c = ::GetPixel(screen, p.x, p.y);
                dark += GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
            }
        ::ReleaseDC(nullptr, screen);
        return dark;
    }
};

TEST_F(CheckList, ChecksFollowTheirLinesThroughInsertsAndDeletes)
{
    EXPECT_TRUE(list.GetStyle() & LBS_OWNERDRAWFIXED);
    EXPECT_TRUE(list.GetStyle() & LBS_HASSTRINGS);
    list.SetCheck(1, BST_CHECKED);
    EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0}));
    list.InsertString(0, "zero");
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 1, 0}));
    list.DeleteString(1);
    EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(list.GetCheck(7), 0); // no such line
    list.ResetContent();
    list.AddString("again");
    EXPECT_EQ(Checks(), (std::vector<int>{0}));
}

TEST_F(CheckList, AClickOnTheBoxOrTheSpaceBarChangesTheCheckAndTellsTheParent)
{
    const POINT box = BoxOf(1), text = TextOf(2);
    Click(box.x, box.y);
    EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(host.changed, std::vector<int>{1});
    Click(text.x, text.y); // selects, keeps the check
    EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(list.GetCurSel(), 2);
    MrvInjectKey(VK_SPACE, TRUE);
    MrvInjectKey(VK_SPACE, FALSE);
    Pump();
    EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(host.changed, (std::vector<int>{1, 2}));

    // A disabled line keeps its check.
    list.Enable(0, FALSE);
    EXPECT_FALSE(list.IsEnabled(0));
    const POINT first = BoxOf(0);
    Click(first.x, first.y);
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_EQ(host.changed.size(), 2u);
}

TEST_F(CheckList, ThreeStateBoxesCycleAndTwoStateOnesRefuseTheThird)
{
    list.SetCheck(0, BST_INDETERMINATE); // two states: checked
    EXPECT_EQ(list.GetCheck(0), BST_CHECKED);
    list.SetCheckStyle(BS_AUTO3STATE);
    const POINT box = BoxOf(1);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i)
    {
        Click(box.x, box.y);
        seen.push_back(list.GetCheck(1));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    list.SetCheckStyle(12345); // not a check style: kept
    EXPECT_EQ(list.GetCheckStyle(), UINT(BS_AUTO3STATE));
}

TEST_F(CheckList, CheckedBoxesShowTheMark)
{
    list.SetCheck(0, BST_CHECKED);
    EXPECT_GT(MarkPixels(0), 10);
    EXPECT_EQ(MarkPixels(1), 0);
}

TEST_F(CheckList, ASubclassedListGetsALineForEveryItemItHad)
{
    HWND plain = ::CreateWindowExA(
        0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 220, 10, 70,
        100, host.m_hWnd, HMENU(UINT_PTR(302)), nullptr, nullptr);
    for (const char* line : {"a", "b"})
        ::SendMessageA(plain, LB_ADDSTRING, 0, LPARAM(line));
    CCheckListBox later;
    ASSERT_TRUE(later.SubclassWindow(plain));
    later.SetCheck(1, BST_CHECKED);
    EXPECT_EQ(later.GetCheck(0), 0);
    EXPECT_EQ(later.GetCheck(1), 1);
    later.UnsubclassWindow();
}
} // namespace
