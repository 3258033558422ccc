// The track bar ("msctls_trackbar32"): a thumb on a sunken channel with
// optional tick marks, moved by keys and the mouse, drawn in the classic
// style. Every move is reported to the parent as WM_HSCROLL or WM_VSCROLL.
#include "platform/src/control_front.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace mrv
{
namespace
{
namespace trackbar
{
// State of one bar. Messages and input handlers put `pos` through Clamped before storing it, so
// painting and pixel maths can take it as lying in the range. A mouse track starts in OnButtonDown
// and ends in OnCaptureChanged; a key track is marked by `keyMoved` alone.
struct TrackData : ControlData
{
    int min = 0, max = 100, pos = 0;
    int line = 1, page = 20;
    int freq = 1;
    // Kept as the caller gave them, neither clamped nor ordered. Paint draws a band when `selEnd`
    // is above `selStart`, so equal values mean no selection.
    int selStart = 0, selEnd = 0;
    int thumbLength = 20;
    // Ascending: MakeAutoTics fills it upward and OnSetTic inserts at the sorted place.
    std::vector<int> tics; // inside the range, both ends excluded
    bool tracking = false; // the mouse button is down on the control
    bool dragging = false; // ... and holds the thumb
    // Subtracted from the pointer on each move, so the thumb does not jump to centre itself under
    // it. With the thumb at pixel 60, a press at 63 stores 3, and a move to 83 looks up pixel 80.
    int grab = 0;          // offset of the pointer from the thumb's centre
    // Set by a handled key even when the position could not change, and cleared by the key release
    // that reports TB_ENDTRACK.
    bool keyMoved = false;
};

bool Vertical(HWND h)
{
    return (ControlStyle(h) & TBS_VERT) != 0;
}

/// The channel's ends leave room for half a thumb.
int ThumbWidth(const TrackData& d)
{
    // The default length 20 gives 11; short thumbs stop at 5, as length 4 would give 3.
    return std::max(d.thumbLength / 2 + 1, 5);
}

RECT Channel(HWND h, const TrackData& d)
{
    RECT r;
    GetClientRect(h, &r);
    // Half the thumb plus 3 pixels of margin: 8 for the default width 11. At either end of the
    // range the thumb therefore still fits inside the client area.
    int inset = ThumbWidth(d) / 2 + 3;
    bool both = ControlStyle(h) & TBS_BOTH;
    bool top = ControlStyle(h) & TBS_TOP; // TBS_LEFT when vertical
    // The gap before the thumb, which grows when ticks need room on that side: 8 plain, 12 with
    // TBS_TOP, 10 with TBS_BOTH. For length 20 and no style, the channel runs from 16 to 20 and
    // the thumb, centred on it, from 8 to 28.
    int across = 4 + (both ? 6 : top ? 8 : 4);
    if (Vertical(h))
    {
        int x = r.left + across + (d.thumbLength - 4) / 2;
        return RECT{x, r.top + inset, x + 4, r.bottom - inset};
    }
    int y = r.top + across + (d.thumbLength - 4) / 2;
    return RECT{r.left + inset, y, r.right - inset, y + 4};
}

/// The pixel along the channel of position `pos`.
int PixelOf(HWND h, const TrackData& d, int pos)
{
    RECT c = Channel(h, d);
    int from = Vertical(h) ? c.top : c.left;
    // One less than the length, so that the maximum falls on the channel's last pixel and not one
    // beyond it.
    int span = (Vertical(h) ? Height(c) : Width(c)) - 1;
    // An empty or reversed range would divide by zero or run backwards; every position then sits
    // at the start.
    if (d.max <= d.min || span <= 0)
        return from;
    // The product is formed in 64 bits, as a large range times the span can exceed an int. With a
    // channel from 8 to 192, span 183 and range 0 to 100, position 50 gives 8 + 9150 / 183 = 58
    // for 0 to 183, and 8 + 9150 / 100 = 99 here.
    return from + int((long long)(pos - d.min) * span / (d.max - d.min));
}

/// The position nearest pixel `p` along the channel.
int PosOf(HWND h, const TrackData& d, int p)
{
    RECT c = Channel(h, d);
    int from = Vertical(h) ? c.top : c.left;
    int span = (Vertical(h) ? Height(c) : Width(c)) - 1;
    if (d.max <= d.min || span <= 0)
        return d.min;
    // A pointer dragged past either end of the channel counts as that end.
    long long along = std::clamp(p - from, 0, span);
    // Adding half the span rounds to the nearest position, which undoes the truncation in PixelOf.
    // With span 183, range 0 to 100 and 91 pixels along, (9100 + 91) / 183 gives 50.
    return d.min + int((along * (d.max - d.min) + span / 2) / span);
}

RECT Thumb(HWND h, const TrackData& d)
{
    RECT c = Channel(h, d);
    int at = PixelOf(h, d, d.pos);
    int w = ThumbWidth(d);
    if (Vertical(h))
    {
        int x = (c.left + c.right) / 2 - d.thumbLength / 2;
        // The width is added to the computed start and not halved twice, so an odd width keeps its
        // full size: 11 at pixel 60 covers 55 to 66, the right edge excluded.
        return RECT{x, at - w / 2, x + d.thumbLength, at - w / 2 + w};
    }
    int y = (c.top + c.bottom) / 2 - d.thumbLength / 2;
    return RECT{at - w / 2, y, at - w / 2 + w, y + d.thumbLength};
}

void MakeAutoTics(HWND h, TrackData& d)
{
    // Without the style the list belongs to TBM_SETTIC and is left as it stands.
    if (!(ControlStyle(h) & TBS_AUTOTICKS))
        return;
    d.tics.clear();
    // The counter is 64 bits wide, so a step past the largest int cannot wrap and loop on. `freq`
    // is at least 1, which makes the loop end. Range 0 to 10 with frequency 4 gives 4 and 8.
    for (long long p = (long long)d.min + d.freq; p < d.max; p += d.freq)
        d.tics.push_back(int(p));
}

void Redraw(HWND h)
{
    InvalidateRect(h, nullptr, TRUE);
}

void Notify(HWND h, int code, int pos)
{
    // The message carries the low 16 bits of the position, so 70000 arrives as 4464; TBM_GETPOS
    // returns the whole value. The call waits for the parent, whose handler may send messages back
    // to this bar.
    SendMessageA(GetParent(h), Vertical(h) ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(WORD(code), WORD(pos)), LPARAM(h));
}

/// `pos` within the range; a range whose maximum lies below its minimum
/// holds the minimum alone.
int Clamped(const TrackData& d, int pos)
{
    // std::clamp needs its lower bound not above its upper one, hence the inner maximum.
    return std::clamp(pos, d.min, std::max(d.min, d.max));
}

/// Moves to `pos` as the user did, and tells the parent with `code`.
void MoveBy(HWND h, TrackData* d, int pos, int code)
{
    pos = Clamped(*d, pos);
    // Just the redraw depends on a change. The parent is told even when the thumb already stands
    // at the end.
    if (pos != d->pos)
    {
        d->pos = pos;
        Redraw(h);
    }
    // The position goes along with the two thumb codes and is 0 for the rest. It is stored before
    // the call, so a parent asking TBM_GETPOS meanwhile gets the new value. `d` is not read once
    // the parent has run.
    Notify(h, code, code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? d->pos : 0);
}

void SetRange(HWND h, TrackData* d, int min, int max, bool redraw)
{
    d->min = min;
    d->max = max;
    // The new limits must be stored first, as Clamped reads them. The parent gets no scroll
    // message for a position moved this way.
    d->pos = Clamped(*d, d->pos);
    MakeAutoTics(h, *d);
    if (redraw)
        Redraw(h);
}

void DrawTic(HDC dc, HWND h, const TrackData& d, int pos, int length)
{
    RECT t = Thumb(h, d);
    int at = PixelOf(h, d, pos);
    DWORD s = ControlStyle(h);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    auto line = [&](int a, int b)
    {
        if (Vertical(h))
        {
            MoveToEx(dc, a, at, nullptr);
            LineTo(dc, b, at);
        }
        else
        {
            MoveToEx(dc, at, a, nullptr);
            LineTo(dc, at, b);
        }
    };
    // Ticks are placed from the thumb's edges, not the channel's, so the thumb does not cover them
    // as it slides.
    int lo = Vertical(h) ? t.left : t.top;
    int hi = Vertical(h) ? t.right : t.bottom;
    if ((s & TBS_BOTH) || !(s & TBS_TOP))
        line(hi + 2, hi + 2 + length);
    // LineTo leaves out its end point, so both sides draw exactly `length` pixels. With `lo` 12
    // and length 3 the line covers 8, 9 and 10.
    if ((s & TBS_BOTH) || (s & TBS_TOP))
        line(lo - 2 - length + 1, lo - 1);
    // The pen has to leave the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Paint(HWND h, HDC dc, const TrackData& d)
{
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT c = Channel(h, d);
    RECT e = c;
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    DWORD s = ControlStyle(h);
    if ((s & TBS_ENABLESELRANGE) && d.selEnd > d.selStart)
    {
        // The far edge of a filled rectangle is excluded, so the 1 added to `b` below lets the
        // band include the end position's pixel.
        int a = PixelOf(h, d, d.selStart), b = PixelOf(h, d, d.selEnd);
        RECT sel = Vertical(h) ? RECT{c.left + 1, a, c.right - 1, b + 1}
                               : RECT{a, c.top + 1, b + 1, c.bottom - 1};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    if (!(s & TBS_NOTICKS))
    {
        // The two ends are drawn from the range itself and are not in `tics`; they are one pixel
        // longer than the ticks between.
        DrawTic(dc, h, d, d.min, 3);
        DrawTic(dc, h, d, d.max, 3);
        for (int t : d.tics)
            DrawTic(dc, h, d, t, 2);
    }
    // Drawn after the channel and selection so that it lies on top of them.
    if (!(s & TBS_NOTHUMB))
    {
        RECT t = Thumb(h, d);
        FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
        RECT te = t;
        DrawEdge(dc, &te, EDGE_RAISED, BF_RECT);
    }
    if (GetFocus() == h)
    {
        RECT f = r;
        DrawFocusRect(dc, &f);
    }
}
// ---- the mouse and the keys ------------------------------------------------------------------

/// A press on the thumb holds it; one beside it pages toward the press.
LRESULT OnButtonDown(HWND h, TrackData* d, LPARAM lp)
{
    if (GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP)
        SetFocus(h);
    POINT p = PointOf(lp);
    RECT t = Thumb(h, *d);
    int along = Vertical(h) ? p.y : p.x;
    // With the capture, moves and the release reach the bar even outside its window, and losing it
    // is what ends the track. `tracking` is set for a paging press too, so that one also finishes
    // with TB_ENDTRACK.
    SetCapture(h);
    d->tracking = true;
    // With TBS_NOTHUMB there is nothing to hold, so a press anywhere pages.
    if (PtInRect(&t, p) && !(ControlStyle(h) & TBS_NOTHUMB))
    {
        d->dragging = true;
        d->grab = along - PixelOf(h, *d, d->pos);
        return 0;
    }
    if (along < PixelOf(h, *d, d->pos))
        MoveBy(h, d, d->pos - d->page, TB_PAGEUP);
    else
        MoveBy(h, d, d->pos + d->page, TB_PAGEDOWN);
    return 0;
}

LRESULT OnMouseMove(HWND h, TrackData* d, LPARAM lp)
{
    // A press that paged leaves `dragging` false, so moving the mouse afterwards does nothing.
    if (d->dragging && GetCapture() == h)
    {
        POINT p = PointOf(lp);
        int along = (Vertical(h) ? p.y : p.x) - d->grab;
        MoveBy(h, d, PosOf(h, *d, along), TB_THUMBTRACK);
    }
    return 0;
}

/// The end of a track: where a dragged thumb was let go, then TB_ENDTRACK.
LRESULT OnCaptureChanged(HWND h, TrackData* d)
{
    if (d->tracking)
    {
        bool dragged = d->dragging;
        // The flags are cleared before the parent is told, so a capture change caused by its
        // handler does not report the end twice.
        d->tracking = d->dragging = false;
        if (dragged)
            Notify(h, TB_THUMBPOSITION, d->pos);
        Notify(h, TB_ENDTRACK, 0);
    }
    return 0;
}

/// Left and up go toward the minimum, as the original does.
LRESULT OnKeyDown(HWND h, TrackData* d, WPARAM wp, LPARAM lp)
{
    // Targets may lie outside the range here; MoveBy clamps them.
    int code = -1, to = d->pos;
    switch (wp)
    {
    case VK_LEFT:
    case VK_UP:
        code = TB_LINEUP, to = d->pos - d->line;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        code = TB_LINEDOWN, to = d->pos + d->line;
        break;
    case VK_PRIOR:
        code = TB_PAGEUP, to = d->pos - d->page;
        break;
    case VK_NEXT:
        code = TB_PAGEDOWN, to = d->pos + d->page;
        break;
    case VK_HOME:
        code = TB_TOP, to = d->min;
        break;
    case VK_END:
        code = TB_BOTTOM, to = d->max;
        break;
    default:
        return DefWindowProcA(h, WM_KEYDOWN, wp, lp);
    }
    // Set before MoveBy, whose message runs the parent's code.
    d->keyMoved = true;
    MoveBy(h, d, to, code);
    return 0;
}

/// The release of a key that moved the thumb ends the track.
LRESULT OnKeyUp(HWND h, TrackData* d, WPARAM wp, LPARAM lp)
{
    if (!d->keyMoved)
        return DefWindowProcA(h, WM_KEYUP, wp, lp);
    d->keyMoved = false;
    Notify(h, TB_ENDTRACK, 0);
    return 0;
}

// ---- settings --------------------------------------------------------------------------------

/// Redraws when `redraw`; the answer of the messages that ask it.
LRESULT RedrawIf(HWND h, bool redraw)
{
    if (redraw)
        Redraw(h);
    return 0;
}

LRESULT OnSetPos(HWND h, TrackData* d, bool redraw, int pos)
{
    // Unlike MoveBy this sends nothing to the parent: a position set by message is not reported
    // back.
    d->pos = Clamped(*d, pos);
    return RedrawIf(h, redraw);
}

LRESULT OnSetTicFrequency(HWND h, TrackData* d, int freq)
{
    // Zero or a negative step would keep the loop in MakeAutoTics from reaching the maximum.
    d->freq = std::max(freq, 1);
    MakeAutoTics(h, *d);
    Redraw(h);
    return 0;
}

/// A tick strictly inside the range, once.
LRESULT OnSetTic(HWND h, TrackData* d, int p)
{
    // The ends are drawn and counted anyway, so asking for them is refused. A tick already present
    // answers TRUE without a second entry.
    if (p <= d->min || p >= d->max)
        return FALSE;
    if (std::find(d->tics.begin(), d->tics.end(), p) == d->tics.end())
    {
        d->tics.insert(std::upper_bound(d->tics.begin(), d->tics.end(), p), p);
        Redraw(h);
    }
    return TRUE;
}

LRESULT OnClearTics(HWND h, TrackData* d, bool redraw)
{
    // With TBS_AUTOTICKS the ticks return at the next change of range or frequency.
    d->tics.clear();
    return RedrawIf(h, redraw);
}

LRESULT OnSetSelection(HWND h, TrackData* d, bool redraw, int start, int end)
{
    d->selStart = start;
    d->selEnd = end;
    return RedrawIf(h, redraw);
}

/// A rectangle of the control into the caller's record.
LRESULT PutRect(LPARAM lp, const RECT& r)
{
    if (lp)
        *reinterpret_cast<RECT*>(lp) = r;
    return 0;
}

/// Only a bar of TBS_FIXEDLENGTH takes a thumb length.
LRESULT OnSetThumbLength(HWND h, TrackData* d, int length)
{
    if (ControlStyle(h) & TBS_FIXEDLENGTH)
    {
        // The length also sets the thumb's width and the channel's place, so the whole bar is
        // redrawn.
        d->thumbLength = std::max(length, 4);
        Redraw(h);
    }
    return 0;
}

LRESULT Route(HWND h, TrackData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_CREATE:
        // Fills in the ticks of the starting range: 0 to 100 at frequency 1 gives 99 between the
        // ends.
        MakeAutoTics(h, *d);
        return 0;
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnButtonDown(h, d, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, d, lp);
    case WM_LBUTTONUP:
        if (GetCapture() == h)
            ReleaseCapture(); // WM_CAPTURECHANGED ends the track
        return 0;
    case WM_CAPTURECHANGED:
        return OnCaptureChanged(h, d);
    case WM_KEYDOWN:
        return OnKeyDown(h, d, wp, lp);
    case WM_KEYUP:
        return OnKeyUp(h, d, wp, lp);

    case TBM_GETPOS:
        return d->pos;
    case TBM_SETPOS:
        return OnSetPos(h, d, wp != 0, int(lp));
    case TBM_GETRANGEMIN:
        return d->min;
    case TBM_GETRANGEMAX:
        return d->max;
    case TBM_SETRANGE:
        // The casts to short keep the sign of packed limits: a low word of 0xFFF6 means -10.
        SetRange(h, d, short(LOWORD(lp)), short(HIWORD(lp)), wp != 0);
        return 0;
    case TBM_SETRANGEMIN:
        SetRange(h, d, int(lp), d->max, wp != 0);
        return 0;
    case TBM_SETRANGEMAX:
        SetRange(h, d, d->min, int(lp), wp != 0);
        return 0;
    case TBM_SETTICFREQ:
        return OnSetTicFrequency(h, d, int(wp));
    case TBM_SETTIC:
        return OnSetTic(h, d, int(lp));
    case TBM_CLEARTICS:
        return OnClearTics(h, d, wp != 0);
    case TBM_GETNUMTICS:
        // The two ends count as ticks.
        return (ControlStyle(h) & TBS_NOTICKS) ? 0 : LRESULT(d->tics.size() + 2);
    case TBM_GETTIC:
        // `wp` is unsigned, so an index passed as -1 is huge and fails the same test.
        return wp < d->tics.size() ? d->tics[wp] : -1;
    case TBM_GETTICPOS:
        return wp < d->tics.size() ? PixelOf(h, *d, d->tics[wp]) : -1;
    case TBM_SETPAGESIZE:
        // Answers the former size while storing the new one.
        return std::exchange(d->page, int(lp));
    case TBM_GETPAGESIZE:
        return d->page;
    case TBM_SETLINESIZE:
        return std::exchange(d->line, int(lp));
    case TBM_GETLINESIZE:
        return d->line;
    case TBM_SETSEL:
        return OnSetSelection(h, d, wp != 0, short(LOWORD(lp)), short(HIWORD(lp)));
    case TBM_SETSELSTART:
        return OnSetSelection(h, d, wp != 0, int(lp), d->selEnd);
    case TBM_SETSELEND:
        return OnSetSelection(h, d, wp != 0, d->selStart, int(lp));
    case TBM_GETSELSTART:
        return d->selStart;
    case TBM_GETSELEND:
        return d->selEnd;
    case TBM_CLEARSEL:
        return OnSetSelection(h, d, wp != 0, 0, 0);
    case TBM_GETTHUMBRECT:
        return PutRect(lp, Thumb(h, *d));
    case TBM_GETCHANNELRECT:
        return PutRect(lp, Channel(h, *d));
    case TBM_SETTHUMBLENGTH:
        return OnSetThumbLength(h, d, int(wp));
    case TBM_GETTHUMBLENGTH:
        return d->thumbLength;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// DLGC_WANTARROWS makes a dialog pass the arrow keys to the bar and not use them to change the
// focus.
constexpr ControlFront<TrackData> kTrackBar{.paint = [](HWND h, HDC dc, TrackData* d)
                                            { Paint(h, dc, *d); },
                                            .route = Route,
                                            .dialogCode = DLGC_WANTARROWS,
                                            .focus = FocusShow::Redrawn};
} // namespace trackbar
} // namespace

void RegisterTrackBarClass()
{
    // CS_DBLCLKS turns the second of two quick presses into WM_LBUTTONDBLCLK, which Route handles
    // as a plain press so that fast clicking keeps paging.
    RegisterSystemClass(TRACKBAR_CLASS, ControlProc<trackbar::TrackData, trackbar::kTrackBar>,
                        CS_DBLCLKS | CS_PARENTDC, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv
