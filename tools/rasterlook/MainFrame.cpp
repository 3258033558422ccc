/*
 * Adds the tool bar and status bar when the frame window is created, and passes keyboard focus on
 * to the view, which is looked up anew each time.
 */
#include "tools/rasterlook/MainFrame.h"

#include "gui/application/GStandAloneApp.h"
#include "platform/mfc/afxids.h"
#include "tools/rasterlook/RasterlookResource.h"
#include "tools/rasterlook/RasterlookView.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    return GStandAloneApp::CreateFrameBars(*this, m_toolBar, m_statusBar, IDR_MAINFRAME) ? 0 : -1;
}

CRasterlookView* CMainFrame::view() const
{
    if (auto* active = dynamic_cast<CRasterlookView*>(GetActiveView()))
        return active;
    // With no active view set, the window in the first pane is tried; the result is null if that
    // is missing or of another class.
    return dynamic_cast<CRasterlookView*>(GetDlgItem(AFX_IDW_PANE_FIRST));
}

void CMainFrame::OnSetFocus(CWnd*)
{
    if (CRasterlookView* v = view(); v && v->m_hWnd)
        v->SetFocus();
}
