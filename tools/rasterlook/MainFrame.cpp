#include "tools/rasterlook/MainFrame.h"

#include "platform/mfc/afxids.h"
#include "tools/rasterlook/RasterlookResource.h"
#include "tools/rasterlook/RasterlookView.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace
{
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
} // namespace

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT,
                            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_toolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_statusBar.Create(this) ||
        !m_statusBar.SetIndicators(kIndicators, int(sizeof kIndicators / sizeof kIndicators[0])))
        return -1;
    DragAcceptFiles(TRUE);
    return 0;
}

CRasterlookView* CMainFrame::view() const
{
    if (auto* active = dynamic_cast<CRasterlookView*>(GetActiveView()))
        return active;
    return dynamic_cast<CRasterlookView*>(GetDlgItem(AFX_IDW_PANE_FIRST));
}

void CMainFrame::OnSetFocus(CWnd*)
{
    if (CRasterlookView* v = view(); v && v->m_hWnd)
        v->SetFocus();
}
