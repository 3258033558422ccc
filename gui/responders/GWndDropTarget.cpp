// Drop targets on any window.
#include "gui/responders/GWndDropTarget.h"

#include "platform/controls.h"
#include "platform/kernel.h"
#include "platform/mfc/afxctrl.h"
#include "platform/windows_ui.h"

namespace
{
constexpr UINT kNotScrolling = 0xFFFF;

// One bar of a scroll code: can it move that way (and move it)?
bool ScrollBar(CWnd* wnd, int bar, BYTE code, bool doScroll)
{
    if (code != SB_LINEUP && code != SB_LINEDOWN)
        return false;
    CScrollBar* control = wnd->GetScrollBarCtrl(bar);
    HWND controlHwnd = control ? control->GetSafeHwnd() : nullptr;
    if (control)
    {
        if (!controlHwnd || !::IsWindowEnabled(controlHwnd))
            return false;
    }
    else if (!(wnd->GetStyle() & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)))
        return false;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!(controlHwnd ? ::GetScrollInfo(controlHwnd, SB_CTL, &info)
                      : ::GetScrollInfo(wnd->m_hWnd, bar, &info)))
        return false;
    // The last position at which a page still fits.
    int last = info.nMax - (info.nPage > 0 ? int(info.nPage) - 1 : 0);
    int pos = info.nPos + (code == SB_LINEDOWN ? 1 : -1);
    if (code == SB_LINEDOWN ? pos > last : pos < info.nMin)
        return false;
    if (doScroll)
        wnd->SendMessage(bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, pos),
                         reinterpret_cast<LPARAM>(controlHwnd));
    return true;
}
} // namespace

// ---- GOleDropTarget -------------------------------------------------------------------------

bool GOleDropTarget::Mine(const CWnd* wnd) const
{
    return wnd && m_hWnd && wnd->GetSafeHwnd() == m_hWnd;
}

DROPEFFECT GOleDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState,
                                       CPoint point)
{
    if (!Mine(wnd))
        return COleDropTarget::OnDragEnter(wnd, data, keyState, point);
    return m_owner.OnDragEnter(data, keyState, point);
}

DROPEFFECT GOleDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point)
{
    if (!Mine(wnd))
        return COleDropTarget::OnDragOver(wnd, data, keyState, point);
    return m_owner.OnDragOver(data, keyState, point);
}

BOOL GOleDropTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    if (!Mine(wnd))
        return COleDropTarget::OnDrop(wnd, data, effect, point);
    return m_owner.OnDrop(data, effect, point);
}

DROPEFFECT GOleDropTarget::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault,
                                    DROPEFFECT dropList, CPoint point)
{
    if (!Mine(wnd))
        return COleDropTarget::OnDropEx(wnd, data, dropDefault, dropList, point);
    return m_owner.OnDropEx(data, dropDefault, dropList, point);
}

void GOleDropTarget::OnDragLeave(CWnd* wnd)
{
    if (!Mine(wnd))
        return COleDropTarget::OnDragLeave(wnd);
    m_owner.OnDragLeave();
}

DROPEFFECT GOleDropTarget::OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point)
{
    if (!Mine(wnd))
        return COleDropTarget::OnDragScroll(wnd, keyState, point);
    DROPEFFECT asked = m_owner.OnDragScroll(keyState, point);
    if (asked != DROPEFFECT_SCROLL)
        return asked;

    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT inner = client;
    ::InflateRect(&inner, -nScrollInset, -nScrollInset);
    if (::PtInRect(&client, point) && !::PtInRect(&inner, point))
    {
        BYTE x = point.x < inner.left ? SB_LINEUP : point.x >= inner.right ? SB_LINEDOWN : 0xFF;
        BYTE y = point.y < inner.top ? SB_LINEUP : point.y >= inner.bottom ? SB_LINEDOWN : 0xFF;
        UINT code = MAKEWORD(x, y);
        if (code != kNotScrolling && m_owner.OnScrollByDrag(code, false))
        {
            DWORD now = ::GetTickCount();
            if (code != m_nTimerID)
            {
                m_dwLastTick = now;
                m_nScrollDelay = nScrollDelay;
            }
            if (now - m_dwLastTick > m_nScrollDelay)
            {
                m_owner.OnScrollByDrag(code, true);
                m_dwLastTick = now;
                m_nScrollDelay = nScrollInterval;
            }
            if (m_nTimerID == kNotScrolling)
                m_owner.OnDragLeave();
            m_nTimerID = code;
            DROPEFFECT over =
                m_lpDataObject ? m_owner.OnDragOver(m_lpDataObject, keyState, point) : 0;
            return DROPEFFECT_SCROLL | over;
        }
    }
    if (m_nTimerID == kNotScrolling)
        return DROPEFFECT_NONE;
    if (m_lpDataObject)
        m_owner.OnDragEnter(m_lpDataObject, keyState, point);
    m_nTimerID = kNotScrolling;
    return DROPEFFECT_NONE;
}

// ---- GWndDropTarget -------------------------------------------------------------------------

GWndDropTarget::GWndDropTarget() : m_target(*this) {}

GWndDropTarget::~GWndDropTarget()
{
    m_target.Revoke();
}

bool GWndDropTarget::Register(CWnd* wnd)
{
    return m_target.Register(wnd) != FALSE;
}

void GWndDropTarget::Revoke()
{
    m_target.Revoke();
}

DROPEFFECT GWndDropTarget::OnDragEnter(COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT GWndDropTarget::OnDragOver(COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL GWndDropTarget::OnDrop(COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT GWndDropTarget::OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return DROPEFFECT(-1);
}

void GWndDropTarget::OnDragLeave() {}

DROPEFFECT GWndDropTarget::OnDragScroll(DWORD, CPoint)
{
    return DROPEFFECT_SCROLL;
}

bool GWndDropTarget::OnScrollByDrag(unsigned scrollCode, bool doScroll)
{
    HWND hwnd = GetHwnd();
    CWnd* wnd = hwnd && ::IsWindow(hwnd) ? CWnd::FromHandlePermanent(hwnd) : nullptr;
    if (!wnd)
        return false;
    bool horizontal = ScrollBar(wnd, SB_HORZ, LOBYTE(scrollCode), doScroll);
    // The first scroll may have destroyed the window.
    if (doScroll && (!::IsWindow(hwnd) || CWnd::FromHandlePermanent(hwnd) != wnd))
        return horizontal;
    bool vertical = ScrollBar(wnd, SB_VERT, HIBYTE(scrollCode), doScroll);
    return horizontal || vertical;
}
