/*
 * Gives a bar a strip along one edge of its parent and works out how much of the parent's client
 * area a chain of such bars leaves free. Both calculations start afresh from the parent's client
 * area and ask the owner first, so an owner must stay alive as long as bars point to it. CreateBar
 * makes the window at a provisional place and then moves it; later the frame's WM_SIZEPARENT pass
 * runs the same calculations. Child layout waits for m_created, which stays false while the window
 * is being made.
 */
#include "app/animation/GDockBar.h"

#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxgdi.h"

namespace
{
/// Where the window is made before the bar knows its rectangle.
const CRect kDockBarFirstRect(0, 0, 20, 20);
constexpr UINT kDockBarChildId = 1;
constexpr DWORD kDockBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
} // namespace

SIZE GDockBar::s_defaultCellSize{24, 24};
SIZE GDockBar::s_defaultMargin{2, 2};

IMPLEMENT_DYNCREATE(GDockBar, CWnd)

BEGIN_MESSAGE_MAP(GDockBar, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

GDockBar::GDockBar() : m_cellSize(s_defaultCellSize), m_margin(s_defaultMargin) {}

GDockBar::~GDockBar()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL GDockBar::CreateBar(CWnd* parent, GDockBar* owner, int flags, int width, int height)
{
    m_width = width;
    m_owner = owner;
    m_flags = flags;
    m_height = height;
    if (!Create(nullptr, "", kDockBarStyle, kDockBarFirstRect, parent, kDockBarChildId))
        return FALSE;
    CRect r;
    if (!CalcBarRect(r, parent))
        r = kDockBarFirstRect;
    MoveWindow(&r);
    // Needed even after the move: Windows sends WM_SIZE only when the size changes, so a bar that
    // keeps its first size would otherwise get no layout.
    LayoutBar(0, r.Width(), r.Height());
    return TRUE;
}

BOOL GDockBar::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, CCreateContext* context)
{
    if (!className)
        className =
            AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), HBRUSH(COLOR_BTNFACE + 1));
    m_created = CWnd::Create(className, windowName, style, rect, parent, id, context) != FALSE;
    return m_created;
}

bool GDockBar::ShrinkClientRect(CRect& rect, CWnd* parent) const
{
    if (m_owner)
    {
        // The recursion reaches the head of the chain first. In a client area 600 high, a top bar
        // of height 76 leaves top = 77, and a bar that it owns cuts its own strip from there.
        if (!m_owner->ShrinkClientRect(rect, parent))
            return false;
    }
    else if (parent && parent->GetSafeHwnd())
        parent->GetClientRect(&rect);
    else
        return false;
    // Tests the bar's own style bit, not IsWindowVisible, so a bar keeps its room while its parent
    // is still hidden.
    if (!m_docked || !GetSafeHwnd() || !(GetStyle() & WS_VISIBLE))
        return true;
    if (isVertical())
    {
        if (isFarSide())
            rect.right -= m_width + 1;
        else
            rect.left += m_width + 1;
    }
    else if (isFarSide())
        rect.bottom -= m_height + 1;
    else
        rect.top += m_height + 1;
    return true;
}

bool GDockBar::CalcBarRect(CRect& rect, CWnd* parent)
{
    // An undocked bar ignores its owner and is placed against the parent's whole client area.
    if (m_owner && m_docked)
    {
        if (!m_owner->ShrinkClientRect(rect, parent))
            return false;
    }
    else if (parent && parent->GetSafeHwnd())
        parent->GetClientRect(&rect);
    else
        return false;
    if (isVertical())
    {
        if (isFarSide())
            rect.left = rect.right - m_width - 1;
        else
            rect.right = rect.left + m_width + 1;
        m_height = int(rect.bottom - rect.top) - 1;
    }
    else
    {
        if (isFarSide())
            rect.top = rect.bottom - m_height - 1;
        else
            rect.bottom = rect.top + m_height + 1;
        m_width = int(rect.right - rect.left);
    }
    return true;
}

CRect GDockBar::getInnerRect() const
{
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(m_margin.cx, m_margin.cy);
    return r;
}

void GDockBar::LayoutBar(UINT, int, int) {}

void GDockBar::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_created)
        LayoutBar(type, cx, cy);
}

LRESULT GDockBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout || !m_docked || !(GetStyle() & WS_VISIBLE))
        return 0;
    CWnd* parent = GetParent();
    CRect free;
    // The rectangle is replaced, not reduced, so room claimed earlier in this pass by a window
    // outside the chain is lost; the chain's bars have to be asked first.
    if (ShrinkClientRect(free, parent))
        layout->rect = free;
    CRect bar;
    // Without hDWP the pass only asks for the free area, and nothing may move.
    if (layout->hDWP && CalcBarRect(bar, parent))
        SetWindowPos(nullptr, bar.left, bar.top, bar.Width(), bar.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void GDockBar::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    // The last column and row belong to the edge.
    r.right -= 1;
    r.bottom -= 1;
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    if (!m_border || r.Width() < 1 || r.Height() < 1)
        return;
    // A raised edge: light at the left and top, shadow at the right and
    // bottom.
    CPen light, dark;
    light.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    dark.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* old = dc.SelectObject(&light);
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.SelectObject(&dark);
    dc.MoveTo(r.right, r.top + 1);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left + 1, r.bottom);
    // The pens are destroyed before dc, and GDI does not delete a pen that is still selected.
    dc.SelectObject(old);
}

void GDockBar::PostNcDestroy()
{
    m_created = false;
    CWnd::PostNcDestroy();
}
