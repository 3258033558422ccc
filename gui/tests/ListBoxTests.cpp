// The list box's horizontal extent follows its widest line; tab stops are
// kept in pixels of its font.
#include "gui/dialogs/GListBox.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A visible host window with the list box as its child. The box has no sorting style, so its lines
// stay where the tests put them.
struct ListFixture : ::testing::Test
{
    CWnd host;
    GListBox box;
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr));
        ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_HSCROLL | LBS_USETABSTOPS,
                               CRect(0, 0, 100, 150), &host, 3));
    }
    void TearDown() override
    {
        // The child is destroyed before the window that holds it.
        box.DestroyWindow();
        host.DestroyWindow();
    }
    // The extent the box should report for a line: its width in the box's font plus 6 pixels. A
    // box without a font is measured in the device context's default font.
    int Width(const char* text)
    {
        CClientDC dc(&box);
        CFont* old = box.GetFont() ? dc.SelectObject(box.GetFont()) : nullptr;
        int w = dc.GetTextExtent(text, int(strlen(text))).cx + 6;
        if (old)
            dc.SelectObject(old);
        return w;
    }
};

TEST_F(ListFixture, ExtentFollowsTheWidestLine)
{
    const char* shortText = "ab";
    const char* longText = "a much longer line of the list box";
    const char* middle = "middle line";
    box.AddString(shortText);
    EXPECT_EQ(box.GetHorizontalExtent(), Width(shortText));
    box.AddString(longText);
    box.InsertString(0, middle);
    EXPECT_EQ(box.GetHorizontalExtent(), Width(longText));
    // The lines are now middle, short, long, so index 2 removes the widest and the extent has to
    // shrink to the middle one.
    box.DeleteString(2);
    EXPECT_EQ(box.GetHorizontalExtent(), Width(middle));

    // Under the lock a wider line leaves the extent alone. Unlocking does not catch up either;
    // only UpdateHExtent measures again.
    box.LockHExtentUpdate();
    box.AddString(longText);
    EXPECT_EQ(box.GetHorizontalExtent(), Width(middle));
    box.UnlockHExtentUpdate();
    EXPECT_EQ(box.GetHorizontalExtent(), Width(middle));
    box.UpdateHExtent();
    EXPECT_EQ(box.GetHorizontalExtent(), Width(longText));
}

TEST_F(ListFixture, TabStopsInDialogUnits)
{
    int stops[] = {4, 40};
    ASSERT_TRUE(box.SetTabStops(2, stops));
    CClientDC dc(&box);
    if (box.GetFont())
        dc.SelectObject(box.GetFont());
    // The average letter width, rounded: if the 52 letters take 312 pixels, 312 / 26 = 12 and (12
    // + 1) / 2 = 6.
    int average =
        (dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52).cx / 26 + 1) /
        2;
    ASSERT_GT(average, 0);
    ASSERT_EQ(box.PixelTabStops().size(), 2u);
    // A dialog unit is a quarter of the average width, and the 2 rounds to the nearest pixel. With
    // an average of 6 the stops 4 and 40 become 6 and 60 pixels.
    EXPECT_EQ(box.PixelTabStops()[0], (average * 4 + 2) / 4);
    EXPECT_EQ(box.PixelTabStops()[1], (average * 40 + 2) / 4);
    // A tabbed line is measured with those stops: wider than its letters.
    box.AddString("a\tb");
    // The "b" starts at the first stop or a later one, so this is only a lower bound.
    EXPECT_GE(box.GetHorizontalExtent(), box.PixelTabStops()[0] + 6);
}
} // namespace
