// Rasterlook's main frame: the view, a tool bar and the status bar.
#pragma once

#include "platform/mfc/afxext.h"

class CRasterlookView;

class CMainFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)
    DECLARE_MESSAGE_MAP()
public:
    CRasterlookView* view() const;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSetFocus(CWnd* old);

    CToolBar m_toolBar;
    CStatusBar m_statusBar;
};
