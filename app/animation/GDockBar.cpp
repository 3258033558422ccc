#include "app/animation/GDockBar.h"

#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxgdi.h"

GDockBar::GDockBar(Side side, int thickness) : m_side(side), m_thickness(thickness) {}

GDockBar::~GDockBar()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL GDockBar::Create(CWnd* parent, UINT id, GDockBar* previous)
{
    m_previous = previous;
    const char* className =
        AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), HBRUSH(COLOR_BTNFACE + 1));
    m_created = CreateEx(0, className, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                         parent ? parent->GetSafeHwnd() : nullptr, HMENU(UINT_PTR(id))) != FALSE;
    return m_created;
}

CRect GDockBar::getInnerRect() const
{
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(kBorder.cx, kBorder.cy);
    return r;
}

LRESULT GDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZEPARENT:
    {
        auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        if (!layout || !m_takesSpace || !(GetStyle() & WS_VISIBLE))
            return 0;
        RECT& free = layout->rect;
        RECT strip = free;
        switch (m_side)
        {
        case Top:
            strip.bottom = free.top + m_thickness;
            free.top = strip.bottom;
            break;
        case Left:
            strip.right = free.left + m_thickness;
            free.left = strip.right;
            break;
        case Bottom:
            strip.top = free.bottom - m_thickness;
            free.bottom = strip.top;
            break;
        case Right:
            strip.left = free.right - m_thickness;
            free.right = strip.left;
            break;
        }
        SetWindowPos(nullptr, strip.left, strip.top, strip.right - strip.left,
                     strip.bottom - strip.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
    {
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (m_created)
            Layout();
        return result;
    }
    case WM_PAINT:
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
        if (m_border && r.Width() > 1 && r.Height() > 1)
        {
            // A raised edge: light at the left and top, shadow at the right
            // and bottom.
            CPen light, dark;
            light.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            dark.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
            CPen* old = dc.SelectObject(&light);
            dc.MoveTo(r.left, r.bottom - 1);
            dc.LineTo(r.left, r.top);
            dc.LineTo(r.right - 1, r.top);
            dc.SelectObject(&dark);
            dc.MoveTo(r.right - 1, r.top + 1);
            dc.LineTo(r.right - 1, r.bottom - 1);
            dc.LineTo(r.left, r.bottom - 1);
            dc.SelectObject(old);
        }
        return 0;
    }
    case WM_NCDESTROY:
        m_created = false;
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
