// The property dock bar lays out the scene tree and the editor by its
// width: side by side from the editor's width W plus 10, one above the
// other in the splitter below that; the splitter shares a growth of its
// height between its rows while the editor row has room to spare and
// shows the split where it was once the height comes back; a bar
// minimised, without width or height, or laid out again at its size keeps
// its children where they are.
#include "app/browsers/PropertiesDockBar.h"
#include "app/commands/tests/CommandTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// The windows told of a move while the hook is set.
std::vector<HWND>* gPropertiesMovedWindows = nullptr;

LRESULT CALLBACK NotePropertiesMoves(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code >= 0 && sent && sent->message == WM_WINDOWPOSCHANGING && gPropertiesMovedWindows)
        gPropertiesMovedWindows->push_back(sent->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct DockBar : SceneFixture
{
    DockBar()
    {
        EXPECT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700,
                                   nullptr, nullptr));
        EXPECT_TRUE(bar.CreateBar(&frame, nullptr));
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
    /// The windows told of a move while `step` runs.
    template <class Step> static std::vector<HWND> Moved(Step step)
    {
        std::vector<HWND> moved;
        gPropertiesMovedWindows = &moved;
        HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, NotePropertiesMoves, nullptr, 0);
        EXPECT_NE(hook, nullptr);
        step();
        if (hook)
            UnhookWindowsHookEx(hook);
        gPropertiesMovedWindows = nullptr;
        return moved;
    }
    static bool Holds(const std::vector<HWND>& windows, CWnd& w)
    {
        return std::find(windows.begin(), windows.end(), w.GetSafeHwnd()) != windows.end();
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
    // The bar is a dock bar by class, with none of its own.
    EXPECT_STREQ(bar.GetRuntimeClass()->m_lpszClassName, "GDockBar");
    // Created narrow, stacked: the bar is as wide as the splitter was made
    // and both margins (2, 2) and takes one pixel more at the frame's
    // right; the splitter then fills it less the margins.
    EXPECT_EQ(bar.getMargin().cx, 2);
    EXPECT_TRUE(bar.splitter().is_attached());
    EXPECT_EQ(WidthOf(bar), bar.getWidth() + 1);
    EXPECT_EQ(WidthOf(bar.splitter()), WidthOf(bar) - 4);
    EXPECT_TRUE(bar.tree_dialog().GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(bar.editor().GetStyle() & WS_VISIBLE);

    // In 0,0 to W + 200, 600 the editor takes 194, 2 to W + 198, 598 and
    // the tree 2, 2 to 193, 598, a pixel apart.
    Size(editorWidth + 200, 600);
    ASSERT_FALSE(bar.splitter().is_attached());
    EXPECT_EQ(bar.tree_dialog().GetParent(), &bar);
    EXPECT_EQ(bar.editor().GetParent(), &bar);
    EXPECT_FALSE(bar.splitter().IsWindowVisible());
    EXPECT_EQ(InBar(bar.editor()), CRect(194, 2, editorWidth + 198, 598));
    EXPECT_EQ(InBar(bar.tree_dialog()), CRect(2, 2, 193, 598));
    // A second pass at that size moves neither; a changed size moves the
    // editor (so the hook sees moves).
    const std::vector<HWND> again =
        Moved([&] { bar.LayoutBar(SIZE_RESTORED, editorWidth + 200, 600); });
    EXPECT_FALSE(Holds(again, bar.editor()));
    EXPECT_FALSE(Holds(again, bar.tree_dialog()));
    EXPECT_TRUE(Holds(Moved([&] { Size(editorWidth + 201, 600); }), bar.editor()));

    // Stacked below W + 10, side by side from there.
    for (const auto& [cx, stacked] :
         {std::pair{editorWidth + 9, true}, std::pair{editorWidth + 10, false}})
    {
        SCOPED_TRACE(cx - editorWidth);
        Size(cx, 500);
        ASSERT_EQ(bar.splitter().is_attached(), stacked);
        EXPECT_EQ(bar.splitter().IsWindowVisible(), stacked);
        CWnd* home = stacked ? static_cast<CWnd*>(&bar.splitter()) : &bar;
        EXPECT_EQ(bar.tree_dialog().GetParent(), home);
        EXPECT_EQ(bar.editor().GetParent(), home);
    }
    Size(editorWidth + 9, 500);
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

// A window restored small and maximised again, or through any sizes back
// to its own: the split is where it was, and where the person moved it.
TEST_F(DockBar, TheSplitComesBackWithTheHeight)
{
    Size(editorWidth, 700);
    const int tree = Row(0), editor = Row(1);
    ASSERT_GT(tree, 20);
    const std::vector<int> trips[] = {{150}, {250}, {250, 400}, {900}, {150, 900, 300}};
    for (const std::vector<int>& heights : trips)
    {
        SCOPED_TRACE(heights.front());
        for (const int cy : heights)
            Size(editorWidth, cy);
        Size(editorWidth, 700);
        EXPECT_EQ(Row(0), tree);
        EXPECT_EQ(Row(1), editor);
    }
    // Moved by the person, the split stays there through a round trip.
    bar.splitter().SetRowInfo(0, tree + 40, 0);
    bar.splitter().RecalcLayout();
    Size(editorWidth, 200);
    Size(editorWidth, 700);
    EXPECT_EQ(Row(0), tree + 40);
}

TEST_F(DockBar, AMinimisedBarOrOneWithoutWidthOrHeightKeepsItsLayout)
{
    Size(editorWidth + 300, 500);
    const CRect tree = InBar(bar.tree_dialog()), editor = InBar(bar.editor());
    const struct
    {
        UINT type;
        int cx, cy;
    } cases[] = {{SIZE_RESTORED, 0, 500},
                 {SIZE_RESTORED, editorWidth, 0},
                 {SIZE_MINIMIZED, editorWidth, 500}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cx);
        bar.LayoutBar(c.type, c.cx, c.cy);
        EXPECT_FALSE(bar.splitter().is_attached());
        EXPECT_EQ(bar.tree_dialog().GetParent(), &bar);
        EXPECT_EQ(InBar(bar.tree_dialog()), tree);
        EXPECT_EQ(InBar(bar.editor()), editor);
    }
}
