// Skybowl's main frame: the view, a tool bar and the status bar; it fits
// itself to the view's render size.
#pragma once

#include "platform/mfc/afxext.h"

class CSkybowlView;

class CMainFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)
    DECLARE_MESSAGE_MAP()
public:
    /// Resizes the frame, without moving it, so that the view's client area
    /// is the render size.
    void fit_to_view();
    CSkybowlView* view() const;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    /// The keys go to the view.
    void OnSetFocus(CWnd* old);
    void OnActualView();
    void OnWindowSize();
    void OnRasterAngle();
    void OnHints();

    CToolBar m_toolBar;
    CStatusBar m_statusBar;
};
