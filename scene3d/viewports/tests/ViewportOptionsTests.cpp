// The view-port options dialog on its template.
#include "scene3d/viewports/GViewportOptionsDialog.h"

#include "scene3d/module/Scene3DResource.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Reads a control's text as the window holds it and hands it back as std::string, so a failed
// EXPECT_EQ prints both texts.
std::string Text(CWnd& dialog, int id)
{
    CString t;
    dialog.GetDlgItemText(id, t);
    return std::string(LPCSTR(t));
}

TEST(ViewportOptions, TheDialogSetsTheStateAndTheCheckedResolution)
{
    WorldViewPort port;
    port.resize_viewport(GPoint(200, 150), false);
    port.draw_grid(false);
    GViewportOptionsDialog dialog(&port, nullptr);
    ASSERT_TRUE(dialog.Create(unsigned(IDD_VIEWPORT_OPTIONS), nullptr));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(Text(dialog, IDC_WVP_WIDTH), "200");
    EXPECT_EQ(Text(dialog, IDC_WVP_HEIGHT), "150");
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_WVP_DRAW_GRID), 0u);
    // The test never sets the axes, so this expects them to be on in a new port.
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_WVP_DRAW_AXES), 1u);

    // A width out of range keeps the dialog open and changes nothing.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    // Ticked before the refused OK as a probe: if the dialog applied its fields one by one before
    // checking them all, the port would already be disabled below.
    dialog.CheckDlgButton(IDC_WVP_DISABLED, 1);
    dialog.SetDlgItemText(IDC_WVP_WIDTH, "4");
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_FALSE(port.viewport_disabled());
    EXPECT_TRUE(dialog.IsWindowVisible());

    dialog.SetDlgItemText(IDC_WVP_WIDTH, "320");
    dialog.SetDlgItemText(IDC_WVP_HEIGHT, "20000");
    dialog.CheckDlgButton(IDC_WVP_DRAW_GRID, 1);
    dialog.SendMessage(WM_COMMAND, IDOK);
    // Still the one box from the refused width, so this OK raised none. The tick on
    // IDC_WVP_DISABLED is left from the first try and is applied only now.
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(port.viewport_disabled());
    EXPECT_TRUE(port.draw_grid());
    EXPECT_EQ(port.get_resolution(), GPoint(320, 20000));
    dialog.DestroyWindow();

    // A locked resolution stays, and its fields are disabled.
    port.lock_resolution(true);
    GViewportOptionsDialog locked(&port, nullptr);
    ASSERT_TRUE(locked.Create(unsigned(IDD_VIEWPORT_OPTIONS), nullptr));
    EXPECT_FALSE(locked.GetDlgItem(IDC_WVP_WIDTH)->IsWindowEnabled());
    // SetDlgItemText also writes to a disabled field, so 100 does reach the control, and the lock
    // has to keep the port at 320 by 20000.
    locked.SetDlgItemText(IDC_WVP_WIDTH, "100");
    locked.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(port.get_resolution(), GPoint(320, 20000));
    locked.DestroyWindow();
}
} // namespace
