// The list view ("SysListView32") in its four modes: large icons in a grid
// with the label below, small icons in rows, a list in columns, and a report
// of rows with columns under a header. Items carry the focused and selected
// states; every state change asks the parent (LVN_ITEMCHANGING) and tells it
// (LVN_ITEMCHANGED). A press on an item selects it at once and becomes
// LVN_BEGINDRAG when the mouse moves past the drag distance. With
// LVS_EX_CHECKBOXES every item shows a check box (state image 1 unchecked,
// 2 checked) that a click or the space bar toggles as a state change.
#include "platform/src/control_front.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace mrv
{
namespace
{
namespace listview
{
// One row of the list with what the application gave for it. `texts` starts with one empty string
// and SetItem can only lengthen it, so `texts[0]` can be read without a size check; a sub-item
// beyond its end reads as empty in TextOf.
struct LItem
{
    std::vector<std::string> texts{std::string()}; // item text, then sub-items
    // Set when the text was given as LPSTR_TEXTCALLBACK: `texts[0]` then holds no text and TextOf
    // asks the parent each time the text is needed.
    bool callback = false;
    int image = 0;
    // LVIS_* bits, with the state image number in the bits of LVIS_STATEIMAGEMASK. Changes go
    // through SetState so that the parent can refuse them; the exception is the unchecked box that
    // InsertItem and OnSetExtendedStyle write directly.
    UINT state = 0;
    LPARAM param = 0;
    int indent = 0;
    bool placed = false; // icon modes: at a position of its own
    // Read only while `placed` is set. It is relative to the unscrolled view; Bounds takes the
    // scrolled rows off its y.
    POINT at{};
};

// A report column. Its place in the vector is also the sub-item index whose text Paint draws under
// it, and column 0 shows the item itself with its icon.
struct LColumn
{
    std::string text;
    int width = 60;
    int fmt = LVCFMT_LEFT;
    int subItem = 0;
};

// The state of one control. The parent is called in the middle of many operations and may change
// or destroy the list there, so a pointer to this, or an index into `items`, has to be checked
// again after a notification.
struct ListData : ControlData
{
    std::vector<LItem> items;
    std::vector<LColumn> columns;
    // Counted in rows or columns, not pixels or items. Code here may set it out of range as long
    // as it then calls Changed, where UpdateScroll clamps it.
    int top = 0; // first row (report, icons) or column (list) shown
    // The anchor of Shift selections, an item index, or -1 for none. InsertItem and DeleteItem
    // shift it so that it stays on the same item; sorting clears it.
    int mark = -1;
    DWORD exStyle = 0;
    // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE. The handles are borrowed: the list
    // does not destroy them, and replacing one hands the old handle back to the caller.
    HIMAGELIST lists[3] = {nullptr, nullptr, nullptr};
    // For the background and the text, CLR_NONE stands for the system window colours, which are
    // looked up at each use and so follow a change of the system colours.
    COLORREF bk = CLR_NONE, fg = CLR_NONE, textBk = CLR_NONE;
    // The item the left button went down on, or -1. It is cleared when the capture is lost, so a
    // drag can start only from a press that is still held.
    int press = -1;
    POINT pressAt{};
    // The pressed item was already focused and selected before the press and was hit on its label;
    // releasing the button may then start editing the label.
    bool pressOnFocusedLabel = false;
    HWND edit = nullptr;
    SIZE spacing{0, 0};       // icon cells; 0: the default
    bool editRefused = false; // the parent refused the edit being made
};

// Null means there is no control data any more. Callers repeat this call after anything that
// notifies the parent, since the handler may have destroyed the window; a pointer kept from before
// the notification could dangle.
ListData* DataOf(HWND h)
{
    return ControlDataOf<ListData>(h);
}

// Read from the window style each time, not stored, so a style change takes effect at once;
// WM_STYLECHANGED only has to redo the scroll range and repaint.
UINT Mode(HWND h)
{
    return ControlStyle(h) & LVS_TYPEMASK;
}

// Needs a non-null `d`. Index -1, used here for "no item", fails the test like any other index out
// of range.
bool Valid(ListData* d, int i)
{
    return i >= 0 && i < int(d->items.size());
}

// Item `i` must be valid, as it is not checked here. For a callback item this sends
// LVN_GETDISPINFOA, so even measuring or painting can run code of the parent. A stored text is
// returned directly, and a missing sub-item gives an empty string.
std::string TextOf(HWND h, ListData* d, int i, int sub)
{
    LItem& it = d->items[size_t(i)];
    if (!it.callback || sub != 0)
        return size_t(sub) < it.texts.size() ? it.texts[size_t(sub)] : std::string();
    // The parent may either fill this buffer or point `pszText` at a string of its own. Being
    // zeroed, the buffer gives an empty text if the parent does nothing. The answer is copied into
    // a std::string before the buffer goes out of scope.
    char buffer[260] = {};
    NMLVDISPINFOA di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = i;
    di.item.iSubItem = sub;
    di.item.lParam = it.param;
    di.item.pszText = buffer;
    di.item.cchTextMax = sizeof buffer;
    SendNotify(h, LVN_GETDISPINFOA, &di.hdr);
    return di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK ? std::string(di.item.pszText)
                                                                    : std::string();
}

/// The width of an item's check box and the side of the box drawn in it.
constexpr int kCheckSlot = 16, kCheckBox = 13;
/// The state images of check boxes.
constexpr UINT kUncheckedImage = INDEXTOSTATEIMAGEMASK(1), kCheckedImage = INDEXTOSTATEIMAGEMASK(2);

bool HasCheckBoxes(ListData* d)
{
    return (d->exStyle & LVS_EX_CHECKBOXES) != 0;
}

// A size of 0 by 0 means no image list is set for `which`; Parts then leaves out the small icon
// and its gap, while the large icon mode still reserves 32 by 32 pixels.
SIZE IconSize(ListData* d, int which)
{
    int cx = 0, cy = 0;
    if (d->lists[which] && ImageList_GetIconSize(d->lists[which], &cx, &cy))
        return SIZE{cx, cy};
    return SIZE{0, 0};
}

// Zero outside report mode and with LVS_NOCOLUMNHEADER. Client, Paint and the mouse code all take
// the header's height from here, so layout, drawing and header clicks agree.
int HeaderHeight(HWND h)
{
    if (Mode(h) != LVS_REPORT || (ControlStyle(h) & LVS_NOCOLUMNHEADER))
        return 0;
    return TextHeight(h) + 6;
}

int RowHeight(HWND h, ListData* d)
{
    // Large icons get room for the icon, two lines of text and margins: with 32 pixel icons and
    // text 13 high, 32 + 26 + 12 = 70. A height set by LVM_SETICONSPACING replaces this.
    if (Mode(h) == LVS_ICON)
        return d->spacing.cy > 0
                   ? int(d->spacing.cy)
                   : std::max(IconSize(d, LVSIL_NORMAL).cy, 32) + TextHeight(h) * 2 + 12;
    // The taller of the text and the small icon decides: text 13 high and icons 16 high give
    // max(16, 17) = 17.
    return std::max(TextHeight(h) + 3, int(IconSize(d, LVSIL_SMALL).cy) + 1);
}

int CellWidth(HWND h, ListData* d)
{
    switch (Mode(h))
    {
    case LVS_ICON:
        return d->spacing.cx > 0 ? int(d->spacing.cx) : 75;
    case LVS_REPORT:
    {
        // A report row is as wide as its columns together, and at least 1, so the result can be
        // used as a divisor even without columns.
        int w = 0;
        for (const LColumn& c : d->columns)
            w += c.width;
        return std::max(w, 1);
    }
    default:
    {
        // List and small icon modes use one width for every cell, that of the longest item text
        // plus icon, margin and check box. All items are measured on each call, and the parent is
        // asked for callback texts on the way.
        int widest = 0;
        for (size_t i = 0; i < d->items.size(); ++i)
            widest = std::max(widest, TextWidth(h, TextOf(h, d, int(i), 0)));
        return widest + IconSize(d, LVSIL_SMALL).cx + 16 + (HasCheckBoxes(d) ? kCheckSlot : 0);
    }
    }
}

// The area left for items, below the header. Item positions start at its top, not at the top of
// the window.
RECT Client(HWND h)
{
    RECT c;
    GetClientRect(h, &c);
    c.top += HeaderHeight(h);
    return c;
}

/// Rows (report, icon modes) or rows per column (list) that fit.
int PerPage(HWND h, ListData* d)
{
    // At least 1 even if the window is lower than one row, because Bounds, Total and EnsureVisible
    // divide by it. A height of 200 with rows of 17 gives 11; a partly visible row does not count.
    RECT c = Client(h);
    return std::max(1, Height(c) / RowHeight(h, d));
}

// The icon modes' counterpart of PerPage, again at least 1 as it is used as a divisor. A client
// width of 320 with cells of 75 gives 4 items in a row.
int PerRow(HWND h, ListData* d)
{
    RECT c = Client(h);
    return std::max(1, Width(c) / CellWidth(h, d));
}

/// The item's whole cell in client coordinates.
RECT Bounds(HWND h, ListData* d, int i)
{
    // An item scrolled out of view still gets a rectangle, above or left of the visible area or
    // beyond it. Callers such as Paint have to test for visibility themselves.
    RECT c = Client(h);
    int rh = RowHeight(h, d), cw = CellWidth(h, d);
    switch (Mode(h))
    {
    case LVS_REPORT:
        // With a header of 19, rows of 17 and `top` 3, item 5 lies from 19 + 2 * 17 = 53 to 70.
        return RECT{0, c.top + (i - d->top) * rh, cw, c.top + (i - d->top + 1) * rh};
    case LVS_LIST:
    {
        // Items run down a column and then on to the next. With 10 rows per column and `top` 1,
        // item 23 is in column 23 / 10 - 1 = 1 at row 3.
        int per = PerPage(h, d);
        int col = i / per - d->top, row = i % per;
        return RECT{col * cw, c.top + row * rh, (col + 1) * cw, c.top + (row + 1) * rh};
    }
    default:
    {
        // An item with a position of its own leaves the grid but keeps the common cell size and
        // scrolls with the rows. Items without one stay at the grid place of their index, so no
        // other item moves up into the gap.
        if (Valid(d, i) && d->items[size_t(i)].placed)
        {
            const POINT at = d->items[size_t(i)].at;
            const int y = c.top + at.y - d->top * rh;
            return RECT{at.x, y, at.x + cw, y + rh};
        }
        // Items run across a row and then down. With 4 per row and `top` 1, item 9 is in row 9 / 4
        // - 1 = 1 at column 1.
        int per = PerRow(h, d);
        int row = i / per - d->top, col = i % per;
        return RECT{col * cw, c.top + row * rh, (col + 1) * cw, c.top + (row + 1) * rh};
    }
    }
}

// Where the pieces of one item lie, in client coordinates. Painting, hit testing, label editing
// and LVM_GETITEMRECT share it, so what is drawn is also what can be clicked. A piece the item
// lacks is an empty rectangle, which no point hits.
struct ItemParts
{
    RECT bounds{}, state{}, icon{}, label{};
};

// Item `i` must be valid. The text is measured for the label's width, so this can ask the parent
// for a callback text.
ItemParts Parts(HWND h, ListData* d, int i)
{
    ItemParts p;
    p.bounds = Bounds(h, d, i);
    std::string text = TextOf(h, d, i, 0);
    int tw = TextWidth(h, text) + 4;
    if (Mode(h) == LVS_ICON)
    {
        // Icon and label are centred on the middle of the cell, and the label is cut to the cell
        // less 2 pixels. In a cell from 0 to 75 the middle is 37: a 32 pixel icon spans 21 to 53,
        // and a label 44 wide spans 15 to 59. `state` stays empty, so large icons have no box to
        // click.
        SIZE s = IconSize(d, LVSIL_NORMAL);
        int iw = std::max(int(s.cx), 32), ih = std::max(int(s.cy), 32);
        int cx = (p.bounds.left + p.bounds.right) / 2;
        p.icon = RECT{cx - iw / 2, p.bounds.top + 2, cx + iw / 2, p.bounds.top + 2 + ih};
        int lw = std::min(tw, Width(p.bounds) - 2);
        p.label = RECT{cx - lw / 2, p.icon.bottom + 2, cx - lw / 2 + lw,
                       p.icon.bottom + 2 + TextHeight(h) + 2};
        return p;
    }
    // The other modes lay the pieces out from left to right. With small icons of 16, an indent of
    // 1 and check boxes, a cell at 0 has its box from 18 to 34, the icon from 34 to 50 and the
    // label from 52.
    SIZE s = IconSize(d, LVSIL_SMALL);
    int x = p.bounds.left + 2 + d->items[size_t(i)].indent * std::max(int(s.cx), 16);
    if (HasCheckBoxes(d))
    {
        p.state = RECT{x, p.bounds.top, x + kCheckSlot, p.bounds.bottom};
        x += kCheckSlot;
    }
    p.icon = RECT{x, p.bounds.top, x + s.cx, p.bounds.bottom};
    x += s.cx + (s.cx ? 2 : 0);
    // In report mode the label ends with the first column and must not run into the second.
    int right = Mode(h) == LVS_REPORT && !d->columns.empty() ? p.bounds.left + d->columns[0].width
                                                             : p.bounds.right;
    // The label takes the rest of the row here. As the highlight, the focus rectangle and the
    // label hit test all use it, they then cover the whole row.
    if (Mode(h) == LVS_REPORT && (d->exStyle & LVS_EX_FULLROWSELECT))
        p.label = RECT{x, p.bounds.top, p.bounds.right, p.bounds.bottom};
    else
        p.label = RECT{x, p.bounds.top, std::min(x + tw, std::max(right, x)), p.bounds.bottom};
    return p;
}

// The length of the content in the unit that `top` counts: rows, or columns in list mode. The
// division rounds up, so 23 items at 10 per column make 3 columns.
int Total(HWND h, ListData* d)
{
    int n = int(d->items.size());
    switch (Mode(h))
    {
    case LVS_REPORT:
        return n;
    case LVS_LIST:
        return (n + PerPage(h, d) - 1) / PerPage(h, d);
    default:
        return (n + PerRow(h, d) - 1) / PerRow(h, d);
    }
}

// How many of the units of Total are visible at once, at least 1: columns across in list mode,
// rows down in the others.
int PageUnits(HWND h, ListData* d)
{
    if (Mode(h) == LVS_LIST)
        return std::max(1, Width(Client(h)) / CellWidth(h, d));
    return PerPage(h, d);
}

// Brings `top` back into range and sets the scroll bar to match. It has to run after any change to
// items, columns, sizes or `top`; most callers get it through Changed.
void UpdateScroll(HWND h, ListData* d)
{
    int total = Total(h, d), page = PageUnits(h, d);
    // The last page stays full: 50 rows with 12 visible allow `top` up to 38. With less than a
    // page of content only 0 is left.
    d->top = std::clamp(d->top, 0, std::max(0, total - page));
    if (ControlStyle(h) & LVS_NOSCROLL)
        return;
    int bar = Mode(h) == LVS_LIST ? SB_HORZ : SB_VERT;
    // The range ends at total - 1 because Windows lets the thumb go up to range end - page + 1: 49
    // - 12 + 1 = 38, the same limit as the clamp above.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, std::max(total - 1, 0), UINT(page), d->top, 0};
    SetScrollInfo(h, bar, &si, TRUE);
    ShowScrollBar(h, bar, total > page);
}

// The common end of an operation that alters layout or content. The whole client area is
// repainted, since one change can move all the items.
void Changed(HWND h, ListData* d)
{
    UpdateScroll(h, d);
    InvalidateRect(h, nullptr, TRUE);
}

/// Changes the states of item i under `mask`; false when the parent refused.
bool SetState(HWND h, int i, UINT state, UINT mask)
{
    // The result is true also when nothing had to change, and then no notification is sent.
    // SelectRange relies on this to call it for each item without flooding the parent.
    ListData* d = DataOf(h);
    if (!d || !Valid(d, i))
        return false;
    UINT old = d->items[size_t(i)].state;
    // Bits outside `mask` survive. With the item focused and selected, state 0 under mask
    // LVIS_SELECTED leaves it focused only.
    UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return true;
    // With LVS_SINGLESEL the other selected item gives way first, with notifications of its own.
    // The nested call only clears a bit, so it does not come back into these loops. The parent may
    // delete items or the window meanwhile, hence the new check of `d` and `i` after each call.
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (ControlStyle(h) & LVS_SINGLESEL))
        for (size_t j = 0; j < d->items.size(); ++j)
            if (int(j) != i && (d->items[j].state & LVIS_SELECTED))
            {
                SetState(h, int(j), 0, LVIS_SELECTED);
                if (!(d = DataOf(h)) || !Valid(d, i))
                    return false;
            }
    // Focus belongs to one item whatever the style, so the item that has it is asked to lose it
    // before the new one gets it.
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
        for (size_t j = 0; j < d->items.size(); ++j)
            if (int(j) != i && (d->items[j].state & LVIS_FOCUSED))
            {
                SetState(h, int(j), 0, LVIS_FOCUSED);
                if (!(d = DataOf(h)) || !Valid(d, i))
                    return false;
            }
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.uOldState = old;
    nm.uNewState = now;
    nm.uChanged = LVIF_STATE;
    nm.lParam = d->items[size_t(i)].param;
    // A nonzero answer forbids the change, and the item keeps its state. This has to come before
    // the state is written; the item is looked up again afterwards because the handler may have
    // removed it.
    if (SendNotify(h, LVN_ITEMCHANGING, &nm.hdr))
        return false;
    if (!(d = DataOf(h)) || !Valid(d, i))
        return false;
    d->items[size_t(i)].state = now;
    InvalidateRect(h, nullptr, TRUE);
    // The notification is filled in anew, so nothing the parent wrote into it while handling
    // LVN_ITEMCHANGING reaches LVN_ITEMCHANGED.
    nm = NMLISTVIEW{};
    nm.iItem = i;
    nm.uOldState = old;
    nm.uNewState = now;
    nm.uChanged = LVIF_STATE;
    nm.lParam = d->items[size_t(i)].param;
    SendNotify(h, LVN_ITEMCHANGED, &nm.hdr);
    return true;
}

// Deselects the others before selecting `keep`, so a listener sees the old selection go first.
// With `keep` -1 no index matches and the whole selection is cleared.
void SelectOnly(HWND h, int keep)
{
    ListData* d = DataOf(h);
    for (size_t j = 0; d && j < d->items.size(); ++j)
    {
        if (int(j) != keep && (d->items[j].state & LVIS_SELECTED))
            SetState(h, int(j), 0, LVIS_SELECTED);
        d = DataOf(h);
    }
    if (d && Valid(d, keep))
        SetState(h, keep, LVIS_SELECTED, LVIS_SELECTED);
}

// The ends may come in either order and both are included: 5 and 2 select items 2 to 5. Items
// outside lose their selection, and those already right send nothing.
void SelectRange(HWND h, int a, int b)
{
    ListData* d = DataOf(h);
    int lo = std::min(a, b), hi = std::max(a, b);
    for (size_t j = 0; d && j < d->items.size(); ++j)
    {
        bool in = int(j) >= lo && int(j) <= hi;
        SetState(h, int(j), in ? LVIS_SELECTED : 0, LVIS_SELECTED);
        d = DataOf(h);
    }
}

// Scrolls by the least amount that shows the item, and does nothing for an invalid index. The
// index is first turned into the row or column that `top` counts.
void EnsureVisible(HWND h, ListData* d, int i)
{
    if (!Valid(d, i))
        return;
    int unit = Mode(h) == LVS_REPORT ? i
               : Mode(h) == LVS_LIST ? i / PerPage(h, d)
                                     : i / PerRow(h, d);
    int page = PageUnits(h, d);
    // An item above the view becomes its first row, one below becomes its last: with 10 rows shown
    // from 0, row 14 sets `top` to 14 - 10 + 1 = 5.
    if (unit < d->top)
        d->top = unit;
    else if (unit >= d->top + page)
        d->top = unit - page + 1;
    Changed(h, d);
}

// Returns the item at a client point or -1, with LVHT_* in `flags`, which must not be null; `sub`
// may be. A point outside the window gets direction flags, two of them at a corner, and no item is
// searched.
int HitTest(HWND h, ListData* d, POINT p, UINT* flags, int* sub)
{
    RECT c;
    GetClientRect(h, &c);
    *flags = 0;
    if (sub)
        *sub = 0;
    if (p.y < 0)
        *flags |= LVHT_ABOVE;
    if (p.y >= c.bottom)
        *flags |= LVHT_BELOW;
    if (p.x < 0)
        *flags |= LVHT_TOLEFT;
    if (p.x >= c.right)
        *flags |= LVHT_TORIGHT;
    if (*flags)
        return -1;
    // The lowest index wins where cells overlap, which items with positions of their own can do.
    for (size_t i = 0; i < d->items.size(); ++i)
    {
        RECT b = Bounds(h, d, int(i));
        if (!PtInRect(&b, p))
            continue;
        ItemParts parts = Parts(h, d, int(i));
        if (PtInRect(&parts.state, p))
            *flags = LVHT_ONITEMSTATEICON;
        else if (PtInRect(&parts.icon, p))
            *flags = LVHT_ONITEMICON;
        else if (PtInRect(&parts.label, p))
            *flags = LVHT_ONITEMLABEL;
        else if (Mode(h) == LVS_REPORT)
        {
            // Sub-items count as the item in report mode.
            *flags = LVHT_ONITEMLABEL;
            // Walks the column edges to find the sub-item. With columns of 60 and 80, x = 100
            // falls in 60 to 140 and gives sub-item 1.
            int x = 0;
            for (size_t col = 0; col < d->columns.size(); ++col)
            {
                if (p.x >= x && p.x < x + d->columns[col].width && sub)
                    *sub = int(col);
                x += d->columns[col].width;
            }
        }
        else
            continue;
        return int(i);
    }
    *flags = LVHT_NOWHERE;
    return -1;
}

// Does nothing when no label is being edited, so it can be called at any time. The outcome is
// handled by the function that EditLabel gave to BeginLabelEdit.
void EndEdit(HWND h, bool cancel)
{
    ListData* d = DataOf(h);
    if (d && d->edit)
        EndLabelEdit(d->edit, cancel);
}

// Opens an edit over the item's label, or returns null if the item is invalid or the parent
// refuses. An edit still open on another label is ended first and its text kept if the parent
// accepts it; that may alter the list, so the data is fetched only afterwards.
HWND EditLabel(HWND h, int i)
{
    EndEdit(h, false);
    ListData* d = DataOf(h);
    if (!d || !Valid(d, i))
        return nullptr;
    if (GetFocus() != h)
        SetFocus(h);
    // Must come before the label's rectangle is taken from Parts, since scrolling moves the item.
    EnsureVisible(h, d, i);
    std::string text = TextOf(h, d, i, 0);
    NMLVDISPINFOA di{};
    di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.item.iItem = i;
    di.item.pszText = text.data();
    di.item.lParam = d->items[size_t(i)].param;
    di.item.state = d->items[size_t(i)].state;
    // The edit exists while the parent is told, which may change its text
    // (LVM_GETEDITCONTROL); a refusal ends it without an end notice.
    ItemParts p = Parts(h, d, i);
    // The edit is wider than the label to leave room for typing, and at least 61 pixels: a label
    // from 40 to 70 gives an edit from 39 to max(90, 100) = 100.
    RECT r{p.label.left - 1, p.label.top, std::max(p.label.right + 20, p.label.left + 60),
           p.label.bottom};
    HWND list = h;
    LPARAM param = d->items[size_t(i)].param;
    // The function runs when the edit ends, after EditLabel has returned in the normal case. It
    // therefore captures the window, index and parameter by value and looks the control data up
    // itself.
    d->edit = BeginLabelEdit(h, r, text,
                             [list, i, param](bool cancelled)
                             {
                                 ListData* ld = DataOf(list);
                                 if (!ld)
                                     return;
                                 // `edit` is cleared before the parent is told, so an EndEdit or a
                                 // new EditLabel from within its handler does not end the same
                                 // edit a second time. The local copy is still needed to read the
                                 // typed text.
                                 HWND e = ld->edit;
                                 ld->edit = nullptr;
                                 if (ld->editRefused)
                                     return;
                                 std::string now = WindowText(e);
                                 NMLVDISPINFOA end{};
                                 end.item.mask = LVIF_TEXT | LVIF_PARAM;
                                 end.item.iItem = i;
                                 end.item.lParam = param;
                                 // A null text tells the parent that the edit was cancelled.
                                 end.item.pszText = cancelled ? nullptr : now.data();
                                 end.item.cchTextMax = int(now.size()) + 1;
                                 LRESULT keep = SendNotify(list, LVN_ENDLABELEDITA, &end.hdr);
                                 if ((ld = DataOf(list)) == nullptr)
                                     return;
                                 // The text is stored only if the edit was not cancelled, the
                                 // parent answered nonzero and the index is still valid. From then
                                 // on the item has a text of its own and no longer asks the parent
                                 // for it.
                                 if (!cancelled && keep && Valid(ld, i))
                                 {
                                     ld->items[size_t(i)].texts[0] = now;
                                     ld->items[size_t(i)].callback = false;
                                 }
                                 InvalidateRect(list, nullptr, TRUE);
                             });
    const LRESULT refused = SendNotify(h, LVN_BEGINLABELEDITA, &di.hdr);
    if (!(d = DataOf(h)))
        return nullptr;
    if (refused || !Valid(d, i))
    {
        // The flag is up only while the edit is being ended, so that the function above returns
        // before it sends LVN_ENDLABELEDITA. It has to be lowered again, or the next edit would
        // end without notice too.
        d->editRefused = true;
        if (d->edit)
            EndLabelEdit(d->edit, true);
        if ((d = DataOf(h)))
        {
            d->editRefused = false;
            d->edit = nullptr;
        }
        return nullptr;
    }
    // Read from the data again, since the edit may have ended while the parent handled the
    // notification; the result is then null.
    return d->edit;
}

/// A sunken white box centred in the slot, with a tick when checked.
void PaintCheckBox(HDC dc, const RECT& slot, bool checked)
{
    // In a slot 16 wide and 17 high the 13 pixel box starts 1 pixel from the left and 2 from the
    // top. The points of the tick are offsets within that box.
    const int left = slot.left + (Width(slot) - kCheckBox) / 2;
    const int top = slot.top + (Height(slot) - kCheckBox) / 2;
    RECT box{left, top, left + kCheckBox, top + kCheckBox};
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    if (!checked)
        return;
    HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, left + 3, top + 6, nullptr);
    LineTo(dc, left + 5, top + 9);
    LineTo(dc, left + 10, top + 3);
    // A pen must not be deleted while it is selected into a device context, so the old one goes
    // back first. The system colour brushes above belong to Windows and are not deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

/// Checks an unchecked box and unchecks a checked one, as a state change.
void ToggleCheck(HWND h, ListData* d, int i)
{
    if (!HasCheckBoxes(d) || !Valid(d, i))
        return;
    // Any state image other than the checked one counts as unchecked, so an item without an image
    // becomes checked by the first toggle. The parent can refuse the change as with any other
    // state.
    const bool checked = (d->items[size_t(i)].state & LVIS_STATEIMAGEMASK) == kCheckedImage;
    SetState(h, i, checked ? kUncheckedImage : kCheckedImage, LVIS_STATEIMAGEMASK);
}

// Draws background, header and then each visible item, giving the parent the chance to draw items
// itself. Each message to the parent is followed by a new DataOf, because its handler may destroy
// the control in the middle of the painting.
void Paint(HWND h, HDC dc, ListData* d)
{
    RECT c;
    GetClientRect(h, &c);
    COLORREF bk = d->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : d->bk;
    HBRUSH bg = CreateSolidBrush(bk);
    FillRect(dc, &c, bg);
    DeleteObject(bg);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    SetBkMode(dc, TRANSPARENT);
    bool focused = GetFocus() == h;
    // Without focus the selection is hidden unless LVS_SHOWSELALWAYS is set, and is then drawn in
    // grey. A drop highlight is shown in either case.
    bool showSel = focused || (ControlStyle(h) & LVS_SHOWSELALWAYS);
    UINT mode = Mode(h);
    int hh = HeaderHeight(h);
    if (hh)
    {
        int x = 0;
        for (const LColumn& col : d->columns)
        {
            RECT r{x, 0, x + col.width, hh};
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
            RECT t{r.left + 6, r.top, r.right - 6, r.bottom};
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            UINT fmt = col.fmt == LVCFMT_RIGHT    ? DT_RIGHT
                       : col.fmt == LVCFMT_CENTER ? DT_CENTER
                                                  : DT_LEFT;
            DrawTextA(dc, col.text.c_str(), -1, &t,
                      fmt | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += col.width;
        }
        // Fills the header to the right of the last column, so that it looks like one bar across
        // the window.
        if (x < c.right)
        {
            RECT r{x, 0, c.right, hh};
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
        }
        // From here on drawing is clipped to the area below the header, which keeps items and the
        // parent's own drawing off it. SelectClipRgn takes a copy, so the region can be deleted at
        // once.
        RECT body{0, hh, c.right, c.bottom};
        HRGN clip = CreateRectRgnIndirect(&body);
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
    }
    // The parent may draw the items itself.
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = c;
    // Only if the parent asks for it here does it get a CDDS_ITEMPREPAINT notification for each
    // visible item below.
    const bool perItem = (SendNotify(h, NM_CUSTOMDRAW, &cd.nmcd.hdr) & CDRF_NOTIFYITEMDRAW) != 0;
    if (!(d = DataOf(h)))
        return;
    for (size_t i = 0; i < d->items.size(); ++i)
    {
        RECT b = Bounds(h, d, int(i));
        // Items wholly outside the view are skipped before any message is sent for them, so the
        // parent is asked to draw visible items only.
        if (b.bottom <= hh || b.top >= c.bottom || b.right <= 0 || b.left >= c.right)
            continue;
        if (ControlStyle(h) & LVS_OWNERDRAWFIXED)
        {
            // The parent draws the whole item in its bounds.
            DRAWITEMSTRUCT owner{};
            owner.CtlType = ODT_LISTVIEW;
            owner.CtlID = UINT(GetDlgCtrlID(h));
            owner.itemID = UINT(i);
            owner.itemAction = ODA_DRAWENTIRE;
            owner.itemState = ((d->items[i].state & LVIS_SELECTED) ? ODS_SELECTED : 0) |
                              ((focused && (d->items[i].state & LVIS_FOCUSED)) ? ODS_FOCUS : 0);
            owner.hwndItem = h;
            owner.hDC = dc;
            owner.rcItem = b;
            owner.itemData = ULONG_PTR(d->items[i].param);
            SendMessageA(GetParent(h), WM_DRAWITEM, WPARAM(owner.CtlID), LPARAM(&owner));
            if (!(d = DataOf(h)))
                return;
            // An owner-drawn item is complete at this point; neither custom draw nor the default
            // drawing follows.
            continue;
        }
        if (perItem)
        {
            NMLVCUSTOMDRAW item{};
            item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            item.nmcd.hdc = dc;
            item.nmcd.rc = b;
            item.nmcd.dwItemSpec = i;
            item.nmcd.uItemState = (d->items[i].state & LVIS_SELECTED) ? CDIS_SELECTED : 0;
            item.nmcd.lItemlParam = d->items[i].param;
            const LRESULT answer = SendNotify(h, NM_CUSTOMDRAW, &item.nmcd.hdr);
            if (!(d = DataOf(h)))
                return;
            // With CDRF_SKIPDEFAULT the parent has drawn the item, and the list adds nothing.
            if (answer & CDRF_SKIPDEFAULT)
                continue;
        }
        const LItem& it = d->items[i];
        ItemParts p = Parts(h, d, int(i));
        bool selected = ((it.state & LVIS_SELECTED) && showSel) || (it.state & LVIS_DROPHILITED);
        if (HasCheckBoxes(d) && mode != LVS_ICON)
            PaintCheckBox(dc, p.state, (it.state & LVIS_STATEIMAGEMASK) == kCheckedImage);
        HIMAGELIST il = d->lists[mode == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL];
        // The image is centred vertically in the icon's rectangle: one 16 high in 32 is moved down
        // by 8. The overlay bits of the item state sit where ImageList_Draw expects its overlay
        // index, so they are passed on unshifted.
        if (il)
            ImageList_Draw(il, it.image, dc, p.icon.left,
                           p.icon.top +
                               (Height(p.icon) - IconSize(d, mode == LVS_ICON ? 0 : 1).cy) / 2,
                           ILD_TRANSPARENT | (it.state & LVIS_OVERLAYMASK) |
                               (selected && focused ? ILD_SELECTED : 0));
        std::string text = TextOf(h, d, int(i), 0);
        if (!(d = DataOf(h)))
            break;
        if (selected)
        {
            FillRect(dc, &p.label, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        }
        else
            SetTextColor(dc, d->fg == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : d->fg);
        // The 2 pixels on each side are the 4 that Parts added to the text's width, so a label
        // that is not cut shows its whole text.
        RECT t{p.label.left + 2, p.label.top, p.label.right - 2, p.label.bottom};
        UINT fmt = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS |
                   (mode == LVS_ICON ? DT_CENTER | DT_TOP : DT_LEFT | DT_VCENTER);
        DrawTextA(dc, text.c_str(), int(text.size()), &t, fmt);
        if (mode == LVS_REPORT)
        {
            int x = d->columns.empty() ? 0 : d->columns[0].width;
            // Starts at 1 because column 0 was drawn above as the item's label. The 6 pixel
            // margins on each side are what OnSetColumnWidth allows for with its 12.
            for (size_t col = 1; col < d->columns.size(); ++col)
            {
                RECT s{x + 6, b.top, x + d->columns[col].width - 6, b.bottom};
                std::string st = TextOf(h, d, int(i), int(col));
                UINT f = d->columns[col].fmt == LVCFMT_RIGHT    ? DT_RIGHT
                         : d->columns[col].fmt == LVCFMT_CENTER ? DT_CENTER
                                                                : DT_LEFT;
                // The colour is set for each sub-item, as the label of a selected item left the
                // highlight colour behind; only a full-row selection keeps it.
                if (!(selected && (d->exStyle & LVS_EX_FULLROWSELECT)))
                    SetTextColor(dc, d->fg == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : d->fg);
                DrawTextA(dc, st.c_str(), int(st.size()), &s,
                          f | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
                x += d->columns[col].width;
            }
            if (d->exStyle & LVS_EX_GRIDLINES)
            {
                HBRUSH grid = GetSysColorBrush(COLOR_BTNFACE);
                RECT line{b.left, b.bottom - 1, b.right, b.bottom};
                FillRect(dc, &line, grid);
            }
        }
        if (focused && (it.state & LVIS_FOCUSED))
            DrawFocusRect(dc, &p.label);
    }
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, oldFont);
}

// Found by a search through the states, as the focus is not stored anywhere else; -1 if no item
// has it.
int Focused(ListData* d)
{
    for (size_t i = 0; i < d->items.size(); ++i)
        if (d->items[i].state & LVIS_FOCUSED)
            return int(i);
    return -1;
}

// Applies the keyboard and mouse rules for going to item `to`: plain selects it alone, Shift
// selects from the mark, Ctrl moves only the focus. The selection changes before the focus, and
// scrolling comes last.
void MoveFocus(HWND h, int to, bool shift, bool ctrl)
{
    ListData* d = DataOf(h);
    if (!d || !Valid(d, to))
        return;
    bool single = (ControlStyle(h) & LVS_SINGLESEL) != 0;
    if (shift && !single)
    {
        // The mark stays where it is, so successive Shift moves turn about the same item: with the
        // mark at 3, going to 6 selects 3 to 6, and then going to 1 selects 1 to 3. Without a
        // mark, `to` alone is selected.
        int anchor = Valid(d, d->mark) ? d->mark : to;
        SelectRange(h, anchor, to);
    }
    else if (!ctrl || single)
    {
        SelectOnly(h, to);
        if ((d = DataOf(h)) != nullptr)
            d->mark = to;
    }
    SetState(h, to, LVIS_FOCUSED, LVIS_FOCUSED);
    if ((d = DataOf(h)) != nullptr)
        EnsureVisible(h, d, to);
}

// The parent hears of the key before the list acts on it and may change the list, so the data is
// fetched again. In an empty list nothing more happens, not even NM_RETURN.
LRESULT OnKey(HWND h, ListData* d, WPARAM key)
{
    NMLVKEYDOWN kd{};
    kd.wVKey = WORD(key);
    SendNotify(h, LVN_KEYDOWN, &kd.hdr);
    if (!(d = DataOf(h)) || d->items.empty())
        return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int n = int(d->items.size());
    int cur = Focused(d);
    // `step` is what Up and Down move by, `across` what Left and Right do. In list mode a
    // neighbour to the side is a whole column away; in the icon modes the item below is a whole
    // row away.
    int step = 1, across = 1;
    UINT mode = Mode(h);
    if (mode == LVS_LIST)
        across = PerPage(h, d);
    else if (mode == LVS_ICON || mode == LVS_SMALLICON)
        step = PerRow(h, d);
    int to = -1;
    switch (key)
    {
    case VK_UP:
        // With no focused item the first arrow key goes to item 0. Otherwise the target is held
        // within the list: with 8 items at 4 per row, Down from 5 aims at 9 and lands on 7.
        to = cur < 0 ? 0 : std::max(cur - step, 0);
        break;
    case VK_DOWN:
        to = cur < 0 ? 0 : std::min(cur + step, n - 1);
        break;
    case VK_LEFT:
        if (mode != LVS_REPORT)
            to = cur < 0 ? 0 : std::max(cur - across, 0);
        break;
    case VK_RIGHT:
        if (mode != LVS_REPORT)
            to = cur < 0 ? 0 : std::min(cur + across, n - 1);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    case VK_PRIOR:
        // One row less than a page, so a row of the old page stays in view: with 10 per page, Page
        // Up from 25 goes to 16.
        to = std::max(cur - PerPage(h, d) + 1, 0);
        break;
    case VK_NEXT:
        to = std::min(cur + PerPage(h, d) - 1, n - 1);
        break;
    case VK_SPACE:
        // Check boxes take the space bar over from selecting. Without them it selects the focused
        // item, or with Ctrl toggles it, and leaves other items alone unless the style allows just
        // one selection.
        if (cur >= 0 && HasCheckBoxes(d))
            ToggleCheck(h, d, cur);
        else if (cur >= 0)
        {
            if (ctrl && !(ControlStyle(h) & LVS_SINGLESEL))
                SetState(h, cur, (d->items[size_t(cur)].state & LVIS_SELECTED) ^ LVIS_SELECTED,
                         LVIS_SELECTED);
            else
                SetState(h, cur, LVIS_SELECTED, LVIS_SELECTED);
        }
        return 0;
    case VK_F2:
        if (cur >= 0 && (ControlStyle(h) & LVS_EDITLABELS))
            EditLabel(h, cur);
        return 0;
    case VK_RETURN:
        SendNotify(h, NM_RETURN, nullptr);
        return 0;
    default:
        return 0;
    }
    // `to` is still -1 for Left and Right in report mode, where those keys do nothing.
    if (to >= 0)
        MoveFocus(h, to, shift, ctrl);
    return 0;
}

// Adds an item and returns its index, or -1 without a description or for a sub-item. The requested
// index is clamped, so a very large one appends.
int InsertItem(HWND h, ListData* d, const LVITEMA* in)
{
    if (!in || in->iSubItem != 0)
        return -1;
    LItem it;
    if (in->mask & LVIF_TEXT)
    {
        // LPSTR_TEXTCALLBACK is a marker and not a string, so it must be tested before the pointer
        // is read.
        if (in->pszText == LPSTR_TEXTCALLBACK)
            it.callback = true;
        else if (in->pszText)
            it.texts[0] = in->pszText;
    }
    if (in->mask & LVIF_IMAGE)
        it.image = in->iImage;
    if (in->mask & LVIF_PARAM)
        it.param = in->lParam;
    if (in->mask & LVIF_INDENT)
        it.indent = in->iIndent;
    // The state is only noted here and applied once the item is in the list, so that it passes
    // through SetState with its notifications and the single-selection rule.
    UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
    if (HasCheckBoxes(d) && !(state & LVIS_STATEIMAGEMASK))
        it.state = kUncheckedImage;
    int at = std::clamp(in->iItem, 0, int(d->items.size()));
    DWORD style = ControlStyle(h);
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING))
    {
        // With a sort style the requested index is ignored. The item goes before the first one
        // that compares beyond it: "b" into "a", "c" gets index 1. Equal texts are passed over, so
        // they stay in the order they were added.
        at = 0;
        bool down = (style & LVS_SORTDESCENDING) != 0;
        while (at < int(d->items.size()))
        {
            int c = NoCaseCompare(d->items[size_t(at)].texts[0], it.texts[0]);
            if (down ? c < 0 : c > 0)
                break;
            ++at;
        }
    }
    d->items.insert(d->items.begin() + at, std::move(it));
    if (d->mark >= at)
        ++d->mark;
    Changed(h, d);
    NMLISTVIEW nm{};
    nm.iItem = at;
    SendNotify(h, LVN_INSERTITEM, &nm.hdr);
    // The state also serves as its own mask: a new item has no other bits to clear, and a box set
    // to unchecked above is left alone.
    if (state && DataOf(h))
        SetState(h, at, state, state);
    return at;
}

bool DeleteItem(HWND h, int i)
{
    ListData* d = DataOf(h);
    if (!d || !Valid(d, i))
        return false;
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.lParam = d->items[size_t(i)].param;
    // The parent is told while the item still exists and can read it or free what `param` refers
    // to. Its handler may itself alter the list, so the index is checked again before the erase.
    SendNotify(h, LVN_DELETEITEM, &nm.hdr);
    if (!(d = DataOf(h)) || !Valid(d, i))
        return false;
    d->items.erase(d->items.begin() + i);
    // Keeps the mark on the same item: a mark at 5 becomes 4 when item 3 goes, and -1 when item 5
    // itself does.
    if (d->mark == i)
        d->mark = -1;
    else if (d->mark > i)
        --d->mark;
    Changed(h, d);
    return true;
}

// Fills in only the fields that the mask names. The text is fetched last because that may call the
// parent, after which the reference to the item should not be used.
bool GetItem(HWND h, ListData* d, LVITEMA* out)
{
    if (!out || !Valid(d, out->iItem))
        return false;
    const LItem& it = d->items[size_t(out->iItem)];
    if (out->mask & LVIF_STATE)
        out->state = it.state & out->stateMask;
    if (out->mask & LVIF_IMAGE)
        out->iImage = it.image;
    if (out->mask & LVIF_PARAM)
        out->lParam = it.param;
    if (out->mask & LVIF_INDENT)
        out->iIndent = it.indent;
    if ((out->mask & LVIF_TEXT) && out->pszText && out->cchTextMax > 0)
    {
        std::string text = TextOf(h, d, out->iItem, out->iSubItem);
        // One character is kept for the terminator: a buffer of 5 receives "Wind" from "Windows".
        size_t n = std::min(text.size(), size_t(out->cchTextMax - 1));
        text.copy(out->pszText, n);
        out->pszText[n] = 0;
    }
    return true;
}

// Image, parameter, indent and state belong to the whole item and are taken only with sub-item 0.
// The result is that of SetState if a state was given, so false can mean a refused state while the
// other fields have been stored.
bool SetItem(HWND h, ListData* d, const LVITEMA* in)
{
    if (!in || !Valid(d, in->iItem) || in->iSubItem < 0)
        return false;
    LItem& it = d->items[size_t(in->iItem)];
    if (in->mask & LVIF_TEXT)
    {
        // Setting sub-item 3 of an item with one text lengthens the vector to 4, with empty
        // strings in between.
        if (size_t(in->iSubItem) >= it.texts.size())
            it.texts.resize(size_t(in->iSubItem) + 1);
        if (in->iSubItem == 0)
            it.callback = in->pszText == LPSTR_TEXTCALLBACK;
        it.texts[size_t(in->iSubItem)] =
            in->pszText && in->pszText != LPSTR_TEXTCALLBACK ? in->pszText : "";
    }
    if (in->iSubItem == 0)
    {
        if (in->mask & LVIF_IMAGE)
            it.image = in->iImage;
        if (in->mask & LVIF_PARAM)
            it.param = in->lParam;
        if (in->mask & LVIF_INDENT)
            it.indent = in->iIndent;
    }
    // What the state change needs is copied before Changed, and SetState looks the item up again
    // by its index.
    int i = in->iItem;
    bool state = (in->mask & LVIF_STATE) && in->iSubItem == 0;
    UINT s = in->state, mask = in->stateMask;
    Changed(h, d);
    if (state)
        return SetState(h, i, s, mask);
    return true;
}

// Finds the next item after `start` that has all the wanted states, or -1. With no state asked
// for, any item matches, and a `start` of -1 searches from the first.
int NextItem(HWND h, ListData* d, int start, UINT flags)
{
    int n = int(d->items.size());
    UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    UINT wantState =
        ((want & LVNI_FOCUSED) ? LVIS_FOCUSED : 0) | ((want & LVNI_SELECTED) ? LVIS_SELECTED : 0) |
        ((want & LVNI_CUT) ? LVIS_CUT : 0) | ((want & LVNI_DROPHILITED) ? LVIS_DROPHILITED : 0);
    int step = 1;
    if (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT))
    {
        // A direction has a meaning only from an existing item. The step then follows the layout:
        // at 4 per row, LVNI_BELOW from item 5 looks at 9, 13 and so on.
        if (!Valid(d, start))
            return -1;
        UINT mode = Mode(h);
        int across = mode == LVS_LIST ? PerPage(h, d) : 1;
        int down = (mode == LVS_ICON || mode == LVS_SMALLICON) ? PerRow(h, d) : 1;
        step = (flags & LVNI_ABOVE)    ? -down
               : (flags & LVNI_BELOW)  ? down
               : (flags & LVNI_TOLEFT) ? -across
                                       : across;
        for (int i = start + step; i >= 0 && i < n; i += step)
            if ((d->items[size_t(i)].state & wantState) == wantState)
                return i;
        return -1;
    }
    for (int i = std::max(start + 1, 0); i < n; ++i)
        if ((d->items[size_t(i)].state & wantState) == wantState)
            return i;
    return -1;
}

// ---- the mouse -------------------------------------------------------------------------------

/// A left press on a column of the header tells the parent.
void PressHeader(HWND h, ListData* d, POINT p)
{
    // Adds up the column widths as Paint does. A press to the right of the last column finds none
    // and sends nothing.
    int x = 0;
    for (size_t col = 0; col < d->columns.size(); ++col)
    {
        if (p.x >= x && p.x < x + d->columns[col].width)
        {
            NMLISTVIEW nm{};
            nm.iItem = -1;
            nm.iSubItem = int(col);
            SendNotify(h, LVN_COLUMNCLICK, &nm.hdr);
            return;
        }
        x += d->columns[col].width;
    }
}

/// The selection a press on item `i` (-1: on no item) makes, by the keys
/// of the mouse message; a right press keeps a selection it falls in.
void SelectOnPress(HWND h, ListData* d, int i, UINT flags, WPARAM keys, bool right)
{
    bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    bool single = (ControlStyle(h) & LVS_SINGLESEL) != 0;
    if (i < 0)
    {
        if (!ctrl && !shift)
            SelectOnly(h, -1);
    }
    else if (right)
    {
        // Keeping a selection that contains the item lets a context menu act on all the selected
        // items.
        if (!(d->items[size_t(i)].state & LVIS_SELECTED))
            MoveFocus(h, i, false, false);
    }
    else if (ctrl && !single)
    {
        SetState(h, i, (d->items[size_t(i)].state & LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
        SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
        if ((d = DataOf(h)) != nullptr)
            d->mark = i;
    }
    else if (shift && !single)
        MoveFocus(h, i, true, false);
    else
    {
        // Must be noted before the states change below, because afterwards the pressed item has
        // both states in any case.
        bool wasFocusedLabel = (d->items[size_t(i)].state & (LVIS_FOCUSED | LVIS_SELECTED)) ==
                                   (LVIS_FOCUSED | LVIS_SELECTED) &&
                               (flags & LVHT_ONITEMLABEL);
        // A press on an item that is already selected leaves the others selected too, so that
        // several items can be dragged together.
        if (!(d->items[size_t(i)].state & LVIS_SELECTED))
            MoveFocus(h, i, false, false);
        else
            SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
        if ((d = DataOf(h)) != nullptr)
        {
            d->pressOnFocusedLabel = wasFocusedLabel;
            d->mark = i;
        }
    }
}

LRESULT OnButtonDown(HWND h, ListData* d, bool right, WPARAM wp, LPARAM lp)
{
    // An open label edit ends before the press is handled. That can change or destroy the list, so
    // the pointer passed in is replaced and null ends the handling.
    if (!(d = EndEditAndTakeFocus<ListData>(h, EndEdit)))
        return 0;
    POINT p = PointOf(lp);
    // The header must be tested before the items, since a row scrolled out at the top still has
    // bounds behind it: with a header of 19, rows of 17 and `top` 1, item 0 lies from 2 to 19.
    if (p.y < HeaderHeight(h))
    {
        if (!right)
            PressHeader(h, d, p);
        return 0;
    }
    UINT flags = 0;
    int i = HitTest(h, d, p, &flags, nullptr);
    // A click on the check box neither selects the item nor takes the capture, so releasing the
    // button sends no NM_CLICK for it.
    if (!right && flags == LVHT_ONITEMSTATEICON)
    {
        ToggleCheck(h, d, i);
        return 0;
    }
    SelectOnPress(h, d, i, flags, wp, right);
    if (!(d = DataOf(h)))
        return 0;
    if (right)
    {
        NMITEMACTIVATE ia{};
        ia.iItem = i;
        ia.ptAction = p;
        RightClick(h, &ia.hdr);
        return 0;
    }
    // Set after the selection has changed, as the notifications could have replaced the data. The
    // capture is taken even with no item pressed, so that a click on empty space is also reported,
    // with item -1.
    d->press = i;
    d->pressAt = p;
    if (i < 0)
        d->pressOnFocusedLabel = false;
    SetCapture(h);
    return 0;
}

/// A pressed item dragged past the drag distance begins a drag.
LRESULT OnMouseMove(HWND h, ListData* d, WPARAM wp, LPARAM lp)
{
    if (d->press < 0 || GetCapture() != h || !(wp & MK_LBUTTON) ||
        !PastDragDistance(d->pressAt, PointOf(lp)))
        return 0;
    // The press is copied and cleared before the capture is released, since ReleaseCapture brings
    // WM_CAPTURECHANGED, which resets `press`. Clearing it also makes one press start at most one
    // drag.
    int i = d->press;
    POINT at = d->pressAt;
    d->press = -1;
    d->pressOnFocusedLabel = false;
    ReleaseCapture();
    if ((d = DataOf(h)) != nullptr && Valid(d, i))
    {
        NMLISTVIEW nm{};
        nm.iItem = i;
        // The drag is reported from where the button went down, not from where the mouse is now.
        nm.ptAction = at;
        nm.lParam = d->items[size_t(i)].param;
        SendNotify(h, LVN_BEGINDRAG, &nm.hdr);
    }
    return 0;
}

/// A click; on the label of the item that was focused and selected it
/// edits the label once the double-click time has passed.
LRESULT OnButtonUp(HWND h, ListData* d, LPARAM lp)
{
    // All that is needed from the press is read before ReleaseCapture. Without the capture the
    // press was not an ordinary one or has become a drag, and no click is sent.
    bool pressed = GetCapture() == h;
    int i = d->press;
    bool edit = d->pressOnFocusedLabel && (ControlStyle(h) & LVS_EDITLABELS);
    d->press = -1;
    d->pressOnFocusedLabel = false;
    if (!pressed)
        return 0;
    ReleaseCapture();
    NMITEMACTIVATE ia{};
    ia.iItem = i;
    ia.ptAction = PointOf(lp);
    SendNotify(h, NM_CLICK, &ia.hdr);
    if (edit && (d = DataOf(h)) != nullptr && Valid(d, i))
        StartLabelEditTimer(h);
    return 0;
}

// The edit opens on the item focused now, and only if the list still has the focus; a move
// elsewhere during the wait cancels it.
LRESULT OnTimer(HWND h, ListData* d, WPARAM wp, LPARAM lp)
{
    if (!LabelEditTimerFired(h, wp))
        return DefWindowProcA(h, WM_TIMER, wp, lp);
    int f = Focused(d);
    if (f >= 0 && GetFocus() == h)
        EditLabel(h, f);
    return 0;
}

LRESULT OnDoubleClick(HWND h, ListData* d, LPARAM lp)
{
    // The first click of the pair may have started the timer for editing the label; without this
    // the edit would open after the double click.
    KillTimer(h, kLabelEditTimer);
    POINT p = PointOf(lp);
    UINT flags = 0;
    int i = HitTest(h, d, p, &flags, nullptr);
    NMITEMACTIVATE ia{};
    ia.iItem = i;
    ia.ptAction = p;
    SendNotify(h, NM_DBLCLK, &ia.hdr);
    if (i >= 0 && DataOf(h))
        SendNotify(h, LVN_ITEMACTIVATE, &ia.hdr);
    return 0;
}

LRESULT OnScroll(HWND h, ListData* d, WPARAM wp)
{
    // The upper limit is merely a large number, because UpdateScroll, run by Changed, cuts the
    // result to the real last page.
    d->top = ScrollRequestTop(wp, d->top, PageUnits(h, d), 1 << 20);
    Changed(h, d);
    return 0;
}

LRESULT OnWheel(HWND h, ListData* d, WPARAM wp)
{
    // One wheel notch is 3 rows, or 3 columns in list mode. Turning away from the user gives +120
    // and lowers `top` by 3; Changed clamps the result.
    d->top -= 3 * (short(HIWORD(wp)) / WHEEL_DELTA);
    Changed(h, d);
    return 0;
}

// ---- items -----------------------------------------------------------------------------------

/// Deletes every item; each is told to the parent (LVN_DELETEITEM) unless
/// it answers LVN_DELETEALLITEMS with nonzero.
void DeleteAllItems(HWND h)
{
    // An edit in progress is cancelled, as its item is about to go. This also runs on WM_DESTROY,
    // which gives the parent a last chance to free what it attached to the items.
    EndEdit(h, true);
    bool quiet = DataOf(h) && SendNotify(h, LVN_DELETEALLITEMS, nullptr) != 0;
    ListData* d;
    // The data is fetched again in each round because every deletion may call the parent. Taking
    // the last item first means that no remaining item has to move.
    while ((d = DataOf(h)) != nullptr && !d->items.empty())
    {
        if (quiet)
            d->items.clear();
        else
            DeleteItem(h, int(d->items.size()) - 1);
    }
}

LRESULT OnDeleteAllItems(HWND h)
{
    DeleteAllItems(h);
    if (ListData* d = DataOf(h))
    {
        d->mark = -1;
        d->top = 0;
        Changed(h, d);
    }
    return TRUE;
}

// Searches from the item after `after`, so -1 begins at the first, and returns the index or -1.
// LVFI_PARAM takes precedence over a text search.
LRESULT OnFindItem(HWND h, ListData* d, int after, const LVFINDINFOA* fi)
{
    if (!fi)
        return -1;
    int n = int(d->items.size());
    int start = after + 1;
    // Looks at n places at most, so a wrapped search ends with `after` itself: with 5 items and
    // `after` 3 the order is 4, 0, 1, 2, 3.
    for (int k = 0; k < n; ++k)
    {
        int i = start + k;
        if (i >= n)
        {
            if (!(fi->flags & LVFI_WRAP))
                break;
            i -= n;
        }
        if (i < 0)
            continue;
        if (fi->flags & LVFI_PARAM)
        {
            if (d->items[size_t(i)].param == fi->lParam)
                return i;
            continue;
        }
        if ((fi->flags & (LVFI_STRING | LVFI_PARTIAL)) && fi->psz)
        {
            std::string text = TextOf(h, d, i, 0);
            std::string want = fi->psz;
            // Cutting the item's text to the length of the wanted one turns the comparison into a
            // prefix test: "Rep" finds "Report".
            if (fi->flags & LVFI_PARTIAL)
                text = text.substr(0, want.size());
            if (NoCaseCompare(text, want) == 0)
                return i;
        }
    }
    return -1;
}

/// The part of item `i` that `r->left` names (LVIR_*) into `r`.
LRESULT OnGetItemRect(HWND h, ListData* d, int i, RECT* r)
{
    if (!r || !Valid(d, i))
        return FALSE;
    ItemParts p = Parts(h, d, i);
    // `left` is an input here and is read before the rectangle is overwritten with the result.
    switch (r->left)
    {
    case LVIR_ICON:
        *r = p.icon;
        break;
    case LVIR_LABEL:
        *r = p.label;
        break;
    case LVIR_SELECTBOUNDS:
        // UnionRect ignores an empty rectangle, so an item without an icon yields just its label.
        UnionRect(r, &p.icon, &p.label);
        break;
    default:
        *r = p.bounds;
        break;
    }
    return TRUE;
}

LRESULT OnGetItemPosition(HWND h, ListData* d, int i, POINT* pt)
{
    if (!pt || !Valid(d, i))
        return FALSE;
    RECT b = Bounds(h, d, i);
    *pt = POINT{b.left, b.top};
    return TRUE;
}

// The flags and item are written for both messages, the sub-item only for LVM_SUBITEMHITTEST; for
// LVM_HITTEST the caller's field is left as it was.
LRESULT OnHitTest(HWND h, ListData* d, LVHITTESTINFO* hi, bool subItems)
{
    if (!hi)
        return -1;
    int sub = 0;
    hi->iItem = HitTest(h, d, hi->pt, &hi->flags, &sub);
    if (subItems)
        hi->iSubItem = sub;
    return hi->iItem;
}

/// Scrolls by pixels: `dx` in list mode (by columns), `dy` in the others.
LRESULT OnScrollBy(HWND h, ListData* d, int dx, int dy)
{
    // The view moves by whole cells and the remainder is dropped: with rows of 17, 51 pixels
    // scroll 3 rows and 16 scroll none.
    if (Mode(h) == LVS_LIST)
        d->top += dx / std::max(CellWidth(h, d), 1);
    else
        d->top += dy / std::max(RowHeight(h, d), 1);
    Changed(h, d);
    return TRUE;
}

LRESULT OnSetItemState(HWND h, ListData* d, int i, const LVITEMA* it)
{
    if (!it)
        return FALSE;
    // For a single item the result tells whether the parent allowed the change; for all items it
    // is TRUE whatever the parent answered.
    if (i != -1)
        return SetState(h, i, it->state, it->stateMask);
    // -1: every item.
    for (size_t j = 0; (d = DataOf(h)) != nullptr && j < d->items.size(); ++j)
        SetState(h, int(j), it->state, it->stateMask);
    return TRUE;
}

// Returns the number of characters copied, without the terminator, and 0 for an invalid item or
// buffer. A longer text is cut to fit.
LRESULT OnGetItemText(HWND h, ListData* d, int i, LVITEMA* it)
{
    if (!it || !Valid(d, i) || !it->pszText || it->cchTextMax <= 0)
        return 0;
    std::string text = TextOf(h, d, i, it->iSubItem);
    size_t n = std::min(text.size(), size_t(it->cchTextMax - 1));
    text.copy(it->pszText, n);
    it->pszText[n] = 0;
    return LRESULT(n);
}

LRESULT OnSetItemText(HWND h, ListData* d, int i, const LVITEMA* it)
{
    if (!it)
        return FALSE;
    // Only the sub-item and the text come from the caller's structure; mask and index are set on a
    // copy, so its other fields have no effect and it stays unchanged.
    LVITEMA copy = *it;
    copy.mask = LVIF_TEXT;
    copy.iItem = i;
    return SetItem(h, d, &copy);
}

LRESULT OnSortItems(HWND h, ListData* d, LPARAM sortParam, PFNLVCOMPARE cmp)
{
    if (!cmp)
        return FALSE;
    // The comparison sees the items' parameters, not their indexes or texts, and equal items keep
    // their order. It runs while the vector is being rearranged, so it must not change the list.
    std::stable_sort(d->items.begin(), d->items.end(),
                     [&](const LItem& a, const LItem& b)
                     { return cmp(a.param, b.param, sortParam) < 0; });
    // The mark is an index and would point at some other item after sorting. Focus and selection
    // are part of the items and move with them.
    d->mark = -1;
    Changed(h, d);
    return TRUE;
}

// ---- columns ---------------------------------------------------------------------------------

/// The fields of `c` that its mask names, into `col`.
void TakeColumn(LColumn& col, const LVCOLUMNA& c)
{
    if ((c.mask & LVCF_TEXT) && c.pszText)
        col.text = c.pszText;
    if (c.mask & LVCF_WIDTH)
        col.width = c.cx;
    // Keeps only the bits for the alignment, so that Paint can compare the value directly with
    // LVCFMT_RIGHT and LVCFMT_CENTER even if other format flags were passed.
    if (c.mask & LVCF_FMT)
        col.fmt = c.fmt & 3;
}

LRESULT OnInsertColumn(HWND h, ListData* d, int at, const LVCOLUMNA* c)
{
    if (!c)
        return -1;
    LColumn col;
    TakeColumn(col, *c);
    // An index beyond the end appends, and a negative one goes first. The index actually used is
    // returned.
    at = std::clamp(at, 0, int(d->columns.size()));
    col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : at;
    d->columns.insert(d->columns.begin() + at, std::move(col));
    Changed(h, d);
    return at;
}

LRESULT OnSetColumn(HWND h, ListData* d, size_t i, const LVCOLUMNA* c)
{
    if (!c || i >= d->columns.size())
        return FALSE;
    TakeColumn(d->columns[i], *c);
    Changed(h, d);
    return TRUE;
}

// Fills in the fields that the mask names; the text is cut to the caller's buffer and terminated.
LRESULT OnGetColumn(ListData* d, size_t i, LVCOLUMNA* c)
{
    if (!c || i >= d->columns.size())
        return FALSE;
    const LColumn& col = d->columns[i];
    if (c->mask & LVCF_WIDTH)
        c->cx = col.width;
    if (c->mask & LVCF_FMT)
        c->fmt = col.fmt;
    if (c->mask & LVCF_SUBITEM)
        c->iSubItem = col.subItem;
    if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0)
    {
        size_t n = std::min(col.text.size(), size_t(c->cchTextMax - 1));
        col.text.copy(c->pszText, n);
        c->pszText[n] = 0;
    }
    return TRUE;
}

LRESULT OnDeleteColumn(HWND h, ListData* d, size_t i)
{
    if (i >= d->columns.size())
        return FALSE;
    d->columns.erase(d->columns.begin() + ptrdiff_t(i));
    Changed(h, d);
    return TRUE;
}

LRESULT OnGetColumnWidth(HWND h, ListData* d, size_t i)
{
    // Outside report mode there are no columns to look up, and the common cell width is returned
    // whatever the index.
    if (Mode(h) != LVS_REPORT)
        return CellWidth(h, d);
    return i < d->columns.size() ? d->columns[i].width : 0;
}

/// A width, or LVSCW_AUTOSIZE (the widest text) or LVSCW_AUTOSIZE_USEHEADER
/// (the header's text too).
LRESULT OnSetColumnWidth(HWND h, ListData* d, size_t i, int w)
{
    if (i >= d->columns.size())
        return FALSE;
    if (w == LVSCW_AUTOSIZE || w == LVSCW_AUTOSIZE_USEHEADER)
    {
        // The 12 pixels are the margins that Paint leaves beside the text. A header text of 50
        // starts at 62; an item text of 70 in column 0 with 16 pixel icons needs 70 + 12 + 16 = 98
        // and wins.
        int widest = w == LVSCW_AUTOSIZE_USEHEADER ? TextWidth(h, d->columns[i].text) + 12 : 0;
        int icon = i == 0 ? int(IconSize(d, LVSIL_SMALL).cx) : 0;
        for (size_t k = 0; k < d->items.size(); ++k)
            widest = std::max(widest, TextWidth(h, TextOf(h, d, int(k), int(i))) + 12 + icon);
        w = widest;
    }
    d->columns[i].width = std::max(w, 0);
    Changed(h, d);
    return TRUE;
}

// ---- the rest of the control -----------------------------------------------------------------

LRESULT OnSize(HWND h, ListData* d)
{
    UpdateScroll(h, d);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// `slot` refers to the background or text colour in the control data. Storing CLR_NONE brings back
// the system colour.
LRESULT SetColor(HWND h, COLORREF& slot, LPARAM lp)
{
    slot = COLORREF(lp);
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

LRESULT OnSetImageList(HWND h, ListData* d, WPARAM which, HIMAGELIST list)
{
    // `which` comes straight from the message, so it is checked against the array first. Changed
    // is needed because icon sizes determine row heights and cell widths.
    if (which >= std::size(d->lists))
        return 0;
    HIMAGELIST old = d->lists[which];
    d->lists[which] = list;
    Changed(h, d);
    return LRESULT(old);
}

// Turns `top` back into an item index: in list mode column 2 at 10 rows per column starts with
// item 20. The icon modes report 0.
LRESULT OnGetTopIndex(HWND h, ListData* d)
{
    if (Mode(h) == LVS_REPORT)
        return d->top;
    if (Mode(h) == LVS_LIST)
        return d->top * PerPage(h, d);
    return 0;
}

LRESULT OnGetCountPerPage(HWND h, ListData* d)
{
    if (Mode(h) == LVS_REPORT)
        return PerPage(h, d);
    // Rows per column times visible columns. In the icon modes the answer is the number of items.
    if (Mode(h) == LVS_LIST)
        return PerPage(h, d) * PageUnits(h, d);
    return LRESULT(d->items.size());
}

LRESULT OnSetExtendedStyle(HWND h, ListData* d, DWORD mask, DWORD style)
{
    DWORD old = d->exStyle;
    if (!mask)
        mask = 0xFFFFFFFFu; // 0: every bit
    // Only the bits in the mask change: LVS_EX_FULLROWSELECT set before stays when
    // LVS_EX_CHECKBOXES is both mask and style.
    d->exStyle = (old & ~mask) | (style & mask);
    // Boxes switched on start unchecked.
    if (HasCheckBoxes(d) && !(old & LVS_EX_CHECKBOXES))
        for (LItem& it : d->items)
            if (!(it.state & LVIS_STATEIMAGEMASK))
                it.state |= kUncheckedImage;
    Changed(h, d);
    return LRESULT(old);
}

// Sends each message to its handler and unpacks the parameters; what is not handled goes to
// DefWindowProcA. `d` must not be null, as many cases use it directly.
LRESULT Route(HWND h, ListData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_SIZE:
        return OnSize(h, d);
    case WM_STYLECHANGED:
        Changed(h, d);
        return 0;
    case WM_KEYDOWN:
        return OnKey(h, d, wp);
    case WM_VSCROLL:
    case WM_HSCROLL:
        return OnScroll(h, d, wp);
    case WM_MOUSEWHEEL:
        return OnWheel(h, d, wp);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return OnButtonDown(h, d, m == WM_RBUTTONDOWN, wp, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, d, wp, lp);
    case WM_LBUTTONUP:
        return OnButtonUp(h, d, lp);
    case WM_CAPTURECHANGED:
        // The capture can be taken away by another window during a press; forgetting the pressed
        // item keeps later mouse moves from starting a drag.
        d->press = -1;
        return 0;
    case WM_TIMER:
        return OnTimer(h, d, wp, lp);
    case WM_LBUTTONDBLCLK:
        return OnDoubleClick(h, d, lp);
    case WM_DESTROY:
        // Done while the control data still exists, so the parent gets its LVN_DELETEITEM
        // notifications.
        DeleteAllItems(h);
        return DefWindowProcA(h, m, wp, lp);

    case LVM_GETBKCOLOR:
        return d->bk == CLR_NONE ? LRESULT(GetSysColor(COLOR_WINDOW)) : LRESULT(d->bk);
    case LVM_SETBKCOLOR:
        return SetColor(h, d->bk, lp);
    case LVM_GETTEXTCOLOR:
        return d->fg == CLR_NONE ? LRESULT(GetSysColor(COLOR_WINDOWTEXT)) : LRESULT(d->fg);
    case LVM_SETTEXTCOLOR:
        return SetColor(h, d->fg, lp);
    case LVM_GETTEXTBKCOLOR:
        return LRESULT(d->textBk);
    case LVM_SETTEXTBKCOLOR:
        d->textBk = COLORREF(lp);
        return TRUE;
    case LVM_GETIMAGELIST:
        return wp < std::size(d->lists) ? LRESULT(d->lists[wp]) : 0;
    case LVM_SETIMAGELIST:
        return OnSetImageList(h, d, wp, reinterpret_cast<HIMAGELIST>(lp));
    case LVM_GETITEMCOUNT:
        return LRESULT(d->items.size());
    case LVM_GETITEMA:
        return GetItem(h, d, reinterpret_cast<LVITEMA*>(lp));
    case LVM_SETITEMA:
        return SetItem(h, d, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_INSERTITEMA:
        return InsertItem(h, d, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_DELETEITEM:
        return DeleteItem(h, int(wp));
    case LVM_DELETEALLITEMS:
        return OnDeleteAllItems(h);
    case LVM_GETNEXTITEM:
        return NextItem(h, d, int(wp), UINT(LOWORD(lp)));
    case LVM_FINDITEMA:
        return OnFindItem(h, d, int(wp), reinterpret_cast<const LVFINDINFOA*>(lp));
    case LVM_GETITEMRECT:
        return OnGetItemRect(h, d, int(wp), reinterpret_cast<RECT*>(lp));
    case LVM_GETITEMPOSITION:
        return OnGetItemPosition(h, d, int(wp), reinterpret_cast<POINT*>(lp));
    case LVM_SETITEMPOSITION:
        if (!Valid(d, int(wp)) || (Mode(h) != LVS_ICON && Mode(h) != LVS_SMALLICON))
            return FALSE;
        d->items[size_t(wp)].placed = true;
        // The casts to short keep the sign, so a position left of or above the origin is stored as
        // negative.
        d->items[size_t(wp)].at = POINT{short(LOWORD(lp)), short(HIWORD(lp))};
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_SETICONSPACING:
    {
        const SIZE before = d->spacing;
        // A zero width or height returns that direction to its default, as CellWidth and RowHeight
        // use only positive values.
        d->spacing = SIZE{LONG(LOWORD(lp)), LONG(HIWORD(lp))};
        Changed(h, d);
        return MAKELONG(before.cx, before.cy);
    }
    case LVM_GETSTRINGWIDTHA:
        return lp ? TextWidth(h, reinterpret_cast<LPCSTR>(lp)) : 0;
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
        return OnHitTest(h, d, reinterpret_cast<LVHITTESTINFO*>(lp), m == LVM_SUBITEMHITTEST);
    case LVM_ENSUREVISIBLE:
        EnsureVisible(h, d, int(wp));
        return Valid(d, int(wp));
    case LVM_SCROLL:
        return OnScrollBy(h, d, int(wp), int(lp));
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_ARRANGE:
        Changed(h, d);
        return TRUE;
    case LVM_EDITLABELA:
        return LRESULT(EditLabel(h, int(wp)));
    case LVM_GETEDITCONTROL:
        return LRESULT(d->edit);
    case LVM_INSERTCOLUMNA:
        return OnInsertColumn(h, d, int(wp), reinterpret_cast<const LVCOLUMNA*>(lp));
    case LVM_GETCOLUMNA:
        return OnGetColumn(d, size_t(wp), reinterpret_cast<LVCOLUMNA*>(lp));
    case LVM_SETCOLUMNA:
        return OnSetColumn(h, d, size_t(wp), reinterpret_cast<const LVCOLUMNA*>(lp));
    case LVM_DELETECOLUMN:
        return OnDeleteColumn(h, d, size_t(wp));
    case LVM_GETCOLUMNWIDTH:
        return OnGetColumnWidth(h, d, size_t(wp));
    case LVM_SETCOLUMNWIDTH:
        // The width arrives in the low word; the cast to short restores the negative LVSCW_*
        // values, so 0xFFFF becomes -1, LVSCW_AUTOSIZE.
        return OnSetColumnWidth(h, d, size_t(wp), int(short(LOWORD(lp))));
    case LVM_GETTOPINDEX:
        return OnGetTopIndex(h, d);
    case LVM_GETCOUNTPERPAGE:
        return OnGetCountPerPage(h, d);
    case LVM_SETITEMSTATE:
        return OnSetItemState(h, d, int(wp), reinterpret_cast<const LVITEMA*>(lp));
    case LVM_GETITEMSTATE:
        return Valid(d, int(wp)) ? LRESULT(d->items[wp].state & UINT(lp)) : 0;
    case LVM_GETITEMTEXTA:
        return OnGetItemText(h, d, int(wp), reinterpret_cast<LVITEMA*>(lp));
    case LVM_SETITEMTEXTA:
        return OnSetItemText(h, d, int(wp), reinterpret_cast<const LVITEMA*>(lp));
    case LVM_SORTITEMS:
        return OnSortItems(h, d, LPARAM(wp), reinterpret_cast<PFNLVCOMPARE>(lp));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(d->items.begin(), d->items.end(),
                             [](const LItem& it) { return (it.state & LVIS_SELECTED) != 0; });
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return OnSetExtendedStyle(h, d, DWORD(wp), DWORD(lp));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return LRESULT(d->exStyle);
    case LVM_GETSELECTIONMARK:
        return d->mark;
    case LVM_SETSELECTIONMARK:
        return std::exchange(d->mark, int(lp));
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// Ties the functions above to the shared control code. A new font goes to Changed because text
// height and width feed the whole layout. The dialog code asks for arrow keys and characters,
// which a dialog would otherwise use for its own navigation.
constexpr ControlFront<ListData> kListView{.paint = Paint,
                                           .route = Route,
                                           .fontChanged = Changed,
                                           .dialogCode = DLGC_WANTARROWS | DLGC_WANTCHARS,
                                           .focus = FocusShow::Notified};
} // namespace listview
} // namespace

void RegisterListViewClass()
{
    // CS_DBLCLKS is required for WM_LBUTTONDBLCLK to arrive; without it a double click would come
    // as two presses and OnDoubleClick would not run.
    RegisterSystemClass(WC_LISTVIEW, ControlProc<listview::ListData, listview::kListView>,
                        CS_DBLCLKS, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv
