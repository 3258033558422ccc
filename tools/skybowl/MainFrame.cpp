/*
 * Sizes the frame around the panorama picture and lets the user change two of the view's settings.
 * The settings live in the view: a dialog is seeded from it, and on OK the new value is stored
 * there, the view renders and fit_to_view() adjusts the window, in that order. On cancel the view
 * stays as it was. view() may return null, so its callers check it first.
 */
#include "tools/skybowl/MainFrame.h"

#include "gui/application/GStandAloneApp.h"
#include "platform/mfc/afxids.h"
#include "tools/skybowl/SkybowlResource.h"
#include "tools/skybowl/SkybowlView.h"

#include <cmath>
#include <numbers>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_COMMAND(ID_VIEW_ACTUAL, OnActualView)
ON_COMMAND(ID_EDIT_WINDOW_SIZE, OnWindowSize)
ON_COMMAND(ID_EDIT_RASTER_ANGLE, OnRasterAngle)
ON_COMMAND(ID_HELP_HINTS, OnHints)
END_MESSAGE_MAP()

namespace
{

/// "Window Size": the render size, 10 .. 800 by 10 .. 600.
class CWindowSizeDialog : public CDialog
{
public:
    explicit CWindowSizeDialog(CWnd* parent) : CDialog(IDD_WINDOW_SIZE, parent) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        // Each DDV check must directly follow the DDX transfer of its own field, since a failed
        // check sends the focus back to the control transferred last and keeps the dialog open.
        // DoModal() thus returns IDOK only with both values in range.
        DDX_Text(dx, IDC_X_SIZE, width);
        DDV_MinMaxInt(dx, width, 10, 800);
        DDX_Text(dx, IDC_Y_SIZE, height);
        DDV_MinMaxInt(dx, height, 10, 600);
    }
    int width = 0, height = 0;
};

/// "Set Raster Angle": the field of view in whole degrees, 0 .. 179.
class CRasterAngleDialog : public CDialog
{
public:
    explicit CRasterAngleDialog(CWnd* parent) : CDialog(IDD_RASTER_ANGLE, parent) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, IDC_RASTER_ANGLE, degrees);
        // At most 179 degrees keeps half the angle at 89.5, short of the 90 at which the tangent
        // in effective_field_of_view() has no finite value.
        DDV_MinMaxInt(dx, degrees, 0, 179);
    }
    int degrees = 0;
};
} // namespace

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    return GStandAloneApp::CreateFrameBars(*this, m_toolBar, m_statusBar, IDR_MAINFRAME) ? 0 : -1;
}

CSkybowlView* CMainFrame::view() const
{
    // Before the first update the view is not yet the active one.
    if (auto* active = dynamic_cast<CSkybowlView*>(GetActiveView()))
        return active;
    return dynamic_cast<CSkybowlView*>(GetDlgItem(AFX_IDW_PANE_FIRST));
}

void CMainFrame::OnSetFocus(CWnd*)
{
    if (CSkybowlView* sky = view(); sky && sky->m_hWnd)
        sky->SetFocus();
}

void CMainFrame::fit_to_view()
{
    CSkybowlView* sky = view();
    if (!sky || !sky->m_hWnd)
        return;
    // The view's size as the bars leave it now.
    RecalcLayout();
    CRect client, window;
    sky->GetClientRect(&client);
    GetWindowRect(&window);
    // Window minus client is the space taken by borders and bars, which the resize keeps. A 340 x
    // 290 window around a 320 x 200 view becomes 660 x 490 for a 640 x 400 picture.
    SetWindowPos(nullptr, 0, 0, window.Width() + sky->render_width() - client.Width(),
                 window.Height() + sky->render_height() - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
}

void CMainFrame::OnActualView()
{
    fit_to_view();
}

void CMainFrame::OnWindowSize()
{
    CSkybowlView* sky = view();
    if (!sky)
        return;
    CWindowSizeDialog dialog(this);
    dialog.width = sky->render_width();
    dialog.height = sky->render_height();
    if (dialog.DoModal() != IDOK)
        return;
    sky->set_render_size(dialog.width, dialog.height);
    sky->render();
    fit_to_view();
}

void CMainFrame::OnRasterAngle()
{
    CSkybowlView* sky = view();
    if (!sky)
        return;
    CRasterAngleDialog dialog(this);
    dialog.degrees = int(sky->field_of_view() * 180 / std::numbers::pi);
    if (dialog.DoModal() != IDOK)
        return;
    sky->set_field_of_view(float(dialog.degrees * std::numbers::pi / 180));
    sky->render();
    fit_to_view();
}

void CMainFrame::OnHints()
{
    CDialog(IDD_HINTS, this).DoModal();
}
