// Menus: the menu objects, menu bars drawn in a window's frame, pop-up menu
// windows, the menu loop (mouse and keyboard), and accelerators.
#include "platform/src/win_internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace mrv
{
namespace
{
// One entry of a menu. The text is stored raw, with its '&' marks and any tab before the
// accelerator part; the measuring and drawing code takes those apart. A non-null sub makes the
// entry open another menu instead of issuing a command.
struct MenuItem
{
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    std::string text;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;
};

// Besides its items a menu carries the display state of the running loop: wnd and sel are set
// while it is shown and reset by CloseFrom. There is one of each, so a menu has at most one
// tracked window at a time.
struct Menu
{
    bool popup = false;
    std::vector<MenuItem> items;
    HWND wnd = nullptr; // pop-up window while shown
    int sel = -1;
    UINT defaultItem = UINT(-1);
};

// The map is allocated once and not freed, so handles still resolve while static objects are torn
// down at exit. Holding each Menu by unique_ptr keeps its address stable when other menus are
// added or erased.
std::map<HMENU, std::unique_ptr<Menu>>& Menus()
{
    static auto* m = new std::map<HMENU, std::unique_ptr<Menu>>;
    return *m;
}

// Resolves a handle, giving null for an unknown or destroyed one. Functions such as InsertMenuA
// call this with WinLock already held, so the lock has to be one that the same thread can take
// again. The pointer is good only until that menu is destroyed.
Menu* M(HMENU h)
{
    WinGuard g(WinLock());
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    // Handles are counter values, not addresses: the first is 0x30004, the next 0x30008. A
    // destroyed menu's value is not handed out again by this counter, so a stale handle simply
    // fails the lookup in M.
    static uintptr_t next = 0x30000;
    WinGuard g(WinLock());
    HMENU h = reinterpret_cast<HMENU>(next += 4);
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    Menus()[h] = std::move(m);
    return h;
}

/// Finds an item by position or command (searching sub-menus); returns
/// the menu that holds it and its index.
Menu* Locate(HMENU h, UINT item, UINT flags, int* index, HMENU* holder = nullptr)
{
    Menu* m = M(h);
    if (!m)
        return nullptr;
    // A position refers to this menu alone and is not searched for in sub-menus. MF_BYCOMMAND is
    // zero, so any flags without MF_BYPOSITION take the command search below.
    if (flags & MF_BYPOSITION)
    {
        if (item >= m->items.size())
            return nullptr;
        *index = int(item);
        if (holder)
            *holder = h;
        return m;
    }
    // This level is searched completely before any sub-menu, so a command here wins over the same
    // id deeper down. Separators and items with a sub-menu are skipped, because their id does not
    // name a command.
    for (size_t i = 0; i < m->items.size(); ++i)
    {
        const MenuItem& it = m->items[i];
        if (!it.sub && it.id == item && !(it.type & MFT_SEPARATOR))
        {
            *index = int(i);
            if (holder)
                *holder = h;
            return m;
        }
    }
    for (size_t i = 0; i < m->items.size(); ++i)
    {
        const MenuItem& it = m->items[i];
        if (it.sub)
        {
            // The search goes depth first, and holder and index then describe the nested menu, not
            // h. Callers must therefore use the returned Menu with the index.
            if (Menu* found = Locate(it.sub, item, flags, index, holder))
                return found;
            // An item that opens a sub-menu can also be named by the value of its sub-menu handle.
            // The contents of that sub-menu have been tried first.
            if (UINT_PTR(it.sub) == item)
            {
                *index = int(i);
                if (holder)
                    *holder = h;
                return m;
            }
        }
    }
    return nullptr;
}

// Translates the older flag-style arguments into a MenuItem. Both id and item change meaning with
// the flags, so they have to be read in the order used here.
MenuItem FromFlags(UINT flags, UINT_PTR id, LPCSTR item)
{
    MenuItem it;
    // The first matching kind wins: separator, bitmap, owner-draw, then text. For a bitmap the
    // item pointer is really a handle, and for owner-draw it is caller data, so neither may be
    // read as a string.
    if (flags & MF_SEPARATOR)
        it.type = MFT_SEPARATOR;
    else if (flags & MF_BITMAP)
        it.type = MFT_BITMAP, it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(item));
    else if (flags & MF_OWNERDRAW)
        it.type = MFT_OWNERDRAW, it.data = ULONG_PTR(item);
    else
        it.text = item && !IS_INTRESOURCE(item) ? item : "";
    if (flags & MF_MENUBARBREAK)
        it.type |= MFT_MENUBARBREAK;
    if (flags & MF_MENUBREAK)
        it.type |= MFT_MENUBREAK;
    if (flags & MF_HELP)
        it.type |= MFT_RIGHTJUSTIFY;
    // Keeps just the state bits; lookup and type flags such as MF_BYPOSITION or MF_POPUP must not
    // end up in the stored state.
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    if (flags & MF_POPUP)
    {
        // With MF_POPUP the id argument carries the sub-menu handle, and the item's own id stays
        // 0.
        it.sub = reinterpret_cast<HMENU>(id);
        // The sub-menu may have been made by CreateMenu, so it is marked as a pop-up once it is
        // attached.
        if (Menu* s = M(it.sub))
            s->popup = true;
    }
    else
        it.id = UINT(id);
    return it;
}

// Measuring and drawing both select this font. If one of them used another, the text would no
// longer fit the rectangles from BarLayout and LayoutPopup.
HFONT MenuFont()
{
    return DefaultGuiFont();
}

// Measures text as it will appear: "&Save && Exit" is measured as "Save & Exit". An '&' is dropped
// and the character after it kept, while a lone '&' at the end stays.
SIZE TextSize(HDC dc, const std::string& s)
{
    // Without the '&' prefixes.
    std::string t;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '&' && i + 1 < s.size())
            ++i;
        t += s[i];
    }
    SIZE z{0, 0};
    GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &z);
    return z;
}

// Returns the lower-case letter after the first single '&', or 0 if there is none. For "Save &&
// E&xit" the doubled pair is skipped and the result is 'x'. The loop stops one short of the end,
// so s[i + 1] is always inside the string.
char Mnemonic(const std::string& s)
{
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '&')
        {
            if (s[i + 1] == '&')
            {
                ++i;
                continue;
            }
            // The cast matters because tolower is undefined for negative values, which a plain
            // char above 127 can be.
            return char(tolower((unsigned char)s[i + 1]));
        }
    return 0;
}

// ---- menu bar layout ---------------------------------------------------------------------

/// Item rectangles of a menu bar, relative to the bar's top-left corner.
std::vector<RECT> BarLayout(HMENU menu, int width)
{
    std::vector<RECT> out;
    Menu* m = M(menu);
    if (!m)
        return out;
    // A memory DC is enough here, since it serves just to measure text with the menu font.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, MenuFont());
    int x = 0, y = 0, row = GetSystemMetrics(SM_CYMENU);
    for (const MenuItem& it : m->items)
    {
        int w = it.type & MFT_SEPARATOR ? 6 : TextSize(dc, it.text).cx + 16;
        // Starts a new row when the item would cross the right edge. With a width of 100, items of
        // 60 and 50 land on two rows. The x > 0 test keeps an item wider than the bar from leaving
        // an empty row before it.
        if (x > 0 && x + w > width)
            x = 0, y += row;
        // Every item, separators included, gets a rectangle, so an index into the result is also
        // an index into the menu's items. Drawing and hit testing rely on that.
        out.push_back(RECT{x, y, x + w, y + row});
        x += w;
    }
    DeleteDC(dc);
    return out;
}

// ---- pop-up layout -----------------------------------------------------------------------------

constexpr int kBorder = 3;
// Columns kept free at the left for the check mark and at the right for the sub-menu arrow,
// whether or not any item uses them.
constexpr int kCheck = 17;
constexpr int kArrow = 17;

int ItemHeight(const MenuItem& it)
{
    return (it.type & MFT_SEPARATOR) ? 9 : 17;
}

// Geometry of a pop-up, with one rectangle per menu item in the same order. accelX is the shared
// left edge of the accelerator texts, which makes them line up in a column.
struct PopupLayout
{
    std::vector<RECT> items; // client coordinates
    SIZE size{0, 0};
    int accelX = 0;
};

// Works in two passes: the first finds the widest label and widest accelerator, the second stacks
// rectangles of one common width. Nothing is cached, so painting, hit testing and opening each
// call this again and follow changes to the menu.
PopupLayout LayoutPopup(HMENU menu)
{
    PopupLayout l;
    Menu* m = M(menu);
    if (!m)
        return l;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, MenuFont());
    int textW = 0, accelW = 0;
    for (const MenuItem& it : m->items)
    {
        std::string t = it.text;
        // A tab splits the label from its accelerator, as in "&Close\tAlt+F4", and the two halves
        // are measured separately.
        size_t tab = t.find('\t');
        std::string left = tab == std::string::npos ? t : t.substr(0, tab);
        textW = std::max<int>(textW, TextSize(dc, left).cx);
        if (tab != std::string::npos)
            accelW = std::max<int>(accelW, TextSize(dc, t.substr(tab + 1)).cx);
    }
    DeleteDC(dc);
    // The 16 pixel gap is added only if some item has an accelerator. With a label width of 50 and
    // an accelerator width of 30 this gives 17 + 50 + 46 + 17 = 130, and accelX becomes 3 + 17 +
    // 50 + 16 = 86.
    int width = kCheck + textW + (accelW ? 16 + accelW : 0) + kArrow;
    int y = kBorder;
    for (const MenuItem& it : m->items)
    {
        int h = ItemHeight(it);
        l.items.push_back(RECT{kBorder, y, kBorder + width, y + h});
        y += h;
    }
    l.size = SIZE{width + 2 * kBorder, y + kBorder};
    l.accelX = kBorder + kCheck + textW + 16;
    return l;
}

// A grayed item gets the special disabled drawing only while unselected. On the highlight bar it
// is drawn as ordinary text in the gray color.
void DrawItemText(HDC dc, const std::string& text, RECT r, UINT fmt, bool grayed, bool selected)
{
    if (grayed && !selected)
        MrvDrawDisabledText(dc, text.c_str(), -1, &r, fmt);
    else
    {
        SetTextColor(dc, grayed     ? GetSysColor(COLOR_GRAYTEXT)
                         : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                    : GetSysColor(COLOR_MENUTEXT));
        DrawTextA(dc, text.c_str(), -1, &r, fmt);
    }
}

// Draws the whole client area of a pop-up, including its border. The background and edge are
// painted even if the menu has gone, so the window does not show stale pixels.
void PaintPopup(HWND h, HDC dc, HMENU menu)
{
    Menu* m = M(menu);
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    RECT e = r;
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
    if (!m)
        return;
    PopupLayout l = LayoutPopup(menu);
    HGDIOBJ of = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    // The layout was made from the same items; checking both sizes still keeps the two indexes in
    // range.
    for (size_t i = 0; i < m->items.size() && i < l.items.size(); ++i)
    {
        const MenuItem& it = m->items[i];
        RECT ir = l.items[i];
        if (it.type & MFT_SEPARATOR)
        {
            RECT s{ir.left + 1, ir.top + 4, ir.right - 1, ir.top + 6};
            DrawEdge(dc, &s, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool sel = int(i) == m->sel;
        bool grayed = (it.state & (MF_GRAYED | MF_DISABLED)) != 0;
        if (sel)
            FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Color of the check mark and arrow. Selection is tested before graying here, unlike in
        // DrawItemText, where graying wins.
        COLORREF ink = GetSysColor(sel      ? COLOR_HIGHLIGHTTEXT
                                   : grayed ? COLOR_GRAYTEXT
                                            : COLOR_MENUTEXT);
        if (it.state & MF_CHECKED)
        {
            int cx = ir.left + 5, cy = ir.top + 5;
            if (it.type & MFT_RADIOCHECK)
            {
                // Fills a small disc: of the 5 by 5 square, the four corners have a squared
                // distance of 8 from the center and are left out, while neighbors at 5 are kept,
                // leaving 21 pixels.
                for (int yy = 0; yy < 5; ++yy)
                    for (int xx = 0; xx < 5; ++xx)
                        if ((xx - 2) * (xx - 2) + (yy - 2) * (yy - 2) <= 5)
                            SetPixelV(dc, cx + 1 + xx, cy + 1 + yy, ink);
            }
            else
                for (int k = 0; k < 7; ++k)
                {
                    // Traces the tick: for k from 0 to 2 the stroke goes down from cy + 2 to cy +
                    // 4, then for k from 3 to 6 it climbs from cy + 3 to cy. Each column is three
                    // pixels tall.
                    int yy = k < 3 ? cy + 2 + k : cy + 4 - (k - 2);
                    for (int t = 0; t < 3; ++t)
                        SetPixelV(dc, cx + k, yy + t, ink);
                }
        }
        std::string t = it.text;
        size_t tab = t.find('\t');
        RECT tr{ir.left + kCheck, ir.top, ir.right - kArrow, ir.bottom};
        DrawItemText(dc, tab == std::string::npos ? t : t.substr(0, tab), tr,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE, grayed, sel);
        if (tab != std::string::npos)
        {
            // Accelerator text starts at the common column and is drawn with DT_NOPREFIX, so an
            // '&' in it shows as a character and not as an underline.
            RECT ar{l.accelX, ir.top, ir.right - kArrow, ir.bottom};
            DrawItemText(dc, t.substr(tab + 1), ar,
                         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, grayed, sel);
        }
        if (it.sub)
        {
            int ax = ir.right - 10, ay = (ir.top + ir.bottom) / 2;
            // Builds a right-pointing triangle from four columns that are 7, 5, 3 and 1 pixels
            // tall.
            for (int k = 0; k < 4; ++k)
                for (int yy = -3 + k; yy <= 3 - k; ++yy)
                    SetPixelV(dc, ax + k, ay + yy, ink);
        }
    }
    // Puts the previous font back before the caller releases the DC.
    SelectObject(dc, of);
}

// ---- the menu loop
// ---------------------------------------------------------------------------------

struct Level
{
    HMENU menu;
    HWND wnd;
};

// State of one run of the menu loop. It lives on the stack of MenuBarSysCommand or
// TrackPopupMenuEx and is reachable through tLoop while RunLoop is active.
struct Loop
{
    HWND owner = nullptr;
    HMENU bar = nullptr; // a menu bar loop
    int barSel = -1;
    bool barOpen = false; // the bar item's pop-up is open
    // Open pop-ups from the outermost to the deepest. Each one after the first was opened from the
    // selected item of the one before it, so levels are closed from the back.
    std::vector<Level> levels;
    UINT flags = 0;
    bool done = false;
    // Zero means nothing was chosen, so an item whose id is 0 ends the loop like a cancel.
    UINT chosen = 0;
    bool chosenSys = false;
    // When false, the owner gets no select, init-pop-up, idle or exit messages from the loop.
    bool notify = true;
};

// Set only while RunLoop runs on this thread. Both entry points refuse to start while it is set,
// so menus do not nest on one thread.
thread_local Loop* tLoop = nullptr;

// Moves the selection within one menu. Repainting happens only on a change, but the owner is sent
// WM_MENUSELECT on every call with a valid index, even for the same item.
void Select(Loop& L, HMENU menu, int index)
{
    Menu* m = M(menu);
    if (!m)
        return;
    if (m->sel != index)
    {
        m->sel = index;
        // A menu bar has no wnd, so its highlight is drawn by RedrawBar instead. No erase is
        // needed, because PaintPopup fills the background itself.
        if (m->wnd)
            InvalidateRect(m->wnd, nullptr, FALSE), UpdateWindow(m->wnd);
    }
    if (L.notify && index >= 0 && index < int(m->items.size()))
    {
        const MenuItem& it = m->items[size_t(index)];
        UINT f = (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (it.sub ? MF_POPUP : 0) |
                 MF_HILITE | ((it.type & MFT_SEPARATOR) ? MF_SEPARATOR : 0);
        // WM_MENUSELECT identifies a sub-menu item by its index and a plain item by its command
        // id; MF_POPUP in the flags tells the owner which one it got.
        WORD idOrIndex = it.sub ? WORD(index) : WORD(it.id);
        SendMessageA(L.owner, WM_MENUSELECT, MAKEWPARAM(idOrIndex, f), LPARAM(menu));
    }
}

// Closes pop-ups from the deepest back until level of them remain. Level 0 closes all, and a level
// at or above the current count does nothing.
void CloseFrom(Loop& L, size_t level)
{
    while (L.levels.size() > level)
    {
        Level lv = L.levels.back();
        // The entry leaves the stack before its window is destroyed, so code run by messages
        // during the destruction does not find a dying window in it.
        L.levels.pop_back();
        if (Menu* m = M(lv.menu))
        {
            m->wnd = nullptr;
            m->sel = -1;
        }
        // The window may already be gone, for example because its owner was destroyed and took its
        // owned windows along.
        if (IsWindow(lv.wnd))
            DestroyWindow(lv.wnd);
    }
}

// Shows a menu at a screen position and pushes it as the deepest level. avoid is the parent
// pop-up's rectangle, or null if there is no parent to keep clear of.
void OpenPopup(Loop& L, HMENU menu, int x, int y, const RECT* avoid, int index)
{
    Menu* m = M(menu);
    if (!m)
        return;
    // Sent before the layout is computed, so that items the owner adds or changes in its handler
    // count toward the window size.
    if (L.notify)
        SendMessageA(L.owner, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(WORD(index), FALSE));
    PopupLayout l = LayoutPopup(menu);
    SIZE s = MrvScreenSize();
    // At the right screen edge a sub-menu flips to the left of its parent. On an 800 pixel screen
    // with the parent at 600 to 750, a 120 pixel sub-menu moves from 750 to 480. Without a parent
    // the pop-up is just shifted left until it fits.
    if (x + l.size.cx > s.cx)
        x = avoid ? std::max(0, int(avoid->left) - l.size.cx) : std::max(0, int(s.cx) - l.size.cx);
    if (y + l.size.cy > s.cy)
        y = std::max(0, int(s.cy) - l.size.cy);
    // The menu handle travels as the creation parameter; PopupProc stores it in the window's user
    // data for painting.
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32768", nullptr, WS_POPUP, x, y,
                             l.size.cx, l.size.cy, L.owner, nullptr, nullptr, menu);
    m->wnd = w;
    m->sel = -1;
    L.levels.push_back(Level{menu, w});
    // Shown without activation, so the owner stays the active window and keeps its title bar
    // state.
    ShowWindow(w, SW_SHOWNA);
    UpdateWindow(w);
}

/// Opens the sub-menu of the selected item of the last level.
void OpenSub(Loop& L, bool selectFirst)
{
    if (L.levels.empty())
        return;
    Level lv = L.levels.back();
    Menu* m = M(lv.menu);
    if (!m || m->sel < 0)
        return;
    const MenuItem& it = m->items[size_t(m->sel)];
    // A grayed item keeps its sub-menu closed for mouse and keyboard alike.
    if (!it.sub || (it.state & (MF_GRAYED | MF_DISABLED)))
        return;
    PopupLayout l = LayoutPopup(lv.menu);
    RECT ir = l.items[size_t(m->sel)];
    // Raised by the border width, because the first item of a pop-up starts that far below its
    // top. The first sub-menu item thus lines up with its parent item.
    POINT p{ir.right, ir.top - kBorder};
    ClientToScreen(lv.wnd, &p);
    RECT wr;
    GetWindowRect(lv.wnd, &wr);
    OpenPopup(L, it.sub, p.x, p.y, &wr, m->sel);
    // Keyboard callers pass true to land on an item at once; the mouse path passes false and
    // leaves the sub-menu without a selection.
    if (selectFirst)
    {
        Menu* sm = M(it.sub);
        for (size_t i = 0; sm && i < sm->items.size(); ++i)
            if (!(sm->items[i].type & MFT_SEPARATOR))
            {
                Select(L, it.sub, int(i));
                break;
            }
    }
}

// Screen rectangle of a bar item, taken from the frame layout and BarLayout. An unknown window or
// an index out of range gives an empty rectangle, which contains no point and so cannot be hit.
RECT BarItemScreen(Loop& L, int index)
{
    WndPtr w = W(L.owner);
    if (!w)
        return RECT{0, 0, 0, 0};
    FrameLayout f = LayoutFrame(w);
    std::vector<RECT> items = BarLayout(L.bar, Width(f.menuBar));
    if (index < 0 || index >= int(items.size()))
        return RECT{0, 0, 0, 0};
    RECT wr = ScreenWindowRect(w);
    RECT r = items[size_t(index)];
    OffsetRect(&r, wr.left + f.menuBar.left, wr.top + f.menuBar.top);
    return r;
}

// The bar is drawn as part of the window frame, so the selection is copied to menuHilite, which
// DrawMenuBarInto reads, and the frame is redrawn.
void RedrawBar(Loop& L)
{
    if (WndPtr w = W(L.owner))
    {
        w->menuHilite = L.barSel;
        DrawFrame(L.owner);
    }
}

// Selects a bar item and optionally opens its pop-up. The index must be valid for the bar. Because
// open is passed by value, callers can hand in L.barOpen although it is cleared here.
void SelectBar(Loop& L, int index, bool open)
{
    Menu* bar = M(L.bar);
    if (!bar || bar->items.empty())
        return;
    CloseFrom(L, 0);
    L.barSel = index;
    L.barOpen = false;
    RedrawBar(L);
    Select(L, L.bar, index);
    const MenuItem& it = bar->items[size_t(index)];
    // barOpen becomes true only when a pop-up is really opened; on a plain or grayed item it stays
    // false.
    if (open && it.sub && !(it.state & (MF_GRAYED | MF_DISABLED)))
    {
        RECT r = BarItemScreen(L, index);
        OpenPopup(L, it.sub, r.left, r.bottom, nullptr, index);
        L.barOpen = true;
    }
}

// Records the command and ends the loop. A grayed item is ignored and leaves the menu open.
void Choose(Loop& L, const MenuItem& it)
{
    if (it.state & (MF_GRAYED | MF_DISABLED))
        return;
    L.chosen = it.id;
    L.chosenSys = false;
    L.done = true;
}

/// Which open menu level and item lie under a screen point: level -1 is
/// the menu bar; returns false when none.
bool HitMenus(Loop& L, POINT pt, int* level, int* index)
{
    // Goes from the deepest level outward, because a sub-menu can overlap its parent and lies on
    // top of it.
    for (int k = int(L.levels.size()) - 1; k >= 0; --k)
    {
        RECT wr;
        GetWindowRect(L.levels[size_t(k)].wnd, &wr);
        if (!PtInRect(&wr, pt))
            continue;
        *level = k;
        *index = -1;
        PopupLayout l = LayoutPopup(L.levels[size_t(k)].menu);
        // The border is painted inside the client area, so subtracting the window's corner is
        // enough to get the coordinates LayoutPopup uses. A point on the border counts as a hit
        // with index -1.
        POINT c{pt.x - wr.left, pt.y - wr.top};
        for (size_t i = 0; i < l.items.size(); ++i)
            if (PtInRect(&l.items[i], c))
                *index = int(i);
        return true;
    }
    if (L.bar)
    {
        Menu* bar = M(L.bar);
        for (int i = 0; bar && i < int(bar->items.size()); ++i)
        {
            RECT r = BarItemScreen(L, i);
            if (PtInRect(&r, pt))
            {
                *level = -1;
                *index = i;
                return true;
            }
        }
    }
    return false;
}

// Handles one mouse message using its screen position, so it does not matter which window the
// capture sent it to.
void MouseInLoop(Loop& L, const MSG& msg)
{
    POINT pt = msg.pt;
    int level = 0, index = -1;
    bool hit = HitMenus(L, pt, &level, &index);
    bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
    bool up = msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
              msg.message == WM_NCLBUTTONUP || msg.message == WM_NCRBUTTONUP;
    bool move = msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
    // Moves and releases outside all menus are ignored; only a press there ends the loop.
    if (!hit)
    {
        if (down)
            L.done = true; // a click outside cancels
        return;
    }
    if (level < 0)
    {
        // On the bar, a press opens an item and moving over another item switches to it if a
        // pop-up is already open. A press on the item that is already open closes the menu.
        if ((down && !(L.barOpen && index == L.barSel)) || (move && L.barOpen && index != L.barSel))
            SelectBar(L, index, true);
        else if (down && L.barOpen && index == L.barSel)
            L.done = true;
        return;
    }
    HMENU menu = L.levels[size_t(level)].menu;
    Menu* m = M(menu);
    if (!m)
        return;
    if (move || down)
    {
        // Resting on the same item changes nothing, so its sub-menu is not reopened on every move.
        // Over the border the index is -1 and the selection stays.
        if (index >= 0 && index != m->sel)
        {
            // Deeper pop-ups belong to the previous selection and must go before the new item is
            // selected and opens its own.
            CloseFrom(L, size_t(level) + 1);
            Select(L, menu, index);
            if (m->items[size_t(index)].sub)
                OpenSub(L, false);
        }
        return;
    }
    // Commands fire on release, which serves both press-drag-release and separate clicks. A
    // release over a separator or a sub-menu item leaves the menu open.
    if (up && index >= 0)
    {
        const MenuItem& it = m->items[size_t(index)];
        if (!it.sub && !(it.type & MFT_SEPARATOR))
            Choose(L, it);
    }
}

// Finds the next item that is not a separator, wrapping at the ends. Returns -1 for an empty menu
// or one of separators only; if from is the only candidate, it comes back to from.
int NextItem(Menu* m, int from, int dir)
{
    int n = int(m->items.size());
    for (int k = 1; k <= n; ++k)
    {
        // A negative from starts just outside the list. With n = 4, from = -1 and k = 1, moving
        // forward gives (-1 + 1 + 8) % 4 = 0 and backward (4 - 1 + 8) % 4 = 3. Adding 2 * n keeps
        // the dividend from going negative.
        int i = ((from < 0 ? (dir > 0 ? -1 : n) : from) + dir * k + 2 * n) % n;
        if (!(m->items[size_t(i)].type & MFT_SEPARATOR))
            return i;
    }
    return -1;
}

void KeyInLoop(Loop& L, const MSG& msg)
{
    UINT vk = UINT(msg.wParam);
    // Keys act on the deepest open pop-up, or on the bar if no pop-up is open.
    HMENU cur = L.levels.empty() ? L.bar : L.levels.back().menu;
    Menu* m = M(cur);
    if (!m)
        return;
    bool inBar = L.levels.empty();
    switch (vk)
    {
    case VK_ESCAPE:
        // Escape steps back one level. In a bar loop, closing the last pop-up returns to the bar,
        // and another Escape leaves; a lone tracked pop-up ends at once.
        if (!L.levels.empty() && (L.levels.size() > 1 || L.bar))
        {
            CloseFrom(L, L.levels.size() - 1);
            // Clearing this makes a following Left or Right move along the bar without opening
            // pop-ups.
            if (L.levels.empty())
                L.barOpen = false;
        }
        else
            L.done = true;
        return;
    case VK_MENU:
    case VK_F10:
        L.done = true;
        return;
    case VK_F1:
    {
        // Help on the selected item goes to the menu's owner.
        HMENU holder = inBar ? L.bar : cur;
        Menu* hm = M(holder);
        int index = inBar ? L.barSel : (hm ? hm->sel : -1);
        if (!hm || index < 0 || index >= int(hm->items.size()))
            return;
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_MENUITEM;
        info.iCtrlId = int(hm->items[size_t(index)].id);
        info.hItemHandle = holder;
        info.MousePos = msg.pt;
        SendMessageA(L.owner, WM_HELP, 0, LPARAM(&info));
        return;
    }
    case VK_UP:
    case VK_DOWN:
        // On the bar, Down opens the selected item and goes to its first usable entry, while Up
        // does nothing.
        if (inBar)
        {
            if (vk == VK_DOWN && L.barSel >= 0)
            {
                SelectBar(L, L.barSel, true);
                if (!L.levels.empty())
                {
                    Menu* sm = M(L.levels.back().menu);
                    int first = sm ? NextItem(sm, -1, 1) : -1;
                    if (first >= 0)
                        Select(L, L.levels.back().menu, first);
                }
            }
            return;
        }
        {
            int i = NextItem(m, m->sel, vk == VK_DOWN ? 1 : -1);
            if (i >= 0)
                Select(L, cur, i);
        }
        return;
    case VK_RIGHT:
        // Right first tries to enter a sub-menu. On a plain item it moves on to the next bar item,
        // and in a tracked pop-up without a bar it does nothing.
        if (!inBar && m->sel >= 0 && m->items[size_t(m->sel)].sub)
        {
            OpenSub(L, true);
            return;
        }
        if (L.bar)
        {
            Menu* bar = M(L.bar);
            int i = NextItem(bar, L.barSel, 1);
            // Passing barOpen on keeps the mode: with a pop-up open the neighbor opens too,
            // otherwise only the highlight moves.
            if (i >= 0)
                SelectBar(L, i, L.barOpen);
            if (L.barOpen && !L.levels.empty())
            {
                Menu* sm = M(L.levels.back().menu);
                int first = sm ? NextItem(sm, -1, 1) : -1;
                if (first >= 0)
                    Select(L, L.levels.back().menu, first);
            }
        }
        return;
    case VK_LEFT:
        // Left backs out of a nested sub-menu; from the outermost pop-up it goes to the previous
        // bar item instead.
        if (L.levels.size() > 1)
        {
            CloseFrom(L, L.levels.size() - 1);
            return;
        }
        if (L.bar)
        {
            Menu* bar = M(L.bar);
            int i = NextItem(bar, L.barSel, -1);
            if (i >= 0)
                SelectBar(L, i, L.barOpen);
            if (L.barOpen && !L.levels.empty())
            {
                Menu* sm = M(L.levels.back().menu);
                int first = sm ? NextItem(sm, -1, 1) : -1;
                if (first >= 0)
                    Select(L, L.levels.back().menu, first);
            }
        }
        return;
    case VK_RETURN:
        if (inBar)
        {
            if (L.barSel >= 0)
            {
                const MenuItem& it = m->items[size_t(L.barSel)];
                if (it.sub)
                    SelectBar(L, L.barSel, true);
                else
                    Choose(L, it);
            }
            return;
        }
        if (m->sel >= 0)
        {
            const MenuItem& it = m->items[size_t(m->sel)];
            if (it.sub)
                OpenSub(L, true);
            else
                Choose(L, it);
        }
        return;
    default:
        return;
    }
}

// Acts on the first item whose mnemonic matches the typed character, ignoring case. Later items
// with the same letter are not reached, and without a match the state is unchanged.
void CharInLoop(Loop& L, const MSG& msg)
{
    char c = char(tolower(int(msg.wParam & 0xFF)));
    HMENU cur = L.levels.empty() ? L.bar : L.levels.back().menu;
    Menu* m = M(cur);
    if (!m)
        return;
    for (size_t i = 0; i < m->items.size(); ++i)
    {
        const MenuItem& it = m->items[i];
        if (Mnemonic(it.text) != c || (it.type & MFT_SEPARATOR))
            continue;
        if (L.levels.empty())
        {
            // On the bar the item is selected before it is chosen, so the owner sees WM_MENUSELECT
            // for it even if it is a plain command.
            SelectBar(L, int(i), true);
            if (!it.sub)
                Choose(L, it);
            else if (!L.levels.empty())
            {
                Menu* sm = M(L.levels.back().menu);
                int first = sm ? NextItem(sm, -1, 1) : -1;
                if (first >= 0)
                    Select(L, L.levels.back().menu, first);
            }
            return;
        }
        Select(L, cur, int(i));
        if (it.sub)
            OpenSub(L, true);
        else
            Choose(L, it);
        return;
    }
}

/// Runs the loop; returns the chosen id or 0.
UINT RunLoop(Loop& L)
{
    Loop* outer = tLoop;
    tLoop = &L;
    // Capture routes mouse input from outside the pop-ups to this thread's loop, which is how a
    // click elsewhere can cancel the menu.
    HWND captureWnd = L.levels.empty() ? L.owner : L.levels.front().wnd;
    SetCapture(captureWnd);
    Ui().menuOwner = L.owner;
    bool idleSent = false;
    while (!L.done)
    {
        MSG msg;
        // Peeking without removing shows whether the queue is empty. The owner then gets
        // WM_ENTERIDLE once per quiet spell; after that the loop falls through to GetMessageA and
        // blocks.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (!idleSent && L.notify)
            {
                idleSent = true;
                SendMessageA(L.owner, WM_ENTERIDLE, MSGF_MENU,
                             LPARAM(L.levels.empty() ? nullptr : L.levels.back().wnd));
                continue;
            }
        }
        // Sent messages are delivered during the peek and may have called EndMenu, so the flag is
        // tested again before blocking.
        if (L.done)
            break;
        if (!GetMessageA(&msg, nullptr, 0, 0))
        {
            // WM_QUIT is posted again because the application's own message loop still has to see
            // it.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        idleSent = false;
        // Message filter hooks get the first look, and a message they handle is dropped.
        if (CallMsgFilterA(&msg, MSGF_MENU))
            continue;
        // Client and non-client mouse messages are consumed here and not dispatched, so the
        // windows under the menu do not react to them.
        if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
            (msg.message >= WM_NCMOUSEMOVE && msg.message <= 0x00A9))
        {
            MouseInLoop(L, msg);
            continue;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        {
            KeyInLoop(L, msg);
            // Translation produces the character message that CharInLoop uses for mnemonics. It is
            // skipped once the loop is ending, so that key leaves no stray character for the
            // owner.
            if (!L.done)
                TranslateMessage(&msg);
            continue;
        }
        if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
        {
            CharInLoop(L, msg);
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
            continue;
        DispatchMessageA(&msg);
        // Dispatched messages can destroy the owner, and the loop must not go on without it.
        if (!IsWindow(L.owner))
            L.done = true;
    }
    CloseFrom(L, 0);
    // Capture is released only if it is still held by this loop's window or the owner, so that
    // another window which took it keeps it.
    if (GetCapture() == captureWnd || GetCapture() == L.owner)
        ReleaseCapture();
    if (L.bar)
    {
        L.barSel = -1;
        RedrawBar(L);
    }
    Ui().menuOwner = nullptr;
    // Restored before the closing messages go out, so that a handler of WM_EXITMENULOOP can start
    // a menu of its own.
    tLoop = outer;
    if (L.notify && IsWindow(L.owner))
    {
        // Flags of 0xFFFF with a null menu are the standard sign that the menu has closed.
        SendMessageA(L.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageA(L.owner, WM_EXITMENULOOP, L.bar ? FALSE : TRUE, 0);
    }
    return L.chosen;
}

// Window procedure of the pop-ups. It stores the menu handle and paints; input is handled by
// RunLoop, not here.
LRESULT CALLBACK PopupProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_NCCREATE:
    {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        SetWindowLongPtrA(h, GWLP_USERDATA, LONG_PTR(cs->lpCreateParams));
        return TRUE;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintPopup(h, dc, reinterpret_cast<HMENU>(GetWindowLongPtrA(h, GWLP_USERDATA)));
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background is erased, as PaintPopup fills the whole client area and a
        // separate erase would flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

struct Registrar
{
    Registrar()
    {
        RegisterSystemClass("#32768", PopupProc, CS_SAVEBITS | CS_DBLCLKS, 0,
                            LoadCursorA(nullptr, IDC_ARROW), nullptr);
    }
};

HMENU BuildMenu(const std::vector<MrvMenuItem>& items, bool popup, int depth)
{
    // Limits recursion on deeply nested templates. Below that depth null comes back, and the
    // parent item is added without a sub-menu.
    if (depth > 32)
        return nullptr;
    HMENU h = NewMenu(popup);
    for (const MrvMenuItem& it : items)
    {
        if (it.flags & MF_POPUP)
        {
            HMENU sub = BuildMenu(it.children, true, depth + 1);
            // MF_END marks the last entry of a list in a template and is no property of the item,
            // so it is removed before the flags are used.
            AppendMenuA(h, (it.flags & ~UINT(MF_END)) | MF_POPUP, UINT_PTR(sub), it.text.c_str());
        }
        else if ((it.flags & MF_SEPARATOR) || (it.id == 0 && it.text.empty()))
            AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(h, it.flags & ~UINT(MF_END), it.id, it.text.c_str());
    }
    return h;
}
} // namespace

void RegisterMenuClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Registrar();
}

// Height of the bar at a given width, taken from the lowest row. Two rows of 20 pixels give 40. An
// empty bar still gets one row, and a window without a menu gets 0.
int MenuBarHeight(HWND hwnd, int width)
{
    WndPtr w = W(hwnd);
    if (!w || !w->menu)
        return 0;
    std::vector<RECT> items = BarLayout(w->menu, width);
    int h = GetSystemMetrics(SM_CYMENU);
    for (const RECT& r : items)
        h = std::max<int>(h, r.bottom);
    return h;
}

void DrawMenuBarInto(HWND hwnd, HDC dc, const RECT& bar)
{
    WndPtr w = W(hwnd);
    if (!w)
        return;
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    Menu* m = M(w->menu);
    if (!m)
        return;
    std::vector<RECT> items = BarLayout(w->menu, Width(bar));
    HGDIOBJ of = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < items.size() && i < m->items.size(); ++i)
    {
        const MenuItem& it = m->items[i];
        RECT r = items[i];
        OffsetRect(&r, bar.left, bar.top);
        // The selection is shown by a sunken edge and by moving the text one pixel right and down,
        // not by a fill. That is why DrawItemText is told that the item is not selected.
        bool sel = int(i) == w->menuHilite;
        if (sel)
        {
            RECT e = r;
            DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
            OffsetRect(&r, 1, 1);
        }
        bool grayed = (it.state & (MF_GRAYED | MF_DISABLED)) != 0;
        DrawItemText(dc, it.text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, grayed, false);
    }
    SelectObject(dc, of);
}

// Runs the bar menu for a system command. Child windows, windows without a menu and calls during a
// running loop are turned away with 0.
LRESULT MenuBarSysCommand(HWND hwnd, WPARAM command, LPARAM lParam)
{
    WndPtr w = W(hwnd);
    if (!w || !w->menu || w->parent || tLoop)
        return 0;
    Menu* bar = M(w->menu);
    if (!bar || bar->items.empty())
        return 0;
    Loop L;
    L.owner = hwnd;
    L.bar = w->menu;
    SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(hwnd, WM_INITMENU, WPARAM(w->menu), 0);
    // The low four bits of a system command are used internally by the system and have to be
    // masked off before comparing.
    if ((command & 0xFFF0) == SC_MOUSEMENU)
    {
        DWORD pos = GetMessagePos();
        // The casts to short keep negative coordinates, which occur on a monitor left of or above
        // the main one.
        POINT pt{short(LOWORD(pos)), short(HIWORD(pos))};
        if (lParam)
            pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int level = 0, index = -1;
        // No pop-up is open yet, so only the bar can be hit. If the point misses it, the first
        // item is highlighted without opening.
        if (HitMenus(L, pt, &level, &index) && level < 0)
            SelectBar(L, index, true);
        else
            SelectBar(L, 0, false);
    }
    else if (lParam)
    {
        MSG m{};
        m.wParam = WPARAM(lParam);
        // Item 0 is selected first so that CharInLoop has a known starting point. If the character
        // matches nothing, barSel is still 0, which the test below tells apart from a real match
        // on item 0.
        SelectBar(L, 0, false);
        CharInLoop(L, m);
        if (L.barSel == 0 && Mnemonic(bar->items[0].text) != char(tolower(int(lParam))))
        {
            // No item has that mnemonic: nothing happens.
            L.done = true;
        }
    }
    else
        SelectBar(L, 0, false);
    UINT id = RunLoop(L);
    if (id)
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
    return 0;
}

// Only raises the flag; RunLoop notices it at its next test and does the closing itself. It
// affects the calling thread's loop alone.
void CancelMenuLoop()
{
    if (tLoop)
        tLoop->done = true;
}

bool MenuLoopActive()
{
    return tLoop != nullptr;
}
} // namespace mrv

using namespace mrv;

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

// Destroys a menu and everything below it. The handle is erased before the sub-menus are visited,
// so a sub-menu reached twice just returns FALSE the second time.
BOOL DestroyMenu(HMENU menu)
{
    std::vector<HMENU> subs;
    {
        WinGuard g(WinLock());
        auto it = Menus().find(menu);
        if (it == Menus().end())
            return FALSE;
        for (const MenuItem& item : it->second->items)
            if (item.sub)
                subs.push_back(item.sub);
        Menus().erase(it);
    }
    for (HMENU s : subs)
        DestroyMenu(s);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return M(menu) ? TRUE : FALSE;
}

// Inserts before the given item. A position past the end appends, as does a command that is not
// found. A command found in a sub-menu inserts into that sub-menu.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    WinGuard g(WinLock());
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    MenuItem it = FromFlags(flags, id, item);
    if (flags & MF_BYPOSITION)
    {
        size_t at = position >= m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + long(at), it);
        return TRUE;
    }
    int index = -1;
    Menu* holder = Locate(menu, position, MF_BYCOMMAND, &index);
    if (!holder)
    {
        m->items.push_back(it);
        return TRUE;
    }
    holder->items.insert(holder->items.begin() + index, it);
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item)
{
    // UINT(-1) is past any real position, so InsertMenuA puts the item at the end.
    return InsertMenuA(menu, UINT(-1), flags | MF_BYPOSITION, id, item);
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    WinGuard g(WinLock());
    int index = -1;
    Menu* m = Locate(menu, position, flags, &index);
    if (!m)
        return FALSE;
    MenuItem& old = m->items[size_t(index)];
    // Turning a sub-menu item into a plain one destroys the old sub-menu. With MF_POPUP the old
    // one is left alone, as the caller may be passing the same handle again.
    if (old.sub && !(flags & MF_POPUP))
        DestroyMenu(old.sub);
    // The entry is replaced as a whole, so state, data and bitmap that the new flags do not give
    // are lost.
    old = FromFlags(flags & ~UINT(MF_BYPOSITION), id, item);
    return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info)
{
    if (!info)
        return FALSE;
    UINT flags = byPosition ? MF_BYPOSITION : MF_BYCOMMAND;
    // A separator serves as placeholder: Locate skips separators in a command search, so it cannot
    // be mistaken for the item it was put in front of.
    if (!InsertMenuA(menu, item, flags | MF_SEPARATOR, 0, nullptr))
        return FALSE;
    // The placeholder is then filled from the description.
    WinGuard g(WinLock());
    Menu* m = M(menu);
    int index = -1;
    // A position past the end was turned into an append, so it is clamped to the last item.
    // Inserting at 10 into three items gives four, and the placeholder is at index 3.
    if (byPosition)
        index = int(std::min<size_t>(item, m->items.size() - 1));
    else
    {
        Menu* holder = Locate(menu, item, MF_BYCOMMAND, &index);
        if (!holder)
            index = int(m->items.size()) - 1;
        else if (holder != m)
            return SetMenuItemInfoA(menu, UINT(index), TRUE, info);
        else
            index = std::max(0, index - 1);
    }
    MenuItem& it = m->items[size_t(index)];
    // SetMenuItemInfoA does not store text for a separator, so the placeholder type must be reset
    // before the description is applied.
    it.type = MFT_STRING;
    return SetMenuItemInfoA(menu, UINT(index), TRUE, info);
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info)
{
    if (!info)
        return FALSE;
    WinGuard g(WinLock());
    int index = -1;
    Menu* m = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &index);
    if (!m)
        return FALSE;
    const MenuItem& it = m->items[size_t(index)];
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = it.type;
    if (info->fMask & MIIM_STATE)
        info->fState = it.state;
    if (info->fMask & MIIM_ID)
        info->wID = it.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = it.sub;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it.data;
    if (info->fMask & MIIM_BITMAP)
        info->hbmpItem = it.bitmap;
    if (info->fMask & (MIIM_TYPE | MIIM_STRING))
    {
        if (info->dwTypeData && info->cch > 0)
        {
            // Copies at most cch - 1 characters and then a terminator, while cch returns the full
            // length. "Open" with cch = 3 yields "Op" and cch = 4, so a caller can pass a null
            // buffer to learn the size needed.
            size_t n = std::min<size_t>(it.text.size(), info->cch - 1);
            std::memcpy(info->dwTypeData, it.text.data(), n);
            info->dwTypeData[n] = 0;
        }
        info->cch = UINT(it.text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info)
{
    if (!info)
        return FALSE;
    WinGuard g(WinLock());
    int index = -1;
    Menu* m = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &index);
    if (!m)
        return FALSE;
    MenuItem& it = m->items[size_t(index)];
    // The type is applied before the text, because whether text is accepted depends on the new
    // type.
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        it.type = info->fType;
    if (info->fMask & MIIM_STATE)
        it.state = info->fState;
    if (info->fMask & MIIM_ID)
        it.id = info->wID;
    // Swaps the handle only; the previous sub-menu is not destroyed.
    if (info->fMask & MIIM_SUBMENU)
        it.sub = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        it.data = info->dwItemData;
    if (info->fMask & MIIM_BITMAP)
        it.bitmap = info->hbmpItem;
    if ((info->fMask & (MIIM_TYPE | MIIM_STRING)) && info->dwTypeData &&
        !(it.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)))
        it.text = info->dwTypeData;
    return TRUE;
}

namespace
{
BOOL RemoveItem(HMENU menu, UINT position, UINT flags, bool destroySub)
{
    HMENU sub = nullptr;
    {
        WinGuard g(WinLock());
        int index = -1;
        Menu* m = Locate(menu, position, flags, &index);
        if (!m)
            return FALSE;
        // The sub-menu handle is read before the erase, since the item that holds it is gone
        // afterwards.
        sub = m->items[size_t(index)].sub;
        m->items.erase(m->items.begin() + index);
    }
    if (destroySub && sub)
        DestroyMenu(sub);
    return TRUE;
}
} // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return RemoveItem(menu, position, flags, true);
}

// The sub-menu of the removed item survives and its handle stays usable, in contrast to
// DeleteMenu.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return RemoveItem(menu, position, flags, false);
}

// Replaces both the grayed and disabled bits; flags with neither enable the item. Returns the old
// bits, or UINT(-1) if the item is not found. Nothing is redrawn here.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    WinGuard g(WinLock());
    int index = -1;
    Menu* m = Locate(menu, item, flags, &index);
    if (!m)
        return UINT(-1);
    UINT& s = m->items[size_t(index)].state;
    UINT old = s & (MF_GRAYED | MF_DISABLED);
    s = (s & ~UINT(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Returns the previous check bit, or DWORD(-1) if there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    WinGuard g(WinLock());
    int index = -1;
    Menu* m = Locate(menu, item, flags, &index);
    if (!m)
        return DWORD(-1);
    UINT& s = m->items[size_t(index)].state;
    DWORD old = s & MF_CHECKED;
    s = (s & ~UINT(MF_CHECKED)) | (flags & MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    // Both ends are included, and ids or positions that do not exist are passed over.
    for (UINT i = first; i <= last; ++i)
    {
        WinGuard g(WinLock());
        int index = -1;
        Menu* m = Locate(menu, i, flags, &index);
        if (!m)
            continue;
        MenuItem& it = m->items[size_t(index)];
        if (i == check)
            it.state |= MF_CHECKED, it.type |= MFT_RADIOCHECK;
        else
            it.state &= ~UINT(MF_CHECKED);
    }
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    WinGuard g(WinLock());
    Menu* m = M(menu);
    return m ? int(m->items.size()) : -1;
}

// Items with a sub-menu report UINT(-1), like a bad position, while separators report 0.
UINT GetMenuItemID(HMENU menu, int position)
{
    WinGuard g(WinLock());
    Menu* m = M(menu);
    if (!m || position < 0 || position >= int(m->items.size()))
        return UINT(-1);
    const MenuItem& it = m->items[size_t(position)];
    if (it.sub)
        return UINT(-1);
    return (it.type & MFT_SEPARATOR) ? 0 : it.id;
}

// Null can mean a bad menu, a bad position or an item without a sub-menu.
HMENU GetSubMenu(HMENU menu, int position)
{
    WinGuard g(WinLock());
    Menu* m = M(menu);
    if (!m || position < 0 || position >= int(m->items.size()))
        return nullptr;
    return m->items[size_t(position)].sub;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    WinGuard g(WinLock());
    int index = -1;
    Menu* m = Locate(menu, item, flags, &index);
    if (!m)
        return 0;
    const std::string& t = m->items[size_t(index)].text;
    // Without a usable buffer the full length is returned; otherwise it is the number of
    // characters copied. "Open" with a size of 3 stores "Op" and returns 2.
    if (!buffer || size <= 0)
        return int(t.size());
    int n = std::min(int(t.size()), size - 1);
    std::memcpy(buffer, t.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

// UINT(-1) for a missing item has every bit set, so callers must compare with it before testing
// single flags.
UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    WinGuard g(WinLock());
    int index = -1;
    Menu* m = Locate(menu, item, flags, &index);
    if (!m)
        return UINT(-1);
    const MenuItem& it = m->items[size_t(index)];
    UINT s = it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    if (it.type & MFT_SEPARATOR)
        s |= MF_SEPARATOR;
    if (it.sub)
    {
        Menu* sm = M(it.sub);
        // The number of sub-menu items is packed in from bit 8 up, so three items add 0x300.
        s |= MF_POPUP | (UINT(sm ? sm->items.size() : 0) << 8);
    }
    if (it.type & MFT_MENUBARBREAK)
        s |= MF_MENUBARBREAK;
    if (it.type & MFT_MENUBREAK)
        s |= MF_MENUBREAK;
    return s;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    WinGuard g(WinLock());
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    // A menu has at most one default item, so the old mark is cleared first. That clearing stays
    // even if the new item is not found; UINT(-1) asks for just the clearing.
    for (MenuItem& it : m->items)
        it.state &= ~UINT(MF_DEFAULT);
    if (item == UINT(-1))
        return TRUE;
    int index = -1;
    Menu* holder = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &index);
    // The default must be an item of this very menu; a match in a sub-menu is refused.
    if (holder != m)
        return FALSE;
    m->items[size_t(index)].state |= MF_DEFAULT;
    return TRUE;
}

HMENU LoadMenuIndirectA(const void* tmpl)
{
    std::vector<MrvMenuItem> items;
    // A template carries no length of its own. If its span is unknown, parsing is limited to
    // 0x10000 bytes.
    DWORD span = tmpl ? MrvResourceSpan(tmpl) : 0;
    if (!tmpl || !MrvParseMenuTemplate(tmpl, span ? span : 0x10000, &items))
        return nullptr;
    return BuildMenu(items, false, 0);
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name)
{
    HRSRC r = FindResourceA(module, name, RT_MENU);
    if (!r)
        return nullptr;
    std::vector<MrvMenuItem> items;
    if (!MrvParseMenuTemplate(LockResource(LoadResource(module, r)), SizeofResource(module, r),
                              &items))
        return nullptr;
    return BuildMenu(items, false, 0);
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    WndPtr w = W(hwnd);
    // Child windows cannot have a menu bar. A null menu is allowed and removes the bar; the
    // previous menu is not destroyed.
    if (!w || w->parent || (menu && !M(menu)))
        return FALSE;
    {
        WinGuard g(WinLock());
        w->menu = menu;
    }
    // Adding or removing a bar changes the client area, so the frame must be recalculated and not
    // just repainted.
    return SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                        SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HMENU GetMenu(HWND hwnd)
{
    WndPtr w = W(hwnd);
    return w && !w->parent ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL)
{
    WndPtr w = W(hwnd);
    if (!w)
        return nullptr;
    static auto* menus = new std::map<HWND, HMENU>; // lives as long as the process
    auto it = menus->find(hwnd);
    // The menu is built on first use and then reused for the window. If the program destroyed it,
    // IsMenu fails and a new one is built.
    if (it != menus->end() && IsMenu(it->second))
        return it->second;
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    (*menus)[hwnd] = m;
    return m;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite)
{
    WndPtr w = W(hwnd);
    // Works only on the menu that is currently the window's own bar.
    if (!w || w->menu != menu)
        return FALSE;
    int index = -1;
    if (!Locate(menu, item, hilite & MF_BYPOSITION, &index))
        return FALSE;
    w->menuHilite = (hilite & MF_HILITE) ? index : -1;
    DrawFrame(hwnd);
    return TRUE;
}

BOOL EndMenu()
{
    CancelMenuLoop();
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS)
{
    if (!M(menu) || !IsWindow(owner) || tLoop)
        return FALSE;
    // In unattended mode no one can answer, so no menu is opened: the answer is reported as "none"
    // and the call returns FALSE.
    if (MrvIsUnattended())
    {
        MrvUnattendedAnswer("", "menu", "none");
        return FALSE;
    }
    Loop L;
    L.owner = owner;
    L.flags = flags;
    L.notify = !(flags & TPM_NONOTIFY);
    if (L.notify)
    {
        SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageA(owner, WM_INITMENU, WPARAM(menu), 0);
    }
    // The size is needed before opening to work out the alignment. For a 120 pixel wide menu at x
    // = 400, right alignment gives 280 and centering 340.
    PopupLayout l = LayoutPopup(menu);
    if (flags & TPM_RIGHTALIGN)
        x -= l.size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= l.size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= l.size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= l.size.cy / 2;
    // Only the left and top edges are clamped here; OpenPopup deals with the right and bottom.
    OpenPopup(L, menu, std::max(0, x), std::max(0, y), nullptr, 0);
    UINT id = RunLoop(L);
    // With TPM_RETURNCMD the id is the return value, 0 for none, and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD)
        return BOOL(id);
    if (id && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// The deepest open menu on this thread, or the bar if no pop-up is open; null outside a loop.
HMENU MrvActiveMenu()
{
    if (!tLoop)
        return nullptr;
    return tLoop->levels.empty() ? tLoop->bar : tLoop->levels.back().menu;
}

HWND MrvMenuWindow(int level)
{
    if (!tLoop || level < 0 || level >= int(tLoop->levels.size()))
        return nullptr;
    return tLoop->levels[size_t(level)].wnd;
}

// Returns 1 when the message was used up, in which case the caller must not translate or dispatch
// it as well. The first matching entry of the table decides.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg)
{
    if (!msg || !table || !IsWindow(hwnd))
        return 0;
    UINT m = msg->message;
    bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool chr = m == WM_CHAR || m == WM_SYSCHAR;
    if (!key && !chr)
        return 0;
    // The first call, with a null buffer, only asks for the number of entries; the second one
    // fills the vector.
    int n = CopyAcceleratorTableA(table, nullptr, 0);
    if (n <= 0)
        return 0;
    std::vector<ACCEL> entries(static_cast<size_t>(n));
    CopyAcceleratorTableA(table, entries.data(), n);
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Bit 29 of a key message's lParam tells that Alt was down when the key was pressed.
    bool alt = (msg->lParam & (1 << 29)) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0;
    for (const ACCEL& a : entries)
    {
        bool match;
        // Virtual-key entries need an exact match of all three modifiers, so Ctrl+Shift+S does not
        // trigger Ctrl+S. Character entries check only Alt, because Shift and Ctrl are already
        // reflected in the character.
        if (a.fVirt & FVIRTKEY)
            match = key && a.key == (msg->wParam & 0xFFFF) && bool(a.fVirt & FSHIFT) == shift &&
                    bool(a.fVirt & FCONTROL) == ctrl && bool(a.fVirt & FALT) == alt;
        else
            match = chr && a.key == (msg->wParam & 0xFFFF) && bool(a.fVirt & FALT) == alt;
        if (!match)
            continue;
        // While a window holds the mouse capture, as during a drag or an open menu, accelerators
        // are off and the key goes its normal way.
        if (GetCapture())
            return 0;
        // A disabled menu item of the same command takes the key without a command.
        HMENU menu = GetMenu(GetAncestor(hwnd, GA_ROOT));
        if (menu)
        {
            UINT state = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
            if (state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED)))
                return 1;
        }
        // Values from 0xF000 up are system commands such as SC_CLOSE. Others go out as WM_COMMAND
        // with a high word of 1, which marks an accelerator.
        if (a.cmd >= 0xF000)
            SendMessageA(hwnd, WM_SYSCOMMAND, a.cmd, 0);
        else
            SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
