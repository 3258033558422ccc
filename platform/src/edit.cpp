// The edit control: a single line with caret, selection, horizontal
// scrolling, clipboard and one level of undo. An ES_MULTILINE control shows
// its text line by line (a line ends at LF, a CR before it not shown) and
// scrolls vertically to keep the caret's line in view.
#include "platform/src/control_front.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mrv
{
namespace
{
namespace edit
{
// Holds the state of one control, with every position a byte offset into UTF-8 text. Messages
// enter through Route, which hands them to small handlers. Typing, pasting and deleting funnel
// into Replace, which saves the undo snapshot, splices the text and calls Changed; caret moves
// funnel into Select. Both paths end in PlaceCaret, which scrolls until the caret is in view.
// Paint draws from the same state, using the same TextArea, LineStarts and TextWidth as the mouse
// lookup in IndexAt, so what is drawn and what is hit agree.
struct EditData : ControlData
{
    std::string text;
    // selStart is the anchor and may lie after selEnd when the user selects backwards, so code
    // that needs a range takes the min and max first.
    int selStart = 0, selEnd = 0; // selEnd is the caret
    int scroll = 0;               // pixels scrolled off at the left
    int topLine = 0;              // first line shown (multi-line)
    // In bytes, not characters. Replace enforces it on inserted text; OnSetText stores its text
    // without consulting it.
    int limit = 30000;
    bool modified = false;
    bool focus = false;
    // Set from button down to button up; mouse moves extend the selection only in between.
    bool tracking = false;
    // A copy of the whole text, not of the change, so that undo is a plain swap.
    std::string undoText;
    int undoSelStart = 0, undoSelEnd = 0;
    bool canUndo = false;
    // Zero shows the text as it is; any other value is drawn once for each character.
    char password = 0;
    int leftMargin = 1, rightMargin = 1;
};

/// UTF-8 character boundaries.
int NextChar(const std::string& s, int i)
{
    // Stopping at the size lets callers step from any index without a check of their own.
    if (i >= int(s.size()))
        return int(s.size());
    ++i;
    // Bytes of the form 10xxxxxx continue a character. With "é" stored as C3 A9, index 0 steps to
    // 1, A9 matches the mask, and the result is 2.
    while (i < int(s.size()) && (static_cast<unsigned char>(s[size_t(i)]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Steps back one byte, then on over continuation bytes to the lead byte. In "aé" (3 bytes), 3
// gives 1 and 1 gives 0.
int PrevChar(const std::string& s, int i)
{
    if (i <= 0)
        return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[size_t(i)]) & 0xC0) == 0x80)
        --i;
    return i;
}

// A masked string has one byte per character, so "aé" (3 bytes) becomes two mask characters.
// Offsets into the real text do not fit it and must pass through ShownIndex first.
std::string Shown(HWND h, EditData* d)
{
    if (!d->password)
        return d->text;
    size_t n = 0;
    for (size_t i = 0; i < d->text.size(); i = size_t(NextChar(d->text, int(i))))
        ++n;
    return std::string(n, d->password);
}

/// Index in the shown text for an index in the real text.
int ShownIndex(EditData* d, int i)
{
    if (!d->password)
        return i;
    int n = 0;
    // Counts the characters that start before i. For "aé" and i = 3, k takes 0 and 1, giving 2.
    for (int k = 0; k < i; k = NextChar(d->text, k))
        ++n;
    return n;
}

// Measures the first n bytes of s in the control's font. It uses a memory DC of its own, so it
// also works outside painting; n must not exceed the length of s.
int TextWidth(HWND h, const std::string& s, int n)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, ControlFont(h));
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, s.c_str(), n, &sz);
    DeleteDC(dc);
    return sz.cx;
}

// The one source of line spacing: Paint, YOf, IndexAt and PlaceCaret all use it, so rows, clicks
// and caret line up.
int LineHeight(HWND h)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, ControlFont(h));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    DeleteDC(dc);
    return tm.tmHeight;
}

RECT TextArea(HWND h, EditData* d)
{
    RECT r;
    GetClientRect(h, &r);
    r.left += d->leftMargin;
    r.right -= d->rightMargin;
    int lh = LineHeight(h);
    if (!(ControlStyle(h) & ES_MULTILINE))
    {
        // A single line is centred: a 24 pixel client with a 16 pixel line gives top 4 and bottom
        // 20. A font taller than the client would give a negative top, so it starts at 0 instead.
        int top = std::max(0, (Height(r) - lh) / 2);
        r.top = top;
        r.bottom = top + lh;
    }
    return r;
}

bool Multi(HWND h)
{
    return (ControlStyle(h) & ES_MULTILINE) != 0;
}

/// The index where each line starts (one line for a single-line control).
std::vector<int> LineStarts(HWND h, const EditData* d)
{
    // The list is never empty and begins with 0, which the callers rely on when they index it.
    // "a\r\nb" gives {0, 3}, and text ending in LF gets an empty last line.
    std::vector<int> starts{0};
    if (!Multi(h))
        return starts;
    for (size_t i = d->text.find('\n'); i != std::string::npos; i = d->text.find('\n', i + 1))
        starts.push_back(int(i + 1));
    return starts;
}

/// The line holding an index.
int LineOf(const std::vector<int>& starts, int i)
{
    return int(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
}

/// The end of a line's shown characters: before its LF and a CR before it.
int LineEnd(const EditData* d, const std::vector<int>& starts, int line)
{
    // The last line has no LF after it and runs to the end of the text.
    if (line + 1 >= int(starts.size()))
        return int(d->text.size());
    int end = starts[size_t(line + 1)] - 1;
    if (end > starts[size_t(line)] && d->text[size_t(end - 1)] == '\r')
        --end;
    return end;
}

/// X offset of a text index from the start of its line.
int XOf(HWND h, EditData* d, int i)
{
    if (Multi(h))
    {
        const std::vector<int> starts = LineStarts(h, d);
        const int from = starts[size_t(LineOf(starts, i))];
        return TextWidth(h, d->text.substr(size_t(from), size_t(i - from)), i - from);
    }
    std::string s = Shown(h, d);
    return TextWidth(h, s, ShownIndex(d, i));
}

/// The index nearest a client point.
int IndexAt(HWND h, EditData* d, int x, int y = 0)
{
    RECT a = TextArea(h, d);
    // Paint draws from the left edge minus the scroll, so a client x is turned back into a text
    // offset by adding the scroll.
    int target = x - a.left + d->scroll;
    int from = 0, to = int(d->text.size());
    if (Multi(h))
    {
        const std::vector<int> starts = LineStarts(h, d);
        const int lh = std::max(1, LineHeight(h));
        // Division rounds toward zero, so a point 5 pixels above the area would still count as the
        // first row (-5 / 16 is 0). The extra 1 picks the line above, which lets a drag past the
        // top scroll upwards. The clamp holds it to existing lines.
        const int line = std::clamp(d->topLine + (y - int(a.top)) / lh - (y < a.top ? 1 : 0), 0,
                                    int(starts.size()) - 1);
        from = starts[size_t(line)];
        to = LineEnd(d, starts, line);
    }
    int best = from, bestDist = 1 << 30;
    // Tries each character boundary, the end of the line included, which is why the exit test
    // comes after the comparison. On a tie the earlier index stays. Each step measures from the
    // line's start again, so the cost grows quickly with long lines.
    for (int i = from;; i = NextChar(d->text, i))
    {
        int dist = std::abs(XOf(h, d, i) - target);
        if (dist < bestDist)
            best = i, bestDist = dist;
        if (i >= to)
            break;
    }
    return best;
}

/// The top of an index's line in the client.
int YOf(HWND h, EditData* d, int i)
{
    RECT a = TextArea(h, d);
    if (!Multi(h))
        return a.top;
    // Lines scrolled off above the first one shown give a position above the text area.
    return a.top + (LineOf(LineStarts(h, d), i) - d->topLine) * LineHeight(h);
}

// Brings the caret into view, then moves the system caret there. The scroll is worked out without
// focus too, so the view is right when focus comes.
void PlaceCaret(HWND h, EditData* d)
{
    RECT a = TextArea(h, d);
    int x = XOf(h, d, d->selEnd);
    int width = Width(a);
    int oldScroll = d->scroll, oldTop = d->topLine;
    // Past the right edge, the scroll leaves a third of the width free. With width 90, x 100 and
    // scroll 0 it becomes 40, and the caret lands at 60 rather than on the edge.
    if (x - d->scroll > width)
        d->scroll = x - width + width / 3;
    // The mirror case: x 50 with scroll 60 and width 90 gives scroll 20. Near the line's start the
    // max holds the scroll at 0.
    if (x - d->scroll < 0)
        d->scroll = std::max(0, x - width / 3);
    if (!(ControlStyle(h) & (ES_AUTOHSCROLL | ES_MULTILINE)))
        d->scroll = 0;
    if (Multi(h))
    {
        const int lh = std::max(1, LineHeight(h));
        // Only whole rows count, but at least one, so a control lower than a line still shows the
        // caret's line.
        const int rows = std::max(1, Height(a) / lh);
        const int line = LineOf(LineStarts(h, d), d->selEnd);
        if (line < d->topLine)
            d->topLine = line;
        if (line >= d->topLine + rows)
            d->topLine = line - rows + 1;
    }
    if (d->scroll != oldScroll || d->topLine != oldTop)
        InvalidateRect(h, nullptr, TRUE);
    // The system caret belongs to the window with the focus, so without it the position is left
    // alone.
    if (d->focus)
        SetCaretPos(a.left + x - d->scroll, YOf(h, d, d->selEnd));
}

/// The caret's height: a line of a multi-line control, else the text area.
int CaretHeight(HWND h, EditData* d)
{
    return Multi(h) ? LineHeight(h) : Height(TextArea(h, d));
}

void Paint(HWND h, HDC dc, EditData* d)
{
    RECT r;
    GetClientRect(h, &r);
    DWORD style = ControlStyle(h);
    bool readOnly = (style & ES_READONLY) != 0;
    bool disabled = (style & WS_DISABLED) != 0;
    HBRUSH bg = ControlColor(h, dc, (readOnly || disabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    RECT a = TextArea(h, d);
    std::string s = Shown(h, d);
    int x = a.left - d->scroll;
    int lo = std::min(d->selStart, d->selEnd), hi = std::max(d->selStart, d->selEnd);
    // An unfocused control hides its selection unless ES_NOHIDESEL is set.
    bool showSel = (d->focus || (style & ES_NOHIDESEL)) && lo != hi;
    int slo = ShownIndex(d, lo), shi = ShownIndex(d, hi);
    // Read after ControlColor has had the DC, so a text colour set there is the one used. A
    // disabled control is always grey.
    COLORREF text = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    HRGN clip = CreateRectRgn(a.left, a.top, a.right, a.bottom);
    // The text is clipped to the text area by ExtTextOut's rectangle.
    auto run = [&](int from, int to, bool selected)
    {
        if (to <= from)
            return;
        // Both edges are measured from the start of s, not from the run, so neighbouring runs meet
        // exactly.
        int x0 = x + TextWidth(h, s, from);
        int x1 = x + TextWidth(h, s, to);
        if (selected)
        {
            // FillRect knows nothing of the text area, so the highlight is cut to it by hand; a
            // selection may reach past either side when scrolled.
            RECT sr{std::max<LONG>(x0, a.left), a.top, std::min<LONG>(x1, a.right), a.bottom};
            FillRect(dc, &sr, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        else
            SetTextColor(dc, text);
        ExtTextOutA(dc, x0, a.top, ETO_CLIPPED, &a, s.c_str() + from, UINT(to - from), nullptr);
    };
    if (Multi(h))
    {
        // Line by line from the first shown; each run's offsets from its
        // line's start.
        const std::vector<int> starts = LineStarts(h, d);
        const int lh = std::max(1, LineHeight(h));
        // The lambda reads s and a by reference. The full text is set aside here so that s can
        // hold one line at a time.
        const std::string all = s;
        for (int line = d->topLine; line < int(starts.size()); ++line)
        {
            const int top = int(a.top) + (line - d->topLine) * lh;
            // A line that is only partly visible is still drawn; the first one wholly below ends
            // the loop.
            if (top >= a.bottom)
                break;
            const int from = starts[size_t(line)], to = LineEnd(d, starts, line);
            s = all.substr(size_t(from), size_t(to - from));
            RECT row{a.left, top, a.right, std::min<LONG>(top + lh, a.bottom)};
            // Makes the row the area that run clips to. The second swap at the end of the pass
            // must restore it, as the next row's top and the exit test use the full area.
            std::swap(a, row);
            // The selection in offsets of this line. A line at 10 to 15 with selection 12 to 30
            // gives 2 and 5; a line outside the selection gives two equal values and is drawn
            // plain.
            const int lo2 = std::clamp(slo - from, 0, to - from);
            const int hi2 = std::clamp(shi - from, 0, to - from);
            if (showSel && lo2 < hi2)
            {
                run(0, lo2, false);
                run(lo2, hi2, true);
                run(hi2, to - from, false);
            }
            else
                run(0, to - from, false);
            std::swap(a, row);
        }
    }
    else if (showSel)
    {
        run(0, slo, false);
        run(slo, shi, true);
        run(shi, int(s.size()), false);
    }
    else
        run(0, int(s.size()), false);
    DeleteObject(clip);
    SelectObject(dc, oldFont);
}

void Notify(HWND h, WORD code)
{
    NotifyParent(h, code);
}

// The caret is placed before UpdateWindow so that the repaint uses the new scroll. EN_UPDATE goes
// out before that repaint and EN_CHANGE after it.
void Changed(HWND h, EditData* d)
{
    d->modified = true;
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, EN_UPDATE);
    PlaceCaret(h, d);
    UpdateWindow(h);
    Notify(h, EN_CHANGE);
}

// Must run before the text is touched. Each call overwrites the last snapshot, which is what
// limits undo to one level.
void SaveUndo(EditData* d)
{
    d->undoText = d->text;
    d->undoSelStart = d->selStart;
    d->undoSelEnd = d->selEnd;
    d->canUndo = true;
}

/// Replaces the selection; false when nothing could be inserted.
bool Replace(HWND h, EditData* d, std::string with, bool undoable, bool notify = true)
{
    DWORD style = ControlStyle(h);
    // Single-line controls take the first line only.
    if (!(style & ES_MULTILINE))
    {
        // Inserting "ab\r\ncd" leaves "ab". Text that begins with a line break becomes empty and
        // then only removes the selection.
        size_t nl = with.find_first_of("\r\n");
        if (nl != std::string::npos)
            with.resize(nl);
    }
    if (style & ES_UPPERCASE)
        for (char& c : with)
            c = char(toupper((unsigned char)c));
    if (style & ES_LOWERCASE)
        for (char& c : with)
            c = char(tolower((unsigned char)c));
    int lo = std::min(d->selStart, d->selEnd), hi = std::max(d->selStart, d->selEnd);
    // The selection is about to go, so its bytes count as free: limit 10, size 9 and 4 selected
    // give 5. The result can be negative when the text is already over the limit.
    int room = d->limit - (int(d->text.size()) - (hi - lo));
    bool cut = false;
    if (int(with.size()) > room)
    {
        int keep = std::max(0, room);
        // with[keep] is the first byte to be dropped. If it continues a character, the cut would
        // split that character, so it moves back: "aé" with room for 2 keeps only "a". The index
        // is valid because with is longer than keep here.
        while (keep > 0 && (static_cast<unsigned char>(with[size_t(keep)]) & 0xC0) == 0x80)
            --keep;
        with.resize(size_t(keep));
        cut = true;
    }
    // Empty text over a selection is a deletion and goes on. With no selection there is nothing to
    // do, and returning before SaveUndo keeps the earlier snapshot.
    if (with.empty() && lo == hi)
    {
        if (cut)
            Notify(h, EN_MAXTEXT);
        return false;
    }
    if (undoable)
        SaveUndo(d);
    d->text.replace(size_t(lo), size_t(hi - lo), with);
    d->selStart = d->selEnd = lo + int(with.size());
    if (notify)
        Changed(h, d);
    if (cut)
        Notify(h, EN_MAXTEXT);
    return true;
}

// Masked text is never put on the clipboard, and OnCut makes the same test so that it does not
// delete what was not copied.
void Copy(HWND h, EditData* d)
{
    int lo = std::min(d->selStart, d->selEnd), hi = std::max(d->selStart, d->selEnd);
    if (lo == hi || d->password)
        return;
    std::string part = d->text.substr(size_t(lo), size_t(hi - lo));
    if (!OpenClipboard(h))
        return;
    EmptyClipboard();
    // CF_TEXT needs movable memory and a closing NUL, hence the extra byte. Once SetClipboardData
    // succeeds the system owns the block, so it is not freed here.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, part.size() + 1);
    if (mem)
    {
        auto* p = static_cast<char*>(GlobalLock(mem));
        std::memcpy(p, part.c_str(), part.size() + 1);
        GlobalUnlock(mem);
        SetClipboardData(CF_TEXT, mem);
    }
    CloseClipboard();
}

void Paste(HWND h, EditData* d)
{
    if (ControlStyle(h) & ES_READONLY)
        return;
    if (!OpenClipboard(h))
        return;
    std::string text;
    if (HANDLE mem = GetClipboardData(CF_TEXT))
    {
        auto* p = static_cast<const char*>(GlobalLock(mem));
        size_t n = GlobalSize(mem);
        if (p)
            text.assign(p, strnlen(p, n));
        GlobalUnlock(mem);
    }
    // Closed before Replace, whose notifications may lead the parent to use the clipboard itself.
    CloseClipboard();
    if (ControlStyle(h) & ES_NUMBER)
    {
        // One character that is not a digit refuses the whole paste: "12a" inserts nothing. Line
        // breaks count too, as this runs before Replace trims them.
        for (char c : text)
            if (c < '0' || c > '9')
            {
                MessageBeep(0);
                return;
            }
    }
    Replace(h, d, text, true);
}

// Takes anchor and caret, in that order, and keeps them even when the anchor is the larger. A
// negative start collapses the selection at the caret; a negative end means the end of the text.
void Select(HWND h, EditData* d, int start, int end)
{
    int n = int(d->text.size());
    if (start < 0)
    {
        start = end = n; // -1: no selection, caret at the end? Windows keeps the caret
        start = d->selEnd;
        end = d->selEnd;
    }
    start = std::clamp(start, 0, n);
    end = end < 0 ? n : std::clamp(end, 0, n);
    if (start != d->selStart || end != d->selEnd)
    {
        d->selStart = start;
        d->selEnd = end;
        InvalidateRect(h, nullptr, TRUE);
    }
    // Runs even if nothing changed, so a repeated selection still brings the caret back into view.
    PlaceCaret(h, d);
}

/// Moves the caret by a key, extending the selection with Shift.
void MoveCaret(HWND h, EditData* d, int to, bool extend)
{
    to = std::clamp(to, 0, int(d->text.size()));
    // With Shift the anchor stays put: anchor 5 and caret 8 moved to 3 selects 3 to 5, with the
    // caret at its left.
    int anchor = extend ? d->selStart : to;
    Select(h, d, anchor, to);
}

// Skips spaces, then the word before them: in "ab cd " index 6 goes to 3. Only the space separates
// words. Stepping by bytes cannot stop inside a UTF-8 character, since a space byte never occurs
// within one.
int WordLeft(const std::string& s, int i)
{
    while (i > 0 && s[size_t(i - 1)] == ' ')
        --i;
    while (i > 0 && s[size_t(i - 1)] != ' ')
        --i;
    return i;
}

// Skips the rest of the word and then the spaces after it, landing on the next word: in "ab  cd"
// index 0 goes to 4.
int WordRight(const std::string& s, int i)
{
    int n = int(s.size());
    while (i < n && s[size_t(i)] != ' ')
        ++i;
    while (i < n && s[size_t(i)] == ' ')
        ++i;
    return i;
}

LRESULT OnNcCreate(EditData* d, const CREATESTRUCTA* cs)
{
    // The name may be a resource ordinal instead of a pointer, and must not then be read as a
    // string.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        d->text = cs->lpszName;
    if (cs && (cs->style & ES_PASSWORD))
        d->password = '*';
    return TRUE;
}

/// A multiline edit that wants Return takes every key; any that wants it
/// takes Return from the dialog manager.
LRESULT DialogCode(HWND h, const MSG* msg)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if ((ControlStyle(h) & ES_MULTILINE) && (ControlStyle(h) & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
    // The dialog manager passes the key it is about to handle. Claiming it here keeps Return from
    // pressing the default button.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
        (ControlStyle(h) & ES_WANTRETURN))
        code |= DLGC_WANTMESSAGE;
    return code;
}

/// The caret made anew for the font and placed.
void ShowNewCaret(HWND h, EditData* d)
{
    // CreateCaret replaces any caret there was, so this also serves a font change. The new caret
    // starts hidden and is shown only once it is in place.
    CreateCaret(h, nullptr, 1, CaretHeight(h, d));
    PlaceCaret(h, d);
    ShowCaret(h);
}

LRESULT OnFocus(HWND h, EditData* d, bool gained)
{
    // Set before the caret is made, because PlaceCaret moves the system caret only while this is
    // true.
    d->focus = gained;
    if (gained)
        ShowNewCaret(h, d);
    else
    {
        HideCaret(h);
        DestroyCaret();
    }
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, gained ? EN_SETFOCUS : EN_KILLFOCUS);
    return 0;
}

LRESULT OnButtonDown(HWND h, EditData* d, WPARAM wp, LPARAM lp)
{
    // Focus comes first: gaining it can scroll the text, and IndexAt has to use the scroll as it
    // then stands.
    SetFocus(h);
    int i = IndexAt(h, d, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    MoveCaret(h, d, i, (wp & MK_SHIFT) != 0);
    // Keeps mouse moves coming while the drag is outside the window.
    SetCapture(h);
    d->tracking = true;
    return 0;
}

/// A double click selects the word under the mouse.
LRESULT OnDoubleClick(HWND h, EditData* d, LPARAM lp)
{
    int i = IndexAt(h, d, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    Select(h, d, WordLeft(d->text, i), WordRight(d->text, i));
    return 0;
}

LRESULT OnButtonUp(HWND h, EditData* d)
{
    if (d->tracking)
    {
        d->tracking = false;
        // Another window may have taken the capture since, and that one must not be released.
        if (GetCapture() == h)
            ReleaseCapture();
    }
    return 0;
}

/// Left or right: a selection collapses to its side, else the caret moves a
/// character (a word with Ctrl), extending the selection with Shift.
void Step(HWND h, EditData* d, bool right, bool shift, bool ctrl)
{
    if (!shift && d->selStart != d->selEnd)
    {
        const int side =
            right ? std::max(d->selStart, d->selEnd) : std::min(d->selStart, d->selEnd);
        MoveCaret(h, d, side, false);
        return;
    }
    const int to = right ? (ctrl ? WordRight(d->text, d->selEnd) : NextChar(d->text, d->selEnd))
                         : (ctrl ? WordLeft(d->text, d->selEnd) : PrevChar(d->text, d->selEnd));
    MoveCaret(h, d, to, shift);
}

/// Delete takes the selection or the character after the caret; with Shift
/// it cuts.
void DeleteForward(HWND h, EditData* d, bool shift)
{
    if (shift)
    {
        // Sent as a message instead of calling OnCut, so a subclassed window procedure sees it as
        // well. The clipboard keys do the same.
        SendMessageA(h, WM_CUT, 0, 0);
        return;
    }
    // Selects the next character and lets Replace remove it. At the end of the text the selection
    // stays empty and Replace does nothing.
    if (d->selStart == d->selEnd)
        d->selEnd = NextChar(d->text, d->selEnd);
    Replace(h, d, "", true);
}

LRESULT OnKeyDown(HWND h, EditData* d, WPARAM wp, LPARAM lp)
{
    // The high bit tells that the key is down, as of the message being handled.
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (wp)
    {
    case VK_LEFT:
    case VK_RIGHT:
        Step(h, d, wp == VK_RIGHT, shift, ctrl);
        return 0;
    case VK_HOME:
        MoveCaret(h, d, 0, shift);
        return 0;
    case VK_END:
        MoveCaret(h, d, int(d->text.size()), shift);
        return 0;
    case VK_DELETE:
        if (!(ControlStyle(h) & ES_READONLY))
            DeleteForward(h, d, shift);
        return 0;
    case VK_INSERT:
        if (ctrl)
            SendMessageA(h, WM_COPY, 0, 0);
        else if (shift)
            SendMessageA(h, WM_PASTE, 0, 0);
        return 0;
    default:
        return DefWindowProcA(h, WM_KEYDOWN, wp, lp);
    }
}

/// The message a control character stands for (Ctrl+C, Ctrl+V, Ctrl+X,
/// Ctrl+Z); 0 for any other.
UINT ClipboardMessageOf(UINT c)
{
    switch (c)
    {
    // Ctrl with a letter arrives as its place in the alphabet: C is 3, V 22, X 24 and Z 26.
    case 3:
        return WM_COPY;
    case 22:
        return WM_PASTE;
    case 24:
        return WM_CUT;
    case 26:
        return WM_UNDO;
    default:
        return 0;
    }
}

/// Backspace takes the selection or the character before the caret.
void DeleteBackward(HWND h, EditData* d)
{
    if (d->selStart == d->selEnd)
    {
        if (d->selEnd == 0)
            return;
        // Moves the anchor, not the caret, so undo brings the character back selected with the
        // caret behind it.
        d->selStart = PrevChar(d->text, d->selEnd);
    }
    Replace(h, d, "", true);
}

/// A typed character as UTF-8.
std::string Utf8Of(UINT c)
{
    // Lead bits, then six bits per further byte: E9 becomes C3 A9, and 20AC becomes E2 82 AC.
    std::string s;
    if (c < 0x80)
        s += char(c);
    else if (c < 0x800)
        s += char(0xC0 | (c >> 6)), s += char(0x80 | (c & 0x3F));
    else
        s += char(0xE0 | (c >> 12)), s += char(0x80 | ((c >> 6) & 0x3F)),
            s += char(0x80 | (c & 0x3F));
    return s;
}

LRESULT OnChar(HWND h, EditData* d, UINT c)
{
    bool readOnly = (ControlStyle(h) & ES_READONLY) != 0;
    // The control characters with a meaning are picked out first, since the test for c < 32
    // further down drops the rest.
    if (c == 1) // Ctrl+A
    {
        Select(h, d, 0, -1);
        return 0;
    }
    if (UINT m = ClipboardMessageOf(c))
    {
        SendMessageA(h, m, 0, 0);
        return 0;
    }
    if (c == 8)
    {
        if (!readOnly)
            DeleteBackward(h, d);
        return 0;
    }
    if (c == '\r' && (ControlStyle(h) & ES_MULTILINE))
    {
        // A line break.
        if (!readOnly)
            Replace(h, d, "\r\n", true);
        return 0;
    }
    if (readOnly || c < 32 || c == 127)
        return 0;
    if ((ControlStyle(h) & ES_NUMBER) && (c < '0' || c > '9'))
    {
        MessageBeep(0);
        return 0;
    }
    Replace(h, d, Utf8Of(c), true);
    return 0;
}

LRESULT OnCut(HWND h, EditData* d)
{
    if (ControlStyle(h) & ES_READONLY)
        return 0;
    Copy(h, d);
    if (d->selStart != d->selEnd && !d->password)
        Replace(h, d, "", true);
    return 0;
}

/// Undo selects what came back, as Windows does; undo again redoes.
LRESULT OnUndo(HWND h, EditData* d)
{
    if (!d->canUndo)
        return FALSE;
    // Swapping leaves the state from before the undo in the snapshot, and canUndo stays set, so
    // the next undo goes forward again.
    std::swap(d->text, d->undoText);
    std::swap(d->selStart, d->undoSelStart);
    std::swap(d->selEnd, d->undoSelEnd);
    Changed(h, d);
    return TRUE;
}

LRESULT OnSetText(HWND h, EditData* d, const char* text)
{
    // Bypasses Replace, so neither the limit nor the case styles apply. The old snapshot belongs
    // to other text and is dropped.
    d->text = text ? text : "";
    if (!(ControlStyle(h) & ES_MULTILINE))
    {
        size_t nl = d->text.find_first_of("\r\n");
        if (nl != std::string::npos)
            d->text.resize(nl);
    }
    // Must come before PlaceCaret: the old offsets may lie beyond the new text. With the caret at
    // 0, PlaceCaret also brings topLine back to the first line.
    d->selStart = d->selEnd = 0;
    d->scroll = 0;
    d->canUndo = false;
    d->modified = false;
    InvalidateRect(h, nullptr, TRUE);
    PlaceCaret(h, d);
    Notify(h, EN_UPDATE);
    Notify(h, EN_CHANGE);
    return TRUE;
}

LRESULT OnGetText(EditData* d, WPARAM size, char* into)
{
    if (!into || size == 0)
        return 0;
    // The size includes the NUL: 4 with "hello" copies "hel" and returns 3.
    size_t n = std::min(d->text.size(), size_t(size) - 1);
    std::memcpy(into, d->text.data(), n);
    into[n] = 0;
    return LRESULT(n);
}

LRESULT OnGetSel(EditData* d, DWORD* start, DWORD* end)
{
    int lo = std::min(d->selStart, d->selEnd), hi = std::max(d->selStart, d->selEnd);
    if (start)
        *start = DWORD(lo);
    if (end)
        *end = DWORD(hi);
    // The packed result has 16 bits for each end, so larger positions come whole only through the
    // pointers. Both forms give low then high, without telling where the caret is.
    return MAKELRESULT(WORD(lo), WORD(hi));
}

/// The anchor is the first value, the caret the second; -1 first keeps the
/// caret and drops the selection, a negative second means the end.
LRESULT OnSetSel(HWND h, EditData* d, int a, int b)
{
    if (a == -1)
    {
        Select(h, d, d->selEnd, d->selEnd);
        return 0;
    }
    int n = int(d->text.size());
    if (b < 0)
        b = n;
    Select(h, d, std::clamp(a, 0, n), std::clamp(b, 0, n));
    return 0;
}

LRESULT OnSetReadOnly(HWND h, bool on)
{
    DWORD s = ControlStyle(h);
    // The editing handlers read the style anew each time, so the change works at once; the repaint
    // is for the background, which differs when read-only.
    SetWindowLongA(h, GWL_STYLE, LONG(on ? (s | ES_READONLY) : (s & ~DWORD(ES_READONLY))));
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

LRESULT OnSetMargins(HWND h, EditData* d, WPARAM which, LPARAM lp)
{
    // Bit 1 selects the left margin in the low word, bit 2 the right one in the high word; a
    // margin whose bit is clear keeps its value.
    if (which & 1)
        d->leftMargin = LOWORD(lp);
    if (which & 2)
        d->rightMargin = HIWORD(lp);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

/// A character position of a line message: -1 means the caret's.
int PositionOf(const EditData* d, WPARAM wp)
{
    // The clamp keeps the result inside the text, so the line looked up from it exists.
    return std::clamp(int(wp) == -1 ? d->selEnd : int(wp), 0, int(d->text.size()));
}

LRESULT OnLineIndex(HWND h, EditData* d, WPARAM wp)
{
    const std::vector<int> starts = LineStarts(h, d);
    const int line = int(wp) == -1 ? LineOf(starts, d->selEnd) : int(wp);
    return line >= 0 && line < int(starts.size()) ? starts[size_t(line)] : -1;
}

LRESULT OnLineLength(HWND h, EditData* d, WPARAM wp)
{
    const std::vector<int> starts = LineStarts(h, d);
    const int line = LineOf(starts, PositionOf(d, wp));
    return LineEnd(d, starts, line) - starts[size_t(line)];
}

/// EM_GETLINE: the buffer's first word holds its size; no NUL is added.
LRESULT OnGetLine(HWND h, EditData* d, WPARAM wp, char* into)
{
    if (!into)
        return 0;
    // Read before the copy, which overwrites this word with text.
    WORD size = *reinterpret_cast<WORD*>(into);
    const std::vector<int> starts = LineStarts(h, d);
    const int line = Multi(h) ? int(wp) : 0;
    if (line < 0 || line >= int(starts.size()))
        return 0;
    const int from = starts[size_t(line)];
    size_t n = std::min<size_t>(size, size_t(LineEnd(d, starts, line) - from));
    std::memcpy(into, d->text.data() + from, n);
    return LRESULT(n);
}

LRESULT OnPosFromChar(HWND h, EditData* d, WPARAM wp)
{
    RECT a = TextArea(h, d);
    int i = std::clamp(int(wp), 0, int(d->text.size()));
    // Text scrolled off to the left or above gives negative values, so the two words have to be
    // read as signed.
    return MAKELRESULT(WORD(a.left + XOf(h, d, i) - d->scroll), WORD(YOf(h, d, i)));
}

LRESULT OnSetFont(HWND h, EditData* d, WPARAM wp, LPARAM lp)
{
    // The default handling comes first, so that the caret below is sized for the new font.
    DefWindowProcA(h, WM_SETFONT, wp, lp);
    if (d->focus)
        ShowNewCaret(h, d);
    if (lp)
        InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT Route(HWND h, EditData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_NCCREATE:
        return OnNcCreate(d, reinterpret_cast<CREATESTRUCTA*>(lp));
    case WM_GETDLGCODE:
        return DialogCode(h, reinterpret_cast<MSG*>(lp));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnFocus(h, d, m == WM_SETFOCUS);
    case WM_LBUTTONDOWN:
        return OnButtonDown(h, d, wp, lp);
    case WM_LBUTTONDBLCLK:
        return OnDoubleClick(h, d, lp);
    case WM_MOUSEMOVE:
        // Capture can be lost without a button up, so the flag alone does not prove that a drag is
        // going on.
        if (d->tracking && GetCapture() == h)
            MoveCaret(h, d, IndexAt(h, d, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), true);
        return 0;
    case WM_LBUTTONUP:
        return OnButtonUp(h, d);
    case WM_KEYDOWN:
        return OnKeyDown(h, d, wp, lp);
    case WM_CHAR:
        return OnChar(h, d, UINT(wp));
    case WM_CUT:
        return OnCut(h, d);
    case WM_COPY:
        Copy(h, d);
        return 0;
    case WM_PASTE:
        Paste(h, d);
        return 0;
    case WM_CLEAR:
        if (!(ControlStyle(h) & ES_READONLY) && d->selStart != d->selEnd)
            Replace(h, d, "", true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return OnUndo(h, d);
    case EM_CANUNDO:
        return d->canUndo;
    case EM_EMPTYUNDOBUFFER:
        d->canUndo = false;
        d->undoText.clear();
        return 0;
    case WM_SETTEXT:
        return OnSetText(h, d, reinterpret_cast<const char*>(lp));
    case WM_GETTEXT:
        return OnGetText(d, wp, reinterpret_cast<char*>(lp));
    case WM_GETTEXTLENGTH:
        return LRESULT(d->text.size());
    case EM_GETSEL:
        return OnGetSel(d, reinterpret_cast<DWORD*>(wp), reinterpret_cast<DWORD*>(lp));
    case EM_SETSEL:
        return OnSetSel(h, d, int(wp), int(lp));
    case EM_REPLACESEL:
        Replace(h, d, lp ? reinterpret_cast<const char*>(lp) : "", wp != 0);
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. The min comes before the cast, so a huge value cannot
        // turn negative as an int.
        d->limit = wp == 0 ? 0x7FFFFFFE : int(std::min<WPARAM>(wp, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return d->limit;
    case EM_GETMODIFY:
        return d->modified;
    case EM_SETMODIFY:
        d->modified = wp != 0;
        return 0;
    case EM_SETREADONLY:
        return OnSetReadOnly(h, wp != 0);
    case EM_SETPASSWORDCHAR:
        d->password = char(wp);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(d->password);
    case EM_SETMARGINS:
        return OnSetMargins(h, d, wp, lp);
    case EM_GETLINECOUNT:
        return 1 + LRESULT(std::count(d->text.begin(), d->text.end(), '\n'));
    case EM_LINEINDEX:
        return OnLineIndex(h, d, wp);
    case EM_LINELENGTH:
        return OnLineLength(h, d, wp);
    case EM_LINEFROMCHAR:
        return LineOf(LineStarts(h, d), PositionOf(d, wp));
    case EM_GETFIRSTVISIBLELINE:
        return Multi(h) ? d->topLine : 0;
    case EM_GETLINE:
        return OnGetLine(h, d, wp, reinterpret_cast<char*>(lp));
    case EM_SCROLLCARET:
        PlaceCaret(h, d);
        return TRUE;
    case EM_POSFROMCHAR:
        return OnPosFromChar(h, d, wp);
    case EM_CHARFROMPOS:
        return IndexAt(h, d, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    case EM_GETRECT:
        if (lp)
            *reinterpret_cast<RECT*>(lp) = TextArea(h, d);
        return 0;
    case WM_SETFONT:
        return OnSetFont(h, d, wp, lp);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETCURSOR:
        // The low word is the hit-test code; outside the client area the default cursor handling
        // stays in charge.
        if (LOWORD(lp) != HTCLIENT)
            return DefWindowProcA(h, m, wp, lp);
        SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
        return TRUE;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// Passed to ControlProc as a template argument, so it has to be a compile-time constant.
constexpr ControlFront<EditData> kEdit{.paint = Paint, .route = Route};

struct Registrar
{
    Registrar()
    {
        // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and word selection would
        // never run.
        RegisterSystemClass(WC_EDIT, ControlProc<EditData, kEdit>, CS_DBLCLKS | CS_PARENTDC, 0,
                            LoadCursorA(nullptr, IDC_IBEAM), nullptr);
    }
};
} // namespace edit
} // namespace

void RegisterEditClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The constructor does the registering; the temporary itself is not kept.
    edit::Registrar();
}
} // namespace mrv
