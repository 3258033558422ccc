// The multiple-document interface: the "MDIClient" window, DefFrameProc and
// DefMDIChildProc.
//
// `WM_MDICREATE` makes a child (cascading default places, 3/4 of the client area by default; ids
// from `idFirstChild` in order of making, closed up when one goes) and activates it: the child
// losing activation gets `WM_NCACTIVATE` FALSE and `WM_MDIACTIVATE` first, then the new one, which
// comes to the top and gets the focus when the frame is active. A destroyed child
// (`WM_PARENTNOTIFY`) hands activation to the next in z-order. Maximising uses the child's
// `WM_GETMINMAXINFO`, which `DefMDIChildProc` answers with the client area grown by the child's
// frame, so the frame lies outside; the maximised state passes to the child activated next and to
// new children, and follows the client's size.
//
// `WM_MDITILE` puts the children in a grid of floor(sqrt(n)) rows per column (vertical: side by
// side; horizontal: transposed), `WM_MDICASCADE` steps them by a caption and a frame, bottom first;
// `WM_MDIICONARRANGE` lines minimised children (160 pixels by a caption and two frames) along the
// bottom in order of making, and restoring puts a child back where it was. The client lists the
// visible children at the end of its window menu after a separator ("&1 title"... up to nine, the
// active one checked), kept up to date; `WM_MDISETMENU` puts a menu bar on the frame and moves the
// list to a new window menu.
//
// Placements of children are in the parent's client coordinates; children get the caption and thick
// frame unless the client has `MDIS_ALLCHILDSTYLES`. `DefMDIChildProc` activates its child on a
// click, focus or non-client press and routes `SC_MAXIMIZE`, `SC_MINIMIZE`, `SC_RESTORE`,
// `SC_NEXTWINDOW` and `WM_CLOSE` through the client; `DefFrameProc` sizes the client, passes the
// focus and caption state to the active child and activates children by their ids.
#include "platform/src/win_internal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace mrv
{
namespace
{
struct MdiClient : ControlData
{
    HMENU windowMenu = nullptr;
    UINT idFirst = 0;
    HWND active = nullptr;
    std::vector<HWND> order; // in order of making: the ids
    int nextPlace = 0;       // default places of new children, cascading
    bool listed = false;     // the window menu ends with our separator and list
};

MdiClient* Data(HWND client)
{
    return ControlDataOf<MdiClient>(client);
}

bool IsChildOf(HWND client, HWND child)
{
    WndPtr w = W(child);
    return w && w->parent == client && !w->destroying;
}

HWND Active(HWND client)
{
    MdiClient* d = Data(client);
    if (!d)
        return nullptr;
    if (d->active && !IsChildOf(client, d->active))
        d->active = nullptr;
    return d->active;
}

/// The visible children, top first; minimised ones and disabled ones
/// (`skipDisabled`) left out when `arranging`.
std::vector<HWND> Children(HWND client, bool arranging, bool skipDisabled)
{
    std::vector<HWND> list;
    WndPtr c = W(client);
    if (!c)
        return list;
    std::vector<HWND> kids;
    {
        WinGuard g(WinLock());
        kids = c->children;
    }
    for (HWND h : kids)
    {
        WndPtr w = W(h);
        if (!w || w->destroying || !(w->style & WS_VISIBLE))
            continue;
        if (arranging && (w->minimized || (skipDisabled && (w->style & WS_DISABLED))))
            continue;
        list.push_back(h);
    }
    return list;
}

bool FrameIsActive(HWND client)
{
    WndPtr c = W(client);
    return c && TopOf(c)->h == Ui(c->thread).active;
}

constexpr UINT kListedWindows = 9; // entries of the window menu's list

/// Takes the list of children off the window menu.
void RemoveWindowList(HWND client)
{
    MdiClient* d = Data(client);
    if (!d || !d->listed)
        return;
    d->listed = false;
    HMENU menu = d->windowMenu;
    if (!menu || !IsMenu(menu))
        return;
    for (UINT id = d->idFirst; id < d->idFirst + kListedWindows; ++id)
        DeleteMenu(menu, id, MF_BYCOMMAND);
    int last = GetMenuItemCount(menu) - 1;
    UINT state = last >= 0 ? GetMenuState(menu, UINT(last), MF_BYPOSITION) : UINT(-1);
    if (state != UINT(-1) && (state & MF_SEPARATOR))
        DeleteMenu(menu, UINT(last), MF_BYPOSITION);
}

/// Puts the visible children, in order of making, at the end of the window
/// menu after a separator: "&1 title", ... with their ids, the active one
/// checked.
void AddWindowList(HWND client)
{
    MdiClient* d = Data(client);
    if (!d || d->listed || !d->windowMenu || !IsMenu(d->windowMenu))
        return;
    HWND active = Active(client);
    UINT n = 0;
    for (size_t i = 0; i < d->order.size() && n < kListedWindows; ++i)
    {
        HWND child = d->order[i];
        if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        if (n == 0)
        {
            AppendMenuA(d->windowMenu, MF_SEPARATOR, 0, nullptr);
            d->listed = true;
        }
        char title[256] = "";
        GetWindowTextA(child, title, sizeof title);
        std::string text = "&" + std::to_string(++n) + " " + title;
        AppendMenuA(d->windowMenu, MF_STRING | (child == active ? MF_CHECKED : MF_UNCHECKED),
                    d->idFirst + UINT(i), text.c_str());
    }
}

/// The window menu lists the children again; the bar itself is unchanged.
void RelistWindows(HWND client)
{
    RemoveWindowList(client);
    AddWindowList(client);
}

void RefreshWindowList(HWND client)
{
    RelistWindows(client);
    if (HWND frame = GetParent(client))
        DrawMenuBar(frame);
}

/// Minimised children lie in rows along the bottom of the client area, left
/// to right, in order of making.
SIZE IconSize()
{
    return SIZE{160, GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME)};
}

LRESULT ArrangeIcons(HWND client)
{
    MdiClient* d = Data(client);
    if (!d)
        return FALSE;
    RECT area;
    GetClientRect(client, &area);
    SIZE icon = IconSize();
    int perRow = std::max(1, int(Width(area) / icon.cx));
    int k = 0;
    std::vector<HWND> order = d->order;
    for (HWND child : order)
    {
        if (!IsWindow(child) || !IsIconic(child) ||
            !(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        int x = (k % perRow) * icon.cx;
        int y = Height(area) - (k / perRow + 1) * icon.cy;
        SetWindowPos(child, nullptr, x, y, icon.cx, icon.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        ++k;
    }
    return k > 0;
}

void Minimize(HWND client, HWND child)
{
    if (!IsChildOf(client, child) || IsIconic(child))
        return;
    if (IsZoomed(child))
        ShowWindow(child, SW_RESTORE);
    ShowWindow(child, SW_MINIMIZE);
    ArrangeIcons(client);
}

void Activate(HWND client, HWND child)
{
    MdiClient* d = Data(client);
    if (!d || (child && !IsChildOf(client, child)))
        return;
    HWND old = Active(client);
    if (old == child)
    {
        if (child)
            SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    bool wasMax = old && IsZoomed(old);
    d->active = child;
    if (old)
    {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
    }
    if (!child)
        return;
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (wasMax)
    {
        ShowWindow(child, SW_SHOWMAXIMIZED);
        if (IsWindow(old))
            ShowWindow(old, SW_RESTORE);
    }
    bool frameActive = FrameIsActive(client);
    SendMessageA(child, WM_NCACTIVATE, frameActive, 0);
    SendMessageA(child, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
    if (IsWindow(client))
        RefreshWindowList(client);
    HWND focus = GetFocus();
    if (frameActive && IsWindow(child) && Active(client) == child && focus != child &&
        !IsChild(child, focus))
        SetFocus(child);
}

/// A child is going: the next one in z-order becomes active (maximised
/// when the one going was), the ids close up.
void ChildGone(HWND client, HWND child)
{
    MdiClient* d = Data(client);
    if (!d)
        return;
    auto it = std::find(d->order.begin(), d->order.end(), child);
    if (it == d->order.end())
        return;
    d->order.erase(it);
    for (size_t i = 0; i < d->order.size(); ++i)
        SetWindowLongPtrA(d->order[i], GWLP_ID, LONG_PTR(d->idFirst + i));
    WndPtr c = W(client);
    if (!c || c->destroying)
        return;
    if (d->active != child)
    {
        RefreshWindowList(client);
        return;
    }
    bool wasMax = IsZoomed(child);
    d->active = nullptr;
    std::vector<HWND> rest = Children(client, false, false);
    rest.erase(std::remove(rest.begin(), rest.end(), child), rest.end());
    // The child going hears that it lost the activation, and to which child.
    SendMessageA(child, WM_MDIACTIVATE, WPARAM(child),
                 LPARAM(rest.empty() ? nullptr : rest.front()));
    if (rest.empty() || !Data(client))
    {
        RefreshWindowList(client);
        return;
    }
    Activate(client, rest.front());
    if (wasMax && IsWindow(rest.front()))
        ShowWindow(rest.front(), SW_SHOWMAXIMIZED);
}

HWND CreateChild(HWND client, MDICREATESTRUCTA* mcs)
{
    MdiClient* d = Data(client);
    if (!d || !mcs)
        return nullptr;
    DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!(GetWindowLongA(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    HWND old = Active(client);
    bool maximize = (style & WS_MAXIMIZE) || (old && IsZoomed(old));
    style &= ~DWORD(WS_MAXIMIZE | WS_VISIBLE);
    RECT area;
    GetClientRect(client, &area);
    int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
    if (cx == CW_USEDEFAULT || cy == CW_USEDEFAULT)
        cx = Width(area) * 3 / 4, cy = Height(area) * 3 / 4;
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT)
    {
        int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        int k = d->nextPlace++;
        if (k * step + cx > Width(area) || k * step + cy > Height(area))
            k = 0, d->nextPlace = 1;
        x = y = k * step;
    }
    UINT id = d->idFirst + UINT(d->order.size());
    HWND child = CreateWindowExA(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy,
                                 client, reinterpret_cast<HMENU>(UINT_PTR(id)),
                                 reinterpret_cast<HINSTANCE>(mcs->hOwner), mcs);
    d = Data(client);
    if (!child || !d)
        return nullptr;
    d->order.push_back(child);
    ShowWindow(child, SW_SHOW);
    Activate(client, child);
    if (IsWindow(client))
        RefreshWindowList(client);
    if (maximize && IsWindow(child))
        ShowWindow(child, SW_SHOWMAXIMIZED);
    return IsWindow(child) ? child : nullptr;
}

void Next(HWND client, HWND from, bool previous)
{
    std::vector<HWND> list = Children(client, false, false);
    if (!from)
        from = Active(client);
    if (list.size() < 2 || !from)
        return;
    if (previous)
    {
        Activate(client, list.back());
        return;
    }
    auto it = std::find(list.begin(), list.end(), from);
    HWND next = (it == list.end() || it + 1 == list.end()) ? list.front() : *(it + 1);
    Activate(client, next);
    SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void RestoreMaximized(HWND client)
{
    if (HWND a = Active(client))
        if (IsZoomed(a))
            ShowWindow(a, SW_RESTORE);
}

/// Vertical: the windows side by side in columns of floor(sqrt(n)) rows
/// (columns with a window less first); horizontal: the same transposed.
LRESULT Tile(HWND client, UINT how)
{
    RestoreMaximized(client);
    std::vector<HWND> list = Children(client, true, (how & MDITILE_SKIPDISABLED) != 0);
    if (list.empty())
        return FALSE;
    RECT area;
    GetClientRect(client, &area);
    int n = int(list.size());
    int per = std::max(1, int(std::floor(std::sqrt(double(n)))));
    int lines = (n + per - 1) / per;
    int shortLines = lines * per - n; // lines with per - 1 windows
    bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
    int along = horizontal ? Height(area) : Width(area);
    int across = horizontal ? Width(area) : Height(area);
    size_t k = 0;
    for (int line = 0; line < lines; ++line)
    {
        int count = line < shortLines ? per - 1 : per;
        int a0 = along * line / lines, a1 = along * (line + 1) / lines;
        for (int i = 0; i < count && k < list.size(); ++i, ++k)
        {
            int b0 = across * i / count, b1 = across * (i + 1) / count;
            if (horizontal)
                SetWindowPos(list[k], nullptr, b0, a0, b1 - b0, a1 - a0,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            else
                SetWindowPos(list[k], nullptr, a0, b0, a1 - a0, b1 - b0,
                             SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return TRUE;
}

/// The bottom window at the corner, each next one a caption and a frame
/// further down and right, all of one size (the client less the steps, at
/// least half of it); they start again at the corner when one would not fit.
LRESULT Cascade(HWND client, UINT how)
{
    RestoreMaximized(client);
    std::vector<HWND> list = Children(client, true, (how & MDITILE_SKIPDISABLED) != 0);
    if (list.empty())
        return FALSE;
    RECT area;
    GetClientRect(client, &area);
    int n = int(list.size());
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int cx = std::max(Width(area) - step * (n - 1), Width(area) / 2);
    int cy = std::max(Height(area) - step * (n - 1), Height(area) / 2);
    int k = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it, ++k)
    {
        if (k * step + cx > Width(area) || k * step + cy > Height(area))
            k = 0;
        SetWindowPos(*it, nullptr, k * step, k * step, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        MdiClient* d = Data(hwnd);
        if (d && cs && cs->lpCreateParams)
        {
            auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            d->windowMenu = reinterpret_cast<HMENU>(ccs->hWindowMenu);
            d->idFirst = ccs->idFirstChild;
        }
        return 0;
    }
    case WM_MDICREATE:
        return LRESULT(CreateChild(hwnd, reinterpret_cast<MDICREATESTRUCTA*>(lParam)));
    case WM_MDIDESTROY:
        if (IsChildOf(hwnd, reinterpret_cast<HWND>(wParam)))
            DestroyWindow(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_MDIACTIVATE:
        Activate(hwnd, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_MDIGETACTIVE:
    {
        HWND a = Active(hwnd);
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = a && IsZoomed(a);
        return LRESULT(a);
    }
    case WM_MDINEXT:
        Next(hwnd, reinterpret_cast<HWND>(wParam), lParam != 0);
        return 0;
    case WM_MDIMAXIMIZE:
        if (IsChildOf(hwnd, reinterpret_cast<HWND>(wParam)))
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED);
        return 0;
    case WM_MDIRESTORE:
        if (IsChildOf(hwnd, reinterpret_cast<HWND>(wParam)))
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
        return 0;
    case WM_MDITILE:
        return Tile(hwnd, UINT(wParam));
    case WM_MDICASCADE:
        return Cascade(hwnd, UINT(wParam));
    case WM_MDIICONARRANGE:
        return ArrangeIcons(hwnd);
    case WM_MDISETMENU:
    {
        // The frame's menu bar (wParam) and the menu listing the windows
        // (lParam); null leaves either as it is. The list moves to the new
        // window menu.
        HWND frame = GetParent(hwnd);
        HMENU old = frame ? GetMenu(frame) : nullptr;
        MdiClient* d = Data(hwnd);
        if (lParam && d)
        {
            RemoveWindowList(hwnd);
            d->windowMenu = reinterpret_cast<HMENU>(lParam);
        }
        if (wParam && frame && HMENU(wParam) != old)
            SetMenu(frame, reinterpret_cast<HMENU>(wParam));
        if (lParam && Data(hwnd))
            AddWindowList(hwnd);
        if (frame)
            DrawMenuBar(frame);
        return LRESULT(old);
    }
    case WM_MDIREFRESHMENU:
    {
        RefreshWindowList(hwnd);
        HWND frame = GetParent(hwnd);
        return LRESULT(frame ? GetMenu(frame) : nullptr);
    }
    case WM_PARENTNOTIFY:
        if (LOWORD(wParam) == WM_DESTROY)
            ChildGone(hwnd, reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_SETFOCUS:
        if (HWND a = Active(hwnd))
            SetFocus(a);
        return 0;
    case WM_SIZE:
        // A maximised child keeps filling the client area.
        if (HWND a = Active(hwnd))
            if (IsZoomed(a))
            {
                MINMAXINFO mmi = QueryMinMaxInfo(a);
                SetWindowPos(a, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x,
                             mmi.ptMaxSize.y, SWP_NOZORDER | SWP_NOACTIVATE);
            }
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}
} // namespace

void RegisterMdiClientClass()
{
    RegisterSystemClass(MDICLIENT_CLASS, MdiClientProc, 0, 0, LoadCursorA(nullptr, IDC_ARROW),
                        GetSysColorBrush(COLOR_APPWORKSPACE));
}

int MdiCaptionActive(HWND hwnd)
{
    WndPtr w = W(hwnd);
    if (!w || !(w->exStyle & WS_EX_MDICHILD) || !w->parent)
        return -1;
    WndPtr c = W(w->parent);
    if (!c)
        return -1;
    auto* d = dynamic_cast<MdiClient*>(c->control.get());
    if (!d)
        return -1;
    return d->active == hwnd && FrameIsActive(w->parent) ? 1 : 0;
}
} // namespace mrv

using namespace mrv;

LRESULT DefFrameProcA(HWND hwnd, HWND mdiClient, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        // The commands of the window list activate children.
        if (MdiClient* d = mdiClient ? Data(mdiClient) : nullptr)
        {
            UINT id = LOWORD(wParam);
            if (id >= d->idFirst && id < d->idFirst + d->order.size())
            {
                HWND child = d->order[id - d->idFirst];
                if (IsIconic(child))
                    ShowWindow(child, SW_RESTORE);
                Activate(mdiClient, child);
                return 0;
            }
        }
        break;
    case WM_SIZE:
        if (mdiClient)
            MoveWindow(mdiClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (mdiClient)
        {
            SetFocus(mdiClient);
            return 0;
        }
        break;
    case WM_NCACTIVATE:
        if (HWND a = mdiClient ? Active(mdiClient) : nullptr)
            SendMessageA(a, WM_NCACTIVATE, wParam, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT DefMDIChildProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND client = GetParent(hwnd);
    auto activate = [&]
    {
        if (client && Active(client) != hwnd)
            Activate(client, hwnd);
    };
    switch (message)
    {
    case WM_SETFOCUS:
    case WM_CHILDACTIVATE:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        activate();
        break;
    case WM_MOUSEACTIVATE:
    {
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT)
            activate();
        return r;
    }
    case WM_CLOSE:
        if (client)
            SendMessageA(client, WM_MDIDESTROY, WPARAM(hwnd), 0);
        return 0;
    case WM_SETTEXT:
    {
        // The window menu lists the new title; a title in a pop-up leaves
        // the bar, and the frame's windows under it, as they are.
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        if (client && Data(client))
            RelistWindows(client);
        return r;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0)
        {
        case SC_MAXIMIZE:
            SendMessageA(client, WM_MDIMAXIMIZE, WPARAM(hwnd), 0);
            return 0;
        case SC_RESTORE:
            SendMessageA(client, WM_MDIRESTORE, WPARAM(hwnd), 0);
            return 0;
        case SC_MINIMIZE:
            Minimize(client, hwnd);
            return 0;
        case SC_NEXTWINDOW:
            SendMessageA(client, WM_MDINEXT, WPARAM(hwnd), 0);
            return 0;
        case SC_PREVWINDOW:
            SendMessageA(client, WM_MDINEXT, WPARAM(hwnd), 1);
            return 0;
        default:
            break;
        }
        break;
    case WM_GETMINMAXINFO:
    {
        // Maximised, the frame lies outside the client area of the client.
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        if (!mmi || !client)
            return 0;
        RECT r;
        GetClientRect(client, &r);
        AdjustWindowRectEx(&r, DWORD(GetWindowLongA(hwnd, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE)));
        mmi->ptMaxPosition = POINT{r.left, r.top};
        mmi->ptMaxSize = POINT{Width(r), Height(r)};
        mmi->ptMaxTrackSize.x = std::max(mmi->ptMaxTrackSize.x, LONG(Width(r)));
        mmi->ptMaxTrackSize.y = std::max(mmi->ptMaxTrackSize.y, LONG(Height(r)));
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
