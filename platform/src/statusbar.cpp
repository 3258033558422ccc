// The status bar ("msctls_statusbar32"): parts of text along the bottom of
// its parent, each in a sunken box, drawn in the classic style.
#include "platform/commctrl.h"
#include "platform/src/control_front.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mrv
{
namespace
{
namespace statusbar
{
// Height adds this twice, above and below, while PartRect takes it off the top of each box.
// SB_GETBORDERS reports it too, so callers that work out their own layout depend on the same
// number.
constexpr int kVerticalBorder = 2;
// The gap between the right edge of one part and the left edge of the next: a part that ends at
// 100 is followed by one that starts at 102.
constexpr int kSpacing = 2;

struct Part
{
    // The right edge in client coordinates, not a width; a negative value means the part runs to
    // the end of the bar.
    int right = -1;
    std::string text;
    // The SBT_ drawing flags as they arrive in bits 8 to 15 of the SB_SETTEXTA parameter, kept
    // unshifted so they can be tested directly.
    UINT type = 0;
    LPARAM data = 0; // an owner-drawn part's value
};

// There is at least one part at all times: the vector starts with one and OnSetParts refuses a
// count of zero. The code for creation, WM_SETTEXT and WM_GETTEXT relies on this and uses parts[0]
// without a check.
struct StatusData : ControlData
{
    std::vector<Part> parts = std::vector<Part>(1);
    // Kept apart from the parts, so leaving simple mode brings back their texts and edges
    // untouched.
    Part simple;
    bool isSimple = false;
    // A lower bound for the text area only; Height adds the borders on top of it.
    int minHeight = 0;
};

// The text height plus 4, or the set minimum if that is larger, plus both borders. A font 13 high
// gives max(17, 0) + 4 = 21; with a minimum of 30 the bar is 34 high.
int Height(HWND h, const StatusData& d)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, ControlFont(h));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return std::max(int(tm.tmHeight) + 4, d.minHeight) + 2 * kVerticalBorder;
}

/// Along the bottom (or top) of the parent, the parent's width.
void Place(HWND h, const StatusData& d)
{
    DWORD s = ControlStyle(h);
    // With both styles set, neither the position nor the size is the bar's own to choose.
    if (s & CCS_NOPARENTALIGN && s & CCS_NORESIZE)
        return;
    HWND parent = GetParent(h);
    if (!parent)
        return;
    RECT pr;
    GetClientRect(parent, &pr);
    int height = Height(h, d);
    // CCS_BOTTOM shares a bit with CCS_TOP, so the whole field is masked and compared. Testing the
    // CCS_TOP bit alone would take a bottom bar for a top one.
    bool top = (s & CCS_BOTTOM) == CCS_TOP;
    RECT r;
    GetWindowRect(h, &r);
    // SetWindowPos takes a child's position in the parent's client coordinates, but GetWindowRect
    // answers in screen coordinates. The rectangle is converted as two points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    int x = pr.left, y = top ? pr.top : pr.bottom - height, w = mrv::Width(pr);
    if (s & CCS_NOPARENTALIGN)
        x = r.left, y = r.top;
    if (s & CCS_NORESIZE)
        w = mrv::Width(r), height = mrv::Height(r);
    SetWindowPos(h, nullptr, x, y, w, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each part begins where the one before it ends. Right edges of 100, 200 and -1 in a bar 300 wide
// give 0 to 100, 102 to 200 and 202 to 300. In simple mode the index is ignored and the box spans
// the whole bar.
RECT PartRect(HWND h, const StatusData& d, size_t i)
{
    RECT c;
    GetClientRect(h, &c);
    if (d.isSimple)
        return RECT{c.left, c.top + kVerticalBorder, c.right, c.bottom};
    int left = c.left;
    if (i > 0)
    {
        // A previous part that runs to the end leaves no room, so this one starts at the bar's
        // right edge and comes out empty.
        int prev = d.parts[i - 1].right;
        left = prev < 0 ? c.right : prev + kSpacing;
    }
    int right = d.parts[i].right < 0 ? int(c.right) : std::min(d.parts[i].right, int(c.right));
    // The right edge is never left of the left one: after a part ending at 200, a part whose own
    // edge is 150 becomes the empty box 202 to 202.
    return RECT{std::min(left, int(c.right)), c.top + kVerticalBorder, std::max(left, right),
                c.bottom};
}

/// Text before the first tab on the left, after it centred, after a
/// second one on the right.
void DrawPartText(HDC dc, RECT box, const std::string& text)
{
    std::string pieces[3];
    int at = 0;
    for (char ch : text)
    {
        // Only the first two tabs separate pieces; a third one stays in the right-hand text as a
        // character.
        if (ch == '\t' && at < 2)
            ++at;
        else
            pieces[at] += ch;
    }
    box.left += 3;
    box.right -= 3;
    const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    for (int k = 0; k < 3; ++k)
        if (!pieces[k].empty())
        {
            // Each piece gets a fresh copy of the full box, since DrawTextA takes a rectangle it
            // may change. Alignment alone keeps the pieces apart.
            RECT r = box;
            DrawTextA(dc, pieces[k].c_str(), int(pieces[k].size()), &r,
                      align[k] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
}

// The id is what an owner-drawing parent sees as itemID: the part's index, or SB_SIMPLEID for the
// simple text.
void PaintPart(HWND h, HDC dc, RECT box, const Part& p, int id)
{
    if (!(p.type & SBT_NOBORDERS))
    {
        RECT e = box;
        DrawEdge(dc, &e, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
    RECT inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    if (p.type & SBT_OWNERDRAW)
    {
        // The structure lives on the stack and the DC belongs to the current paint, so the parent
        // has to draw while it handles the sent message and must keep neither.
        DRAWITEMSTRUCT di{};
        di.CtlType = 0; // as the original: no control type for status bars
        di.CtlID = UINT(GetDlgCtrlID(h));
        di.itemID = UINT(id);
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = inside;
        di.itemData = ULONG_PTR(p.data);
        SendMessageA(GetParent(h), WM_DRAWITEM, di.CtlID, LPARAM(&di));
        return;
    }
    DrawPartText(dc, inside, p.text);
}

// The order matters: the background goes first, then the parts, and the size grip last so that it
// lies over the rightmost box.
void Paint(HWND h, HDC dc, const StatusData& d)
{
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (d.isSimple)
        PaintPart(h, dc, PartRect(h, d, 0), d.simple, SB_SIMPLEID);
    else
        for (size_t i = 0; i < d.parts.size(); ++i)
            PaintPart(h, dc, PartRect(h, d, i), d.parts[i], int(i));
    SelectObject(dc, oldFont);
    if (ControlStyle(h) & SBARS_SIZEGRIP)
    {
        // Three diagonal ridges in the bottom right corner.
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ old = SelectObject(dc, dark);
        for (int k = 0; k < 3; ++k)
        {
            // Each ridge is two dark diagonals and a light one, four pixels from the next. The
            // offsets are 2, 3, 4, then 6, 7, 8, then 10, 11, 12; the skipped diagonals 5 and 9
            // show the background as a gap.
            int o = 4 * k + 2;
            SelectObject(dc, dark);
            MoveToEx(dc, c.right - 1, c.bottom - o - 1, nullptr);
            LineTo(dc, c.right - o - 1, c.bottom - 1);
            MoveToEx(dc, c.right - 1, c.bottom - o - 2, nullptr);
            LineTo(dc, c.right - o - 2, c.bottom - 1);
            SelectObject(dc, light);
            MoveToEx(dc, c.right - 1, c.bottom - o - 3, nullptr);
            LineTo(dc, c.right - o - 3, c.bottom - 1);
        }
        // The pens must be out of the DC before they are deleted.
        SelectObject(dc, old);
        DeleteObject(light);
        DeleteObject(dark);
    }
}

// The part's number is the low byte of the message parameter; the rest carries the drawing type.
// SB_SIMPLEID is tested before the range, so it names the simple part however many parts there
// are. An index past the end gives null, which callers must check.
Part* PartAt(StatusData* d, WPARAM index)
{
    UINT i = UINT(index & 0xFF);
    if (i == SB_SIMPLEID)
        return &d->simple;
    return i < d->parts.size() ? &d->parts[i] : nullptr;
}

// The length goes in the low word, capped to fit, and the drawing type in the high word: "Ready"
// without borders gives 0x01000005.
LRESULT TextResult(const Part& p)
{
    return MAKELONG(WORD(std::min<size_t>(p.text.size(), 0xFFFF)), WORD(p.type));
}

LRESULT OnStatusCreate(HWND h, StatusData* d, const CREATESTRUCTA* cs)
{
    // The window's name becomes the first part's text, the same text that WM_SETTEXT and
    // WM_GETTEXT work on.
    if (cs && cs->lpszName)
        d->parts[0].text = cs->lpszName;
    Place(h, *d);
    return 0;
}

/// The size grip answers as the bottom-right corner of the frame.
LRESULT OnStatusHitTest(HWND h, WPARAM wp, LPARAM lp)
{
    if (ControlStyle(h) & SBARS_SIZEGRIP)
    {
        POINT p = PointOf(lp);
        ScreenToClient(h, &p);
        RECT c;
        GetClientRect(h, &c);
        // The grip zone is as wide as the bar is high: in a bar 300 wide and 21 high it begins at
        // x = 279.
        if (p.x >= c.right - mrv::Height(c) && p.y >= c.top)
            return HTBOTTOMRIGHT;
    }
    return DefWindowProcA(h, WM_NCHITTEST, wp, lp);
}

// The size counts the terminating zero, the result does not: "Ready" into a buffer of 4 writes
// "Rea" and returns 3. A size of zero must leave early, as size - 1 would wrap round.
LRESULT OnStatusGetText(StatusData* d, WPARAM size, LPSTR out)
{
    if (!out || size == 0)
        return 0;
    size_t n = std::min(d->parts[0].text.size(), size_t(size) - 1);
    d->parts[0].text.copy(out, n);
    out[n] = 0;
    return LRESULT(n);
}

// The low byte of wp picks the part, bits 8 to 15 set its type. Both are replaced together, so
// text and owner-drawn value never apply at once.
LRESULT OnSetPartText(HWND h, StatusData* d, WPARAM wp, LPARAM lp)
{
    Part* p = PartAt(d, wp);
    if (!p)
        return FALSE;
    p->type = UINT(wp) & 0xFF00;
    // An owner-drawn part keeps the caller's value, never read as text.
    p->data = (p->type & SBT_OWNERDRAW) ? lp : 0;
    p->text = !(p->type & SBT_OWNERDRAW) && lp ? reinterpret_cast<LPCSTR>(lp) : "";
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

// No buffer size comes with this message: the caller's buffer must hold the length from
// SB_GETTEXTLENGTHA plus one. For an owner-drawn part the stored value is the result and the
// buffer is left alone.
LRESULT OnGetPartText(StatusData* d, WPARAM wp, LPSTR out)
{
    Part* p = PartAt(d, wp);
    if (!p)
        return 0;
    if (p->type & SBT_OWNERDRAW)
        return p->data;
    if (out)
    {
        p->text.copy(out, p->text.size());
        out[p->text.size()] = 0;
    }
    return TextResult(*p);
}

LRESULT OnSetParts(HWND h, StatusData* d, WPARAM count, const int* rights)
{
    if (!rights || count == 0 || count > 256)
        return FALSE;
    // Parts that remain keep their text and type; added ones start empty. A refused call has
    // changed nothing by this point.
    d->parts.resize(count);
    for (size_t i = 0; i < count; ++i)
        d->parts[i].right = rights[i];
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

// Copies at most as many edges as asked for but returns the full number of parts, so a null array
// is a way to ask for the count.
LRESULT OnGetParts(StatusData* d, WPARAM most, int* rights)
{
    if (rights)
        for (size_t i = 0; i < std::min(size_t(most), d->parts.size()); ++i)
            rights[i] = d->parts[i].right;
    return LRESULT(d->parts.size());
}

LRESULT OnGetBorders(int* b)
{
    if (b)
    {
        // The order is horizontal border, vertical border, spacing between parts.
        b[0] = 0;
        b[1] = kVerticalBorder;
        b[2] = kSpacing;
    }
    return TRUE;
}

// In simple mode there is one box, so any index is accepted and answered with it.
LRESULT OnGetPartRect(HWND h, StatusData* d, WPARAM wp, RECT* r)
{
    if (!r || (!d->isSimple && wp >= d->parts.size()))
        return FALSE;
    *r = PartRect(h, *d, d->isSimple ? 0 : size_t(wp));
    return TRUE;
}

// Messages that change what is shown only invalidate, and the new state appears with the next
// paint. Those that affect the size go through Place.
LRESULT Route(HWND h, StatusData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_CREATE:
        return OnStatusCreate(h, d, reinterpret_cast<CREATESTRUCTA*>(lp));
    case WM_SIZE:
        // The parent passes its own WM_SIZE on; the bar follows the parent.
        Place(h, *d);
        return 0;
    case WM_NCHITTEST:
        return OnStatusHitTest(h, wp, lp);
    case WM_SETTEXT:
        d->parts[0].text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXTLENGTH:
        return LRESULT(d->parts[0].text.size());
    case WM_GETTEXT:
        return OnStatusGetText(d, wp, reinterpret_cast<LPSTR>(lp));
    case SB_SETTEXTA:
        return OnSetPartText(h, d, wp, lp);
    case SB_GETTEXTA:
        return OnGetPartText(d, wp, reinterpret_cast<LPSTR>(lp));
    case SB_GETTEXTLENGTHA:
    {
        Part* p = PartAt(d, wp);
        return p ? TextResult(*p) : 0;
    }
    case SB_SETPARTS:
        return OnSetParts(h, d, wp, reinterpret_cast<const int*>(lp));
    case SB_GETPARTS:
        return OnGetParts(d, wp, reinterpret_cast<int*>(lp));
    case SB_GETBORDERS:
        return OnGetBorders(reinterpret_cast<int*>(lp));
    case SB_SETMINHEIGHT:
        d->minHeight = int(wp);
        Place(h, *d);
        return 0;
    case SB_SIMPLE:
        d->isSimple = wp != 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case SB_ISSIMPLE:
        return d->isSimple;
    case SB_GETRECT:
        return OnGetPartRect(h, d, wp, reinterpret_cast<RECT*>(lp));
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// The lambda only turns the data pointer into the reference Paint takes.
constexpr ControlFront<StatusData> kStatusBar{
    .paint = [](HWND h, HDC dc, StatusData* d) { Paint(h, dc, *d); }, .route = Route};
} // namespace statusbar
} // namespace

void RegisterStatusBarClass()
{
    RegisterSystemClass(STATUSCLASSNAME, ControlProc<statusbar::StatusData, statusbar::kStatusBar>,
                        CS_DBLCLKS | CS_PARENTDC, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv
