// Marks in a tree with several top-level items: walks, mark lists, Ctrl and
// Shift clicks, and caret moves that keep the marks.
#include "gui/dialogs/GTreeCtrl.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

namespace
{
struct TreeFixture : ::testing::Test
{
    CWnd host;
    GTreeCtrl tree;
    // In display order the rows are a, a1, a2, b, b1, c, with three roots; range clicks and the
    // string from Marks() both follow this order.
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, b = nullptr, b1 = nullptr, c = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                  nullptr, nullptr));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                                CRect(0, 0, 280, 280), &host, 7));
        a = tree.InsertItem("a");
        a1 = tree.InsertItem("a1", a);
        a2 = tree.InsertItem("a2", a);
        b = tree.InsertItem("b");
        b1 = tree.InsertItem("b1", b);
        c = tree.InsertItem("c");
        // Every row must be expanded, because GetItemRect fails for an item under a collapsed
        // parent and Click needs the rectangle.
        tree.expand_all();
        tree.allow_mark(true);
    }
    void TearDown() override
    {
        tree.DestroyWindow();
        host.DestroyWindow();
    }
    void Click(HTREEITEM item, UINT keys)
    {
        CRect r;
        // TRUE asks for the rectangle of the text alone, so the click lands on the label and not
        // on the expand button or the indent.
        ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
        CPoint p = r.CenterPoint();
        // Ctrl and Shift travel in the message's key flags; the real keyboard state is not
        // changed.
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
        tree.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
    }
    // One digit for each item in display order, 1 for marked: "010100" means a1 and b.
    std::string Marks()
    {
        std::string s;
        for (HTREEITEM i : {a, a1, a2, b, b1, c})
            s += tree.item_marked(i) ? '1' : '0';
        return s;
    }
};

TEST_F(TreeFixture, MarksReachEveryTopLevelItem)
{
    EXPECT_EQ(tree.get_marked_item(), nullptr);
    EXPECT_EQ(tree.get_marked_count(), 0);
    tree.mark_all(true);
    EXPECT_EQ(Marks(), "111111");
    EXPECT_EQ(tree.get_marked_count(), 6);
    TGSortedVector<HTREEITEM> all;
    tree.get_items(all);
    EXPECT_EQ(all.count(), 6);

    TGSortedVector<HTREEITEM> some;
    some.insert(b1);
    some.insert(c);
    // The given set replaces the marks instead of adding to them: all six were marked before, and
    // only b1 and c are afterwards. An empty set, as further down, clears everything.
    tree.set_marked_items(some);
    EXPECT_EQ(Marks(), "000011");
    EXPECT_EQ(tree.get_marked_item(), b1);
    TGSortedVector<HTREEITEM> got;
    tree.get_marked_items(got);
    EXPECT_EQ(got.count(), 2);
    // find gives an index, so zero or more means that c is in the list.
    EXPECT_GE(got.find(c), 0);

    tree.invert_all_marks();
    EXPECT_EQ(Marks(), "111100");
    tree.set_marked_items(TGSortedVector<HTREEITEM>());
    EXPECT_EQ(Marks(), "000000");

    // The walk stops where the visitor says so, in any root.
    HTREEITEM stop = tree.traverse_tree(
        [](GTreeCtrl& t, HTREEITEM i, void*) { return t.GetItemText(i) != "b1"; }, nullptr);
    EXPECT_EQ(stop, b1);
}

TEST_F(TreeFixture, ClicksMarkOneToggleOrRange)
{
    Click(a1, 0);
    EXPECT_EQ(tree.GetSelectedItem(), a1);
    EXPECT_EQ(Marks(), "010000");
    Click(b, MK_CONTROL);
    EXPECT_EQ(Marks(), "010100");
    EXPECT_EQ(tree.GetSelectedItem(), a1); // the caret stays
    // Ctrl toggles a single row, so a1 loses its mark and b keeps its own. The caret is still on
    // a1, from where the Shift click below starts.
    Click(a1, MK_CONTROL);
    EXPECT_EQ(Marks(), "000100");
    // Shift: the rows between the caret (a1) and c, across the roots.
    Click(c, MK_SHIFT);
    EXPECT_EQ(Marks(), "011111");
    Click(a, MK_CONTROL | MK_SHIFT);
    // Compared with the "011111" before, each of the six rows has changed its state, leaving a as
    // the only mark.
    EXPECT_EQ(Marks(), "100000");
    Click(b1, 0);
    EXPECT_EQ(Marks(), "000010");
}

TEST_F(TreeFixture, CaretMovesKeepMarksWhenAsked)
{
    tree.unmark_all_items_on_click(false);
    Click(a1, 0);
    Click(c, MK_CONTROL);
    // Recorded rather than written out, since the test is only about SelectItem leaving the marks
    // as they are, whatever the two clicks made of them.
    std::string before = Marks();
    tree.SelectItem(b1);
    EXPECT_EQ(tree.GetSelectedItem(), b1);
    EXPECT_EQ(Marks(), before);
}
} // namespace
