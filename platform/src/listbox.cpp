// List boxes (single, multiple and extended selection, sorted, owner-drawn
// with fixed heights) and combo boxes (simple, drop-down, drop-down list).
#include "platform/src/control_front.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace mrv
{
namespace
{
namespace listbox
{
// Child window ids for the parts of a combo box. The edit field gets the first; the list gets the
// second just in the simple kind, since the pop-up list is created without an id. OnComboCommand
// tells the parts apart by window handle, not by these ids.
constexpr int kComboEditId = 1001;
constexpr int kComboListId = 1000;

// One row of the list. With strings the row lives in `text` and `data` is the caller's extra
// value; without strings `data` is the row itself and `text` stays empty. `selected` counts in
// multiple and extended selection; a single-selection list goes by ListData::cur instead.
struct Item
{
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

// State of one list box. `cur` and `anchor` are -1 when there is none, and `top` is the index of
// the first row drawn. `itemHeight` is a cache: 0 or less makes ItemHeight measure again. `combo`
// is set for a drop-down list alone, and switches where the list sends its owner messages and
// whether it notifies at all.
struct ListData : ControlData
{
    std::vector<Item> items;
    int cur = -1;    // single selection, or the caret of multiple selection
    int anchor = -1; // of extended selection
    int top = 0;
    int itemHeight = 0;
    int hextent = 0;
    std::vector<int> tabs; // pixels
    bool focus = false;
    // True from the button press to its release in a single-selection list, while the mouse is
    // captured and dragging moves the choice.
    bool tracking = false;
    HWND combo = nullptr; // the combo box that owns this list
    int scrollBar = -1;   // made with WS_VSCROLL (1) or without (0); -1 not yet known
};

// State of one combo box. The items and the current index are not kept here: they live in the list
// window, and every query goes there through ToList. `edit` stays null for the drop-down list
// kind, which paints the chosen item itself, and many handlers use that null to tell the kinds
// apart.
struct ComboData : ControlData
{
    HWND edit = nullptr;
    HWND list = nullptr;
    bool dropped = false;
    /// The choice when the list dropped: the pointer moves the list's
    /// caret, which a cancel puts back.
    int droppedWith = -1;
    bool focus = false;
    int itemHeight = 0;
    int dropHeight = 0;  // height of the whole control with its list, from creation
    int fieldHeight = 0; // drop-down kinds: the window's own height, whatever it is sized to
    bool pressed = false;
};

// Measures through a memory DC made for the call, so it needs no window. The font is merely
// selected into that DC and still belongs to the caller afterwards.
int FontHeight(HFONT f)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    DeleteDC(dc);
    return tm.tmHeight;
}

// A list that is not owner-drawn holds strings whatever its flags say; an owner-drawn one does so
// just when LBS_HASSTRINGS is given. Insert, Find, Compare and OnGetText all branch on this, so
// they must agree on whether an LPARAM is a text pointer or a bare value.
bool HasStrings(HWND h)
{
    DWORD s = ControlStyle(h);
    return !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
}

bool Multi(HWND h)
{
    return (ControlStyle(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// Gives the row height, measured on first need and then cached. A fixed owner-drawn list asks its
// owner with WM_MEASUREITEM, offering the font height as the default; an answer of 0 keeps that
// default. For a drop-down list the question goes to the combo box's parent, under the combo box's
// type and id.
int ItemHeight(HWND h, ListData* d)
{
    if (d->itemHeight <= 0)
    {
        d->itemHeight = FontHeight(ControlFont(h));
        if (ControlStyle(h) & LBS_OWNERDRAWFIXED)
        {
            MEASUREITEMSTRUCT mi{ODT_LISTBOX, UINT(GetDlgCtrlID(h)), 0, 0, UINT(d->itemHeight), 0};
            HWND owner = d->combo ? GetParent(d->combo) : GetParent(h);
            if (d->combo)
                mi.CtlType = ODT_COMBOBOX, mi.CtlID = UINT(GetDlgCtrlID(d->combo));
            SendMessageA(owner, WM_MEASUREITEM, mi.CtlID, LPARAM(&mi));
            if (mi.itemHeight > 0)
                d->itemHeight = int(mi.itemHeight);
        }
    }
    return d->itemHeight;
}

// Counts whole rows: a client height of 100 with rows of 16 gives 6, though PaintList also draws
// the partial seventh. The result is at least 1, so paging and clamping still work in a window
// lower than one row.
int Visible(HWND h, ListData* d)
{
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, Height(r) / std::max(1, ItemHeight(h, d)));
}

void UpdateScroll(HWND h, ListData* d)
{
    DWORD style = ControlStyle(h);
    // The style is read once and remembered, because ShowScrollBar itself changes the window's
    // WS_VSCROLL bit. Reading the style again after the bar was hidden would look like a list made
    // without one, and the bar would never come back.
    if (d->scrollBar < 0)
        d->scrollBar = (style & WS_VSCROLL) ? 1 : 0;
    if (!d->scrollBar)
        return;
    // A list whose items all fit shows no bar, unless asked for a disabled one.
    bool fits = int(d->items.size()) <= Visible(h, d) && d->top == 0;
    ShowScrollBar(h, SB_VERT, fits && !(style & LBS_DISABLENOSCROLL) ? FALSE : TRUE);
    // The range ends at the last item and the page is the number of whole rows, so the thumb stops
    // at count minus page. With 20 items and 8 visible the range is 0 to 19, and the furthest
    // position is 12, the same limit OnListVScroll clamps to.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, int(d->items.size()) - 1),
                  UINT(Visible(h, d)),
                  d->top,
                  0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// Tells the parent of a list event, given LBS_NOTIFY. A drop-down list stays silent, because
// ComboSelected and CloseUp send the CBN_ codes in its place. The list of a simple combo box has
// no `combo` set, so its codes do go out and arrive at ListSaid.
void Notify(HWND h, ListData* d, WORD code)
{
    if (!(ControlStyle(h) & LBS_NOTIFY) && !d->combo)
        return;
    if (d->combo)
        return; // the combo box reports for its list
    NotifyParent(h, code);
}

// Scrolls by the least amount that brings row `i` fully into view. With 6 visible rows and `top`
// 0, row 8 gives a top of 8 - 6 + 1 = 3. The clamp then keeps the last page full, and nothing is
// redrawn when `top` stays as it was.
void EnsureVisible(HWND h, ListData* d, int i)
{
    if (i < 0)
        return;
    int vis = Visible(h, d);
    int old = d->top;
    if (i < d->top)
        d->top = i;
    else if (i >= d->top + vis)
        d->top = i - vis + 1;
    d->top = std::clamp(d->top, 0, std::max(0, int(d->items.size()) - vis));
    if (old != d->top)
    {
        InvalidateRect(h, nullptr, TRUE);
        UpdateScroll(h, d);
    }
}

void PaintList(HWND h, HDC dc, ListData* d)
{
    RECT r;
    GetClientRect(h, &r);
    // An ordinary list lets its parent choose the colours through WM_CTLCOLORLISTBOX. A drop-down
    // list takes the system window colours without asking.
    HBRUSH bg = d->combo ? GetSysColorBrush(COLOR_WINDOW) : ControlColor(h, dc, WM_CTLCOLORLISTBOX);
    if (d->combo)
    {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    }
    FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    int ih = ItemHeight(h, d);
    // Read after the parent had its chance to set the colours and before the loop overwrites them,
    // so that unselected rows keep the parent's text colour.
    COLORREF text = GetTextColor(dc);
    bool owner = (ControlStyle(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    bool disabled = (ControlStyle(h) & WS_DISABLED) != 0;
    for (int i = d->top; i < int(d->items.size()); ++i)
    {
        RECT ir{0, (i - d->top) * ih, Width(r), (i - d->top + 1) * ih};
        if (ir.top >= r.bottom)
            break;
        // Multiple and extended selection keep a flag on each item, and `cur` is then just the
        // caret. In single selection `cur` is the selection itself, so moving it is all that
        // hovering over a dropped list has to do to move the highlight.
        bool sel = Multi(h) ? d->items[size_t(i)].selected : i == d->cur;
        bool caret = d->focus && i == d->cur;
        if (owner)
        {
            // The owner paints the whole row, background and focus mark included, so the loop goes
            // straight on to the next one. Rows of a drop-down list are presented as the combo
            // box's own: its handle, its id and its parent as the receiver.
            DRAWITEMSTRUCT di{};
            di.CtlType = d->combo ? ODT_COMBOBOX : ODT_LISTBOX;
            di.CtlID = UINT(GetDlgCtrlID(d->combo ? d->combo : h));
            di.itemID = UINT(i);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState =
                (sel ? ODS_SELECTED : 0) | (caret ? ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0);
            di.hwndItem = d->combo ? d->combo : h;
            di.hDC = dc;
            di.rcItem = ir;
            di.itemData = d->items[size_t(i)].data;
            SendMessageA(GetParent(d->combo ? d->combo : h), WM_DRAWITEM, di.CtlID, LPARAM(&di));
            continue;
        }
        if (sel)
            FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT)
                         : sel    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                  : text);
        const std::string& s = d->items[size_t(i)].text;
        if ((ControlStyle(h) & LBS_USETABSTOPS))
            TabbedTextOutA(dc, ir.left + 2, ir.top, s.c_str(), int(s.size()), int(d->tabs.size()),
                           d->tabs.empty() ? nullptr : d->tabs.data(), ir.left + 2);
        else
        {
            RECT tr = ir;
            tr.left += 2;
            DrawTextA(dc, s.c_str(), int(s.size()), &tr, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (caret)
            DrawFocusRect(dc, &ir);
    }
    SelectObject(dc, oldFont);
}

// Orders two items for a sorted insert: below 0 when `a` comes first, 0 when they are equal.
// Strings compare without regard to case; without strings the owner decides, through
// WM_COMPAREITEM on the two data values.
int Compare(HWND h, ListData* d, const Item& a, const Item& b)
{
    if (HasStrings(h))
        return strcasecmp(a.text.c_str(), b.text.c_str());
    COMPAREITEMSTRUCT ci{};
    ci.CtlType = d->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    ci.CtlID = UINT(GetDlgCtrlID(d->combo ? d->combo : h));
    ci.hwndItem = d->combo ? d->combo : h;
    ci.itemData1 = a.data;
    ci.itemData2 = b.data;
    return int(
        SendMessageA(GetParent(d->combo ? d->combo : h), WM_COMPAREITEM, ci.CtlID, LPARAM(&ci)));
}

// Adds an item and returns its index, or LB_ERRSPACE once the list holds a million. `lp` is a text
// pointer, null counting as empty text, or the bare value of a list without strings. Unsorted, an
// index of -1 or one past the end appends. The text is copied into the item, so the caller's
// buffer may go afterwards.
int Insert(HWND h, ListData* d, int at, LPARAM lp, bool sortIt)
{
    if (d->items.size() >= 1000000)
        return LB_ERRSPACE;
    Item it;
    if (HasStrings(h))
        it.text = lp ? reinterpret_cast<const char*>(lp) : "";
    else
        it.data = ULONG_PTR(lp);
    if (sortIt)
    {
        at = 0;
        // Steps over equal items too, so items that compare equal stay in the order they were
        // added: "bob" added to a list holding "Bob" lands after it. The search is linear and
        // relies on the list being in order already; LB_INSERTSTRING places items without regard
        // to that order.
        while (at < int(d->items.size()) && Compare(h, d, d->items[size_t(at)], it) <= 0)
            ++at;
    }
    else if (at < 0 || at > int(d->items.size()))
        at = int(d->items.size());
    d->items.insert(d->items.begin() + at, it);
    // An item put in at or before the current one pushes it down, so `cur` moves along and still
    // names the same item. With `cur` 3, an insert at 1 makes it 4, and an insert at 5 leaves it
    // at 3. A `cur` of -1 is below every position and stays.
    if (!Multi(h) && d->cur >= at)
        ++d->cur;
    else if (Multi(h) && d->cur >= at)
        ++d->cur;
    InvalidateRect(h, nullptr, TRUE);
    UpdateScroll(h, d);
    return at;
}

// Searches from the item after `after`, wraps round and tries `after` itself last. With 5 items
// and `after` 3 the order is 4, 0, 1, 2, 3. An `after` outside the list, such as -1, starts at
// item 0. Case is ignored, and without `exact` a matching beginning is enough. A list without
// strings compares the pointer value with the item data.
int Find(HWND h, ListData* d, int after, const char* text, bool exact)
{
    int n = int(d->items.size());
    if (!text || n == 0)
        return LB_ERR;
    size_t len = std::strlen(text);
    for (int k = 1; k <= n; ++k)
    {
        int i = (after + k + n) % n;
        if (after < 0 || after >= n)
            i = k - 1;
        const Item& it = d->items[size_t(i)];
        if (!HasStrings(h))
        {
            if (it.data == ULONG_PTR(text))
                return i;
            continue;
        }
        if (exact ? strcasecmp(it.text.c_str(), text) == 0
                  : strncasecmp(it.text.c_str(), text, len) == 0)
            return i;
    }
    return LB_ERR;
}

/// Selects one item as the user does (single selection).
void Choose(HWND h, ListData* d, int i, bool notify)
{
    // An index outside the list is ignored. The notification goes out even when the choice stayed
    // the same, so callers that must not repeat it compare with `cur` first; the drag in
    // OnListMouseMove does.
    if (i < 0 || i >= int(d->items.size()))
        return;
    if (i != d->cur)
    {
        d->cur = i;
        InvalidateRect(h, nullptr, TRUE);
    }
    EnsureVisible(h, d, i);
    if (notify)
        Notify(h, d, LBN_SELCHANGE);
}

// Turns a client y coordinate into an item index, or -1 above the window's top or below the last
// item. The sign of `y` needs its own test, because integer division rounds -5 / 16 to 0 and would
// name the top row. The x coordinate plays no part.
int IndexAt(HWND h, ListData* d, int y)
{
    int i = d->top + y / std::max(1, ItemHeight(h, d));
    return (y < 0 || i >= int(d->items.size())) ? -1 : i;
}

void ComboSelected(HWND combo, int index, bool fromUser);

LRESULT OnListCreate(HWND h, ListData* d, LPARAM lp)
{
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    // A pop-up list gets its combo box as the creation parameter. It is stored before UpdateScroll
    // runs, since that may measure the rows, and the WM_MEASUREITEM must then go to the combo
    // box's parent.
    if (cs && cs->lpCreateParams && (cs->style & WS_CHILD) == 0)
        d->combo = reinterpret_cast<HWND>(cs->lpCreateParams);
    UpdateScroll(h, d);
    return 0;
}

LRESULT OnListFocus(HWND h, ListData* d, bool gained)
{
    d->focus = gained;
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, d, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return 0;
}

/// Every item unselected.
void SelectNone(ListData* d)
{
    for (auto& it : d->items)
        it.selected = false;
}

/// Items `a` to `b`, in either order, selected.
void SelectRange(ListData* d, int a, int b)
{
    // Both ends must name existing items, as the loop indexes without a check.
    for (int k = std::min(a, b); k <= std::max(a, b); ++k)
        d->items[size_t(k)].selected = true;
}

/// A click on item `i` of an extended-selection list, with the keys `wp`.
void ExtendedClick(ListData* d, int i, WPARAM wp)
{
    if (wp & MK_SHIFT)
    {
        // Shift selects from the anchor to the clicked item and leaves the anchor alone, so the
        // next Shift click starts from the same place. With the anchor at 2, a click on 5 selects
        // 2 to 5, and a further one on 0 selects 0 to 2. Control held as well adds the range to
        // what was selected before.
        int a = d->anchor < 0 ? i : d->anchor;
        if (!(wp & MK_CONTROL))
            SelectNone(d);
        SelectRange(d, a, i);
    }
    else if (wp & MK_CONTROL)
    {
        d->items[size_t(i)].selected = !d->items[size_t(i)].selected;
        d->anchor = i;
    }
    else
    {
        SelectNone(d);
        d->items[size_t(i)].selected = true;
        d->anchor = i;
    }
}

LRESULT OnListButtonDown(HWND h, ListData* d, bool doubleClick, WPARAM wp, LPARAM lp)
{
    // A drop-down list must not take the focus, since a combo box that loses it closes its list.
    if (!d->combo)
        SetFocus(h);
    int i = IndexAt(h, d, GET_Y_LPARAM(lp));
    if (i < 0)
        return 0;
    DWORD s = ControlStyle(h);
    if (s & LBS_NOSEL)
        return 0;
    // The first press of the double click has made the selection already, so the second is just
    // reported. Changing it here would toggle an item of a multiple-selection list back.
    if (doubleClick)
    {
        Notify(h, d, LBN_DBLCLK);
        return 0;
    }
    if (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
    {
        if (s & LBS_MULTIPLESEL)
            d->items[size_t(i)].selected = !d->items[size_t(i)].selected;
        else
            ExtendedClick(d, i, wp);
        d->cur = i;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, d, LBN_SELCHANGE);
        return 0;
    }
    // Single selection chooses on the press and follows the pointer until the release. The capture
    // keeps the moves coming when the pointer leaves the window.
    d->tracking = true;
    SetCapture(h);
    Choose(h, d, i, true);
    return 0;
}

LRESULT OnListMouseMove(HWND h, ListData* d, WPARAM wp, LPARAM lp)
{
    if (d->combo && !(wp & MK_LBUTTON))
    {
        // A dropped combo list follows the mouse with its caret.
        int i = IndexAt(h, d, GET_Y_LPARAM(lp));
        if (i >= 0 && i != d->cur)
        {
            // Nobody is notified here, as hovering is no choice yet. CloseUp puts the old index
            // back on a cancel, and ComboSelected compares with `droppedWith` because this line
            // has moved `cur`.
            d->cur = i;
            InvalidateRect(h, nullptr, TRUE);
        }
    }
    else if (d->tracking)
    {
        int i = IndexAt(h, d, GET_Y_LPARAM(lp));
        if (i >= 0 && i != d->cur)
            Choose(h, d, i, true);
    }
    return 0;
}

LRESULT OnListButtonUp(HWND h, ListData* d, LPARAM lp)
{
    if (d->tracking)
    {
        d->tracking = false;
        ReleaseCapture();
    }
    if (d->combo)
    {
        // Releasing the button over an item is what chooses in a dropped list. The click that
        // opened the list also ends here, because DropDown gave the list the capture. Its release
        // lies above the list, where y is negative and IndexAt gives -1, so the list stays open.
        int i = IndexAt(h, d, GET_Y_LPARAM(lp));
        if (i >= 0)
            ComboSelected(d->combo, i, true);
    }
    return 0;
}

/// The item a navigation key moves the caret to; -2 for a key that does
/// not move it.
int KeyTarget(HWND h, ListData* d, WPARAM key)
{
    // A `cur` of -1 works without a special case: up and down both give item 0. Paging moves by
    // one row less than a page, so a row stays in sight: with 10 visible rows, page down from 3
    // goes to 12. In an empty list down and end give -1, which the caller must turn away.
    const int n = int(d->items.size());
    const int i = d->cur;
    switch (key)
    {
    case VK_UP:
        return std::max(0, i - 1);
    case VK_DOWN:
        return std::min(n - 1, i + 1);
    case VK_PRIOR:
        return std::max(0, i - Visible(h, d) + 1);
    case VK_NEXT:
        return std::min(n - 1, i + Visible(h, d) - 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return n - 1;
    default:
        return -2;
    }
}

LRESULT OnListKeyDown(HWND h, ListData* d, WPARAM wp, LPARAM lp)
{
    // The space bar toggles the caret's item in a multiple-selection list. In the other kinds it
    // is swallowed, and does not reach KeyTarget or the default handling.
    if (wp == VK_SPACE)
    {
        if ((ControlStyle(h) & LBS_MULTIPLESEL) && d->cur >= 0)
        {
            d->items[size_t(d->cur)].selected = !d->items[size_t(d->cur)].selected;
            InvalidateRect(h, nullptr, TRUE);
            Notify(h, d, LBN_SELCHANGE);
        }
        return 0;
    }
    const int i = KeyTarget(h, d, wp);
    if (i == -2)
        return DefWindowProcA(h, WM_KEYDOWN, wp, lp);
    if (d->items.empty() || i < 0)
        return 0;
    if (ControlStyle(h) & LBS_MULTIPLESEL)
    {
        // In a multiple-selection list the keys move the caret alone; the selected items stay and
        // the parent hears nothing.
        d->cur = i;
        EnsureVisible(h, d, i);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    if (ControlStyle(h) & LBS_EXTENDEDSEL)
    {
        // Without Shift the target becomes the sole selected item and the new anchor. With Shift
        // the range from the anchor is selected and the anchor stays, so repeated presses grow or
        // shrink the same range.
        SelectNone(d);
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        SelectRange(d, shift && d->anchor >= 0 ? d->anchor : i, i);
        if (!shift)
            d->anchor = i;
        d->cur = i;
        EnsureVisible(h, d, i);
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, d, LBN_SELCHANGE);
        return 0;
    }
    if (i != d->cur)
        Choose(h, d, i, true);
    return 0;
}

// Typing a character goes to the next item that begins with it. The search starts after the
// current item and wraps, so pressing the same key again cycles through the matches. Control
// characters, below 32, are dropped, and multiple or extended selection is left alone.
LRESULT OnListChar(HWND h, ListData* d, WPARAM wp)
{
    if (!HasStrings(h) || wp < 32)
        return 0;
    char s[2] = {char(wp), 0};
    int i = Find(h, d, d->cur, s, false);
    if (i >= 0 && !Multi(h))
        Choose(h, d, i, true);
    return 0;
}

LRESULT OnListVScroll(HWND h, ListData* d, WPARAM wp)
{
    const int n = int(d->items.size());
    int vis = Visible(h, d);
    // The clamp holds the last page full: with 20 items and 8 visible rows the top goes no further
    // than 12. A list shorter than its window stays at 0.
    int top = std::clamp(ScrollRequestTop(wp, d->top, vis, n), 0, std::max(0, n - vis));
    if (top != d->top)
    {
        d->top = top;
        InvalidateRect(h, nullptr, TRUE);
        UpdateScroll(h, d);
    }
    return 0;
}

/// The list's contents changed: drawn anew with its scroll bar.
void ContentsChanged(HWND h, ListData* d)
{
    InvalidateRect(h, nullptr, TRUE);
    UpdateScroll(h, d);
}

LRESULT OnDeleteString(HWND h, ListData* d, int i)
{
    if (i < 0 || i >= int(d->items.size()))
        return LB_ERR;
    // The owner is told before the erase, while the item's data is still there to hand over; this
    // is its chance to free what the value refers to.
    if (!HasStrings(h) || (ControlStyle(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
    {
        HWND owner = d->combo ? d->combo : h;
        DELETEITEMSTRUCT di{d->combo ? UINT(ODT_COMBOBOX) : UINT(ODT_LISTBOX),
                            UINT(GetDlgCtrlID(owner)), UINT(i), owner, d->items[size_t(i)].data};
        SendMessageA(GetParent(owner), WM_DELETEITEM, di.CtlID, LPARAM(&di));
    }
    d->items.erase(d->items.begin() + i);
    // In single selection deleting the chosen item leaves none chosen. In the other kinds the
    // caret stays at the same index, or goes to the new last item, and becomes -1 once the list is
    // empty. Deleting an earlier item shifts `cur` down, so with `cur` 5 a delete at 2 gives 4.
    if (d->cur == i)
        d->cur = Multi(h) ? std::min(i, int(d->items.size()) - 1) : -1;
    else if (d->cur > i)
        --d->cur;
    d->top = std::clamp(d->top, 0, std::max(0, int(d->items.size()) - 1));
    ContentsChanged(h, d);
    return LRESULT(d->items.size());
}

LRESULT OnResetContent(HWND h, ListData* d)
{
    d->items.clear();
    d->cur = -1;
    d->anchor = -1;
    d->top = 0;
    ContentsChanged(h, d);
    return 0;
}

/// True when `i` names an item.
bool IsItem(const ListData* d, WPARAM i)
{
    // The conversion to int makes a WPARAM of -1 negative, so the usual "no item" value fails the
    // test.
    return int(i) >= 0 && int(i) < int(d->items.size());
}

// Copies the text with its terminator and returns the length without it. No buffer size is passed,
// so the caller needs room for LB_GETTEXTLEN plus one byte. A list without strings copies out the
// item's data value, `sizeof(ULONG_PTR)` bytes and no terminator.
LRESULT OnGetText(HWND h, ListData* d, WPARAM i, LPARAM lp)
{
    if (!IsItem(d, i) || !lp)
        return LB_ERR;
    if (!HasStrings(h))
    {
        std::memcpy(reinterpret_cast<void*>(lp), &d->items[i].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    std::strcpy(reinterpret_cast<char*>(lp), d->items[i].text.c_str());
    return LRESULT(d->items[i].text.size());
}

LRESULT OnSetCurSel(HWND h, ListData* d, WPARAM i)
{
    if (Multi(h))
        return LB_ERR;
    // An index of -1 clears the selection and still answers LB_ERR, so that answer does not mean
    // that nothing happened. CloseUp relies on this to put back a list that had no choice when it
    // dropped.
    if (!IsItem(d, i))
    {
        d->cur = -1;
        InvalidateRect(h, nullptr, TRUE);
        return LB_ERR;
    }
    // A selection made by message does not notify the parent; the notification belongs to what the
    // user does.
    Choose(h, d, int(i), false);
    return int(i);
}

// An index of -1 sets or clears all items and leaves the caret where it was; a single index also
// moves the caret there.
LRESULT OnSetSel(HWND h, ListData* d, bool on, int i)
{
    if (!Multi(h))
        return LB_ERR;
    if (i == -1)
        for (auto& it : d->items)
            it.selected = on;
    else if (!IsItem(d, WPARAM(i)))
        return LB_ERR;
    else
    {
        d->items[size_t(i)].selected = on;
        d->cur = i;
    }
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// Two messages share this. LB_SELITEMRANGE packs both ends into `lp` and takes on or off from
// `wp`. LB_SELITEMRANGEEX takes one end in each parameter and reads their order as the switch: 2
// and 5 select items 2 to 5, while 5 and 2 unselect the same items. Ends beyond the list are cut
// to it.
LRESULT OnSelItemRange(HWND h, ListData* d, UINT m, WPARAM wp, LPARAM lp)
{
    if (!Multi(h))
        return LB_ERR;
    const int n = int(d->items.size());
    int a = m == LB_SELITEMRANGE ? LOWORD(lp) : int(wp);
    int b = m == LB_SELITEMRANGE ? HIWORD(lp) : int(lp);
    bool on = m == LB_SELITEMRANGE ? wp != 0 : a <= b;
    for (int k = std::max(0, std::min(a, b)); k <= std::min(n - 1, std::max(a, b)); ++k)
        d->items[size_t(k)].selected = on;
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// Writes the selected indexes in ascending order, at most `most` of them, and returns how many
// were written.
LRESULT OnGetSelItems(HWND h, ListData* d, int most, int* into)
{
    if (!Multi(h) || !into)
        return LB_ERR;
    int k = 0;
    for (int i = 0; i < int(d->items.size()) && k < most; ++i)
        if (d->items[size_t(i)].selected)
            into[k++] = i;
    return k;
}

LRESULT OnSelectString(HWND h, ListData* d, int after, const char* text)
{
    int i = Find(h, d, after, text, false);
    if (i >= 0 && !Multi(h))
        Choose(h, d, i, false);
    return i;
}

// The request is cut so that the last page stays full: with 20 items and 8 visible rows, asking
// for 15 gives 12. An empty list accepts index 0.
LRESULT OnSetTopIndex(HWND h, ListData* d, int top)
{
    const int n = int(d->items.size());
    if (top < 0 || top >= std::max(1, n))
        return LB_ERR;
    d->top = std::clamp(top, 0, std::max(0, n - Visible(h, d)));
    ContentsChanged(h, d);
    return 0;
}

LRESULT OnSetCaretIndex(HWND h, ListData* d, WPARAM i)
{
    if (!IsItem(d, i))
        return LB_ERR;
    d->cur = int(i);
    EnsureVisible(h, d, d->cur);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnSetItemHeight(HWND h, ListData* d, LPARAM lp)
{
    if (LOWORD(lp) == 0 || LOWORD(lp) > 255)
        return LB_ERR;
    d->itemHeight = LOWORD(lp);
    ContentsChanged(h, d);
    return 0;
}

// The rectangle is relative to the scroll position, so a row above `top` gets negative coordinates
// and one below the window lies past its bottom. An empty list still answers for index 0, which
// gives the place of the first row.
LRESULT OnGetItemRect(HWND h, ListData* d, int i, RECT* into)
{
    if (i < 0 || i >= std::max(1, int(d->items.size())) || !into)
        return LB_ERR;
    RECT r;
    GetClientRect(h, &r);
    int ih = ItemHeight(h, d);
    *into = RECT{0, (i - d->top) * ih, Width(r), (i - d->top + 1) * ih};
    return 1;
}

// The low word is the item and the high word tells whether the point missed. A miss names the last
// item, or 0 in an empty list, with 1 in the high word.
LRESULT OnItemFromPoint(HWND h, ListData* d, LPARAM lp)
{
    int i = IndexAt(h, d, GET_Y_LPARAM(lp));
    return i < 0 ? MAKELRESULT(WORD(std::max(0, int(d->items.size()) - 1)), 1)
                 : MAKELRESULT(WORD(i), 0);
}

/// Tab stops come in dialog units, a quarter of the font's average
/// character width each.
LRESULT OnSetTabStops(HWND h, ListData* d, WPARAM count, const int* stops)
{
    d->tabs.clear();
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, ControlFont(h));
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &s);
    DeleteDC(dc);
    // The average width is that of the 52 letters divided by 52, rounded. A width of 364 gives 364
    // / 26 = 14, then (14 + 1) / 2 = 7.
    int ave = (s.cx / 26 + 1) / 2;
    // With no stops given one default of about eight average characters is stored: for an average
    // of 7, (56 + 2) / 4 * 4 = 56 pixels. Given stops are converted one by one with rounding, so
    // 16 units become (112 + 2) / 4 = 28 pixels. At most 1024 are taken.
    if (count == 0)
        d->tabs.push_back((ave * 8 + 2) / 4 * 4);
    else if (stops)
        for (WPARAM i = 0; i < count && i < 1024; ++i)
            d->tabs.push_back((ave * stops[i] + 2) / 4);
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

LRESULT OnListSetFont(HWND h, ListData* d, WPARAM wp, LPARAM lp)
{
    DefWindowProcA(h, WM_SETFONT, wp, lp);
    // A new font makes the cached row height stale, so 0 has it measured again on the next use.
    // Fixed owner-drawn rows keep the height that their owner gave.
    if (!(ControlStyle(h) & LBS_OWNERDRAWFIXED))
        d->itemHeight = 0;
    if (lp)
        InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT RouteList(HWND h, ListData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_CREATE:
        return OnListCreate(h, d, lp);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnListFocus(h, d, m == WM_SETFOCUS);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnListButtonDown(h, d, m == WM_LBUTTONDBLCLK, wp, lp);
    case WM_MOUSEMOVE:
        return OnListMouseMove(h, d, wp, lp);
    case WM_LBUTTONUP:
        return OnListButtonUp(h, d, lp);
    case WM_KEYDOWN:
        return OnListKeyDown(h, d, wp, lp);
    case WM_CHAR:
        return OnListChar(h, d, wp);
    case WM_VSCROLL:
        return OnListVScroll(h, d, wp);
    case WM_MOUSEWHEEL:
        // One wheel message scrolls one line, whatever its size; just the sign of the turn is
        // looked at.
        SendMessageA(h, WM_VSCROLL, short(HIWORD(wp)) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        return 0;
    case WM_SETFONT:
        return OnListSetFont(h, d, wp, lp);
    case WM_SIZE:
        UpdateScroll(h, d);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_MOUSEACTIVATE:
        // Clicking in the dropped list must not activate its window, or the combo box would lose
        // the focus and close the list.
        if (d->combo)
            return MA_NOACTIVATE;
        return DefWindowProcA(h, m, wp, lp);

    case LB_ADDSTRING:
        return Insert(h, d, -1, lp, (ControlStyle(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return Insert(h, d, int(wp), lp, false);
    case LB_DELETESTRING:
        return OnDeleteString(h, d, int(wp));
    case LB_RESETCONTENT:
        return OnResetContent(h, d);
    case LB_GETCOUNT:
        return LRESULT(d->items.size());
    case LB_GETTEXT:
        return OnGetText(h, d, wp, lp);
    case LB_GETTEXTLEN:
        if (!IsItem(d, wp))
            return LB_ERR;
        return HasStrings(h) ? LRESULT(d->items[wp].text.size()) : LRESULT(sizeof(ULONG_PTR));
    case LB_GETITEMDATA:
        return IsItem(d, wp) ? LRESULT(d->items[wp].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!IsItem(d, wp))
            return LB_ERR;
        d->items[wp].data = ULONG_PTR(lp);
        return TRUE;
    case LB_GETCURSEL:
        if (Multi(h))
            return d->cur;
        return d->cur < 0 ? LB_ERR : d->cur;
    case LB_SETCURSEL:
        return OnSetCurSel(h, d, wp);
    case LB_GETSEL:
        if (!IsItem(d, wp))
            return LB_ERR;
        return Multi(h) ? d->items[wp].selected : int(wp) == d->cur;
    case LB_SETSEL:
        return OnSetSel(h, d, wp != 0, int(lp));
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
        return OnSelItemRange(h, d, m, wp, lp);
    case LB_GETSELCOUNT:
        if (!Multi(h))
            return LB_ERR;
        return LRESULT(std::count_if(d->items.begin(), d->items.end(),
                                     [](const Item& it) { return it.selected; }));
    case LB_GETSELITEMS:
        return OnGetSelItems(h, d, int(wp), reinterpret_cast<int*>(lp));
    case LB_FINDSTRING:
        return Find(h, d, int(wp), reinterpret_cast<const char*>(lp), false);
    case LB_FINDSTRINGEXACT:
        return Find(h, d, int(wp), reinterpret_cast<const char*>(lp), true);
    case LB_SELECTSTRING:
        return OnSelectString(h, d, int(wp), reinterpret_cast<const char*>(lp));
    case LB_GETTOPINDEX:
        return d->top;
    case LB_SETTOPINDEX:
        return OnSetTopIndex(h, d, int(wp));
    case LB_GETCARETINDEX:
        return d->cur;
    case LB_SETCARETINDEX:
        return OnSetCaretIndex(h, d, wp);
    case LB_GETANCHORINDEX:
        return d->anchor;
    case LB_SETANCHORINDEX:
        d->anchor = int(wp);
        return 0;
    case LB_GETITEMHEIGHT:
        return ItemHeight(h, d);
    case LB_SETITEMHEIGHT:
        return OnSetItemHeight(h, d, lp);
    case LB_GETITEMRECT:
        return OnGetItemRect(h, d, int(wp), reinterpret_cast<RECT*>(lp));
    case LB_ITEMFROMPOINT:
        return OnItemFromPoint(h, d, lp);
    case LB_SETTABSTOPS:
        return OnSetTabStops(h, d, wp, reinterpret_cast<const int*>(lp));
    case LB_GETHORIZONTALEXTENT:
        return d->hextent;
    case LB_SETHORIZONTALEXTENT:
        d->hextent = int(wp);
        return 0;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

constexpr ControlFront<ListData> kListBox{
    .paint = PaintList, .route = RouteList, .dialogCode = DLGC_WANTARROWS | DLGC_WANTCHARS};

constexpr WNDPROC ListProc = ControlProc<ListData, kListBox>;

// ---- combo box ---------------------------------------------------------------------------------

UINT Kind(HWND combo)
{
    // The low two bits of the style hold the kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. They are one number, not flags, so compare the whole value and don't
    // test single bits.
    return ControlStyle(combo) & 3;
}

// Passes a message to the list and returns its answer, or CB_ERR while there is no list. The
// answers go to callers of the CB_ messages unchanged, which works because LB_ERR and CB_ERR are
// both -1 and LB_ERRSPACE and CB_ERRSPACE both -2.
LRESULT ToList(HWND combo, UINT m, WPARAM wp, LPARAM lp)
{
    auto* c = ControlDataOf<ComboData>(combo);
    return c && c->list ? SendMessageA(c->list, m, wp, lp) : CB_ERR;
}

int ButtonWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Brings the field in line with the list's current item. An edit field gets the item's text, fully
// selected, or becomes empty when nothing is chosen. Without an edit field the repaint is enough,
// because PaintCombo asks the list for the item.
void ShowSelectionText(HWND combo)
{
    auto* c = ControlDataOf<ComboData>(combo);
    int i = int(ToList(combo, LB_GETCURSEL, 0, 0));
    if (c->edit)
    {
        std::string t;
        if (i >= 0)
        {
            int len = int(ToList(combo, LB_GETTEXTLEN, WPARAM(i), 0));
            if (len > 0)
            {
                // The extra character is room for the terminator that LB_GETTEXT writes; the
                // second resize drops it again.
                t.resize(size_t(len) + 1);
                ToList(combo, LB_GETTEXT, WPARAM(i), LPARAM(&t[0]));
                t.resize(size_t(len));
            }
        }
        SetWindowTextA(c->edit, t.c_str());
        SendMessageA(c->edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(combo, nullptr, FALSE);
}

// Closes the list, keeping the choice when `ok` is true and putting back the one it dropped with
// when not. Calling it on a closed list does nothing, so the Escape, focus and capture paths need
// not check first. The parent hears SELENDOK or SELENDCANCEL, then CLOSEUP.
void CloseUp(HWND combo, bool ok)
{
    auto* c = ControlDataOf<ComboData>(combo);
    if (!c || !c->dropped)
        return;
    // Cleared before the capture is released: the release brings WM_CAPTURECHANGED to
    // ComboListProc, which would otherwise take the list as still dropped and cancel a choice just
    // made.
    c->dropped = false;
    if (GetCapture() == c->list || GetCapture() == combo)
        ReleaseCapture();
    if (!ok)
    {
        ToList(combo, LB_SETCURSEL, WPARAM(c->droppedWith), 0);
        ShowSelectionText(combo);
    }
    ShowWindow(c->list, SW_HIDE);
    NotifyParent(combo, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(combo, CBN_CLOSEUP);
    InvalidateRect(combo, nullptr, FALSE);
}

void DropDown(HWND combo)
{
    auto* c = ControlDataOf<ComboData>(combo);
    if (!c || c->dropped || Kind(combo) == CBS_SIMPLE)
        return;
    // Told before the items are counted, so that a parent which fills the list in answer to
    // CBN_DROPDOWN gets a window of the right height.
    NotifyParent(combo, CBN_DROPDOWN);
    RECT r;
    GetWindowRect(combo, &r);
    int count = std::max(1, int(ToList(combo, LB_GETCOUNT, 0, 0)));
    int ih = int(ToList(combo, LB_GETITEMHEIGHT, 0, 0));
    // The list is as high as its items need, up to what the creation height leaves below the
    // field, and at least one row; the 2 is for the border. With a drop height of 120, a field of
    // 24 and rows of 16, the limit is 96: 3 items give 50 and 20 items give 96.
    int want = std::max(ih + 2, c->dropHeight - Height(r));
    int height = std::min(want, count * ih + 2);
    SetWindowPos(c->list, HWND_TOP, r.left, r.bottom, Width(r), height, SWP_NOACTIVATE);
    // Done after the window has its size, since LB_SETTOPINDEX clamps by the number of visible
    // rows.
    int cur = int(ToList(combo, LB_GETCURSEL, 0, 0));
    if (cur >= 0)
        ToList(combo, LB_SETTOPINDEX, WPARAM(cur), 0);
    ShowWindow(c->list, SW_SHOWNA);
    c->dropped = true;
    c->droppedWith = cur;
    // With the capture the list also sees presses outside itself, which is how ComboListProc knows
    // when to close.
    SetCapture(c->list);
    InvalidateRect(combo, nullptr, FALSE);
}

void ComboSelected(HWND combo, int index, bool fromUser)
{
    auto* c = ControlDataOf<ComboData>(combo);
    if (!c)
        return;
    // Against the choice before the list dropped, not the caret that
    // followed the pointer or the keys.
    const int old = c->dropped ? c->droppedWith : int(ToList(combo, LB_GETCURSEL, 0, 0));
    // The list and the field take the new choice before the parent is told, so a handler of
    // CBN_SELCHANGE that asks for the index or the text gets the new one. CBN_SELCHANGE is left
    // out when the user picked the item that was chosen before; the closing notifications follow
    // either way.
    ToList(combo, LB_SETCURSEL, WPARAM(index), 0);
    ShowSelectionText(combo);
    if (fromUser)
    {
        if (index != old)
            NotifyParent(combo, CBN_SELCHANGE);
        CloseUp(combo, true);
    }
}

void PaintCombo(HWND h, HDC dc)
{
    auto* c = ControlDataOf<ComboData>(h);
    RECT r;
    GetClientRect(h, &r);
    // The edit field and the list of the simple kind are child windows that paint themselves, so
    // just the background is left to do.
    if (Kind(h) == CBS_SIMPLE)
    {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    int bw = ButtonWidth();
    RECT field{r.left, r.top, r.right - bw, r.bottom};
    RECT button{r.right - bw, r.top, r.right, r.bottom};
    if (Kind(h) == CBS_DROPDOWNLIST)
    {
        HBRUSH bg = ControlColor(h, dc, WM_CTLCOLOREDIT);
        FillRect(dc, &field, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
        int i = int(ToList(h, LB_GETCURSEL, 0, 0));
        RECT item = field;
        InflateRect(&item, -1, -1);
        bool owner = (ControlStyle(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
        if (owner)
        {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_COMBOBOX;
            di.CtlID = UINT(GetDlgCtrlID(h));
            // With nothing chosen the owner is still asked to draw, with an item id of UINT(-1)
            // and data of 0, and must expect that.
            di.itemID = UINT(i);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState =
                ODS_COMBOBOXEDIT | (c->focus && !c->dropped ? ODS_SELECTED | ODS_FOCUS : 0);
            di.hwndItem = h;
            di.hDC = dc;
            di.rcItem = item;
            di.itemData = i >= 0 ? ULONG_PTR(ToList(h, LB_GETITEMDATA, WPARAM(i), 0)) : 0;
            SendMessageA(GetParent(h), WM_DRAWITEM, di.CtlID, LPARAM(&di));
        }
        else
        {
            HGDIOBJ of = SelectObject(dc, ControlFont(h));
            // The field shows the highlight and focus mark while it has the focus and the list is
            // closed. Once the list is dropped, the highlight is in the list.
            if (c->focus && !c->dropped)
            {
                FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            else if (ControlStyle(h) & WS_DISABLED)
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            SetBkMode(dc, TRANSPARENT);
            if (i >= 0)
            {
                int len = int(ToList(h, LB_GETTEXTLEN, WPARAM(i), 0));
                std::string t(size_t(std::max(0, len)) + 1, '\0');
                ToList(h, LB_GETTEXT, WPARAM(i), LPARAM(&t[0]));
                RECT tr = item;
                tr.left += 2;
                DrawTextA(dc, t.c_str(), -1, &tr,
                          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            if (c->focus && !c->dropped)
                DrawFocusRect(dc, &item);
            SelectObject(dc, of);
        }
    }
    else
        FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    RECT e = button;
    if (c->pressed)
        FrameRect(dc, &e, GetSysColorBrush(COLOR_BTNSHADOW));
    else
        DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
    int cx = (button.left + button.right) / 2 + (c->pressed ? 1 : 0);
    int cy = (button.top + button.bottom) / 2 + (c->pressed ? 1 : 0);
    COLORREF k = GetSysColor((ControlStyle(h) & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    // Draws the arrow as four centred rows of 7, 5, 3 and 1 pixels: row 0 runs from -3 to 3 and
    // row 3 is the single pixel at 0.
    for (int row = 0; row < 4; ++row)
        for (int x = -3 + row; x <= 3 - row; ++x)
            SetPixelV(dc, cx + x, cy - 1 + row, k);
}

LRESULT CALLBACK EditInComboProc(HWND h, UINT m, WPARAM wp, LPARAM lp);
// The edit class's own procedure, which EditInComboProc falls back on. One variable serves all
// combo boxes, because each new edit field starts with the same class procedure.
WNDPROC gEditProc = nullptr;

/// The style of the drop-down list a combo box of style `style` makes.
DWORD ComboListStyle(DWORD style)
{
    DWORD ls = WS_VSCROLL | WS_BORDER | LBS_NOTIFY;
    if (style & CBS_SORT)
        ls |= LBS_SORT;
    if (style & CBS_HASSTRINGS)
        ls |= LBS_HASSTRINGS;
    if (style & CBS_OWNERDRAWFIXED)
        ls |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE)
        ls |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_DISABLENOSCROLL)
        ls |= LBS_DISABLENOSCROLL;
    return ls;
}

LRESULT OnComboCreate(HWND h, ComboData* c, const CREATESTRUCTA* cs)
{
    HINSTANCE inst = cs->hInstance;
    // The height asked for covers the field and the dropped list together. It is kept here, before
    // the window shrinks to its field; DropDown takes the list's room from it.
    c->dropHeight = cs->cy;
    int ih = FontHeight(DefaultGuiFont()) + 2;
    // With a font height of 13 the row is 15 and the field 21 pixels high.
    int fieldH = ih + 6;
    DWORD ls = ComboListStyle(cs->style);
    UINT kind = cs->style & 3;
    if (kind == CBS_SIMPLE)
    {
        c->list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTBOX, nullptr,
                                  (ls & ~DWORD(WS_BORDER)) | WS_CHILD | WS_VISIBLE, 0, fieldH,
                                  cs->cx, std::max(0, cs->cy - fieldH), h,
                                  reinterpret_cast<HMENU>(kComboListId), inst, nullptr);
    }
    else
    {
        // The drop-down list is a pop-up window of its own.
        c->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", nullptr,
                                  ls | WS_POPUP, 0, 0, cs->cx, 100, h, nullptr, inst, h);
        c->fieldHeight = fieldH;
        // The height passed equals `fieldHeight`, so OnComboPosChanging lets it through and
        // `dropHeight` keeps the creation height.
        SetWindowPos(h, nullptr, 0, 0, cs->cx, fieldH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The list of a simple combo box keeps `combo` null: it then acts as an ordinary child list,
    // takes the focus on a click and notifies its parent, which is the combo box.
    if (WndPtr lw = W(c->list))
        if (auto* ld = dynamic_cast<ListData*>(lw->control ? lw->control.get() : nullptr))
            ld->combo = kind == CBS_SIMPLE ? nullptr : h;
    if (kind != CBS_DROPDOWNLIST)
    {
        int w = kind == CBS_SIMPLE ? cs->cx : cs->cx - ButtonWidth();
        c->edit = CreateWindowExA(kind == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, WC_EDIT, cs->lpszName,
                                  WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, w, fieldH, h,
                                  reinterpret_cast<HMENU>(kComboEditId), inst, nullptr);
        // The edit field's procedure is replaced so that the arrow keys, F4, Return and Escape
        // reach the combo box while the focus is in the field.
        gEditProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(c->edit, GWLP_WNDPROC, LONG_PTR(EditInComboProc)));
    }
    return 0;
}

/// The combo box draws its own frame.
LRESULT OnComboNcCreate(HWND h, WPARAM wp, LPARAM lp)
{
    if (WndPtr w = W(h))
    {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        if ((cs->style & 3) != CBS_SIMPLE)
            w->exStyle |= WS_EX_CLIENTEDGE;
        // The scroll and border styles come off before the default handling sees the window, or
        // the combo box itself would get the bars. The list gets its bar from ComboListStyle.
        w->style &= ~DWORD(WS_VSCROLL | WS_HSCROLL | WS_BORDER);
    }
    return DefWindowProcA(h, WM_NCCREATE, wp, lp);
}

/// A drop-down combo box sized anew keeps its field's height; the height
/// asked for is that of the control with its dropped list.
LRESULT OnComboPosChanging(ComboData* c, WINDOWPOS* pos)
{
    // A field 21 pixels high told to be 200 stays at 21, and 200 becomes the new drop height. The
    // simple kind has a `fieldHeight` of 0 and is sized as asked.
    if (c->fieldHeight > 0 && !(pos->flags & SWP_NOSIZE) && pos->cy != c->fieldHeight)
    {
        c->dropHeight = pos->cy;
        pos->cy = c->fieldHeight;
    }
    return 0;
}

/// A dropped list takes Return and Escape from the dialog manager.
LRESULT ComboDialogCode(ComboData* c, const MSG* msg)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
    // Without this claim a dialog would use Return for its default button and Escape for
    // cancelling, and the open list would never see them. A closed list leaves both keys to the
    // dialog.
    if (c->dropped && msg && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
    return code;
}

LRESULT OnComboSetFocus(HWND h, ComboData* c)
{
    c->focus = true;
    if (c->edit)
    {
        // The edit field takes over the focus. The parent gets its CBN_SETFOCUS from EditSaid when
        // the field reports EN_SETFOCUS, so returning here keeps it from being told twice.
        SetFocus(c->edit);
        return 0;
    }
    InvalidateRect(h, nullptr, FALSE);
    NotifyParent(h, CBN_SETFOCUS);
    return 0;
}

/// The focus gone out of the combo box and its parts closes the list.
void ComboLostFocus(HWND h, ComboData* c)
{
    c->focus = false;
    CloseUp(h, false);
    NotifyParent(h, CBN_KILLFOCUS);
}

LRESULT OnComboKillFocus(HWND h, ComboData* c, HWND to)
{
    // Focus going to the combo box's own edit field or list has not left the control, so the list
    // stays open and the parent hears nothing.
    if (to == c->edit || to == c->list)
        return 0;
    c->focus = false;
    CloseUp(h, false);
    InvalidateRect(h, nullptr, FALSE);
    NotifyParent(h, CBN_KILLFOCUS);
    return 0;
}

LRESULT OnComboButtonDown(HWND h, ComboData* c, LPARAM lp)
{
    // A press on an open combo box closes it as a cancel. On a closed one the whole field of the
    // drop-down list kind opens it, but with an edit field just the button does: in a width of 120
    // with a 17 pixel button, x from 103 on.
    SetFocus(c->edit ? c->edit : h);
    if (c->dropped)
        CloseUp(h, false);
    else
    {
        RECT r;
        GetClientRect(h, &r);
        if (Kind(h) == CBS_DROPDOWNLIST || GET_X_LPARAM(lp) >= r.right - ButtonWidth())
            DropDown(h);
    }
    return 0;
}

/// The list dropped when it was closed and closed, taking its choice, when
/// it was dropped.
void ToggleDropped(HWND h, ComboData* c)
{
    c->dropped ? CloseUp(h, true) : DropDown(h);
}

/// Up and down choose the item before or after the current one.
void StepSelection(HWND h, ComboData* c, bool down)
{
    int count = int(ToList(h, LB_GETCOUNT, 0, 0));
    int i = int(ToList(h, LB_GETCURSEL, 0, 0));
    // Stops at both ends instead of wrapping. With nothing chosen, -1, both directions go to item
    // 0.
    int next = down ? std::min(count - 1, i + 1) : std::max(0, i - 1);
    if (count <= 0 || next == i)
        return;
    ToList(h, LB_SETCURSEL, WPARAM(next), 0);
    ShowSelectionText(h);
    // While the list is open the step is provisional: Return reports it through ComboSelected, and
    // Escape takes it back.
    if (!c->dropped)
        NotifyParent(h, CBN_SELCHANGE);
}

LRESULT OnComboKeyDown(HWND h, ComboData* c, WPARAM wp, LPARAM lp)
{
    switch (wp)
    {
    case VK_F4:
        ToggleDropped(h, c);
        return 0;
    case VK_DOWN:
    case VK_UP:
        if ((GetKeyState(VK_MENU) & 0x8000))
            ToggleDropped(h, c);
        else
            StepSelection(h, c, wp == VK_DOWN);
        return 0;
    case VK_RETURN:
        if (c->dropped)
            ComboSelected(h, int(ToList(h, LB_GETCURSEL, 0, 0)), true);
        return 0;
    case VK_ESCAPE:
        CloseUp(h, false);
        return 0;
    default:
        return DefWindowProcA(h, WM_KEYDOWN, wp, lp);
    }
}

/// A drop-down list chooses the next item that starts with a typed key.
LRESULT OnComboChar(HWND h, WPARAM wp)
{
    if (Kind(h) != CBS_DROPDOWNLIST || wp < 32)
        return 0;
    char s[2] = {char(wp), 0};
    int cur = int(ToList(h, LB_GETCURSEL, 0, 0));
    // The search starts after the current item and comes back to it last, so a repeated key cycles
    // through the matches, and a sole match that is already chosen changes nothing.
    int i = int(ToList(h, LB_FINDSTRING, WPARAM(cur), LPARAM(s)));
    if (i >= 0 && i != cur)
    {
        ToList(h, LB_SETCURSEL, WPARAM(i), 0);
        ShowSelectionText(h);
        NotifyParent(h, CBN_SELCHANGE);
    }
    return 0;
}

/// What the edit field tells the combo box, told to the parent as the
/// combo box's own.
void EditSaid(HWND h, ComboData* c, WORD code)
{
    if (code == EN_CHANGE)
        NotifyParent(h, CBN_EDITCHANGE);
    else if (code == EN_UPDATE)
        NotifyParent(h, CBN_EDITUPDATE);
    else if (code == EN_SETFOCUS)
    {
        c->focus = true;
        NotifyParent(h, CBN_SETFOCUS);
    }
    else if (code == EN_KILLFOCUS)
    {
        // EN_KILLFOCUS does not carry the new focus window, so it is asked for. Moving to the
        // combo box or its list is no loss of focus.
        HWND to = GetFocus();
        if (to != h && to != c->list)
            ComboLostFocus(h, c);
    }
}

/// What the list tells the combo box.
void ListSaid(HWND h, ComboData* c, WORD code)
{
    if (code == LBN_SELCHANGE)
    {
        // Told once: the choice is made.
        if (c->dropped)
            c->droppedWith = int(ToList(h, LB_GETCURSEL, 0, 0));
        ShowSelectionText(h);
        NotifyParent(h, CBN_SELCHANGE);
    }
    else if (code == LBN_DBLCLK)
        NotifyParent(h, CBN_DBLCLK);
}

LRESULT OnComboCommand(HWND h, ComboData* c, WPARAM wp, HWND from)
{
    if (c->edit && from == c->edit)
        EditSaid(h, c, HIWORD(wp));
    else if (c->list && from == c->list)
        ListSaid(h, c, HIWORD(wp));
    return 0;
}

/// A combo box without an edit field shows the item whose text is set.
LRESULT OnComboSetText(HWND h, ComboData* c, WPARAM wp, LPARAM lp)
{
    if (c->edit)
        return SendMessageA(c->edit, WM_SETTEXT, wp, lp);
    // A start of -1 searches from the first item; the whole text must match, apart from case. When
    // no item matches, the choice stays as it was.
    int i = int(ToList(h, LB_FINDSTRINGEXACT, WPARAM(-1), lp));
    if (i < 0)
        return CB_ERR;
    ToList(h, LB_SETCURSEL, WPARAM(i), 0);
    InvalidateRect(h, nullptr, FALSE);
    return TRUE;
}

/// WM_GETTEXT and WM_GETTEXTLENGTH: the edit field's text, or the chosen
/// item's.
LRESULT OnComboGetText(HWND h, ComboData* c, UINT m, WPARAM wp, LPARAM lp)
{
    if (c->edit)
        return SendMessageA(c->edit, m, wp, lp);
    int i = int(ToList(h, LB_GETCURSEL, 0, 0));
    if (i < 0)
    {
        if (m == WM_GETTEXT && lp && wp)
            reinterpret_cast<char*>(lp)[0] = 0;
        return 0;
    }
    int len = int(ToList(h, LB_GETTEXTLEN, WPARAM(i), 0));
    if (m == WM_GETTEXTLENGTH)
        return len;
    std::string t(size_t(std::max(0, len)) + 1, '\0');
    ToList(h, LB_GETTEXT, WPARAM(i), LPARAM(&t[0]));
    if (!lp || wp == 0)
        return 0;
    // Cuts the text to the caller's buffer and leaves room for the terminator. "banana" into a
    // buffer of 5 copies min(6, 4) = 4 characters, "bana", and returns 4.
    size_t n = std::min(size_t(len), size_t(wp) - 1);
    std::memcpy(reinterpret_cast<char*>(lp), t.data(), n);
    reinterpret_cast<char*>(lp)[n] = 0;
    return LRESULT(n);
}

/// The combo box's parts take a message that the combo box took.
void ToParts(ComboData* c, UINT m, WPARAM wp, LPARAM lp)
{
    if (c->edit)
        SendMessageA(c->edit, m, wp, lp);
    if (c->list)
        SendMessageA(c->list, m, wp, lp);
}

LRESULT OnComboEnable(HWND h, ComboData* c, BOOL on)
{
    if (c->edit)
        EnableWindow(c->edit, on);
    if (c->list)
        EnableWindow(c->list, on);
    InvalidateRect(h, nullptr, FALSE);
    return 0;
}

LRESULT OnComboReset(HWND h, ComboData* c)
{
    ToList(h, LB_RESETCONTENT, 0, 0);
    if (c->edit)
        SetWindowTextA(c->edit, "");
    InvalidateRect(h, nullptr, FALSE);
    return CB_OKAY;
}

LRESULT DroppedControlRect(HWND h, ComboData* c, RECT* into)
{
    if (into)
    {
        RECT r;
        GetWindowRect(h, &r);
        // The full extent is reported whether or not the list is open, and is never less than the
        // window itself.
        r.bottom = r.top + std::max(Height(r), c->dropHeight);
        *into = r;
    }
    return CB_OKAY;
}

/// The list's answer to `m`, after which the field shows the choice.
LRESULT ChooseInList(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    LRESULT r = ToList(h, m, wp, lp);
    // LB_SETCURSEL with -1 answers an error but has cleared the choice, so the field is refreshed
    // regardless and becomes empty. A failed LB_SELECTSTRING changed nothing, and the field keeps
    // its text.
    if (m != LB_SELECTSTRING || r >= 0)
        ShowSelectionText(h);
    return r;
}

LRESULT RouteCombo(HWND h, ComboData* c, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_CREATE:
        return OnComboCreate(h, c, reinterpret_cast<CREATESTRUCTA*>(lp));
    case WM_NCCREATE:
        return OnComboNcCreate(h, wp, lp);
    case WM_DESTROY:
        // A child list goes with its parent window; the pop-up list is no child, so it is
        // destroyed here.
        if (c->list && !(GetWindowLongA(c->list, GWL_STYLE) & WS_CHILD))
            DestroyWindow(c->list);
        return 0;
    case WM_WINDOWPOSCHANGING:
        return OnComboPosChanging(c, reinterpret_cast<WINDOWPOS*>(lp));
    case WM_GETDLGCODE:
        return ComboDialogCode(c, reinterpret_cast<MSG*>(lp));
    case WM_SETFOCUS:
        return OnComboSetFocus(h, c);
    case WM_KILLFOCUS:
        return OnComboKillFocus(h, c, reinterpret_cast<HWND>(wp));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnComboButtonDown(h, c, lp);
    case WM_KEYDOWN:
        return OnComboKeyDown(h, c, wp, lp);
    case WM_SYSKEYDOWN:
        if (wp != VK_DOWN && wp != VK_UP)
            return DefWindowProcA(h, m, wp, lp);
        ToggleDropped(h, c);
        return 0;
    case WM_CHAR:
        return OnComboChar(h, wp);
    case WM_COMMAND:
        return OnComboCommand(h, c, wp, reinterpret_cast<HWND>(lp));
    case WM_SETTEXT:
        return OnComboSetText(h, c, wp, lp);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return OnComboGetText(h, c, m, wp, lp);
    case WM_SETFONT:
        DefWindowProcA(h, m, wp, lp);
        // The parts get the font after the combo box has stored it. The list then drops its cached
        // row height, so rows are measured with the new font.
        ToParts(c, m, wp, lp);
        return 0;
    case WM_ENABLE:
        return OnComboEnable(h, c, BOOL(wp));

    case CB_ADDSTRING:
        return ToList(h, LB_ADDSTRING, wp, lp);
    case CB_INSERTSTRING:
        return ToList(h, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING:
        return ToList(h, LB_DELETESTRING, wp, lp);
    case CB_RESETCONTENT:
        return OnComboReset(h, c);
    case CB_GETCOUNT:
        return ToList(h, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return ToList(h, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL:
        return ChooseInList(h, LB_SETCURSEL, wp, 0);
    case CB_GETLBTEXT:
        return ToList(h, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN:
        return ToList(h, LB_GETTEXTLEN, wp, lp);
    case CB_GETITEMDATA:
        return ToList(h, LB_GETITEMDATA, wp, lp);
    case CB_SETITEMDATA:
        return ToList(h, LB_SETITEMDATA, wp, lp);
    case CB_FINDSTRING:
        return ToList(h, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT:
        return ToList(h, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING:
        return ChooseInList(h, LB_SELECTSTRING, wp, lp);
    case CB_SHOWDROPDOWN:
        wp ? DropDown(h) : CloseUp(h, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->dropped;
    case CB_GETDROPPEDCONTROLRECT:
        return DroppedControlRect(h, c, reinterpret_cast<RECT*>(lp));
    case CB_LIMITTEXT:
        if (c->edit)
            SendMessageA(c->edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return c->edit ? SendMessageA(c->edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SETEDITSEL:
        if (!c->edit)
            return CB_ERR;
        // The words are widened as signed numbers, so 0xFFFF arrives as -1 and keeps its meaning
        // for EM_SETSEL: a low word of 0 with a high word of 0xFFFF selects all the text.
        SendMessageA(c->edit, EM_SETSEL, WPARAM(short(LOWORD(lp))), LPARAM(short(HIWORD(lp))));
        return TRUE;
    case CB_GETTOPINDEX:
        return ToList(h, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
        return ToList(h, LB_SETTOPINDEX, wp, 0);
    case CB_GETITEMHEIGHT:
        return ToList(h, LB_GETITEMHEIGHT, 0, 0);
    case CB_SETITEMHEIGHT:
        return ToList(h, LB_SETITEMHEIGHT, 0, lp);
    case CB_GETDROPPEDWIDTH:
    {
        RECT r;
        GetWindowRect(h, &r);
        // The dropped list is as wide as the combo box, since DropDown sizes it from the same
        // window rectangle.
        return Width(r);
    }
    case CB_SETDROPPEDWIDTH:
        return CB_OKAY;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

constexpr ControlFront<ComboData> kComboBox{
    .paint = [](HWND h, HDC dc, ComboData*) { PaintCombo(h, dc); }, .route = RouteCombo};

LRESULT CALLBACK EditInComboProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    HWND combo = GetParent(h);
    // These keys drive the list, so the edit field passes them to the combo box and does not
    // handle them itself; all others edit the text.
    if (m == WM_KEYDOWN &&
        (wp == VK_UP || wp == VK_DOWN || wp == VK_F4 || wp == VK_RETURN || wp == VK_ESCAPE))
        return SendMessageA(combo, m, wp, lp);
    if (m == WM_SYSKEYDOWN && (wp == VK_UP || wp == VK_DOWN))
        return SendMessageA(combo, m, wp, lp);
    if (m == WM_GETDLGCODE)
    {
        // The dialog manager asks the window with the focus, which is the edit field. The combo
        // box's answer is added so that its claim on Return and Escape while dropped is heard.
        LRESULT code = CallWindowProcA(gEditProc, h, m, wp, lp);
        return code | SendMessageA(combo, WM_GETDLGCODE, wp, lp);
    }
    return CallWindowProcA(gEditProc, h, m, wp, lp);
}

/// The drop-down list: a list box that closes the combo box when the mouse
/// goes down outside it.
LRESULT CALLBACK ComboListProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    auto* d = ControlDataOf<ListData>(h);
    if (m == WM_LBUTTONDOWN && d && d->combo)
    {
        RECT r;
        GetClientRect(h, &r);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The capture brings presses from anywhere, in the list's own coordinates; one outside
        // cancels. A press inside is swallowed, because the choice is made on the release, in
        // OnListButtonUp.
        if (!PtInRect(&r, p))
        {
            CloseUp(d->combo, false);
            return 0;
        }
        return 0;
    }
    if (m == WM_CAPTURECHANGED && d && d->combo)
    {
        // `lp` is the window that gains the capture. When another window takes it, the list would
        // no longer see presses outside itself, so it closes as a cancel. CloseUp's own release
        // comes here with `dropped` already false and does nothing more.
        auto* c = ControlDataOf<ComboData>(d->combo);
        if (c && c->dropped && lp != LPARAM(h))
            CloseUp(d->combo, false);
        return 0;
    }
    return ListProc(h, m, wp, lp);
}

// The constructor does the work: making one object registers the three classes. The drop-down list
// has a class of its own, whose ComboListProc handles the capture before falling back on ListProc.
// CS_DBLCLKS is needed for the windows to receive WM_LBUTTONDBLCLK at all.
struct Registrar
{
    Registrar()
    {
        HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
        RegisterSystemClass(WC_LISTBOX, ListProc, CS_DBLCLKS | CS_PARENTDC, 0, arrow, nullptr);
        RegisterSystemClass("ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 0, arrow,
                            nullptr);
        RegisterSystemClass(WC_COMBOBOX, ControlProc<ComboData, kComboBox>,
                            CS_DBLCLKS | CS_PARENTDC, 0, arrow, nullptr);
    }
};
} // namespace listbox
} // namespace

void RegisterListClasses()
{
    // Repeated calls return at once, so the classes are registered a single time however many
    // callers ask.
    static bool done = false;
    if (done)
        return;
    done = true;
    listbox::Registrar();
}
} // namespace mrv
