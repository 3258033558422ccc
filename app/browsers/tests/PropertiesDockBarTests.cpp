// The property dock bar lays out the scene tree and the editor by its
// width: side by side when wide, one above the other in the splitter when
// narrower than the editor and a margin; the splitter shares a growth of
// its height between its rows while the editor row has room to spare; a
// bar without width or height keeps its layout.
#include "app/browsers/PropertiesDockBar.h"
#include "app/commands/tests/CommandTestScene.h"

#include <gtest/gtest.h>

using commandtest::SceneFixture;

namespace
{
struct DockBar : SceneFixture
{
    DockBar()
    {
        EXPECT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700,
                                   nullptr, nullptr));
        EXPECT_TRUE(bar.Create(&frame, 77));
        editorWidth = int(bar.get_editor_size().cx);
    }
    ~DockBar() override
    {
        bar.DestroyWindow();
        frame.DestroyWindow();
    }
    void Size(int cx, int cy)
    {
        bar.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE);
    }
    static int WidthOf(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        return r.Width();
    }
    /// The window's rectangle in the bar's client coordinates.
    CRect InBar(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        bar.ScreenToClient(&r);
        return r;
    }
    int Row(int row)
    {
        int now = 0, least = 0;
        bar.splitter().GetRowInfo(row, now, least);
        return now;
    }

    CWnd frame;
    GPropertiesDockBar bar;
    int editorWidth = 0;
};
} // namespace

TEST_F(DockBar, NarrowStacksTheTreeOverTheEditorAndWideSetsThemSideBySide)
{
    EXPECT_EQ(PropertiesEditor::get_editor(), &bar.editor());
    EXPECT_EQ(GMainSceneTreeControl::Get(), &bar.tree_dialog().tree());
    const int inner = 2 * GDockBar::kBorder.cx;
    // Created narrow, stacked: the bar is as wide as the splitter.
    EXPECT_TRUE(bar.splitter().is_attached());
    EXPECT_EQ(bar.getThickness(), WidthOf(bar.splitter()) + inner);
    EXPECT_TRUE(bar.tree_dialog().GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(bar.editor().GetStyle() & WS_VISIBLE);

    Size(editorWidth + 300, 500);
    ASSERT_FALSE(bar.splitter().is_attached());
    EXPECT_EQ(bar.tree_dialog().GetParent(), &bar);
    EXPECT_EQ(bar.editor().GetParent(), &bar);
    EXPECT_FALSE(bar.splitter().IsWindowVisible());
    const CRect tree = InBar(bar.tree_dialog()), editor = InBar(bar.editor());
    EXPECT_EQ(editor.right, editorWidth + 300 - GDockBar::kBorder.cx);
    EXPECT_EQ(editor.left, editor.right - editorWidth - 4);
    EXPECT_EQ(tree.left, GDockBar::kBorder.cx);
    EXPECT_EQ(tree.right, editor.left - 1);
    EXPECT_EQ(tree.top, editor.top);

    Size(editorWidth + 9, 500);
    ASSERT_TRUE(bar.splitter().is_attached());
    EXPECT_EQ(bar.tree_dialog().GetParent(), &bar.splitter());
    EXPECT_EQ(bar.editor().GetParent(), &bar.splitter());
    EXPECT_TRUE(bar.splitter().IsWindowVisible());
    EXPECT_LT(InBar(bar.tree_dialog()).bottom, InBar(bar.editor()).top);
}

TEST_F(DockBar, TheTreeRowTakesHalfAGrowthWhileTheEditorRowHasRoom)
{
    Size(editorWidth, 600);
    ASSERT_TRUE(bar.splitter().is_attached());
    ASSERT_GT(Row(1), bar.editor().get_height_withoutree());
    const int tree = Row(0), editor = Row(1);
    Size(editorWidth, 640);
    EXPECT_EQ(Row(0), tree + 20);
    EXPECT_EQ(Row(1), editor + 20);
}

TEST_F(DockBar, ABarWithoutWidthOrHeightKeepsItsLayout)
{
    Size(editorWidth + 300, 500);
    const CRect tree = InBar(bar.tree_dialog()), editor = InBar(bar.editor());
    for (SIZE s : {SIZE{0, 500}, SIZE{editorWidth, 0}})
    {
        Size(s.cx, s.cy);
        EXPECT_FALSE(bar.splitter().is_attached());
        EXPECT_EQ(bar.tree_dialog().GetParent(), &bar);
    }
    Size(editorWidth + 300, 500);
    EXPECT_EQ(InBar(bar.tree_dialog()), tree);
    EXPECT_EQ(InBar(bar.editor()), editor);
}
