// The tab control ("SysTabControl32"): one row of tabs (or, multi-line,
// rows) over a raised display area, drawn in the classic style.
#include "platform/src/control_front.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace mrv
{
namespace
{
namespace tabctrl
{
// The image number and param are only stored and handed back; painting uses the text alone.
struct TabItem
{
    std::string text;
    int image = -1;
    LPARAM param = 0;
};

struct TabData : ControlData
{
    std::vector<TabItem> items;
    // Either -1 or a valid index into items. Inserting, deleting and selecting each keep it so,
    // and painting and hit testing compare against it.
    int cur = -1;
};

TabData* DataOf(HWND h)
{
    return ControlDataOf<TabData>(h);
}

/// Height of the row of tabs.
int RowHeight(HWND h)
{
    // The font must be the one Paint uses, or the text would not fit its tab. A text height of 13
    // gives 21.
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, ControlFont(h));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return int(tm.tmHeight) + 8;
}

/// The tabs' rectangles, left to right, for a control `width` wide (the
/// selected one not yet enlarged), and the number of rows they take.
struct TabLayout
{
    // In the same order as the items, so an index is good for both.
    std::vector<RECT> rects;
    // Stays at least 1 without any tabs, so the display area begins at the same height as with a
    // single row.
    int rows = 1;
};

// Works in two passes: the first places the tabs from left to right and notes each one's row, the
// second turns row numbers into heights, which needs the total number of rows. The width is a
// parameter because OnAdjustRect asks about sizes the control does not have yet.
TabLayout LayoutFor(HWND h, const TabData& d, int width)
{
    TabLayout out;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, ControlFont(h));
    // The distance between rows, two less than the row height: 19 for a height of 21.
    const int tab = RowHeight(h) - 2;
    const bool multi = (GetWindowLongA(h, GWL_STYLE) & TCS_MULTILINE) != 0;
    std::vector<int> rowOf;
    int x = 2, row = 0;
    for (const TabItem& it : d.items)
    {
        SIZE s{};
        GetTextExtentPoint32A(dc, it.text.c_str(), int(it.text.size()), &s);
        int w = std::max(int(s.cx) + 12, 24);
        // A tab that would cross the right margin starts a new row. At width 100, tabs 40 wide go
        // to 2 and 42; the third would reach 122, past 98, and wraps. The test x > 2 keeps a tab
        // wider than the control from leaving an empty row before it.
        if (multi && x > 2 && x + w > width - 2)
            x = 2, ++row;
        out.rects.push_back(RECT{x, 0, x + w, 0});
        rowOf.push_back(row);
        x += w;
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    out.rows = row + 1;
    // The rows turn so that the selected tab's row comes last.
    const int selected = d.cur >= 0 && d.cur < int(rowOf.size()) ? rowOf[size_t(d.cur)] : row;
    for (size_t i = 0; i < out.rects.size(); ++i)
    {
        // A rotation, so the rows keep their sequence. With three rows and the selection in row 0,
        // row 0 moves to place 2, row 1 to 0 and row 2 to 1. The selected tab thus touches the
        // display area.
        const int place = (rowOf[i] + out.rows - 1 - selected) % out.rows;
        out.rects[i].top = 2 + place * tab;
        out.rects[i].bottom = out.rects[i].top + tab;
    }
    return out;
}

TabLayout LayoutOf(HWND h, const TabData& d)
{
    RECT r{};
    GetClientRect(h, &r);
    return LayoutFor(h, d, r.right - r.left);
}

std::vector<RECT> Layout(HWND h, const TabData& d)
{
    return LayoutOf(h, d).rects;
}

/// The height of the rows of tabs above the display area.
int TabsHeight(HWND h, int rows)
{
    // Equals the bottom of the last row in LayoutFor: two rows 19 apart end at 2 + 38 = 40. The
    // two formulas have to change together.
    return 2 + rows * (RowHeight(h) - 2);
}

// The selected tab stands out by two pixels at the sides and top. Its extra pixel at the bottom
// covers the display area's upper edge, so tab and page look joined.
RECT SelectedRect(RECT r)
{
    return RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
}

int HitTest(HWND h, const TabData& d, POINT p)
{
    std::vector<RECT> rects = Layout(h, d);
    // The selected tab is tried first because its enlarged rectangle overlaps its neighbours, and
    // a point in the overlap belongs to it. The others are tested by their plain rectangles.
    if (d.cur >= 0 && d.cur < int(rects.size()))
    {
        RECT sel = SelectedRect(rects[size_t(d.cur)]);
        if (PtInRect(&sel, p))
            return d.cur;
    }
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p))
            return int(i);
    return -1;
}

// Sent, not posted: the header on the stack is valid until the parent has answered, and the answer
// is the result.
LRESULT Notify(HWND h, UINT code)
{
    NMHDR nm{h, UINT_PTR(GetDlgCtrlID(h)), code};
    return SendMessageA(GetParent(h), WM_NOTIFY, nm.idFrom, LPARAM(&nm));
}

// Paints at once instead of waiting for the next paint message, so Choose shows the new tab before
// the parent hears of the change.
void Redraw(HWND h)
{
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
}

/// Selects `index` as the user's choice: the parent may refuse.
void Choose(HWND h, TabData* d, int index)
{
    // Choosing the tab that is already selected does nothing and sends no notification.
    if (index < 0 || index >= int(d->items.size()) || index == d->cur)
        return;
    if (Notify(h, TCN_SELCHANGING))
        return;
    // The parent's handler may have destroyed the control, and its data with it. For the same
    // reason the pointer is fetched again below instead of using the one passed in.
    if (!IsWindow(h))
        return;
    d = DataOf(h);
    d->cur = index;
    Redraw(h);
    Notify(h, TCN_SELCHANGE);
}

void Paint(HWND h, HDC dc, const TabData& d)
{
    RECT r;
    GetClientRect(h, &r);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &r, face);
    const TabLayout layout = LayoutOf(h, d);
    // The display area's edge is drawn before the tabs, so that the selected one can paint over
    // its upper line.
    RECT body{r.left, r.top + TabsHeight(h, layout.rows), r.right, r.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const std::vector<RECT>& rects = layout.rects;
    for (size_t i = 0; i < rects.size(); ++i)
    {
        RECT t = int(i) == d.cur ? SelectedRect(rects[i]) : rects[i];
        FillRect(dc, &t, face);
        RECT e = t;
        // The bottom edge is left out, which keeps each tab open towards the area below.
        DrawEdge(dc, &e, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        RECT text = t;
        DrawTextA(dc, d.items[i].text.c_str(), int(d.items[i].text.size()), &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (int(i) == d.cur && GetFocus() == h)
        {
            RECT f{t.left + 3, t.top + 3, t.right - 3, t.bottom - 2};
            DrawFocusRect(dc, &f);
        }
    }
    SelectObject(dc, oldFont);
}

// ---- the mouse and the keys ------------------------------------------------------------------

/// A press on a tab chooses it.
LRESULT OnButtonDown(HWND h, TabData* d, LPARAM lp)
{
    int i = HitTest(h, *d, PointOf(lp));
    if (i >= 0)
    {
        // Only a control that is a tab stop takes the focus with a click, and it does so before
        // the selection changes.
        if (GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP)
            SetFocus(h);
        Choose(h, d, i);
    }
    return 0;
}

/// The arrows choose the neighbouring tab.
LRESULT OnKeyDown(HWND h, TabData* d, WPARAM wp, LPARAM lp)
{
    if (wp != VK_LEFT && wp != VK_RIGHT)
        return DefWindowProcA(h, WM_KEYDOWN, wp, lp);
    int n = int(d->items.size());
    // At either end the clamp gives back the current index, which Choose ignores, so there is no
    // wrapping and no notification. With nothing selected, both arrows lead to tab 0.
    if (n > 0)
        Choose(h, d, std::clamp(d->cur + (wp == VK_LEFT ? -1 : 1), 0, n - 1));
    return 0;
}

// ---- tabs ------------------------------------------------------------------------------------

/// The fields of `it` that its mask names, into `item`.
void TakeItem(TabItem& item, const TCITEMA& it)
{
    // Fields the mask does not name keep their values, so OnSetItem can change an image without
    // losing the text. A null text pointer is ignored.
    if ((it.mask & TCIF_TEXT) && it.pszText)
        item.text = it.pszText;
    if (it.mask & TCIF_IMAGE)
        item.image = it.iImage;
    if (it.mask & TCIF_PARAM)
        item.param = it.lParam;
}

LRESULT OnInsertItem(HWND h, TabData* d, int at, const TCITEMA* it)
{
    if (!it)
        return -1;
    TabItem item;
    TakeItem(item, *it);
    // A position past the end appends, and a negative one inserts at the front. The position
    // really used is returned.
    at = std::clamp(at, 0, int(d->items.size()));
    d->items.insert(d->items.begin() + at, std::move(item));
    // The first tab becomes the selected one. Otherwise the selection stays with its tab: with tab
    // 1 selected, an insertion at 0 moves the index to 2. The parent is not notified in either
    // case.
    if (d->cur < 0)
        d->cur = 0;
    else if (at <= d->cur && d->items.size() > 1)
        ++d->cur;
    InvalidateRect(h, nullptr, TRUE);
    return at;
}

// Indices arrive as a message parameter cast to int, so negative ones are possible and must be
// refused as well.
bool Valid(const TabData* d, int i)
{
    return i >= 0 && i < int(d->items.size());
}

LRESULT OnSetItem(HWND h, TabData* d, int i, const TCITEMA* it)
{
    if (!it || !Valid(d, i))
        return FALSE;
    TakeItem(d->items[size_t(i)], *it);
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

LRESULT OnGetItem(TabData* d, int i, TCITEMA* it)
{
    if (!it || !Valid(d, i))
        return FALSE;
    const TabItem& item = d->items[size_t(i)];
    if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0)
    {
        // cchTextMax includes the terminating zero: with 4, at most three characters are copied.
        // The text goes into the caller's buffer and the pointer is left as it was.
        size_t n = std::min(item.text.size(), size_t(it->cchTextMax - 1));
        item.text.copy(it->pszText, n);
        it->pszText[n] = 0;
    }
    if (it->mask & TCIF_IMAGE)
        it->iImage = item.image;
    if (it->mask & TCIF_PARAM)
        it->lParam = item.param;
    return TRUE;
}

LRESULT OnDeleteItem(HWND h, TabData* d, int i)
{
    if (!Valid(d, i))
        return FALSE;
    d->items.erase(d->items.begin() + i);
    // If the selected tab goes, the one that moves into its place is selected, or the new last
    // one: deleting tab 2 of three selects tab 1. If an earlier tab goes, the index follows its
    // tab down by one.
    if (d->cur == i)
        d->cur = d->items.empty() ? -1 : std::min(i, int(d->items.size()) - 1);
    else if (d->cur > i)
        --d->cur;
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

LRESULT OnDeleteAllItems(HWND h, TabData* d)
{
    d->items.clear();
    d->cur = -1;
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

/// The old choice, -1 for a tab that is not there.
LRESULT OnSetCurrent(HWND h, TabData* d, int i)
{
    // Unlike Choose, this neither asks nor tells the parent. An invalid index leaves the selection
    // as it is.
    if (!Valid(d, i))
        return -1;
    int old = std::exchange(d->cur, i);
    InvalidateRect(h, nullptr, TRUE);
    return old;
}

// Reports the plain rectangle, without the enlargement the selected tab has on screen.
LRESULT OnGetItemRect(HWND h, TabData* d, int i, RECT* out)
{
    if (!out || !Valid(d, i))
        return FALSE;
    *out = Layout(h, *d)[size_t(i)];
    return TRUE;
}

LRESULT OnHitTest(HWND h, TabData* d, TCHITTESTINFO* info)
{
    if (!info)
        return -1;
    int i = HitTest(h, *d, info->pt);
    info->flags = i >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
    return i;
}

/// FALSE: the display area of a window rectangle; TRUE: the reverse.
LRESULT OnAdjustRect(HWND h, const TabData& d, bool larger, RECT* rc)
{
    if (!rc)
        return 0;
    const int border = 4;
    int grow = larger ? 1 : -1;
    // The rows depend on the window's width. In the reverse direction the rectangle is the display
    // area, so both borders are added first; otherwise the two directions could arrive at
    // different row counts.
    const int width = rc->right - rc->left + (larger ? 2 * border : 0);
    const int tabs = TabsHeight(h, LayoutFor(h, d, width).rows);
    rc->left -= grow * border;
    rc->right += grow * border;
    // With one row 21 high, the window rectangle 0, 0, 200, 100 becomes the display area 4, 25,
    // 196, 96, and the reverse call restores it.
    rc->top -= grow * (tabs + border);
    rc->bottom += grow * border;
    return 0;
}

// Only mouse presses and arrow keys lead to Choose and so to notifications; selections and item
// changes made by message are silent.
LRESULT Route(HWND h, TabData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    // The focus rectangle and the grey text depend on these states, so each change repaints.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses arrives as this message
    // and must choose a tab like the first.
    case WM_LBUTTONDBLCLK:
        return OnButtonDown(h, d, lp);
    case WM_KEYDOWN:
        return OnKeyDown(h, d, wp, lp);
    case TCM_GETITEMCOUNT:
        return LRESULT(d->items.size());
    case TCM_INSERTITEMA:
        return OnInsertItem(h, d, int(wp), reinterpret_cast<const TCITEMA*>(lp));
    case TCM_SETITEMA:
        return OnSetItem(h, d, int(wp), reinterpret_cast<const TCITEMA*>(lp));
    case TCM_GETITEMA:
        return OnGetItem(d, int(wp), reinterpret_cast<TCITEMA*>(lp));
    case TCM_DELETEITEM:
        return OnDeleteItem(h, d, int(wp));
    case TCM_DELETEALLITEMS:
        return OnDeleteAllItems(h, d);
    case TCM_GETCURSEL:
        return d->cur;
    case TCM_SETCURSEL:
        return OnSetCurrent(h, d, int(wp));
    case TCM_GETITEMRECT:
        return OnGetItemRect(h, d, int(wp), reinterpret_cast<RECT*>(lp));
    case TCM_HITTEST:
        return OnHitTest(h, d, reinterpret_cast<TCHITTESTINFO*>(lp));
    case TCM_ADJUSTRECT:
        return OnAdjustRect(h, *d, wp != 0, reinterpret_cast<RECT*>(lp));
    case TCM_GETROWCOUNT:
        return LayoutOf(h, *d).rows;
    case WM_NCHITTEST:
    {
        // Only the tabs take the mouse: the pages over the display area get it.
        POINT p = PointOf(lp);
        ScreenToClient(h, &p);
        // HTTRANSPARENT passes the mouse on to the windows beneath that belong to the same thread.
        return HitTest(h, *d, p) < 0 ? HTTRANSPARENT : HTCLIENT;
    }
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// DLGC_WANTARROWS makes a dialog leave the arrow keys to the control; without it they would move
// the focus and not reach OnKeyDown.
constexpr ControlFront<TabData> kTabControl{.paint = [](HWND h, HDC dc, TabData* d)
                                            { Paint(h, dc, *d); },
                                            .route = Route,
                                            .dialogCode = DLGC_WANTARROWS};
} // namespace tabctrl
} // namespace

// The same test as for WM_NCHITTEST, for callers that hold a screen position. A window without tab
// data counts as not transparent.
bool TabControlTransparentAt(HWND h, POINT screen)
{
    tabctrl::TabData* d = tabctrl::DataOf(h);
    if (!d)
        return false;
    ScreenToClient(h, &screen);
    return tabctrl::HitTest(h, *d, screen) < 0;
}

void RegisterTabClass()
{
    // Makes repeated calls harmless: only the first one registers the class.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterSystemClass(WC_TABCONTROL, ControlProc<tabctrl::TabData, tabctrl::kTabControl>,
                        CS_DBLCLKS | CS_PARENTDC, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv
