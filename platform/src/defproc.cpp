// Default window behaviour: the frame (non-client area) and its hit tests,
// DefWindowProc, and the system metrics of the classic look.
//
// The frame (border, caption with close box, menu bar, scroll bars, client edge) is drawn in the
// classic colours. A press on the caption or on a sizing border (the hit code the window's own
// `WM_NCHITTEST` gave) becomes `WM_SYSCOMMAND` `SC_MOVE + HTCAPTION` or `SC_SIZE + WMSZ_*`, run as
// a loop of its own for top-level and child windows alike: it takes the capture, sends
// `WM_ENTERSIZEMOVE`, follows the mouse (`WM_MOVING`/`WM_SIZING`, then `SetWindowPos`) until the
// button goes up, Esc puts the window back, and `WM_EXITSIZEMOVE` ends it.
//
// The point stays within the parent's client area (the screen for a top-level window), the size
// within the track sizes of `WM_GETMINMAXINFO`, which is sent with the defaults filled in and also
// gives the maximised place. A press on a child window sends it `WM_MOUSEACTIVATE` even while its
// top-level window is active. A window minimised from the maximised place is maximised again by
// `SW_RESTORE`; its placement says so (`WPF_RESTORETOMAXIMIZED`).
#include "platform/src/win_internal.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mrv
{
namespace
{
constexpr int kCaption = 18;
constexpr int kMenuBar = 19;
constexpr int kScroll = 16;
/// The bit of a key message's lParam that tells Alt was down.
constexpr LPARAM kAltDown = LPARAM(1) << 29;

int BorderOf(DWORD style, DWORD exStyle, bool child)
{
    int b = 0;
    if (style & WS_THICKFRAME)
        b = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        b = 3;
    else if (style & WS_BORDER)
        b = 1;
    (void)child;
    return b;
}

int EdgeOf(DWORD exStyle)
{
    return (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
}

} // namespace

FrameLayout LayoutFrame(const WndPtr& w)
{
    FrameLayout f;
    DWORD style, exStyle;
    RECT r;
    bool child;
    HMENU menu;
    {
        WinGuard g(WinLock());
        style = w->style;
        exStyle = w->exStyle;
        r = w->rect;
        child = w->parent != nullptr;
        menu = w->menu;
    }
    int width = Width(r), height = Height(r);
    int b = BorderOf(style, exStyle, child);
    f.border = b;
    RECT inner{b, b, width - b, height - b};
    if ((style & WS_CAPTION) == WS_CAPTION)
    {
        int ch = (exStyle & WS_EX_TOOLWINDOW) ? 15 : kCaption;
        f.caption = RECT{inner.left, inner.top, inner.right, inner.top + ch};
        inner.top += ch + 1;
        if (style & WS_SYSMENU)
            f.closeBox = RECT{f.caption.right - 2 - 16, f.caption.top + 2, f.caption.right - 2,
                              f.caption.top + 2 + 14};
        if ((style & (WS_SYSMENU | WS_MAXIMIZEBOX)) == (WS_SYSMENU | WS_MAXIMIZEBOX) &&
            !(exStyle & WS_EX_TOOLWINDOW))
            f.maxBox = RECT{f.closeBox.left - 2 - 16, f.closeBox.top, f.closeBox.left - 2,
                            f.closeBox.bottom};
    }
    if (!child && menu)
    {
        int mh = MenuBarHeight(w->h, Width(inner));
        f.menuBar = RECT{inner.left, inner.top, inner.right, inner.top + mh};
        inner.top += mh;
    }
    int e = EdgeOf(exStyle);
    inner.left += e, inner.top += e, inner.right -= e, inner.bottom -= e;
    if ((style & WS_VSCROLL) && w->vbar.shown)
    {
        f.vscroll = RECT{inner.right - kScroll, inner.top, inner.right, inner.bottom};
        inner.right -= kScroll;
    }
    if ((style & WS_HSCROLL) && w->hbar.shown)
    {
        f.hscroll = RECT{inner.left, inner.bottom - kScroll, inner.right, inner.bottom};
        inner.bottom -= kScroll;
        if (!Empty(f.vscroll))
            f.vscroll.bottom -= kScroll;
    }
    inner.right = std::max(inner.left, inner.right);
    inner.bottom = std::max(inner.top, inner.bottom);
    f.client = inner;
    return f;
}

MINMAXINFO QueryMinMaxInfo(HWND hwnd)
{
    MINMAXINFO mmi{};
    WndPtr w = W(hwnd);
    if (!w)
        return mmi;
    SIZE screen = MrvScreenSize();
    SIZE area = screen;
    DWORD style;
    int b;
    HWND parent;
    {
        WinGuard g(WinLock());
        style = w->style;
        parent = w->parent;
        b = BorderOf(style, w->exStyle, parent != nullptr);
    }
    if (WndPtr p = W(parent))
    {
        WinGuard g(WinLock());
        area = SIZE{Width(p->client), Height(p->client)};
    }
    mmi.ptMaxSize = POINT{area.cx, area.cy};
    mmi.ptMaxPosition = POINT{0, 0};
    mmi.ptMinTrackSize = (style & WS_CAPTION) == WS_CAPTION
                             ? POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)}
                             : POINT{2 * b, 2 * b};
    mmi.ptMaxTrackSize = POINT{screen.cx + 2 * b, screen.cy + 2 * b};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    return mmi;
}

RECT DefaultClientRect(const WndPtr& w, const RECT& windowRect)
{
    FrameLayout f = LayoutFrame(w);
    RECT c = f.client;
    OffsetRect(&c, windowRect.left, windowRect.top);
    return c;
}

LRESULT DefaultHitTest(const WndPtr& w, POINT screen)
{
    RECT wr = ScreenWindowRect(w);
    if (!PtInRect(&wr, screen))
        return HTNOWHERE;
    FrameLayout f = LayoutFrame(w);
    POINT p{screen.x - wr.left, screen.y - wr.top};
    if (PtInRect(&f.client, p))
        return HTCLIENT;
    if (PtInRect(&f.closeBox, p))
        return HTCLOSE;
    if (PtInRect(&f.maxBox, p))
        return HTMAXBUTTON;
    if (PtInRect(&f.caption, p))
    {
        if ((w->style & WS_SYSMENU) && p.x < f.caption.left + 18)
            return HTSYSMENU;
        return HTCAPTION;
    }
    if (PtInRect(&f.menuBar, p))
        return HTMENU;
    if (PtInRect(&f.vscroll, p))
        return HTVSCROLL;
    if (PtInRect(&f.hscroll, p))
        return HTHSCROLL;
    if ((w->style & WS_THICKFRAME) && f.border > 0)
    {
        int width = Width(wr), height = Height(wr), corner = 16;
        bool left = p.x < f.border, right = p.x >= width - f.border;
        bool top = p.y < f.border, bottom = p.y >= height - f.border;
        if (top)
            return p.x < corner ? HTTOPLEFT : p.x >= width - corner ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return p.x < corner ? HTBOTTOMLEFT : p.x >= width - corner ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return p.y < corner ? HTTOPLEFT : p.y >= height - corner ? HTBOTTOMLEFT : HTLEFT;
        if (right)
            return p.y < corner ? HTTOPRIGHT : p.y >= height - corner ? HTBOTTOMRIGHT : HTRIGHT;
    }
    return HTBORDER;
}

namespace
{
void ScrollBarClick(HWND hwnd, bool vertical, POINT screen)
{
    WndPtr w = W(hwnd);
    if (!w)
        return;
    FrameLayout f = LayoutFrame(w);
    RECT bar = vertical ? f.vscroll : f.hscroll;
    RECT wr = ScreenWindowRect(w);
    POINT p{screen.x - wr.left, screen.y - wr.top};
    const ScrollBarInfo& info = vertical ? w->vbar : w->hbar;
    int part = ScrollBarPart(bar, vertical, info, p);
    UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    WORD code = part == 1   ? SB_LINEUP
                : part == 2 ? SB_PAGEUP
                : part == 4 ? SB_PAGEDOWN
                : part == 5 ? SB_LINEDOWN
                            : 0xFFFF;
    if (code != 0xFFFF)
    {
        SendMessageA(hwnd, msg, code, 0);
        SendMessageA(hwnd, msg, SB_ENDSCROLL, 0);
    }
}

/// Moves (edge 0) or sizes (edge WMSZ_*) a window while the left button is
/// held, in a loop of its own: the window follows the mouse, kept within the
/// parent's client area (the screen for a top-level window) and the sizes of
/// WM_GETMINMAXINFO. Esc puts it back.
void SizeMoveLoop(HWND hwnd, int edge, POINT start)
{
    WndPtr w = W(hwnd);
    if (!w || w->maximized || w->minimized)
        return;
    RECT orig;
    HWND parent;
    {
        WinGuard g(WinLock());
        orig = w->rect;
        parent = w->parent;
    }
    RECT limit{0, 0, MrvScreenSize().cx, MrvScreenSize().cy};
    if (WndPtr p = W(parent))
        limit = ScreenClientRect(p);
    MINMAXINFO mmi = QueryMinMaxInfo(hwnd);
    start.x = std::clamp(start.x, limit.left, limit.right - 1);
    start.y = std::clamp(start.y, limit.top, limit.bottom - 1);
    // Parent client coordinates to screen and back (WM_MOVING and WM_SIZING take screen ones).
    POINT origin{0, 0};
    if (parent)
        ClientToScreen(parent, &origin);

    auto follow = [&](POINT pt)
    {
        pt.x = std::clamp(pt.x, limit.left, limit.right - 1);
        pt.y = std::clamp(pt.y, limit.top, limit.bottom - 1);
        int dx = pt.x - start.x, dy = pt.y - start.y;
        RECT r = orig;
        if (edge == 0)
            OffsetRect(&r, dx, dy);
        else
        {
            bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
            bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
            bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
            bool bottom =
                edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
            if (left)
                r.left += dx;
            if (right)
                r.right += dx;
            if (top)
                r.top += dy;
            if (bottom)
                r.bottom += dy;
            int cx = std::clamp(int(Width(r)), int(mmi.ptMinTrackSize.x),
                                std::max(int(mmi.ptMinTrackSize.x), int(mmi.ptMaxTrackSize.x)));
            int cy = std::clamp(int(Height(r)), int(mmi.ptMinTrackSize.y),
                                std::max(int(mmi.ptMinTrackSize.y), int(mmi.ptMaxTrackSize.y)));
            if (left)
                r.left = r.right - cx;
            else
                r.right = r.left + cx;
            if (top)
                r.top = r.bottom - cy;
            else
                r.bottom = r.top + cy;
        }
        OffsetRect(&r, origin.x, origin.y);
        SendMessageA(hwnd, edge ? WM_SIZING : WM_MOVING, WPARAM(edge), LPARAM(&r));
        OffsetRect(&r, -origin.x, -origin.y);
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r),
                     SWP_NOZORDER | SWP_NOACTIVATE | (edge ? 0 : SWP_NOSIZE));
    };

    SetCapture(hwnd);
    SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    bool cancel = false;
    while (W(hwnd) && GetCapture() == hwnd)
    {
        MSG msg;
        // Without a display nothing more can come: the loop ends as released.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && HeadlessNoInput())
            break;
        if (!GetMessageA(&msg, nullptr, 0, 0))
        {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        UINT m = msg.message;
        if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE)
            follow(msg.pt);
        else if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP)
        {
            follow(msg.pt);
            break;
        }
        else if (m == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN))
        {
            cancel = msg.wParam == VK_ESCAPE;
            break;
        }
        else if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
                 (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) ||
                 (m >= WM_KEYFIRST && m <= WM_KEYLAST))
            continue; // the loop owns the mouse and the keys
        else
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (cancel && W(hwnd))
        SetWindowPos(hwnd, nullptr, orig.left, orig.top, Width(orig), Height(orig),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (W(hwnd))
        SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}
// ---- the default answers ---------------------------------------------------------------------

LRESULT OnNcCreate(const WndPtr& w, const CREATESTRUCTA* cs)
{
    if (cs && cs->lpszName)
    {
        WinGuard g(WinLock());
        if (IS_INTRESOURCE(cs->lpszName))
            w->text.clear();
        else
            w->text = cs->lpszName;
    }
    return TRUE;
}

LRESULT OnNcCalcSize(const WndPtr& w, RECT* r)
{
    if (r)
        *r = DefaultClientRect(w, *r);
    return 0;
}

/// The class's brush over the clip box; 0 when the class has none.
LRESULT EraseBackground(const WndPtr& w, HDC dc)
{
    HBRUSH b = w->cls->background;
    if (!b)
        return 0;
    RECT r;
    GetClipBox(dc, &r);
    FillRect(dc, &r, b);
    return 1;
}

/// A caption shows the new text at once.
LRESULT OnSetText(HWND hwnd, const WndPtr& w, const char* text)
{
    bool caption;
    {
        WinGuard g(WinLock());
        w->text = text ? text : "";
        caption = (w->style & WS_CAPTION) == WS_CAPTION;
    }
    if (caption)
        InvalidateWindow(w, nullptr, false, true, false), DrawFrame(hwnd);
    return TRUE;
}

LRESULT OnGetText(const WndPtr& w, size_t size, char* out)
{
    if (!out || size == 0)
        return 0;
    WinGuard g(WinLock());
    size_t n = std::min(w->text.size(), size - 1);
    std::memcpy(out, w->text.data(), n);
    out[n] = 0;
    return LRESULT(n);
}

LRESULT OnGetTextLength(const WndPtr& w)
{
    WinGuard g(WinLock());
    return LRESULT(w->text.size());
}

/// Moving or sizing from a mouse press (low bits: HTCAPTION or the WMSZ_
/// edge) at `lParam`; from the menu at the cursor, sizing at the lower
/// right corner.
void MoveOrSize(HWND hwnd, WPARAM command, LPARAM lParam)
{
    int low = int(command & 0x000F);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (low == 0)
        GetCursorPos(&p);
    int edge = (command & 0xFFF0) == SC_MOVE ? 0 : low ? low : WMSZ_BOTTOMRIGHT;
    SizeMoveLoop(hwnd, edge, p);
}

LRESULT OnSysCommand(HWND hwnd, const WndPtr& w, WPARAM wParam, LPARAM lParam)
{
    switch (wParam & 0xFFF0)
    {
    case SC_CLOSE:
        if (!(w->cls->style & CS_NOCLOSE))
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        return 0;
    case SC_KEYMENU:
    case SC_MOUSEMENU:
        return MenuBarSysCommand(hwnd, wParam, lParam);
    case SC_MOVE:
    case SC_SIZE:
        MoveOrSize(hwnd, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

/// A press on the frame becomes the system command of the part pressed.
LRESULT OnNcLButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam)
{
    switch (hit)
    {
    case HTCLOSE:
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case HTMAXBUTTON:
        SendMessageA(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case HTCAPTION:
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
        return 0;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + WMSZ_LEFT), lParam);
        return 0;
    case HTMENU:
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
        return 0;
    case HTVSCROLL:
    case HTHSCROLL:
        ScrollBarClick(hwnd, hit == HTVSCROLL, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    default:
        return 0;
    }
}

/// The parent decides first; then the window is activated.
LRESULT OnMouseActivate(const WndPtr& w, WPARAM wParam, LPARAM lParam)
{
    if (w->parent)
    {
        LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r)
            return r;
    }
    return MA_ACTIVATE;
}

/// The cursor of a frame part: the sizing arrows on the edges, else the arrow.
LPCSTR FrameCursor(short hit)
{
    switch (hit)
    {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

/// The parent decides first; the client area takes the class's cursor.
LRESULT OnSetCursor(const WndPtr& w, WPARAM wParam, LPARAM lParam)
{
    if (w->parent && SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    short hit = short(LOWORD(lParam));
    if (hit != HTCLIENT)
    {
        SetCursor(LoadCursorA(nullptr, FrameCursor(hit)));
        return FALSE;
    }
    if (w->cls->cursor)
        SetCursor(w->cls->cursor);
    return w->cls->cursor ? TRUE : FALSE;
}

/// Where the client area lies in the parent, and how large it is.
struct ClientPlace
{
    POINT origin;
    SIZE size;
    WPARAM sizeKind; // SIZE_*
};

ClientPlace ClientPlaceOf(const WndPtr& w)
{
    WinGuard g(WinLock());
    return ClientPlace{POINT{w->rect.left + w->client.left, w->rect.top + w->client.top},
                       SIZE{Width(w->client), Height(w->client)},
                       WPARAM(w->maximized   ? SIZE_MAXIMIZED
                              : w->minimized ? SIZE_MINIMIZED
                                             : SIZE_RESTORED)};
}

/// WM_MOVE and WM_SIZE after a change of place; the size is read after
/// WM_MOVE, which may have changed it.
LRESULT OnWindowPosChanged(HWND hwnd, const WndPtr& w, const WINDOWPOS* pos)
{
    if (!pos)
        return 0;
    if (!(pos->flags & SWP_NOMOVE))
    {
        POINT at = ClientPlaceOf(w).origin;
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(at.x, at.y));
    }
    if (!(pos->flags & SWP_NOSIZE))
    {
        ClientPlace now = ClientPlaceOf(w);
        SendMessageA(hwnd, WM_SIZE, now.sizeKind, MAKELPARAM(now.size.cx, now.size.cy));
    }
    return 0;
}

/// Alt+F4 closes the top-level window; F10 alone opens its menu bar (on
/// the key's release).
LRESULT OnSysKeyDown(const WndPtr& w, WPARAM key, LPARAM lParam)
{
    if (key == VK_F4 && (lParam & kAltDown))
    {
        SendMessageA(TopOf(w)->h, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    if (key == VK_F10)
        Ui().altAlone = true;
    return 0;
}

/// Alt or F10 pressed and released alone opens the menu bar.
LRESULT OnSysKeyUp(const WndPtr& w, WPARAM key)
{
    if ((key == VK_MENU || key == VK_F10) && Ui().altAlone)
    {
        Ui().altAlone = false;
        SendMessageA(TopOf(w)->h, WM_SYSCOMMAND, SC_KEYMENU, 0);
    }
    return 0;
}

/// Alt with a character opens the menu bar at its mnemonic.
LRESULT OnSysChar(const WndPtr& w, WPARAM character, LPARAM lParam)
{
    if ((lParam & kAltDown) && character != ' ')
        SendMessageA(TopOf(w)->h, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(character));
    return 0;
}

/// The system colours of a control's kind, and the brush of its background.
LRESULT DefaultControlColor(UINT message, HDC dc)
{
    if (message == WM_CTLCOLORSCROLLBAR)
    {
        SetBkColor(dc, GetSysColor(COLOR_3DHILIGHT));
        return LRESULT(GetSysColorBrush(COLOR_SCROLLBAR));
    }
    bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    return LRESULT(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

/// A message a child leaves to its parent (a top-level window: to nobody).
LRESULT ToParent(HWND hwnd, const WndPtr& w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!w->parent)
        return 0;
    return SendMessageA(w->parent, message, message == WM_CONTEXTMENU ? WPARAM(hwnd) : wParam,
                        lParam);
}

/// Help goes up to the parent of a child, to the owner of a top-level window.
LRESULT HelpUp(const WndPtr& w, WPARAM wParam, LPARAM lParam)
{
    if (HWND up = w->parent ? w->parent : w->owner)
        return SendMessageA(up, WM_HELP, wParam, lParam);
    return 0;
}

/// F1 without Shift or Ctrl asks for help on the window that has the key.
LRESULT OnKeyDown(HWND hwnd, WPARAM key)
{
    if (key != VK_F1 || (GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000))
        return 0;
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = GetDlgCtrlID(hwnd);
    info.hItemHandle = hwnd;
    info.dwContextId = GetWindowContextHelpId(hwnd);
    DWORD pos = GetMessagePos();
    info.MousePos = POINT{short(LOWORD(pos)), short(HIWORD(pos))};
    SendMessageA(hwnd, WM_HELP, 0, LPARAM(&info));
    return 0;
}

LRESULT OnCancelMode(HWND hwnd)
{
    if (GetCapture() == hwnd)
        ReleaseCapture();
    CancelMenuLoop();
    return 0;
}

/// Icon 0 is the small one, any other the big one; the old one is answered.
LRESULT OnSetIcon(const WndPtr& w, WPARAM which, HICON icon)
{
    return LRESULT(std::exchange(which == 0 ? w->iconSmall : w->iconBig, icon));
}
} // namespace
} // namespace mrv

using namespace mrv;

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WndPtr w = W(hwnd);
    if (!w)
        return 0;
    switch (message)
    {
    case WM_NCCREATE:
        return OnNcCreate(w, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_NCCALCSIZE:
        return OnNcCalcSize(w, reinterpret_cast<RECT*>(lParam));
    case WM_NCHITTEST:
        return DefaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        DrawFrame(hwnd);
        return 0;
    case WM_NCACTIVATE:
        // The caption takes the state it is told: while this message is
        // sent the thread's active window has not changed yet.
        DrawFrame(hwnd, wParam ? 1 : 0);
        return TRUE;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return EraseBackground(w, reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT:
        return OnSetText(hwnd, w, reinterpret_cast<const char*>(lParam));
    case WM_GETTEXT:
        return OnGetText(w, size_t(wParam), reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return OnGetTextLength(w);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(hwnd, w, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        return OnNcLButtonDown(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(w, wParam, lParam);
    case WM_SETCURSOR:
        return OnSetCursor(w, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGED:
        return OnWindowPosChanged(hwnd, w, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_SYSKEYDOWN:
        return OnSysKeyDown(w, wParam, lParam);
    case WM_SYSKEYUP:
        return OnSysKeyUp(w, wParam);
    case WM_SYSCHAR:
        return OnSysChar(w, wParam, lParam);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        return DefaultControlColor(message, reinterpret_cast<HDC>(wParam));
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        return ToParent(hwnd, w, message, wParam, lParam);
    case WM_HELP:
        return HelpUp(w, wParam, lParam);
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, wParam);
    case WM_CANCELMODE:
        return OnCancelMode(hwnd);
    case WM_SETREDRAW:
        w->redrawOff = !wParam;
        return 0;
    case WM_GETICON:
        return LRESULT(wParam == 0 ? w->iconSmall : w->iconBig);
    case WM_SETICON:
        return OnSetIcon(w, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETMINMAXINFO:
        return 0; // the defaults are filled in before it is sent
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1;
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return LRESULT(w->font);
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    int b = BorderOf(style, exStyle, (style & WS_CHILD) != 0);
    int e = EdgeOf(exStyle);
    rect->left -= b + e;
    rect->right += b + e;
    rect->top -= b + e;
    rect->bottom += b + e;
    if ((style & WS_CAPTION) == WS_CAPTION)
        rect->top -= ((exStyle & WS_EX_TOOLWINDOW) ? 15 : kCaption) + 1;
    if (menu)
        rect->top -= kMenuBar;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

int GetSystemMetrics(int index)
{
    SIZE s = MrvScreenSize();
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
        return s.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return s.cy;
    case SM_CYFULLSCREEN:
        return s.cy - kCaption - 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return kScroll;
    case SM_CYCAPTION:
        return kCaption + 1;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return kMenuBar;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return kCaption;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_MOUSEWHEELPRESENT:
        return 1;
    default:
        return 0;
    }
}
