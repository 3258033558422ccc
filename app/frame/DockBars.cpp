/*
 * Sends right clicks on the dock bars and floating frames to the tool-bar manager's menu, paints
 * the dock bar's non-client frame, and tells the manager when a floating frame is closed. The menu
 * is given screen coordinates: the client click is converted first, while the non-client click
 * already arrives in them.
 */
#include "app/frame/DockBars.h"

#include "app/frame/ToolBarManager.h"
#include "platform/mfc/afxgdi.h"

IMPLEMENT_DYNAMIC(GMfcDockBar, CDockBar)

BEGIN_MESSAGE_MAP(GMfcDockBar, CDockBar)
ON_WM_RBUTTONDOWN()
ON_WM_NCPAINT()
END_MESSAGE_MAP()

void GMfcDockBar::OnRButtonDown(UINT, CPoint point)
{
    ClientToScreen(&point);
    GToolBarManager::Get().CallPopUpMenu(this, point);
}

void GMfcDockBar::OnNcPaint()
{
    CRect client, window;
    GetClientRect(&client);
    ClientToScreen(&client);
    GetWindowRect(&window);
    // A window DC has its origin at the window's top left corner, so both rectangles are shifted
    // from screen coordinates to that origin.
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    // Only the frame around the client area is ours to paint.
    if (client.EqualRect(&window))
        return;
    CWindowDC dc(this);
    if (m_dwStyle & CBRS_BORDER_ANY)
    {
        const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
        dc.Draw3dRect(&window,
                      (m_dwStyle & CBRS_BORDER_3D) ? ::GetSysColor(COLOR_BTNHIGHLIGHT) : shadow,
                      shadow);
        window.DeflateRect(1, 1);
    }
    // These strips cover the frame without touching the client area. With a border, a 100 by 30
    // window and client (2,2,98,28), the top strip is (1,1,99,2) and the left one (1,2,2,28).
    const RECT strips[] = {{window.left, window.top, window.right, client.top},
                           {window.left, client.bottom, window.right, window.bottom},
                           {window.left, client.top, client.left, client.bottom},
                           {client.right, client.top, window.right, client.bottom}};
    for (const RECT& strip : strips)
        if (strip.right > strip.left && strip.bottom > strip.top)
            ::FillRect(dc.GetSafeHdc(), &strip, ::GetSysColorBrush(COLOR_BTNFACE));
    DrawBorders(dc.GetSafeHdc(), window);
}

IMPLEMENT_DYNCREATE(GMiniDockFrameWnd, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(GMiniDockFrameWnd, CMiniDockFrameWnd)
ON_WM_NCRBUTTONDOWN()
ON_WM_CLOSE()
END_MESSAGE_MAP()

void GMiniDockFrameWnd::OnNcRButtonDown(UINT, CPoint point)
{
    GToolBarManager::Get().CallPopUpMenu(this, point);
}

void GMiniDockFrameWnd::OnClose()
{
    // UpdateUI comes last so that the manager finds the frame already hidden.
    CMiniDockFrameWnd::OnClose();
    ShowWindow(SW_HIDE);
    GToolBarManager::Get().UpdateUI();
}
