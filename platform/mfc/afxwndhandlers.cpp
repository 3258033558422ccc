// The window object's base handlers: what a window does with a cracked
// message its class leaves alone, mostly the default procedure; owner-drawn
// items, colours and scrolling go back to the control that sent them.
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxwnd.h"

// Gives window messages their fallback answer when a derived class has no handler or calls its
// base. The parameters are mostly unnamed because Default takes no arguments and works from the
// message in progress, so a derived class that passes changed values down does not change what
// Default sees. Handlers for messages that come from a control first offer them back through
// ReflectLastMsg and call Default only when the control does not take them. OnNcDestroy is the end
// of the line: it undoes the subclassing and parts the object from its handle.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return int(Default());
}
BOOL CWnd::OnNcCreate(LPCREATESTRUCT)
{
    return BOOL(Default());
}
void CWnd::OnDestroy()
{
    Default();
}

// The order matters: the thread forgets the window first, the drop target and Default still need
// the live handle and the old procedure, and only then is the object detached. PostNcDestroy comes
// last and no member is touched after it, so an override may delete the object there.
void CWnd::OnNcDestroy()
{
    if (CWinThread* thread = AfxGetThread())
    {
        if (thread->m_pMainWnd == this)
        {
            // The main window closes: the thread's loop ends.
            thread->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        if (thread->m_pActiveWnd == this)
            thread->m_pActiveWnd = nullptr;
    }
    AfxRevokeDropTarget(m_hWnd);
    Default();
    // The old procedure goes back only while AfxWndProc is still the installed one. If other code
    // has subclassed the window since, writing here would cut that code out of the chain.
    if (m_hWnd && m_pfnSuper &&
        GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc))
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Detach();
    PostNcDestroy();
}

// An override must either call this or use BeginPaint and EndPaint; otherwise the update region
// stays invalid and WM_PAINT keeps coming.
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return BOOL(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnMoving(UINT, LPRECT)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    // Help asked for in a top-level window becomes the ID_HELP command of the main window. Child
    // windows, and help keys pressed with Shift, Ctrl or Alt, take the default route instead.
    if (!(GetStyle() & WS_CHILD))
    {
        CWnd* main = AfxGetMainWnd();
        // GetKeyState sets the high bit, 0x8000, while a key is down; the low bit is only the
        // toggle state and must be masked out.
        bool modifier = (::GetKeyState(VK_SHIFT) & 0x8000) ||
                        (::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_MENU) & 0x8000);
        if (main && main->m_hWnd && !modifier)
        {
            main->SendMessage(WM_COMMAND, ID_HELP);
            return TRUE;
        }
    }
    return BOOL(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return BOOL(Default());
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return int(Default());
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
    return BOOL(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}

// bar is null when the window's own scroll bar sent the message, so there is no control to hand it
// back to.
void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    if (!bar || !ReflectLastMsg(bar->m_hWnd))
        Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    if (!bar || !ReflectLastMsg(bar->m_hWnd))
        Default();
}

void CWnd::OnInitMenu(CMenu*)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
    Default();
}
void CWnd::OnEnterMenuLoop(BOOL)
{
    Default();
}
void CWnd::OnExitMenuLoop(BOOL)
{
    Default();
}
void CWnd::OnEnterIdle(UINT, CWnd*)
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return BOOL(Default());
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item)
{
    if (item && item->CtlType != ODT_MENU && ReflectLastMsg(item->hwndItem))
        return;
    // For a menu item hwndItem holds the menu handle, not a window, which is why the reflection
    // above excludes ODT_MENU. A menu without a permanent object falls through to Default.
    if (item && item->CtlType == ODT_MENU)
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem)))
        {
            menu->DrawItem(item);
            return;
        }
    Default();
}

// The measure structure carries no window handle, so the control is looked up by its id. An id of
// 0 is left to Default, as are menu items.
void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    if (item && item->CtlType != ODT_MENU && id != 0)
        if (HWND control = ::GetDlgItem(m_hWnd, id))
            if (ReflectLastMsg(control))
                return;
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT item)
{
    // Whether the control answered and what it answered are kept apart, because 0 is a valid
    // result: it says the two items are equal.
    LRESULT result = 0;
    if (item && ReflectLastMsg(item->hwndItem, &result))
        return int(result);
    return int(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT item)
{
    if (item && ReflectLastMsg(item->hwndItem))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT)
{
    LRESULT result = 0;
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    // The exact colour message and the control's handle come from the message in progress, while
    // the device context is the one passed in.
    const MSG& m = *GetCurrentMessage();
    return reinterpret_cast<HBRUSH>(
        DefWindowProc(m.message, WPARAM(dc ? dc->m_hDC : nullptr), m.lParam));
}

UINT CWnd::OnGetDlgCode()
{
    return UINT(Default());
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}

void CWnd::OnParentNotify(UINT message, LPARAM lParam)
{
    // Only for creation and destruction does lParam hold the child's handle. For mouse events it
    // holds the cursor position, which must not be used as a window.
    if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) &&
        ReflectLastMsg(reinterpret_cast<HWND>(lParam)))
        return;
    Default();
}

void CWnd::OnSysColorChange()
{
    Default();
}
void CWnd::OnChildActivate()
{
    Default();
}
