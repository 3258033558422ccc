/*
 * Replaces the frame of the MDI client window. SetBorderStyle stores the border and makes Windows
 * ask for the client area again; OnNcCalcSize then reserves BorderWidth pixels on each side and
 * OnNcPaint draws into exactly that strip, so the two must agree on the width.
 */
#include "app/frame/MDIClient.h"

#include "platform/mfc/afxgdi.h"

BEGIN_MESSAGE_MAP(GMRVMDIClient, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_MESSAGE(WM_MDIDESTROY, OnMDIDestroy)
END_MESSAGE_MAP()

GMRVMDIClient::GMRVMDIClient() = default;
GMRVMDIClient::~GMRVMDIClient() = default;

void GMRVMDIClient::SetBorderStyle(int type, bool thin, COLORREF colour)
{
    m_type = type;
    m_thin = thin;
    m_colour = colour;
    // Before the window exists the values are only stored. Afterwards SWP_FRAMECHANGED is what
    // makes Windows send WM_NCCALCSIZE although size and place stay the same.
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int GMRVMDIClient::BorderWidth() const
{
    if (m_type == SystemBorder || m_type == NoBorder)
        return 0;
    return m_thin ? 1 : 2;
}

void GMRVMDIClient::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params)
{
    if (m_type == SystemBorder)
    {
        CWnd::OnNcCalcSize(calcValidRects, params);
        return;
    }
    // rgrc[0] comes in as the window rectangle and goes out as the client area.
    const int b = BorderWidth();
    ::InflateRect(&params->rgrc[0], -b, -b);
}

void GMRVMDIClient::OnNcPaint()
{
    if (m_type == SystemBorder)
    {
        Default();
        return;
    }
    if (m_type == NoBorder)
        return;
    CWindowDC dc(this);
    CRect r;
    GetWindowRect(&r);
    // A window DC has its origin at the window's corner, not the screen's.
    r.OffsetRect(-r.left, -r.top);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW),
                   light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                   frame = ::GetSysColor(COLOR_WINDOWFRAME), face = ::GetSysColor(COLOR_BTNFACE);
    // The flat look is the default; sunken and raised replace the four colours.
    COLORREF outer[2] = {m_colour, m_colour}, inner[2] = {m_colour, m_colour};
    if (m_type == Sunken)
    {
        outer[0] = shadow, outer[1] = light, inner[0] = frame, inner[1] = face;
    }
    else if (m_type == Raised)
    {
        outer[0] = light, outer[1] = shadow, inner[0] = face, inner[1] = frame;
    }
    dc.Draw3dRect(&r, outer[0], outer[1]);
    if (!m_thin)
    {
        r.DeflateRect(1, 1);
        dc.Draw3dRect(&r, inner[0], inner[1]);
    }
}

LRESULT GMRVMDIClient::OnMDIDestroy(WPARAM wParam, LPARAM lParam)
{
    // The child goes out of sight first: the next one shows without a
    // flicker of it.
    if (HWND child = reinterpret_cast<HWND>(wParam))
        ::ShowWindow(child, SW_HIDE);
    // The default handling is what destroys the child.
    return Default();
}
