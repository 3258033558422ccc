// The tool-bar control ("ToolbarWindow32"): buttons laid out left to right
// in rows (TBSTATE_WRAP ends a row; a wrapping separator adds its width as
// the gap between rows), with images from the normal, hot and disabled
// lists and texts below the image or beside it (TBSTYLE_LIST).
#include "platform/src/control_front.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace mrv
{
namespace
{
namespace toolbar
{
// One entry of the bar, a real button or a separator. The program supplies the other fields
// through messages, while `rect` is the result of Layout and goes stale whenever a field that
// affects widths changes without a Relayout.
struct Button
{
    // An index into the image lists, where a negative value draws no image. For a separator the
    // same field holds its width in pixels instead, see SepWidth.
    int image = 0;
    int id = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;
    INT_PTR string = -1; // index into the texts, or -1
    std::string ownText; // a text given with the button itself
    bool hasOwnText = false;
    WORD cx = 0; // fixed width (TBIF_SIZE), 0: by the layout
    // In client coordinates and written by Layout alone; empty while the button is hidden.
    // Painting, hit testing, MaxSize and the tips all read it.
    RECT rect{};
};

// Identifies the bar's timer in WM_TIMER; OnTimer hands other ids to the default procedure.
constexpr UINT_PTR kHotTimer = 5;

// The state kept per tool-bar window. `hot` and `pressed` are positions in `buttons`, not command
// ids, so code that removes or moves buttons has to correct or reset them.
struct BarData : ControlData
{
    std::vector<Button> buttons;
    // Texts are appended and not removed one by one, so the indices held in Button::string keep
    // naming the same text.
    std::vector<std::string> texts;
    SIZE bitmap{16, 15};
    SIZE button{24, 22};
    HIMAGELIST lists[3] = {nullptr, nullptr, nullptr}; // normal, hot, disabled
    // True while lists[0] is the list that AddBitmap created. It decides whether the bar may
    // destroy that list; lists handed in by the program stay the program's.
    bool ownsNormal = false;
    // Set by TB_SETPARENT; null means that the parent window gets the messages.
    HWND notify = nullptr;
    HWND tips = nullptr;
    int indent = 0;
    DWORD exStyle = 0;
    int hot = -1;
    // The button the mouse is holding down, from the press to the release or loss of capture. It
    // is separate from TBSTATE_PRESSED, which the program sets.
    int pressed = -1;
    bool pressInside = false;
    // Zero means no bound on that side.
    int minWidth = 0, maxWidth = 0;
    // Zero or less turns the texts off. Larger values all act like 1, as Paint draws with
    // DT_SINGLELINE.
    int maxTextRows = 1;
};

BarData* DataOf(HWND h)
{
    return ControlDataOf<BarData>(h);
}

HWND NotifyWindow(HWND h, BarData* d)
{
    return d->notify ? d->notify : GetParent(h);
}

// Fills in the common header and returns the receiver's answer, or 0 without a receiver. For a
// larger record such as NMTOOLBARA, `hdr` must be its first member, because the receiver casts
// this address back to the whole record.
LRESULT Notify(HWND h, BarData* d, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = h;
    hdr->idFrom = UINT_PTR(GetDlgCtrlID(h));
    hdr->code = code;
    HWND to = NotifyWindow(h, d);
    return to ? SendMessageA(to, WM_NOTIFY, hdr->idFrom, LPARAM(hdr)) : 0;
}

bool IsSep(const Button& b)
{
    return (b.style & TBSTYLE_SEP) != 0;
}

// A separator with image 12 is 12 pixels wide; with 0 or a negative value it gets 8.
int SepWidth(const Button& b)
{
    return b.image > 0 ? b.image : 8;
}

// A button's own text wins over its index. An index beyond the list yields an empty string, so a
// button may name a text that is added later; OnAddStrings then lays the bar out again.
std::string TextOf(BarData* d, const Button& b)
{
    if (b.hasOwnText)
        return b.ownText;
    if (b.string >= 0 && b.string < INT_PTR(d->texts.size()))
        return d->texts[size_t(b.string)];
    return std::string();
}

// Hidden buttons count too, so hiding the one button with a text leaves the row height as it was.
bool AnyText(BarData* d)
{
    for (const Button& b : d->buttons)
        if (!IsSep(b) && !TextOf(d, b).empty())
            return true;
    return false;
}

// The texts can be switched off for the whole bar by maxTextRows. TBSTYLE_EX_MIXEDBUTTONS matters
// on a list bar alone, where a button then needs BTNS_SHOWTEXT to show its text.
bool ShowsText(HWND h, BarData* d, const Button& b)
{
    if (TextOf(d, b).empty() || d->maxTextRows <= 0)
        return false;
    if ((ControlStyle(h) & TBSTYLE_LIST) && (d->exStyle & TBSTYLE_EX_MIXEDBUTTONS))
        return (b.style & BTNS_SHOWTEXT) != 0;
    return true;
}

bool Divider(HWND h)
{
    return !(ControlStyle(h) & CCS_NODIVIDER);
}

/// Height and common width of the buttons.
SIZE ButtonSize(HWND h, BarData* d)
{
    // The size set by the program is the starting point, and texts can only enlarge it.
    SIZE s = d->button;
    bool list = (ControlStyle(h) & TBSTYLE_LIST) != 0;
    if (AnyText(d) && d->maxTextRows > 0)
    {
        int th = TextHeight(h);
        int widest = 0;
        for (const Button& b : d->buttons)
            if (!IsSep(b) && ShowsText(h, d, b))
                widest = std::max(widest, TextWidth(h, TextOf(d, b)));
        // Image and text stand side by side, so the taller one counts: a 15 pixel bitmap and a 13
        // pixel text need 15 + 7 = 22. The width is left alone here because WidthOf measures list
        // buttons one by one.
        if (list)
            s.cy = std::max(s.cy, LONG(std::max(int(d->bitmap.cy), th) + 7));
        else
        {
            // Image and text are stacked, so their heights add up: 15 + 13 + 9 = 37. The widest
            // text sets the common width for the whole bar, for example 40 + 8 = 48.
            s.cy = std::max(s.cy, LONG(d->bitmap.cy + th + 9));
            s.cx = std::max(s.cx, LONG(widest + 8));
        }
    }
    if (d->minWidth > 0)
        s.cx = std::max(s.cx, LONG(d->minWidth));
    // Applied after the minimum, so the maximum wins when the two conflict. It still leaves room
    // for the image: with a 16 pixel bitmap a maximum of 10 becomes 23.
    if (d->maxWidth > 0)
        s.cx = std::min(s.cx, LONG(std::max(d->maxWidth, int(d->bitmap.cx) + 7)));
    return s;
}

// The width of one button in its row. Separators and fixed widths are settled first and skip the
// rest, so a fixed width must already include room for a drop-down arrow. `common` is the result
// of ButtonSize, passed in so that loops over the buttons do not measure all texts again for each
// one.
int WidthOf(HWND h, BarData* d, const Button& b, SIZE common)
{
    if (IsSep(b))
        return SepWidth(b);
    if (b.cx)
        return b.cx;
    int w = common.cx;
    bool list = (ControlStyle(h) & TBSTYLE_LIST) != 0;
    if (list || (b.style & TBSTYLE_AUTOSIZE))
    {
        // Image and margin, plus the text if it shows. On a list bar a 16 pixel image with a 30
        // pixel text gives 16 + 7 + 30 + 4 = 57.
        w = d->bitmap.cx + 7;
        if (ShowsText(h, d, b))
            w += TextWidth(h, TextOf(d, b)) + (list ? 4 : 0);
        // An autosized button with the text below does not get narrower than its neighbours, while
        // a list button may shrink to its image and margin.
        w = std::max(w, list ? int(d->bitmap.cx) + 7 : int(common.cx));
    }
    // Room for the separate arrow. OnDropDownArrow tests the same 12 pixels and Paint shifts the
    // image by half of them, so the three have to change together.
    if ((b.style & TBSTYLE_DROPDOWN) && (d->exStyle & TBSTYLE_EX_DRAWDDARROWS))
        w += 12;
    return w;
}

// Rebuilds the tips' tools from the current buttons. The tips keep their own copy of ids and
// rectangles, so this has to run after each layout and after a change of command id.
void UpdateTips(HWND h, BarData* d)
{
    if (!d->tips)
        return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // Deleting tool 0 moves the next one into its place, so asking for index 0 until it fails
    // empties the list.
    while (SendMessageA(d->tips, TTM_ENUMTOOLSA, 0, LPARAM(&ti)))
        SendMessageA(d->tips, TTM_DELTOOLA, 0, LPARAM(&ti));
    for (const Button& b : d->buttons)
    {
        if (IsSep(b) || (b.state & TBSTATE_HIDDEN))
            continue;
        TOOLINFOA add{};
        add.cbSize = sizeof add;
        add.hwnd = h;
        add.uId = UINT_PTR(b.id);
        add.rect = b.rect;
        // The text is not stored; the tips ask the bar for it when needed, and OnNotify passes the
        // question on.
        add.lpszText = LPSTR_TEXTCALLBACK;
        SendMessageA(d->tips, TTM_ADDTOOLA, 0, LPARAM(&add));
    }
}

/// Sets the wrap flags for a width (TBSTYLE_WRAPABLE).
void Wrap(HWND h, BarData* d, int width, SIZE common)
{
    // `width` is measured from the left edge and so includes the indent. With indent 0, width 50
    // and three buttons of 24, the third would end at 72, so the second gets TBSTATE_WRAP and the
    // third starts a new row.
    int x = d->indent;
    for (size_t i = 0; i < d->buttons.size(); ++i)
    {
        Button& b = d->buttons[i];
        // Old flags go first, hidden buttons included, so wraps set by the program or by an
        // earlier width do not survive.
        b.state &= ~TBSTATE_WRAP;
        if (b.state & TBSTATE_HIDDEN)
            continue;
        int w = WidthOf(h, d, b, common);
        // The test on `x` keeps a button that is wider than the whole bar from wrapping when it
        // already stands first in its row.
        if (x + w > width && x > d->indent && i > 0)
        {
            // Wrap after the previous visible button.
            for (size_t k = i; k-- > 0;)
                if (!(d->buttons[k].state & TBSTATE_HIDDEN))
                {
                    d->buttons[k].state |= TBSTATE_WRAP;
                    break;
                }
            x = d->indent;
        }
        x += w;
    }
}

// Turns styles, sizes and wrap flags into button rectangles. It does not repaint; Relayout adds
// that.
void Layout(HWND h, BarData* d)
{
    SIZE common = ButtonSize(h, d);
    if (ControlStyle(h) & TBSTYLE_WRAPABLE)
    {
        RECT c;
        GetClientRect(h, &c);
        // At width 0 each visible button after the first would be given a row of its own, so the
        // old flags are kept until the bar has a width.
        if (Width(c) > 0)
            Wrap(h, d, Width(c), common);
    }
    int x = d->indent;
    // The divider line takes the top two pixels.
    int y = Divider(h) ? 2 : 0;
    for (Button& b : d->buttons)
    {
        if (b.state & TBSTATE_HIDDEN)
        {
            // A hidden button takes no space, and its wrap flag does not end a row.
            b.rect = RECT{};
            continue;
        }
        int w = WidthOf(h, d, b, common);
        b.rect = RECT{x, y, x + w, y + common.cy};
        x += w;
        if (b.state & TBSTATE_WRAP)
        {
            x = d->indent;
            // With a divider, rows of 22 and a wrapping separator of 8, the second row starts at 2
            // + 22 + 8 = 32.
            y += common.cy + (IsSep(b) ? SepWidth(b) : 0);
        }
    }
    // The tips must get the new rectangles, or they would answer for the old places.
    UpdateTips(h, d);
}

// The right and bottom edges of the visible buttons as last laid out, measured from the client
// origin, so the indent and the divider are included. Without visible buttons it is 0 by 0.
SIZE MaxSize(HWND h, BarData* d)
{
    SIZE s{0, 0};
    for (const Button& b : d->buttons)
        if (!(b.state & TBSTATE_HIDDEN))
        {
            s.cx = std::max(s.cx, b.rect.right);
            s.cy = std::max(s.cy, b.rect.bottom);
        }
    (void)h;
    return s;
}

// The usual last step of a handler that changed something affecting sizes or places. It also
// serves as the font hook in `kToolBar`, since text widths and heights follow the font.
void Relayout(HWND h, BarData* d)
{
    Layout(h, d);
    InvalidateRect(h, nullptr, TRUE);
}

// The first match wins when several buttons share an id. Separators are searched as well.
int IndexOfId(BarData* d, int id)
{
    for (size_t i = 0; i < d->buttons.size(); ++i)
        if (d->buttons[i].id == id)
            return int(i);
    return -1;
}

// Zero or more is a button; callers treat a negative result as nothing to press. A separator at
// index 3 gives -4. PtInRect leaves out the right and bottom edges, so touching buttons never
// share a pixel.
int HitTest(BarData* d, POINT p)
{
    for (size_t i = 0; i < d->buttons.size(); ++i)
    {
        const Button& b = d->buttons[i];
        if (!(b.state & TBSTATE_HIDDEN) && PtInRect(&b.rect, p))
            return IsSep(b) ? -1 - int(i) : int(i);
    }
    return -1;
}

// Draws an image as a grey embossed shape, for bars without a disabled list. It renders the mask
// and the colours into two bitmaps of its own, then sets the pixels of the shape one by one.
void DrawDisabledImage(HDC dc, HIMAGELIST list, int index, int x, int y)
{
    int cx = 0, cy = 0;
    if (!ImageList_GetIconSize(list, &cx, &cy))
        return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cx;
    // A negative height stores the rows from the top down. With 32 bits a pixel there is no
    // padding, so pixel (i, j) is found at j * cx + i.
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP mask = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!mask)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, mask);
    // In the mask, opaque pixels come out black and transparent ones white.
    ImageList_Draw(list, index, mem, 0, 0, ILD_MASK);
    SelectObject(mem, old);
    DeleteDC(mem);
    // Opaque pixels that are not light become the embossed shape.
    HDC src = CreateCompatibleDC(dc);
    HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    old = SelectObject(src, colour);
    RECT all{0, 0, cx, cy};
    // On white ground the transparent parts count as light in the test below.
    FillRect(src, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(list, index, src, 0, 0, ILD_TRANSPARENT);
    const auto* m = static_cast<const uint32_t*>(bits);
    COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW);
    // The highlight goes first, one pixel right and down, and the shadow follows at the true
    // place. In the other order the highlight would cover parts of the shape.
    for (int pass = 0; pass < 2; ++pass)
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i)
            {
                if ((m[size_t(j) * size_t(cx) + size_t(i)] & 0xFFFFFF) != 0)
                    continue;
                COLORREF c = GetPixel(src, i, j);
                // The limit is 576: a grey of 192, 192, 192 reaches it and is left out, while 128,
                // 128, 128 adds up to 384 and is drawn.
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 0xC0)
                    continue;
                if (pass == 0)
                    SetPixelV(dc, x + i + 1, y + j + 1, hi);
                else
                    SetPixelV(dc, x + i, y + j, sh);
            }
    // A bitmap has to be out of its device context before it can be deleted.
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(colour);
    DeleteObject(mask);
}

// The dither for checked and indeterminate buttons: pixels alternate between face and highlight
// colour. The parity uses device context coordinates rather than the rectangle's own, so
// neighbouring areas continue one pattern.
void FillChecked(HDC dc, const RECT& r)
{
    COLORREF a = GetSysColor(COLOR_BTNFACE), b = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            SetPixelV(dc, x, y, ((x + y) & 1) ? a : b);
}

// Draws from the rectangles of the last Layout and measures nothing anew except whether a text
// shows. Within a button the order is dither, edge, image, text, arrow, as later parts lie on top
// of earlier ones.
void Paint(HWND h, HDC dc, BarData* d)
{
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    DWORD style = ControlStyle(h);
    bool flat = (style & TBSTYLE_FLAT) != 0;
    bool list = (style & TBSTYLE_LIST) != 0;
    if (Divider(h))
    {
        RECT line{c.left, c.top, c.right, c.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    }
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < d->buttons.size(); ++i)
    {
        const Button& b = d->buttons[i];
        if (b.state & TBSTATE_HIDDEN)
            continue;
        RECT r = b.rect;
        if (IsSep(b))
        {
            // On a bar that is not flat a separator is an empty gap, and a wrapping one merely
            // spaces the rows.
            if (flat && !(b.state & TBSTATE_WRAP))
            {
                int mx = (r.left + r.right) / 2 - 1;
                RECT e{mx, r.top + 1, mx + 2, r.bottom - 1};
                DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
            }
            continue;
        }
        bool enabled = (b.state & TBSTATE_ENABLED) != 0;
        // Two sources: the program's state bit, or a mouse press whose pointer is still on the
        // button. Dragging off the button therefore shows it raised again before the release.
        bool down = (b.state & TBSTATE_PRESSED) || (int(i) == d->pressed && d->pressInside);
        bool checked = (b.state & TBSTATE_CHECKED) != 0;
        bool hot = int(i) == d->hot && enabled;
        if (checked && !down)
        {
            // One pixel smaller on each side, to stay inside the edge drawn below.
            RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FillChecked(dc, in);
        }
        if (b.state & TBSTATE_INDETERMINATE)
            FillChecked(dc, r);
        if (down || checked)
            DrawEdge(dc, &r, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
        else if (!flat)
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
        else if (hot)
            DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        // Image, text and arrow move one pixel right and down together, which makes the button
        // look pushed in.
        int shift = (down || checked) ? 1 : 0;
        bool text = ShowsText(h, d, b);
        // Centred unless the text stands beside it: a 16 pixel image in a 24 pixel button starts 4
        // pixels in.
        int ix = list ? r.left + 3 : (r.left + r.right - d->bitmap.cx) / 2;
        int iy = list || !text ? (r.top + r.bottom - d->bitmap.cy) / 2 : r.top + 3;
        // Half of the 12 pixel arrow strip, so the image is centred in what remains.
        if ((b.style & TBSTYLE_DROPDOWN) && (d->exStyle & TBSTYLE_EX_DRAWDDARROWS) && !list)
            ix -= 6;
        ix += shift;
        iy += shift;
        // The normal list is the fallback for both special lists. `hot` already implies enabled,
        // so the two cases cannot both apply.
        HIMAGELIST il = d->lists[0];
        if (!enabled && d->lists[2])
            il = d->lists[2];
        else if (hot && d->lists[1])
            il = d->lists[1];
        // An index outside the chosen list draws nothing. The check uses that list, since the
        // three may hold different numbers of images.
        if (b.image >= 0 && il && b.image < ImageList_GetImageCount(il))
        {
            // Only the normal images need the embossed look made for them; a disabled list already
            // holds finished pictures.
            if (!enabled && il == d->lists[0])
                DrawDisabledImage(dc, il, b.image, ix, iy);
            else
                ImageList_Draw(il, b.image, dc, ix, iy, ILD_TRANSPARENT);
        }
        if (text)
        {
            std::string s = TextOf(d, b);
            // `ix` and `iy` already include the shift, so it is added to the other sides alone.
            RECT tr =
                list ? RECT{ix + d->bitmap.cx + 2, r.top + shift, r.right - 2, r.bottom + shift}
                     : RECT{r.left + 2 + shift, iy + d->bitmap.cy + 1, r.right - 2 + shift,
                            r.bottom - 2 + shift};
            UINT fmt = DT_SINGLELINE | DT_END_ELLIPSIS |
                       (list ? DT_LEFT | DT_VCENTER : DT_CENTER | DT_TOP) |
                       ((b.style & TBSTYLE_NOPREFIX) ? DT_NOPREFIX : 0);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            if (enabled)
                DrawTextA(dc, s.c_str(), int(s.size()), &tr, fmt);
            else
                MrvDrawDisabledText(dc, s.c_str(), int(s.size()), &tr, fmt);
        }
        if ((b.style & TBSTYLE_DROPDOWN) && (d->exStyle & TBSTYLE_EX_DRAWDDARROWS))
        {
            // A small triangle pointing down, made of rows of 5, 3 and 1 pixels, within the 12
            // pixel strip at the right.
            int ax = r.right - 9 + shift, ay = (r.top + r.bottom) / 2 - 1 + shift;
            for (int k = 0; k < 3; ++k)
            {
                RECT a{ax + k, ay + k, ax + 5 - k, ay + k + 1};
                FillRect(dc, &a, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            }
        }
    }
    SelectObject(dc, oldFont);
}

// Changes the lit button and keeps the timer in step: it runs while a button is lit, so that
// OnTimer can notice the mouse leaving, and stops when none is. Callers can repeat the same index
// freely, as that returns at once without a repaint.
void SetHot(HWND h, BarData* d, int index)
{
    if (d->hot == index)
        return;
    d->hot = index;
    InvalidateRect(h, nullptr, TRUE);
    if (index >= 0)
        SetTimer(h, kHotTimer, 100, nullptr);
    else
        KillTimer(h, kHotTimer);
}

// Updates the check state of a button and reports its command. It fetches the data itself and
// checks the index again, because releasing the capture in OnButtonUp sends messages before this
// runs.
void Click(HWND h, int index)
{
    BarData* d = DataOf(h);
    if (!d || index < 0 || index >= int(d->buttons.size()))
        return;
    Button& b = d->buttons[size_t(index)];
    if (b.style & TBSTYLE_CHECK)
    {
        if ((b.style & TBSTYLE_GROUP) == TBSTYLE_GROUP)
        {
            // A check group: the neighbours of the group lose their check.
            int lo = index, hi = index;
            // The group is the unbroken run of TBSTYLE_CHECKGROUP buttons around the clicked one,
            // and a separator ends it. With a group at 2 to 4 and a click on 3, all three are
            // cleared and 3 is set, so a click on the checked button leaves it checked.
            while (lo > 0 &&
                   (d->buttons[size_t(lo - 1)].style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
                --lo;
            while (hi + 1 < int(d->buttons.size()) &&
                   (d->buttons[size_t(hi + 1)].style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
                ++hi;
            for (int k = lo; k <= hi; ++k)
                d->buttons[size_t(k)].state &= ~TBSTATE_CHECKED;
            d->buttons[size_t(index)].state |= TBSTATE_CHECKED;
        }
        else
            b.state ^= TBSTATE_CHECKED;
    }
    // Everything needed is read before the message goes out: the receiver may change the buttons
    // or destroy the bar, so nothing is touched afterwards.
    int id = d->buttons[size_t(index)].id;
    InvalidateRect(h, nullptr, TRUE);
    HWND to = NotifyWindow(h, d);
    if (to)
        SendMessageA(to, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), LPARAM(h));
}

// Returns the index of the first new image, or -1 without a bitmap. Images join whatever normal
// list is set, be it the program's or one made here.
int AddBitmap(HWND h, BarData* d, int count, const TBADDBITMAP* ab)
{
    if (!ab)
        return -1;
    // Without a module, `nID` carries a bitmap handle that belongs to the caller, which is why
    // only a loaded bitmap is deleted below.
    HBITMAP bitmap = ab->hInst ? LoadBitmapA(ab->hInst, MAKEINTRESOURCE(ab->nID))
                               : reinterpret_cast<HBITMAP>(ab->nID);
    if (!bitmap)
        return -1;
    if (!d->lists[0])
    {
        d->lists[0] =
            ImageList_Create(d->bitmap.cx, d->bitmap.cy, ILC_COLOR24 | ILC_MASK, count, 4);
        d->ownsNormal = true;
    }
    // Light grey, 192 in all three channels, becomes transparent. The list keeps its own copy of
    // the pixels.
    int first = ImageList_AddMasked(d->lists[0], bitmap, RGB(192, 192, 192));
    if (ab->hInst)
        DeleteObject(bitmap);
    InvalidateRect(h, nullptr, TRUE);
    return first;
}

Button FromRecord(const TBBUTTON& in)
{
    Button b;
    b.image = in.iBitmap;
    b.id = in.idCommand;
    b.state = in.fsState;
    b.style = in.fsStyle;
    b.data = in.dwData;
    // `iString` is -1, an index or a pointer. IS_INTRESOURCE accepts values below 65536 as an
    // index; -1 would fail that test and be read as a pointer, so it is sorted out first. A
    // pointed-to text is copied, and the caller's buffer may go.
    if (in.iString != -1 && !IS_INTRESOURCE(in.iString))
    {
        b.ownText = reinterpret_cast<LPCSTR>(in.iString);
        b.hasOwnText = true;
    }
    else
        b.string = in.iString;
    return b;
}

// An own text is lent, not copied: `iString` points into the button's string and holds until that
// button is changed, moved or removed.
void ToRecord(const Button& b, TBBUTTON& out)
{
    out = TBBUTTON{};
    out.iBitmap = b.image;
    out.idCommand = b.id;
    out.fsState = b.state;
    out.fsStyle = b.style;
    out.dwData = b.data;
    out.iString = b.hasOwnText ? reinterpret_cast<INT_PTR>(b.ownText.c_str()) : b.string;
}

void AutoSize(HWND h, BarData* d)
{
    // MaxSize reads the rectangles, so they have to be current first.
    Layout(h, d);
    DWORD style = ControlStyle(h);
    if (style & CCS_NORESIZE)
        return;
    SIZE s = MaxSize(h, d);
    // The button size keeps a bar without visible buttons one row high. A single row of 22 with a
    // divider gives 22 + 2 + 2 = 26.
    int height = std::max(int(s.cy), int(ButtonSize(h, d).cy) + (Divider(h) ? 2 : 0)) + 2;
    HWND parent = GetParent(h);
    RECT pr{};
    if (parent)
        GetClientRect(parent, &pr);
    RECT wr;
    GetWindowRect(h, &wr);
    // SetWindowPos takes positions in the parent's client coordinates.
    if (parent)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
    if (style & CCS_NOPARENTALIGN)
        SetWindowPos(h, nullptr, 0, 0, Width(wr), height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
    {
        int y = (style & CCS_BOTTOM) == CCS_BOTTOM ? pr.bottom - height : 0;
        if (style & CCS_NOMOVEY)
            y = wr.top;
        SetWindowPos(h, nullptr, 0, y, Width(pr), height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The new width can change where rows wrap.
    Relayout(h, d);
}

// ---- window messages -------------------------------------------------------------------------

bool IsRelayedToTips(UINT m)
{
    return m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN ||
           m == WM_RBUTTONUP;
}

/// Shows the mouse message to the bar's tips first; the bar's data
/// afterwards, null when the bar is gone.
BarData* RelayToTips(HWND h, BarData* d, UINT m, WPARAM wp, LPARAM lp)
{
    if (!d->tips)
        return d;
    MSG msg{h, m, wp, lp, 0, {}};
    SendMessageA(d->tips, TTM_RELAYEVENT, 0, LPARAM(&msg));
    // The data is looked up again because handling the relayed message can end in the bar being
    // destroyed.
    return DataOf(h);
}

LRESULT OnCreate(HWND h, BarData* d)
{
    // Without the style, or if creation fails, `tips` stays null and the tip functions return
    // early until TB_SETTOOLTIPS supplies a window.
    if (ControlStyle(h) & TBSTYLE_TOOLTIPS)
        d->tips = CreateWindowExA(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, h, nullptr,
                                  nullptr, nullptr);
    return 0;
}

void OnDestroy(HWND h, BarData* d)
{
    if (d->tips)
        DestroyWindow(d->tips);
    // Destroying the tips sends messages, so the data is fetched anew before it is used.
    if ((d = DataOf(h)) != nullptr)
    {
        d->tips = nullptr;
        // A list given by the program is just forgotten.
        if (d->ownsNormal && d->lists[0])
            ImageList_Destroy(d->lists[0]);
        d->lists[0] = nullptr;
    }
}

LRESULT OnSize(HWND h, BarData* d)
{
    // Other bars keep their places whatever their width, so they need no new layout.
    if (ControlStyle(h) & TBSTYLE_WRAPABLE)
        Relayout(h, d);
    return 0;
}

/// Commands of controls placed on the bar go on to its notify window.
LRESULT OnCommand(HWND h, BarData* d, WPARAM wp, LPARAM lp)
{
    // `lp` is the control's window. It is null for menu and accelerator commands, which stop here.
    HWND to = lp ? NotifyWindow(h, d) : nullptr;
    return to ? SendMessageA(to, WM_COMMAND, wp, lp) : 0;
}

/// The tips ask the bar; the bar asks its notify window.
LRESULT OnNotify(HWND h, BarData* d, WPARAM wp, LPARAM lp)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    // Notifications from other windows on the bar are not passed on. The tips' own go out
    // unchanged and still name the tips as sender.
    if (!hdr || hdr->hwndFrom != d->tips)
        return 0;
    HWND to = NotifyWindow(h, d);
    return to ? SendMessageA(to, WM_NOTIFY, wp, lp) : 0;
}

/// A pressed button shows pressed while the mouse is on it; a flat bar
/// lights the enabled button under the mouse.
LRESULT OnMouseMove(HWND h, BarData* d, LPARAM lp)
{
    int i = HitTest(d, PointOf(lp));
    // During a press the hot button stays as it is; only the pressed look follows the mouse.
    if (d->pressed >= 0)
    {
        bool inside = i == d->pressed;
        if (inside != d->pressInside)
        {
            d->pressInside = inside;
            InvalidateRect(h, nullptr, TRUE);
        }
    }
    else if (ControlStyle(h) & TBSTYLE_FLAT)
        SetHot(h, d, i >= 0 && (d->buttons[size_t(i)].state & TBSTATE_ENABLED) ? i : -1);
    return 0;
}

/// The hot button goes dark once the mouse has left the bar.
LRESULT OnTimer(HWND h, BarData* d, WPARAM wp, LPARAM lp)
{
    if (wp != kHotTimer)
        return DefWindowProcA(h, WM_TIMER, wp, lp);
    POINT p;
    GetCursorPos(&p);
    // A control placed on the bar is a window of its own, so moving onto it counts as leaving.
    if (WindowFromPoint(p) != h)
        SetHot(h, d, -1);
    return 0;
}

/// True when a press at `x` on drop-down button `b` opens its menu.
bool OnDropDownArrow(BarData* d, const Button& b, int x)
{
    if (!(b.style & TBSTYLE_DROPDOWN))
        return false;
    // With separate arrows only the arrow opens the menu.
    bool separateArrow = (d->exStyle & TBSTYLE_EX_DRAWDDARROWS) != 0;
    // With separate arrows and a right edge of 60, a press from x = 48 on opens the menu and one
    // further left is an ordinary click.
    return (b.style & BTNS_WHOLEDROPDOWN) || !separateArrow || x >= b.rect.right - 12;
}

LRESULT OnButtonDown(HWND h, BarData* d, LPARAM lp)
{
    POINT p = PointOf(lp);
    int i = HitTest(d, p);
    // Separators give a negative index, so this turns them away together with misses and disabled
    // buttons.
    if (i < 0 || !(d->buttons[size_t(i)].state & TBSTATE_ENABLED))
        return 0;
    Button& b = d->buttons[size_t(i)];
    if (OnDropDownArrow(d, b, p.x))
    {
        NMTOOLBARA nm{};
        nm.iItem = b.id;
        ToRecord(b, nm.tbButton);
        nm.rcButton = b.rect;
        // The record lends the button's text, which stays valid during the send. The press ends
        // here without capture, so no WM_COMMAND follows, and nothing is read after the receiver
        // has run.
        Notify(h, d, TBN_DROPDOWN, &nm.hdr);
        return 0;
    }
    d->pressed = i;
    d->pressInside = true;
    // With the capture the release reaches the bar even when it happens outside the window.
    SetCapture(h);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

/// A release on the pressed button clicks it.
LRESULT OnButtonUp(HWND h, BarData* d)
{
    // The press is copied and cleared before the capture goes, because ReleaseCapture sends
    // WM_CAPTURECHANGED at once and OnCaptureChanged would otherwise treat it as a cancelled
    // press.
    int i = d->pressed;
    bool inside = d->pressInside;
    d->pressed = -1;
    d->pressInside = false;
    if (GetCapture() == h)
        ReleaseCapture();
    InvalidateRect(h, nullptr, TRUE);
    // Comes last, since the receiver of the command may destroy the bar.
    if (i >= 0 && inside)
        Click(h, i);
    return 0;
}

LRESULT OnCaptureChanged(HWND h, BarData* d)
{
    // Another window took the capture, so the press is dropped without a click. After an ordinary
    // release `pressed` is already -1 and nothing happens.
    if (d->pressed >= 0)
    {
        d->pressed = -1;
        d->pressInside = false;
        InvalidateRect(h, nullptr, TRUE);
    }
    return 0;
}

// ---- buttons ---------------------------------------------------------------------------------

/// The state bit that a TB_ENABLEBUTTON-like message sets or clears, or a
/// TB_ISBUTTON* message asks about.
BYTE StateBitOf(UINT m)
{
    switch (m)
    {
    case TB_ENABLEBUTTON:
    case TB_ISBUTTONENABLED:
        return TBSTATE_ENABLED;
    case TB_CHECKBUTTON:
    case TB_ISBUTTONCHECKED:
        return TBSTATE_CHECKED;
    case TB_PRESSBUTTON:
    case TB_ISBUTTONPRESSED:
        return TBSTATE_PRESSED;
    case TB_HIDEBUTTON:
    case TB_ISBUTTONHIDDEN:
        return TBSTATE_HIDDEN;
    case TB_INDETERMINATE:
    case TB_ISBUTTONINDETERMINATE:
        return TBSTATE_INDETERMINATE;
    default:
        // Of the messages that Route sends here, this is TB_MARKBUTTON. A new message needs its
        // own case, or it would act on the mark.
        return TBSTATE_MARKED;
    }
}

LRESULT OnSetStateBit(HWND h, BarData* d, int id, BYTE bit, bool on)
{
    int i = IndexOfId(d, id);
    if (i < 0)
        return FALSE;
    Button& b = d->buttons[size_t(i)];
    BYTE old = b.state;
    if (on)
        b.state |= bit;
    else
        b.state &= BYTE(~bit);
    if (old != b.state)
    {
        // Hiding alone among these bits moves other buttons; the rest need just this button
        // repainted.
        if (bit == TBSTATE_HIDDEN)
            Relayout(h, d);
        else
            InvalidateRect(h, &b.rect, TRUE);
    }
    return TRUE;
}

LRESULT OnHasStateBit(BarData* d, int id, BYTE bit)
{
    int i = IndexOfId(d, id);
    return i >= 0 && (d->buttons[size_t(i)].state & bit) != 0;
}

LRESULT OnSetState(HWND h, BarData* d, int id, BYTE state)
{
    int i = IndexOfId(d, id);
    if (i < 0)
        return FALSE;
    BYTE old = d->buttons[size_t(i)].state;
    d->buttons[size_t(i)].state = state;
    // The exclusive or leaves the bits that differ. Going from enabled to enabled with wrap leaves
    // TBSTATE_WRAP, so the rows are laid out again.
    if ((old ^ state) & (TBSTATE_HIDDEN | TBSTATE_WRAP))
        Relayout(h, d);
    else
        InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

LRESULT OnGetState(BarData* d, int id)
{
    int i = IndexOfId(d, id);
    // An unknown id gives -1, which differs from a button whose state is 0.
    return i < 0 ? -1 : d->buttons[size_t(i)].state;
}

LRESULT OnAddButtons(HWND h, BarData* d, UINT count, const TBBUTTON* in)
{
    if (!in)
        return FALSE;
    for (UINT k = 0; k < count; ++k)
        d->buttons.push_back(FromRecord(in[k]));
    // Once after the whole batch, as a layout measures all buttons.
    Relayout(h, d);
    return TRUE;
}

/// Inserts before button `at`; a negative place appends.
LRESULT OnInsertButton(HWND h, BarData* d, int at, const TBBUTTON* in)
{
    if (!in)
        return FALSE;
    // A place past the end appends too: 10 on a bar of three buttons becomes 3.
    at = at < 0 ? int(d->buttons.size()) : std::min(at, int(d->buttons.size()));
    d->buttons.insert(d->buttons.begin() + at, FromRecord(*in));
    Relayout(h, d);
    return TRUE;
}

LRESULT OnDeleteButton(HWND h, BarData* d, int i)
{
    if (i < 0 || i >= int(d->buttons.size()))
        return FALSE;
    d->buttons.erase(d->buttons.begin() + i);
    d->hot = -1;
    // Later buttons move down by one. With button 4 held, removing 2 makes it 3; removing 4 itself
    // cancels the press.
    if (d->pressed == i)
        d->pressed = -1;
    else if (d->pressed > i)
        --d->pressed;
    Relayout(h, d);
    return TRUE;
}

LRESULT OnMoveButton(HWND h, BarData* d, int from, int to)
{
    const int count = int(d->buttons.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return FALSE;
    if (from != to)
    {
        Button moved = d->buttons[size_t(from)];
        // Erasing first makes `to` the place in the finished order: moving 0 to 2 in A B C D gives
        // B C A D. The largest `to` then equals the shortened size and inserts at the end.
        d->buttons.erase(d->buttons.begin() + from);
        d->buttons.insert(d->buttons.begin() + to, moved);
        d->hot = -1;
        d->pressed = -1;
        Relayout(h, d);
    }
    return TRUE;
}

LRESULT OnGetButton(BarData* d, int i, TBBUTTON* out)
{
    if (!out || i < 0 || i >= int(d->buttons.size()))
        return FALSE;
    ToRecord(d->buttons[size_t(i)], *out);
    return TRUE;
}

/// The texts of a string resource whose first character separates them.
bool AddResourceStrings(BarData* d, HINSTANCE module, UINT id)
{
    char buffer[1024] = {};
    int n = LoadStringA(module, id, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    // With a bar as first character, "|New|Open|" yields New and Open, and "|New||Open" has an
    // empty text between them that keeps its index.
    char sep = buffer[0];
    std::string piece;
    for (int k = 1; k < n; ++k)
    {
        if (buffer[k] == sep)
        {
            d->texts.push_back(piece);
            piece.clear();
        }
        else
            piece += buffer[k];
    }
    // The last text may lack its closing separator. When it has one, no empty text is added.
    if (!piece.empty())
        d->texts.push_back(piece);
    return true;
}

/// Texts each ended by a zero, the last by two.
bool AddStringList(BarData* d, LPCSTR p)
{
    if (!p)
        return false;
    // An empty text would look like the end, so such a list cannot contain one.
    while (*p)
    {
        d->texts.emplace_back(p);
        p += std::strlen(p) + 1;
    }
    return true;
}

/// The index of the first text added, or -1.
LRESULT OnAddStrings(HWND h, BarData* d, WPARAM wp, LPARAM lp)
{
    // Taken before the texts are added, so it is the index of the first new one.
    int first = int(d->texts.size());
    bool added = wp ? AddResourceStrings(d, reinterpret_cast<HINSTANCE>(wp), UINT(LOWORD(lp)))
                    : AddStringList(d, reinterpret_cast<LPCSTR>(lp));
    if (!added)
        return -1;
    Relayout(h, d);
    return first;
}

LRESULT OnGetRect(BarData* d, int i, RECT* r)
{
    // TB_GETRECT passes -1 for an unknown id, which the lower bound catches.
    if (!r || i < 0 || i >= int(d->buttons.size()) ||
        (d->buttons[size_t(i)].state & TBSTATE_HIDDEN))
        return FALSE;
    *r = d->buttons[size_t(i)].rect;
    return TRUE;
}

// Width in the low word, height in the high word; a zero in either becomes 1, so 0 by 20 gives 1
// by 20.
SIZE AtLeastOne(LPARAM lp)
{
    return SIZE{std::max(1, int(LOWORD(lp))), std::max(1, int(HIWORD(lp)))};
}

LRESULT OnSetButtonSize(HWND h, BarData* d, LPARAM lp)
{
    d->button = AtLeastOne(lp);
    Relayout(h, d);
    return TRUE;
}

/// The buttons grow to hold the bitmaps.
LRESULT OnSetBitmapSize(HWND h, BarData* d, LPARAM lp)
{
    d->bitmap = AtLeastOne(lp);
    // This grows and does not shrink: a 32 by 32 bitmap needs 39 by 39, and going back to 16 by 16
    // leaves the button at 39.
    d->button.cx = std::max(d->button.cx, d->bitmap.cx + 7);
    d->button.cy = std::max(d->button.cy, d->bitmap.cy + 7);
    Relayout(h, d);
    return TRUE;
}

/// Wraps into about `rows` rows of equal width; the size needed into `r`.
LRESULT OnSetRows(HWND h, BarData* d, int rows, RECT* r)
{
    rows = std::max(1, rows);
    SIZE common = ButtonSize(h, d);
    int total = 0;
    for (const Button& b : d->buttons)
        if (!(b.state & TBSTATE_HIDDEN))
            total += WidthOf(h, d, b, common);
    // Rounded up, so that a total of 100 in 3 rows gives 34 rather than 33. Buttons are not split,
    // so the rows that result can differ from the number asked for.
    int width = d->indent + (total + rows - 1) / rows;
    Wrap(h, d, width, common);
    Relayout(h, d);
    if (r)
    {
        SIZE s = MaxSize(h, d);
        *r = RECT{0, 0, s.cx, s.cy};
    }
    return 0;
}

LRESULT OnGetRows(BarData* d)
{
    int rows = 1;
    // A wrap on the last button starts no further row and is not counted. Writing the test as k +
    // 1 also keeps it right for an empty bar, which reports 1.
    for (size_t k = 0; k + 1 < d->buttons.size(); ++k)
        if (d->buttons[k].state & TBSTATE_WRAP)
            ++rows;
    return rows;
}

LRESULT OnSetCommandId(HWND h, BarData* d, size_t i, int id)
{
    // A negative index arrives as a huge unsigned value and is refused here as well.
    if (i >= d->buttons.size())
        return FALSE;
    d->buttons[i].id = id;
    UpdateTips(h, d);
    return TRUE;
}

/// The text's length; the text too when `out` is given.
LRESULT OnGetButtonText(BarData* d, int id, LPSTR out)
{
    int i = IndexOfId(d, id);
    if (i < 0)
        return -1;
    std::string s = TextOf(d, d->buttons[size_t(i)]);
    // The buffer must hold the length plus the closing zero. A call with null returns that length
    // first.
    if (out)
    {
        s.copy(out, s.size());
        out[s.size()] = 0;
    }
    return LRESULT(s.size());
}

/// Sets image list `k` (normal, hot, disabled); a list the bar made for
/// TB_ADDBITMAP goes when another takes its place.
LRESULT OnSetImageList(HWND h, BarData* d, int k, HIMAGELIST list)
{
    // The caller gets the previous list back and with it the care for it. A list the bar made is
    // destroyed instead, and null is returned so that no dead handle gets out.
    HIMAGELIST old = d->lists[k];
    if (k == 0 && d->ownsNormal)
    {
        d->ownsNormal = false;
        old = nullptr;
        ImageList_Destroy(d->lists[0]);
    }
    d->lists[k] = list;
    int cx = 0, cy = 0;
    // The normal list sets the bitmap size for the whole layout; the hot and disabled lists do not
    // change it.
    if (k == 0 && d->lists[0] && ImageList_GetIconSize(d->lists[0], &cx, &cy))
        d->bitmap = SIZE{cx, cy};
    Relayout(h, d);
    return LRESULT(old);
}

LRESULT OnSetStyle(HWND h, BarData* d, LPARAM lp)
{
    SetWindowLongA(h, GWL_STYLE, LONG(lp));
    // List, wrapping and divider styles all change the rectangles.
    Relayout(h, d);
    return 0;
}

/// The bounds of the width of buttons that show text.
LRESULT OnSetButtonWidth(HWND h, BarData* d, LPARAM lp)
{
    d->minWidth = LOWORD(lp);
    d->maxWidth = HIWORD(lp);
    Relayout(h, d);
    return TRUE;
}

/// An int member of the bar set, the bar laid out anew.
LRESULT SetAndRelayout(HWND h, BarData* d, int& member, int value)
{
    // `member` refers to a field of `d`, so the layout that follows already sees the new value.
    member = value;
    Relayout(h, d);
    return TRUE;
}

/// The button that TB_GETBUTTONINFO and TB_SETBUTTONINFO name, by index or
/// by command; -1 for none.
int ButtonOfInfo(BarData* d, WPARAM wp, const TBBUTTONINFOA* bi)
{
    // `bi` must not be null; both callers check it first.
    int i = (bi->dwMask & TBIF_BYINDEX) ? int(wp) : IndexOfId(d, int(wp));
    return i >= 0 && i < int(d->buttons.size()) ? i : -1;
}

LRESULT OnGetButtonInfo(BarData* d, WPARAM wp, TBBUTTONINFOA* bi)
{
    int i = bi ? ButtonOfInfo(d, wp, bi) : -1;
    if (i < 0)
        return -1;
    const Button& b = d->buttons[size_t(i)];
    if (bi->dwMask & TBIF_COMMAND)
        bi->idCommand = b.id;
    if (bi->dwMask & TBIF_IMAGE)
        bi->iImage = b.image;
    if (bi->dwMask & TBIF_STATE)
        bi->fsState = b.state;
    if (bi->dwMask & TBIF_STYLE)
        bi->fsStyle = b.style;
    if (bi->dwMask & TBIF_LPARAM)
        bi->lParam = b.data;
    if (bi->dwMask & TBIF_SIZE)
        bi->cx = WORD(Width(b.rect));
    if ((bi->dwMask & TBIF_TEXT) && bi->pszText && bi->cchText > 0)
    {
        std::string s = TextOf(d, b);
        // `cchText` counts the closing zero: a buffer of 5 takes 4 characters.
        size_t n = std::min(s.size(), size_t(bi->cchText - 1));
        s.copy(bi->pszText, n);
        bi->pszText[n] = 0;
    }
    return i;
}

LRESULT OnSetButtonInfo(HWND h, BarData* d, WPARAM wp, const TBBUTTONINFOA* bi)
{
    if (!bi)
        return -1;
    int i = ButtonOfInfo(d, wp, bi);
    if (i < 0)
        return FALSE;
    Button& b = d->buttons[size_t(i)];
    if (bi->dwMask & TBIF_COMMAND)
        b.id = bi->idCommand;
    if (bi->dwMask & TBIF_IMAGE)
        b.image = bi->iImage;
    if (bi->dwMask & TBIF_STATE)
        b.state = bi->fsState;
    if (bi->dwMask & TBIF_STYLE)
        b.style = bi->fsStyle;
    if (bi->dwMask & TBIF_LPARAM)
        b.data = bi->lParam;
    if (bi->dwMask & TBIF_SIZE)
        b.cx = bi->cx;
    if ((bi->dwMask & TBIF_TEXT) && bi->pszText)
    {
        b.ownText = bi->pszText;
        // From now on TextOf prefers this copy to the button's index into the shared texts.
        b.hasOwnText = true;
    }
    Relayout(h, d);
    return TRUE;
}

LRESULT OnSetHotItem(HWND h, BarData* d, int i)
{
    int old = d->hot;
    SetHot(h, d, i < int(d->buttons.size()) ? i : -1);
    return old;
}

LRESULT OnGetMaxSize(HWND h, BarData* d, SIZE* s)
{
    if (!s)
        return FALSE;
    *s = MaxSize(h, d);
    return TRUE;
}

LRESULT OnSetExtendedStyle(HWND h, BarData* d, DWORD style)
{
    DWORD old = d->exStyle;
    d->exStyle = style;
    // Mixed buttons and separate arrows both change button widths.
    Relayout(h, d);
    return LRESULT(old);
}

LRESULT Route(HWND h, BarData* d, UINT m, WPARAM wp, LPARAM lp)
{
    // The tips see the mouse first. `d` is replaced by the fresh pointer, and when the bar did not
    // survive there is nothing left to handle.
    if (IsRelayedToTips(m) && !(d = RelayToTips(h, d, m, wp, lp)))
        return 0;
    switch (m)
    {
    case WM_CREATE:
        return OnCreate(h, d);
    case WM_DESTROY:
        OnDestroy(h, d);
        return DefWindowProcA(h, m, wp, lp);
    case WM_SIZE:
        return OnSize(h, d);
    case WM_COMMAND:
        return OnCommand(h, d, wp, lp);
    case WM_NOTIFY:
        return OnNotify(h, d, wp, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, d, lp);
    case WM_TIMER:
        return OnTimer(h, d, wp, lp);
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second press of a quick pair arrives as this message.
    // Treating it as a press lets both clicks count.
    case WM_LBUTTONDBLCLK:
        return OnButtonDown(h, d, lp);
    case WM_LBUTTONUP:
        return OnButtonUp(h, d);
    case WM_CAPTURECHANGED:
        return OnCaptureChanged(h, d);

    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON:
    case TB_INDETERMINATE:
    case TB_MARKBUTTON:
        return OnSetStateBit(h, d, int(wp), StateBitOf(m), LOWORD(lp) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE:
        return OnHasStateBit(d, int(wp), StateBitOf(m));
    case TB_SETSTATE:
        return OnSetState(h, d, int(wp), BYTE(LOWORD(lp)));
    case TB_GETSTATE:
        return OnGetState(d, int(wp));
    case TB_ADDBITMAP:
        return AddBitmap(h, d, int(wp), reinterpret_cast<const TBADDBITMAP*>(lp));
    case TB_ADDBUTTONSA:
        return OnAddButtons(h, d, UINT(wp), reinterpret_cast<const TBBUTTON*>(lp));
    case TB_INSERTBUTTONA:
        return OnInsertButton(h, d, int(wp), reinterpret_cast<const TBBUTTON*>(lp));
    case TB_DELETEBUTTON:
        return OnDeleteButton(h, d, int(wp));
    case TB_MOVEBUTTON:
        return OnMoveButton(h, d, int(wp), int(lp));
    case TB_GETBUTTON:
        return OnGetButton(d, int(wp), reinterpret_cast<TBBUTTON*>(lp));
    case TB_BUTTONCOUNT:
        return LRESULT(d->buttons.size());
    case TB_COMMANDTOINDEX:
        return IndexOfId(d, int(wp));
    case TB_ADDSTRINGA:
        return OnAddStrings(h, d, wp, lp);
    case TB_GETITEMRECT:
        return OnGetRect(d, int(wp), reinterpret_cast<RECT*>(lp));
    case TB_GETRECT:
        return OnGetRect(d, IndexOfId(d, int(wp)), reinterpret_cast<RECT*>(lp));
    case TB_BUTTONSTRUCTSIZE:
        // Accepted and ignored: records are read with the size of TBBUTTON built in here.
        return 0;
    case TB_SETBUTTONSIZE:
        return OnSetButtonSize(h, d, lp);
    case TB_SETBITMAPSIZE:
        return OnSetBitmapSize(h, d, lp);
    case TB_GETBUTTONSIZE:
    {
        SIZE s = ButtonSize(h, d);
        return MAKELONG(s.cx, s.cy);
    }
    case TB_AUTOSIZE:
        AutoSize(h, d);
        return 0;
    case TB_GETTOOLTIPS:
        return LRESULT(d->tips);
    case TB_SETTOOLTIPS:
        // The former tips window is left alone, while the new one is emptied, filled with the
        // bar's tools and later destroyed together with the bar.
        d->tips = reinterpret_cast<HWND>(wp);
        UpdateTips(h, d);
        return 0;
    case TB_SETPARENT:
    {
        // The window in effect is returned, so the parent is reported when none had been set.
        HWND old = NotifyWindow(h, d);
        d->notify = reinterpret_cast<HWND>(wp);
        return LRESULT(old);
    }
    case TB_SETROWS:
        return OnSetRows(h, d, int(LOWORD(wp)), reinterpret_cast<RECT*>(lp));
    case TB_GETROWS:
        return OnGetRows(d);
    case TB_SETCMDID:
        return OnSetCommandId(h, d, size_t(wp), int(lp));
    case TB_GETBUTTONTEXTA:
        return OnGetButtonText(d, int(wp), reinterpret_cast<LPSTR>(lp));
    case TB_SETINDENT:
        return SetAndRelayout(h, d, d->indent, int(wp));
    case TB_SETIMAGELIST:
        return OnSetImageList(h, d, 0, reinterpret_cast<HIMAGELIST>(lp));
    case TB_SETHOTIMAGELIST:
        return OnSetImageList(h, d, 1, reinterpret_cast<HIMAGELIST>(lp));
    case TB_SETDISABLEDIMAGELIST:
        return OnSetImageList(h, d, 2, reinterpret_cast<HIMAGELIST>(lp));
    case TB_GETIMAGELIST:
        return LRESULT(d->lists[0]);
    case TB_GETHOTIMAGELIST:
        return LRESULT(d->lists[1]);
    case TB_GETDISABLEDIMAGELIST:
        return LRESULT(d->lists[2]);
    case TB_SETSTYLE:
        return OnSetStyle(h, d, lp);
    case TB_GETSTYLE:
        return LRESULT(ControlStyle(h));
    case TB_SETBUTTONWIDTH:
        return OnSetButtonWidth(h, d, lp);
    case TB_SETMAXTEXTROWS:
        return SetAndRelayout(h, d, d->maxTextRows, int(wp));
    case TB_GETTEXTROWS:
        return d->maxTextRows;
    case TB_GETBUTTONINFOA:
        return OnGetButtonInfo(d, wp, reinterpret_cast<TBBUTTONINFOA*>(lp));
    case TB_SETBUTTONINFOA:
        return OnSetButtonInfo(h, d, wp, reinterpret_cast<const TBBUTTONINFOA*>(lp));
    case TB_HITTEST:
        return lp ? HitTest(d, *reinterpret_cast<const POINT*>(lp)) : -1;
    case TB_GETHOTITEM:
        return d->hot;
    case TB_SETHOTITEM:
        return OnSetHotItem(h, d, int(wp));
    case TB_GETMAXSIZE:
        return OnGetMaxSize(h, d, reinterpret_cast<SIZE*>(lp));
    case TB_SETEXTENDEDSTYLE:
        return OnSetExtendedStyle(h, d, DWORD(lp));
    case TB_GETEXTENDEDSTYLE:
        return LRESULT(d->exStyle);
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// The hooks through which the shared control procedure reaches this bar: drawing, messages and the
// new layout after a font change.
constexpr ControlFront<BarData> kToolBar{.paint = Paint, .route = Route, .fontChanged = Relayout};
} // namespace toolbar
} // namespace

// Has to run before the first tool-bar window can be created by class name.
void RegisterToolBarClass()
{
    RegisterSystemClass(TOOLBARCLASSNAME, ControlProc<toolbar::BarData, toolbar::kToolBar>,
                        CS_DBLCLKS, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv
