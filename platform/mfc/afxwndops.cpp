// The window object's operations, each a call of the window function of the
// same name on its handle, and its dialog data: exchange, initialisation
// data and the command update of a dialog's controls.
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwnd.h"

#include <algorithm>
#include <cstring>

// ---- operations -----------------------------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    return DWORD(GetWindowLongA(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return DWORD(GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

namespace
{
// Removes bits first and adds after, so a bit named in both masks ends up set: style 5 with remove
// 4 and add 2 gives 3. Returns FALSE when nothing changes, and then the window is not touched at
// all.
BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = DWORD(GetWindowLongA(hwnd, index));
    DWORD now = (style & ~remove) | add;
    if (style == now)
        return FALSE;
    SetWindowLongA(hwnd, index, LONG(now));
    // Without swpFlags only the stored bits change. A caller that alters the frame passes
    // SWP_FRAMECHANGED to have it recalculated; position, size, order and activation stay as they
    // are.
    if (swpFlags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}
// Returns the previous id, as SetWindowLongA does.
int CWnd::SetDlgCtrlID(int id)
{
    return int(SetWindowLongA(m_hWnd, GWL_ID, id));
}
CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
void CWnd::GetDlgItem(int id, HWND* hwnd) const
{
    *hwnd = ::GetDlgItem(m_hWnd, id);
}

// A direct child with the id wins over a deeper one. With onlyPermanent, a match that has no
// permanent object is passed over and the search goes on; without it, such a match is returned
// through FromHandle.
CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    // Breadth first through the direct children, then their children.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgCtrlID(child) == id)
        {
            if (CWnd* wnd = FromHandlePermanent(child))
                return wnd;
            if (!onlyPermanent)
                return FromHandle(child);
        }
    // Second pass, reached when no direct child was returned: each child is searched as a parent
    // in turn, and the first hit ends the search.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (CWnd* found = CWnd(child).GetDescendantWindow(id, onlyPermanent))
            return found;
    return nullptr;
}

void CWnd::SetWindowText(LPCSTR text)
{
    ::SetWindowTextA(m_hWnd, text);
}
int CWnd::GetWindowText(LPSTR buffer, int size) const
{
    return ::GetWindowTextA(m_hWnd, buffer, size);
}

void CWnd::GetWindowText(CString& text) const
{
    // The length leaves out the terminator, so the copy is given one more: for "Open" n is 4 and
    // the size passed is 5.
    int n = ::GetWindowTextLengthA(m_hWnd);
    int got = ::GetWindowTextA(m_hWnd, text.GetBuffer(n), n + 1);
    // The copied count sets the final length, since the reported length may be larger than the
    // text really is.
    text.ReleaseBuffer(got < 0 ? 0 : got);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthA(m_hWnd);
}
void CWnd::SetDlgItemText(int id, LPCSTR text)
{
    ::SetDlgItemTextA(m_hWnd, id, text);
}

int CWnd::GetDlgItemText(int id, LPSTR buffer, int size) const
{
    return int(::GetDlgItemTextA(m_hWnd, id, buffer, size));
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND control = ::GetDlgItem(m_hWnd, id);
    // A missing control gives an empty string, so the caller's old text does not survive a failed
    // lookup.
    if (!control)
    {
        text.Empty();
        return 0;
    }
    CWnd(control).GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}

// An unreadable number returns 0, the same as a real zero; only translated tells them apart. It
// may be null when the caller does not care.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    ::CheckDlgButton(m_hWnd, id, check);
}
UINT CWnd::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id);
}
void CWnd::CheckRadioButton(int first, int last, int check)
{
    ::CheckRadioButton(m_hWnd, first, last, check);
}

// Both ends of the range are included. The first button with a nonzero check state wins, and 0
// means that none is checked.
int CWnd::GetCheckedRadioButton(int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

// A null font makes the control use the system font.
void CWnd::SetFont(CFont* font, BOOL redraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, WPARAM(font ? font->m_hObject : nullptr), redraw);
}

// Null here means that the window uses the system font, not that the call failed.
CFont* CWnd::GetFont() const
{
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    return font ? CFont::FromHandle(font) : nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

// Returns whether the message was queued, not its result; SendMessage waits for the window and
// returns its answer.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

// The window itself does not get the message. Each child gets it before its own children do.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep,
                                    BOOL onlyPermanent)
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;)
    {
        // The next sibling is fetched before the message goes out, because handling it may destroy
        // or move the child.
        HWND next = ::GetWindow(child, GW_HWNDNEXT);
        // Permanent objects are called directly through AfxCallWndProc. Windows without one are
        // skipped, but with deep set their children are still visited.
        if (onlyPermanent)
        {
            if (CWnd* wnd = FromHandlePermanent(child))
                AfxCallWndProc(wnd, child, message, wParam, lParam);
        }
        else
            ::SendMessageA(child, message, wParam, lParam);
        // The child may have been destroyed by the message just sent, so it is checked again
        // before going down into it.
        if (deep && ::IsWindow(child) && ::GetWindow(child, GW_CHILD))
            CWnd(child).SendMessageToDescendants(message, wParam, lParam, deep, onlyPermanent);
        child = next;
    }
}

// Returns whether the window was visible before, not whether the call worked.
BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
// Returns nonzero when the window was disabled before the call, so it is no sign of success.
BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}
// True for descendants at any depth; a null argument gives FALSE.
BOOL CWnd::IsChild(const CWnd* wnd) const
{
    return wnd && ::IsChild(m_hWnd, wnd->m_hWnd);
}
void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

// A null region invalidates the whole client area.
void CWnd::InvalidateRgn(CRgn* region, BOOL erase)
{
    ::InvalidateRgn(m_hWnd, region ? static_cast<HRGN>(region->m_hObject) : nullptr, erase);
}

void CWnd::ValidateRect(LPCRECT rect)
{
    ::ValidateRect(m_hWnd, rect);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr,
                          flags);
}

void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::GetWindowRect(LPRECT rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT point) const
{
    ::ClientToScreen(m_hWnd, point);
}

// Treats the rectangle as two points, left with top and right with bottom, which lie next to each
// other in RECT. Each corner is converted by itself.
void CWnd::ClientToScreen(LPRECT rect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, AfxGetSafeHwnd(to), points, count);
}

// A RECT has the layout of two POINTs, hence the count of 2.
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, AfxGetSafeHwnd(to), reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

// Turns edges into a size: left 10, top 20, right 110, bottom 70 becomes 100 by 50 at (10, 20).
// The rectangle must not be null.
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, AfxGetSafeHwnd(insertAfter), x, y, cx, cy, flags);
}

// Picks an area, centres the window in it and moves the window without resizing it. A child is
// placed in its parent's client coordinates, any other window in screen coordinates, so area must
// be in the matching system.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    // The whole screen is the area for a top-level window whose owner is missing, hidden or
    // minimised.
    CRect area(0, 0, MrvScreenSize().cx, MrvScreenSize().cy);
    HWND center = alternateOwner ? alternateOwner->m_hWnd : AfxGetParentOwner(m_hWnd);
    if (GetStyle() & WS_CHILD)
    {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        if (center && center != parent)
        {
            // The window to centre on is not the parent, so its screen rectangle is converted to
            // the parent's client coordinates before it can serve as the area.
            CRect c;
            ::GetWindowRect(center, &c);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&c), 2);
            area = c;
        }
    }
    else if (center && ::IsWindowVisible(center) && !::IsIconic(center))
        ::GetWindowRect(center, &area);
    CRect me;
    GetWindowRect(&me);
    // An 800 wide area starting at 0 and a 300 wide window give x = 250.
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    if (!(GetStyle() & WS_CHILD))
    {
        // The whole window stays on the screen, its caption first.
        x = std::max(0, std::min(x, int(MrvScreenSize().cx) - me.Width()));
        // The lower bound is applied last, so a window taller than the screen keeps its top
        // visible: with height 700 on a 600 high screen, y is -50, then -100, then 0.
        y = std::max(0, std::min(y, int(MrvScreenSize().cy) - me.Height()));
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caller must set the length member of the placement first; unlike the scroll functions below,
// nothing is filled in here.
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    return ::GetWindowPlacement(m_hWnd, placement);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    return ::SetWindowPlacement(m_hWnd, placement);
}

// For an owned popup the Win32 call returns the owner, not a parent.
CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}
// Returns the previous parent.
CWnd* CWnd::SetParent(CWnd* newParent)
{
    return FromHandle(::SetParent(m_hWnd, AfxGetSafeHwnd(newParent)));
}
// Asks for the real window owner, which a child window does not have.
CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

// In a top-level window this slot holds the owner, so the parent relation of a child is not what
// it is meant for.
void CWnd::SetOwner(CWnd* owner)
{
    SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(AfxGetSafeHwnd(owner)));
}

// Climbs through parents and owners until there is none; a window with neither returns itself.
CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = m_hWnd;
    for (HWND up = AfxGetParentOwner(top); up; up = AfxGetParentOwner(top))
        top = up;
    return FromHandle(top);
}

// Returns the id of the topmost visible child under the point, or -1 for none. The point is in
// client coordinates and is converted once, as the child rectangles are in screen coordinates.
INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    // Disabled controls count too (WindowFromPoint would skip them); the
    // framework's unnamed labels (id -1) do not.
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        // Comparing only 16 bits catches an id of -1 stored either as 0xFFFF or as a full -1.
        if (!::IsWindowVisible(child) || WORD(::GetDlgCtrlID(child)) == WORD(-1))
            continue;
        RECT r;
        if (!::GetWindowRect(child, &r) || !::PtInRect(&r, screen))
            continue;
        // A caller that only wants the id may pass null.
        if (info)
        {
            info->hwnd = m_hWnd;
            // The tool is identified by the child's handle, and TTF_IDISHWND says so; without that
            // flag the value would be read as a plain id.
            info->uId = reinterpret_cast<UINT_PTR>(child);
            info->uFlags |= TTF_IDISHWND;
            // No text is stored: the tooltip asks info->hwnd for it when it is about to show.
            info->lpszText = LPSTR_TEXTCALLBACK;
            // Tips of other controls than buttons are centred below them.
            if (!(::SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
                info->uFlags |= TTF_NOTBUTTON | TTF_CENTERTIP;
        }
        return ::GetDlgCtrlID(child);
    }
    return -1;
}

// Follows owners only. A child window has no owner, so the search ends at once and returns the
// child itself, where GetTopLevelParent would climb.
CWnd* CWnd::GetTopLevelOwner() const
{
    HWND top = m_hWnd;
    for (HWND owner = ::GetWindow(top, GW_OWNER); owner; owner = ::GetWindow(top, GW_OWNER))
        top = owner;
    return FromHandle(top);
}

CWnd* CWnd::GetWindow(UINT command) const
{
    return FromHandle(::GetWindow(m_hWnd, command));
}
CWnd* CWnd::GetNextWindow(UINT command) const
{
    return FromHandle(::GetNextWindow(m_hWnd, command));
}
CWnd* CWnd::GetTopWindow() const
{
    return FromHandle(::GetTopWindow(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}
// Returns the window that had the focus before.
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}
CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}
BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}
void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}
CWnd* CWnd::GetDesktopWindow()
{
    return FromHandle(::GetDesktopWindow());
}
CWnd* CWnd::WindowFromPoint(POINT point)
{
    return FromHandle(::WindowFromPoint(point));
}
// Takes client coordinates, while WindowFromPoint takes screen coordinates.
CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}

// With a null proc the timer arrives as WM_TIMER and ends in OnTimer. Using an id that is already
// running on this window replaces that timer.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    // Without this a null caption would show the system's own default title instead of the
    // program's name.
    if (!caption)
        caption = AfxGetAppName();
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

void CWnd::WinHelp(DWORD_PTR data, UINT command)
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(data, command);
}

// The device context must go back through ReleaseDC on this same window.
CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
// A null dc is accepted and returns 0, as if nothing had been released.
int CWnd::ReleaseDC(CDC* dc)
{
    return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0;
}
// To be paired with EndPaint using the same structure, not with ReleaseDC, and only while handling
// WM_PAINT.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT paint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, paint));
}
void CWnd::EndPaint(LPPAINTSTRUCT paint)
{
    ::EndPaint(m_hWnd, paint);
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}
// A null menu takes the menu bar away. The old menu is not destroyed by the call, so its owner
// must still do that.
BOOL CWnd::SetMenu(CMenu* menu)
{
    return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr);
}
void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}
// With revert set the system menu is reset to its default and the Win32 call returns no handle.
CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}
int CWnd::GetScrollPos(int bar) const
{
    return ::GetScrollPos(m_hWnd, bar);
}
void CWnd::SetScrollRange(int bar, int min, int max, BOOL redraw)
{
    ::SetScrollRange(m_hWnd, bar, min, max, redraw);
}
void CWnd::GetScrollRange(int bar, LPINT min, LPINT max) const
{
    ::GetScrollRange(m_hWnd, bar, min, max);
}

// The caller fills in fMask and the values; only cbSize is set here. The Win32 call returns the
// scroll position, which may be 0, so it is not passed on as success.
BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask)
{
    // Overwrites the size and mask in the caller's structure, so anything set there before is
    // lost.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    ::ShowScrollBar(m_hWnd, int(bar), show);
}

// The base window names no scroll bar control for either direction.
CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    return nullptr;
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clip)
{
    ::ScrollWindow(m_hWnd, dx, dy, rect, clip);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    // WM_SETICON takes 1 for the big icon and 0 for the small one, and answers with the icon it
    // replaces, which the caller may have to free.
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? 1 : 0, LPARAM(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bigIcon ? 1 : 0, 0));
}

// ---- dialog data ----------------------------------------------------------------------------

void CWnd::DoDataExchange(CDataExchange*) {}

// Runs DoDataExchange in one direction: TRUE reads the controls into the members and validates,
// FALSE fills the controls. A thrown exception is how an exchange fails, and it becomes a FALSE
// return. The previous lockout is put back on every way out, so nested exchanges keep the outer
// one.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    // Control notifications caused by the exchange are not dispatched.
    HWND oldLockout = AfxSetNotifyLockout(m_hWnd);
    BOOL ok = FALSE;
    try
    {
        DoDataExchange(&dx);
        ok = TRUE;
    }
    catch (CUserException* e)
    {
        // The user has been told already.
        e->Delete();
    }
    catch (CException* e)
    {
        // A failure while filling the controls is not shown to the user; the caller learns of it
        // only from the FALSE return.
        if (saveAndValidate)
            e->ReportError(MB_ICONEXCLAMATION, AFX_IDP_INTERNAL_FAILURE);
        e->Delete();
    }
    catch (...)
    {
        // Exceptions of other types pass through to the caller, but the lockout must be restored
        // first or the dialog's notifications would stay blocked.
        AfxSetNotifyLockout(oldLockout);
        throw;
    }
    AfxSetNotifyLockout(oldLockout);
    return ok;
}

namespace
{
/// The length of initialisation data that ends with a zero control id.
DWORD DialogInitSize(const BYTE* data)
{
    // Each record is a 2-byte control id, 2 bytes that are skipped here, a 4-byte length and then
    // that many bytes. One record of length 5 takes 13 bytes, and the closing zero id makes the
    // result 15.
    const BYTE* p = data;
    // The pointer comes without a size, so the walk gives up after 1,048,576 bytes if no end mark
    // has turned up.
    const DWORD limit = 1u << 20;
    while (DWORD(p - data) + 2 <= limit)
    {
        WORD control;
        // Copied bytewise because records follow each other without padding: after a record of 13
        // bytes the next id lies at an odd offset.
        memcpy(&control, p, 2);
        if (control == 0)
            return DWORD(p - data) + 2;
        if (DWORD(p - data) + 8 > limit)
            break;
        DWORD length;
        memcpy(&length, p + 4, 4);
        // Rejecting such a length before it is added keeps the offset from wrapping around.
        if (length > limit)
            break;
        p += 8 + length;
    }
    // Data without an end mark counts as unusable, and ExecuteDlgInit then returns FALSE.
    return 0;
}
} // namespace

BOOL CWnd::ExecuteDlgInit(LPCSTR templateName)
{
    // Having no template name, or no such resource, is success: there is simply nothing to
    // initialise.
    if (!templateName)
        return TRUE;
    HINSTANCE module = AfxFindResourceHandle(templateName, RT_DLGINIT);
    HRSRC resource = FindResourceA(module, templateName, RT_DLGINIT);
    if (!resource)
        return TRUE;
    const void* data = LockResource(LoadResource(module, resource));
    // The resource knows its own size, so the end mark need not be searched for as in the overload
    // below.
    return data ? MrvApplyDialogInit(m_hWnd, data, SizeofResource(module, resource)) : TRUE;
}

BOOL CWnd::ExecuteDlgInit(LPVOID dialogInit)
{
    if (!dialogInit)
        return TRUE;
    DWORD size = DialogInitSize(static_cast<const BYTE*>(dialogInit));
    return size ? MrvApplyDialogInit(m_hWnd, dialogInit, size) : FALSE;
}

// Runs one command update for each direct child, with target deciding the state. The same CCmdUI
// and the same temporary window object are reused for all children, so handlers must not keep
// pointers to them.
void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler)
{
    CCmdUI state;
    CWnd wndTemp;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        wndTemp.m_hWnd = child;
        state.m_nID = UINT(::GetDlgCtrlID(child));
        state.m_pOther = &wndTemp;
        // Buttons that close the dialog keep their state.
        if (state.m_nID == 0 || state.m_nID == IDOK || state.m_nID == IDCANCEL)
            continue;
        // DLGC_BUTTON also covers check boxes and radio buttons, so the button type in the style
        // narrows it: types 0 and 1 are push buttons, while BS_CHECKBOX, 2, stays enabled.
        UINT code = UINT(::SendMessageA(child, WM_GETDLGCODE, 0, 0));
        // Only push buttons are disabled for want of a handler.
        BOOL disable = disableIfNoHandler && (code & DLGC_BUTTON) &&
                       (GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
        state.DoUpdate(target, disable);
    }
    // The handle was only borrowed from the last child, so it is cleared before wndTemp is
    // destroyed.
    wndTemp.m_hWnd = nullptr;
}
