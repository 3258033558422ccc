// The layout chooser: its preview shows a button over each pane of the
// chosen kind, the layout buttons mark the chosen kind, and OK with two
// panes that show the library says so and keeps the dialog open.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/frame/LayoutDialog.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

namespace
{
CRect PlaceIn(CWnd& dialog, CWnd& control)
{
    CRect r;
    control.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r;
}
} // namespace

TEST(LayoutDialog, PreviewFollowsTheKindAndOnlyOnePaneShowsTheLibrary)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    CLayoutDialog dialog;
    ASSERT_TRUE(dialog.Create(g_hAppModule, unsigned(IDD_LAYOUT), nullptr));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_FALSE(dialog.m_preview.IsRectEmpty());

    struct Row
    {
        int button; ///< the layout button clicked
        int shown;  ///< view-type buttons shown
    } rows[] = {{0, 1}, {13, 4}, {5, 3}, {3, 2}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.button);
        dialog.SendMessage(WM_COMMAND,
                           MAKEWPARAM(CLayoutDialog::LayoutButtonId(row.button), BN_CLICKED), 0);
        EXPECT_EQ(dialog.m_layout.kind, row.button);
        RECT panes[LayoutStruct::kMaxPanes] = {};
        LayoutStruct::get_pane_rects(row.button, dialog.m_preview, panes);
        for (int i = 0; i < CLayoutDialog::kViewTypeButtons; ++i)
        {
            ViewTypeButton& b = dialog.m_viewTypeButtons[i];
            EXPECT_EQ(b.IsWindowVisible() != FALSE, i < row.shown) << i;
            if (i < row.shown)
                EXPECT_EQ(PlaceIn(dialog, b), CRect(panes[i])) << i;
        }
        for (int k = 0; k < LayoutStruct::kKinds; ++k)
            EXPECT_EQ(dialog.m_layoutButtons[k].selected, k == row.button) << k;
    }

    // Quad with the library in two panes: refused, the dialog stays.
    dialog.select_layout(13);
    dialog.m_viewTypeButtons[1].view().set(GFrameViewType::Library, 0);
    dialog.m_viewTypeButtons[3].view().set(GFrameViewType::Library, 0);
    dialog.CheckDlgButton(IDC_LAYOUT_TRACK_EDITOR, BST_CHECKED);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Only one Library window can present in Layout.");
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd) && dialog.IsWindowVisible());
    EXPECT_EQ(dialog.m_trackEditor, 0);
    // With the library in a pane the kind does not use, OK is taken.
    dialog.select_layout(1);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(dialog.m_layout.panes[1].kind(), GFrameViewType::Library);
    EXPECT_EQ(dialog.m_trackEditor, 1);
    if (::IsWindow(dialog.m_hWnd))
        dialog.DestroyWindow();
}
