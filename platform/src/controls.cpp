// Static, button, scroll-bar and up-down controls, and the window scroll
// bars of WS_HSCROLL / WS_VSCROLL.
//
// The common controls share these helpers (`WM_NOTIFY` with the Windows codes, in-place label
// editing, text measuring). An image list keeps its images as 32-bit pixels with a transparency
// mask (`ImageList_LoadImage` takes a mask colour, `CLR_DEFAULT` the top-left pixel). Tree items
// are numbered handles never reused, in any number of roots; the caret is the focused item, while
// `TVIS_SELECTED` may mark others too. A press on a tree or list item becomes a click at its
// release, or a begin-drag notice once the mouse moved past the drag distance. The list view lays
// out its four modes itself (the report header is drawn, not a separate control), takes
// `LVM_SETICONSPACING` and `NM_CUSTOMDRAW`.
//
// A tool tip learns of the mouse by `TTM_RELAYEVENT` or by subclassing (`TTF_SUBCLASS`) and accepts
// tool records of 44 bytes beside the native sizes. The tool bar wraps buttons into rows
// (`TBSTATE_WRAP`), embosses disabled images and relays its mouse to its tips with
// `TBSTYLE_TOOLTIPS`. A handler that sends a notification fetches the control's data again
// afterwards: the parent may have closed it.
#include "platform/src/control_front.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

namespace mrv
{
namespace
{

// ---- static --------------------------------------------------------------------------------

struct StaticData : ControlData
{
    // Not owned: OnStaticSetImage hands a replaced handle back to the sender and deletes nothing.
    HANDLE image = nullptr;
    UINT imageType = IMAGE_ICON;
};

// Draws by the style's low five bits: plain rectangles and frames first, then pictures, owner
// drawing and, for the remaining kinds, text. A sunken border goes on last, over whatever was
// drawn.
void PaintStatic(HWND h, HDC dc)
{
    DWORD style = ControlStyle(h);
    UINT kind = style & 0x1F;
    RECT r;
    GetClientRect(h, &r);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    // Asks for the colours before any drawing; the brush may be null, and then the background is
    // left as it is.
    HBRUSH bg = ControlColor(h, dc, WM_CTLCOLORSTATIC);
    auto* d = ControlDataOf<StaticData>(h);
    switch (kind)
    {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillRect(dc, &r,
                 GetSysColorBrush(kind == SS_BLACKRECT  ? COLOR_3DDKSHADOW
                                  : kind == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                        : COLOR_3DHILIGHT));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        FrameRect(dc, &r,
                  GetSysColorBrush(kind == SS_BLACKFRAME  ? COLOR_3DDKSHADOW
                                   : kind == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                          : COLOR_3DHILIGHT));
        break;
    case SS_ETCHEDHORZ:
    {
        // The line is a two-pixel strip along the top edge, however tall the control is: the
        // etched edge needs one dark and one light row.
        RECT e{r.left, r.top, r.right, r.top + 2};
        DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
        break;
    }
    case SS_ETCHEDVERT:
    {
        RECT e{r.left, r.top, r.left + 2, r.bottom};
        DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
        break;
    }
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        break;
    case SS_ICON:
        if (bg)
            FillRect(dc, &r, bg);
        if (d && d->image)
            DrawIconEx(dc, 0, 0, static_cast<HICON>(d->image), 0, 0, 0, nullptr, DI_NORMAL);
        break;
    case SS_BITMAP:
        if (bg)
            FillRect(dc, &r, bg);
        if (d && d->image)
        {
            BITMAP bm;
            GetObjectA(d->image, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, d->image);
            // A 20-pixel bitmap in a 100-pixel control starts at (100 - 20) / 2 = 40 when centred.
            // A larger one gets a negative start and loses both margins evenly.
            int x = (style & SS_CENTERIMAGE) ? (Width(r) - bm.bmWidth) / 2 : 0;
            int y = (style & SS_CENTERIMAGE) ? (Height(r) - bm.bmHeight) / 2 : 0;
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap must leave the memory DC before that is deleted: it can be selected into
            // one DC at a time, and the next paint selects it again.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    case SS_OWNERDRAW:
    {
        DRAWITEMSTRUCT di{ODT_STATIC, UINT(GetDlgCtrlID(h)), 0, ODA_DRAWENTIRE, 0, h, dc, r, 0};
        // The parent draws during this call, straight into `dc`, while the control's font is still
        // selected.
        SendMessageA(GetParent(h), WM_DRAWITEM, di.CtlID, LPARAM(&di));
        break;
    }
    default:
    {
        if (bg)
            FillRect(dc, &r, bg);
        std::string text = WindowText(h);
        UINT fmt = kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        if (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE)
            fmt |= DT_SINGLELINE;
        else
            fmt |= DT_WORDBREAK | DT_EXPANDTABS;
        if (style & SS_NOPREFIX)
            fmt |= DT_NOPREFIX;
        // DT_VCENTER works for single-line text alone, so the two flags go in together, even for
        // kinds that would wrap.
        if (style & SS_CENTERIMAGE)
            fmt |= DT_SINGLELINE | DT_VCENTER;
        SetBkMode(dc, TRANSPARENT);
        if (style & WS_DISABLED)
            MrvDrawDisabledText(dc, text.c_str(), -1, &r, fmt);
        else
            DrawTextA(dc, text.c_str(), -1, &r, fmt);
        break;
    }
    }
    if (style & SS_SUNKEN)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    SelectObject(dc, oldFont);
}

/// An icon or bitmap static names its picture in its text; loaded, the
/// text is not kept.
LRESULT OnStaticNcCreate(HWND h, StaticData* d, WPARAM wp, LPARAM lp)
{
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    UINT kind = cs->style & 0x1F;
    // The text names a picture only when it is a real, non-empty string. Other kinds, and resource
    // numbers in place of a string, take the default route, which keeps the text.
    if ((kind != SS_ICON && kind != SS_BITMAP) || !cs->lpszName || IS_INTRESOURCE(cs->lpszName) ||
        !cs->lpszName[0])
        return DefWindowProcA(h, WM_NCCREATE, wp, lp);
    d->imageType = kind == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    d->image = kind == SS_ICON ? HANDLE(LoadIconA(cs->hInstance, cs->lpszName))
                               : HANDLE(LoadBitmapA(cs->hInstance, cs->lpszName));
    if (d->image && kind == SS_ICON)
        SetWindowPos(h, nullptr, 0, 0, 32, 32, SWP_NOMOVE | SWP_NOZORDER);
    // Answers without the default procedure, so the picture's name does not become the window
    // text. A picture that failed to load still lets the window be created, with nothing to show.
    return TRUE;
}

/// A bitmap static takes the size of its new bitmap unless told to keep
/// its own or to centre the picture.
LRESULT OnStaticSetImage(HWND h, StaticData* d, UINT type, HANDLE image)
{
    HANDLE old = d->image;
    d->image = image;
    d->imageType = type;
    const DWORD s = ControlStyle(h);
    // Resizes just for a bitmap set on an SS_BITMAP control with neither SS_REALSIZEIMAGE nor
    // SS_CENTERIMAGE; an icon or a cleared image leaves the size alone.
    if (d->image && (s & SS_REALSIZEIMAGE) == 0 && d->imageType == IMAGE_BITMAP &&
        (s & 0x1F) == SS_BITMAP && !(s & SS_CENTERIMAGE))
    {
        BITMAP bm;
        if (GetObjectA(d->image, sizeof bm, &bm))
            SetWindowPos(h, nullptr, 0, 0, bm.bmWidth, bm.bmHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(h, nullptr, TRUE);
    // The caller gets the former handle back and decides whether to delete it.
    return LRESULT(old);
}

/// A static tells its parent of clicks only with SS_NOTIFY.
LRESULT NotifyIfAsked(HWND h, WORD code)
{
    if (ControlStyle(h) & SS_NOTIFY)
        NotifyParent(h, code);
    return 0;
}

LRESULT RouteStatic(HWND h, StaticData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_NCCREATE:
        return OnStaticNcCreate(h, d, wp, lp);
    case WM_NCHITTEST:
        // HTTRANSPARENT passes the mouse on to the window underneath, so without SS_NOTIFY a label
        // does not swallow clicks meant for what it covers.
        return (ControlStyle(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        return NotifyIfAsked(h, STN_CLICKED);
    case WM_LBUTTONDBLCLK:
        return NotifyIfAsked(h, STN_DBLCLK);
    case WM_SETTEXT:
    case WM_ENABLE:
    {
        // The default procedure stores the new text or state first; the repaint then reads it
        // through WindowText and ControlStyle.
        LRESULT r = DefWindowProcA(h, m, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return m == WM_SETTEXT ? TRUE : r;
    }
    case WM_SETFONT:
        DefWindowProcA(h, m, wp, lp);
        // The low part of a WM_SETFONT asks for a redraw; without it the new font shows at the
        // next paint.
        if (lp)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case STM_SETICON:
    case STM_SETIMAGE:
        return OnStaticSetImage(h, d, m == STM_SETICON ? IMAGE_ICON : UINT(wp),
                                reinterpret_cast<HANDLE>(lp));
    case STM_GETICON:
    case STM_GETIMAGE:
        return LRESULT(d->image);
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// A null `fontChanged` and the default `focus` let WM_SETFONT and the focus messages through to
// RouteStatic. The lambda drops the data argument, which PaintStatic fetches for itself.
constexpr ControlFront<StaticData> kStatic{.paint = [](HWND h, HDC dc, StaticData*)
                                           { PaintStatic(h, dc); },
                                           .route = RouteStatic,
                                           .dialogCode = DLGC_STATIC};

// ---- button ------------------------------------------------------------------------------------

struct ButtonData : ControlData
{
    // One of the BST_ values 0 to 2; BM_GETSTATE adds the pushed and focus bits to it.
    UINT check = BST_UNCHECKED;
    // Drawn as pressed. Set by the mouse, the space bar or BM_SETSTATE, so it does not by itself
    // mean that the mouse holds the button.
    bool pushed = false;
    bool focus = false;
    // A mouse press is under way. It stays true while the pointer is off the button, when `pushed`
    // is false.
    bool tracking = false;
    // Not owned: OnSetImage returns the handle it replaces.
    HANDLE image = nullptr;
};

UINT ButtonType(HWND h)
{
    return ControlStyle(h) & BS_TYPEMASK;
}

// True of BS_DEFPUSHBUTTON as well, so a caller that treats the default button differently must
// test for it first.
bool IsPush(UINT t)
{
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON;
}

bool IsRadio(UINT t)
{
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

bool IsCheck(UINT t)
{
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}

// Draws seven columns of three pixels each, covering a 7 x 7 square whose top left corner is (x,
// y).
void DrawCheckMark(HDC dc, int x, int y, COLORREF c)
{
    for (int i = 0; i < 7; ++i)
    {
        int yy = i < 2 ? y + 2 + i : y + 4 - (i - 2) + 2 - 2;
        // The top of the column goes down 2, 3, 4 for the first three columns and then up 3, 2, 1,
        // 0: the short stroke and the long one of the tick.
        yy = i < 3 ? y + 2 + i : y + 4 - (i - 2);
        for (int k = 0; k < 3; ++k)
            SetPixelV(dc, x + i, yy + k, c);
    }
}

/// An icon's own size: a button centres it by that.
SIZE IconSize(HICON icon)
{
    // The answer when the icon cannot be read.
    SIZE size{32, 32};
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return size;
    BITMAP bm{};
    // An icon without a colour bitmap keeps two masks stacked in one bitmap, so its height is half
    // of that: a 32 x 64 mask is a 32 x 32 icon.
    if (GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm))
        size = SIZE{bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
    // GetIconInfo makes copies of both bitmaps that the caller owns; left undeleted, they would
    // leak at each paint.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

/// A push button's icon or bitmap, centred in `t` at its own size.
void PaintButtonImage(HDC dc, HANDLE image, bool icon, const RECT& t)
{
    if (icon)
    {
        const SIZE size = IconSize(static_cast<HICON>(image));
        // Zero width and height with DI_NORMAL, without DI_DEFAULTSIZE, draw the icon at its own
        // size, which is what the centring assumes.
        DrawIconEx(dc, t.left + (Width(t) - size.cx) / 2, t.top + (Height(t) - size.cy) / 2,
                   static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    BITMAP bm;
    GetObjectA(image, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, image);
    BitBlt(dc, t.left + (Width(t) - bm.bmWidth) / 2, t.top + (Height(t) - bm.bmHeight) / 2,
           bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Paints one of four looks: owner drawn, push button, group box, or a box with text beside it. The
// first three put the old font back and return early, so a new early return must do the same.
// ControlProc calls this with live data, which is why `d` is used without a test.
void PaintButton(HWND h, HDC dc)
{
    auto* d = ControlDataOf<ButtonData>(h);
    DWORD style = ControlStyle(h);
    UINT type = style & BS_TYPEMASK;
    RECT r;
    GetClientRect(h, &r);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    bool disabled = (style & WS_DISABLED) != 0;
    std::string text = WindowText(h);
    if (type == BS_OWNERDRAW)
    {
        // Packs the button's state into the ODS_ bits, since the parent cannot see ButtonData.
        UINT state = (d->pushed ? ODS_SELECTED : 0) | (d->focus ? ODS_FOCUS : 0) |
                     (disabled ? ODS_DISABLED : 0);
        DRAWITEMSTRUCT di{ODT_BUTTON, UINT(GetDlgCtrlID(h)), 0, ODA_DRAWENTIRE, state, h, dc, r, 0};
        SendMessageA(GetParent(h), WM_DRAWITEM, di.CtlID, LPARAM(&di));
        SelectObject(dc, oldFont);
        return;
    }
    if (IsPush(type) || (style & BS_PUSHLIKE))
    {
        ControlColor(h, dc, WM_CTLCOLORBTN);
        bool def = type == BS_DEFPUSHBUTTON;
        // A push-like check box or radio button stays down as long as it is checked, not just
        // while it is pressed.
        bool down = d->pushed || ((style & BS_PUSHLIKE) && d->check);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        RECT e = r;
        if (def)
        {
            // The default button's dark frame takes the outermost pixel; the rectangle then
            // shrinks so the raised or pressed edge fits inside it.
            FrameRect(dc, &e, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&e, -1, -1);
        }
        if (down)
        {
            FrameRect(dc, &e, GetSysColorBrush(COLOR_BTNSHADOW));
            InflateRect(&e, -1, -1);
        }
        else
            DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_ADJUST);
        RECT t = r;
        // The face moves one pixel right and down with the press.
        if (down)
            OffsetRect(&t, 1, 1);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        if (d->image && (style & (BS_ICON | BS_BITMAP)))
            PaintButtonImage(dc, d->image, (style & BS_ICON) != 0, t);
        else if (disabled)
            MrvDrawDisabledText(dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        else
            DrawTextA(dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (d->focus)
        {
            RECT f = r;
            // Four pixels in from the edge, and based on `r` rather than `t`, so the focus frame
            // stays put when the text shifts.
            InflateRect(&f, -4, -4);
            DrawFocusRect(dc, &f);
        }
        SelectObject(dc, oldFont);
        return;
    }
    HBRUSH bg = ControlColor(h, dc, type == BS_GROUPBOX ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN);
    if (type == BS_GROUPBOX)
    {
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        // The frame starts at half the text height, so its top line runs through the middle of the
        // caption: with 16-pixel text it lies 8 pixels down.
        RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty())
        {
            RECT t{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
            RECT calc = t;
            DrawTextA(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
            // Wipes the frame line behind the caption, two pixels beyond it on either side. The
            // minimum stops a long caption from wiping past its own room.
            RECT back{t.left - 2, t.top, std::min(t.right, calc.right) + 2, t.bottom};
            FillRect(dc, &back, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
            SetBkMode(dc, TRANSPARENT);
            if (disabled)
                MrvDrawDisabledText(dc, text.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE);
            else
                DrawTextA(dc, text.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE);
        }
        SelectObject(dc, oldFont);
        return;
    }
    // Check boxes and radio buttons: a 13 x 13 box and the text beside it.
    if (bg)
        FillRect(dc, &r, bg);
    bool leftText = (style & BS_LEFTTEXT) != 0;
    int boxX = leftText ? r.right - 13 : r.left;
    // Centres the 13-pixel box in the height: a control 20 pixels high puts it 3 pixels down.
    int boxY = r.top + (Height(r) - 13) / 2;
    RECT box{boxX, boxY, boxX + 13, boxY + 13};
    if (IsRadio(type))
    {
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
        HBRUSH fill = GetSysColorBrush(disabled || d->pushed ? COLOR_BTNFACE : COLOR_WINDOW);
        // The first selection returns the DC's own pen and brush, and those are the ones put back
        // at the end; the selections in between need no saving.
        HGDIOBJ op = SelectObject(dc, light);
        HGDIOBJ ob = SelectObject(dc, fill);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        SelectObject(dc, shadow);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        // One pixel smaller and unfilled: the dark ring covers the light one except along the
        // lower right, which gives the sunken look.
        Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
        if (d->check)
        {
            HBRUSH dot = GetSysColorBrush(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
            SelectObject(dc, GetStockObject(NULL_PEN));
            SelectObject(dc, dot);
            // Spans pixels 4 to 9 of the 13-pixel box, which leaves four on every side.
            Ellipse(dc, box.left + 4, box.top + 4, box.left + 9, box.top + 9);
        }
        // The pens must be out of the DC before they are deleted. The brushes come from the system
        // and are not deleted.
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(shadow);
        DeleteObject(light);
    }
    else
        ::MrvDrawCheckBox(dc, &box, d->check, disabled || d->pushed);
    // The text starts four pixels from the box, and its rectangle ends before the box when the
    // text is on the left.
    RECT t = leftText ? RECT{r.left, r.top, box.left - 4, r.bottom}
                      : RECT{box.right + 4, r.top, r.right, r.bottom};
    UINT fmt = DT_VCENTER | DT_SINGLELINE | (leftText ? DT_RIGHT : DT_LEFT);
    if (style & BS_MULTILINE)
        fmt = DT_WORDBREAK | (leftText ? DT_RIGHT : DT_LEFT);
    SetBkMode(dc, TRANSPARENT);
    if (disabled)
        MrvDrawDisabledText(dc, text.c_str(), -1, &t, fmt);
    else
        DrawTextA(dc, text.c_str(), -1, &t, fmt);
    if (d->focus && !text.empty())
    {
        RECT calc = t;
        // DT_VCENTER is dropped for measuring, so `calc` is simply the text's size; the next lines
        // centre that height by hand. Text 16 high in a 20-pixel control starts 2 down, and the
        // frame runs from 1 to 19.
        DrawTextA(dc, text.c_str(), -1, &calc, DT_CALCRECT | (fmt & ~DT_VCENTER));
        int hgt = Height(calc);
        RECT f{t.left - 1, t.top + (Height(t) - hgt) / 2 - 1, t.left + Width(calc) + 1,
               t.top + (Height(t) - hgt) / 2 + hgt + 1};
        DrawFocusRect(dc, &f);
    }
    SelectObject(dc, oldFont);
}

// Paints at once and does not wait for the message loop, so a pressed look is on screen before the
// click's work begins. The background is not marked for erasing, as the paint covers it.
void Redraw(HWND h)
{
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
}

/// A click: automatic buttons change state, then the parent hears BN_CLICKED.
void Click(HWND h)
{
    auto* d = ControlDataOf<ButtonData>(h);
    UINT type = ButtonType(h);
    // Toggles on any non-zero state, so an indeterminate box becomes unchecked.
    if (type == BS_AUTOCHECKBOX)
        d->check = d->check ? BST_UNCHECKED : BST_CHECKED;
    else if (type == BS_AUTO3STATE)
        d->check = (d->check + 1) % 3;
    else if (type == BS_AUTORADIOBUTTON)
    {
        // Uncheck the other automatic radio buttons of the group.
        HWND parent = GetParent(h);
        HWND first = h;
        // Walks back to the sibling that carries WS_GROUP, or to the first one when none does.
        // With A (group), B, C, D (group), a click on B goes back to A, then forward over A, B and
        // C and stops before D.
        for (HWND p = h; p;)
        {
            first = p;
            if (ControlStyle(p) & WS_GROUP)
                break;
            p = GetWindow(p, GW_HWNDPREV);
        }
        for (HWND p = first; p;)
        {
            // The class is checked too, because the low style bits mean something else in a static
            // or an edit that sits in the same group.
            if (p != h && ButtonType(p) == BS_AUTORADIOBUTTON && ClassNameOf(p) == WC_BUTTON)
                SendMessageA(p, BM_SETCHECK, BST_UNCHECKED, 0);
            p = GetWindow(p, GW_HWNDNEXT);
            if (p && (ControlStyle(p) & WS_GROUP))
                break;
        }
        (void)parent;
        // Goes through the message, not through `d->check`, so that OnSetCheck also moves the tab
        // stop to this button.
        SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        // The checked radio button is the group's tab stop.
    }
    Redraw(h);
    // Last on purpose: the parent may destroy the button while it handles the click, so neither
    // this method nor its callers use the data afterwards.
    NotifyParent(h, BN_CLICKED);
}

/// What a button asks of the dialog manager, by its type.
LRESULT ButtonDialogCode(UINT type)
{
    if (type == BS_GROUPBOX)
        return DLGC_STATIC;
    // Comes before the IsPush test, which would also accept this type and report it as not the
    // default.
    if (type == BS_DEFPUSHBUTTON)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (IsPush(type) || type == BS_OWNERDRAW)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(type))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    return DLGC_BUTTON;
}

LRESULT OnButtonFocus(HWND h, ButtonData* d, bool gained)
{
    d->focus = gained;
    if (!gained)
    {
        // Losing the focus calls a press off: with `pushed` cleared, a later release of the space
        // bar does not click.
        d->pushed = false;
        // Releasing the capture leads to WM_CAPTURECHANGED, where OnButtonCaptureChanged ends the
        // tracking.
        if (GetCapture() == h)
            ReleaseCapture();
    }
    Redraw(h);
    if (ControlStyle(h) & BS_NOTIFY)
        NotifyParent(h, gained ? BN_SETFOCUS : BN_KILLFOCUS);
    return 0;
}

LRESULT OnButtonPress(HWND h, ButtonData* d)
{
    if (ButtonType(h) == BS_GROUPBOX)
        return 0;
    SetFocus(h);
    // With the capture, the moves and the release arrive here even when the pointer has left the
    // button.
    SetCapture(h);
    d->tracking = true;
    d->pushed = true;
    Redraw(h);
    return 0;
}

/// While the mouse holds the button, it shows pushed only over it.
LRESULT OnButtonMouseMove(HWND h, ButtonData* d, LPARAM lp)
{
    if (!d->tracking)
        return 0;
    RECT r;
    GetClientRect(h, &r);
    bool in = PtInRect(&r, PointOf(lp)) != 0;
    // Repaints when the pointer crosses the edge, not at every move.
    if (in != d->pushed)
    {
        d->pushed = in;
        Redraw(h);
    }
    return 0;
}

/// Released over the button, the press is a click.
LRESULT OnButtonRelease(HWND h, ButtonData* d)
{
    if (!d->tracking)
        return 0;
    // Cleared before ReleaseCapture, so that OnButtonCaptureChanged, which runs inside that call,
    // finds nothing to cancel.
    d->tracking = false;
    // Saved before it is reset: `pushed` tells whether the pointer was over the button at the end.
    bool was = d->pushed;
    d->pushed = false;
    ReleaseCapture();
    Redraw(h);
    if (was)
        Click(h);
    return 0;
}

LRESULT OnButtonCaptureChanged(HWND h, ButtonData* d, HWND to)
{
    // Another window took the mouse, so the press ends without a click.
    if (d->tracking && to != h)
    {
        d->tracking = false;
        d->pushed = false;
        Redraw(h);
    }
    return 0;
}

/// Space pushes the button; let go, it clicks.
LRESULT OnButtonKey(HWND h, ButtonData* d, UINT m, WPARAM wp, LPARAM lp)
{
    // Other keys go to the default procedure when pressed; their release is ignored.
    if (wp != VK_SPACE)
        return m == WM_KEYDOWN ? DefWindowProcA(h, m, wp, lp) : 0;
    if (m == WM_KEYDOWN)
    {
        if (ButtonType(h) != BS_GROUPBOX)
        {
            d->pushed = true;
            Redraw(h);
        }
    }
    else if (d->pushed)
    {
        d->pushed = false;
        Redraw(h);
        // Reached only if the push survived until the key came up. The button is already drawn
        // raised, as the parent may open a dialog or close the window here.
        Click(h);
    }
    return 0;
}

LRESULT OnSetCheck(HWND h, ButtonData* d, UINT v)
{
    UINT type = ButtonType(h);
    // A plain push button or a group box has no check state, so the message leaves it alone.
    if (!(IsCheck(type) || IsRadio(type) || (ControlStyle(h) & BS_PUSHLIKE)))
        return 0;
    v &= 3;
    // Two-state buttons cannot show the third state and take it as checked.
    if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
        v = BST_CHECKED;
    if (v != d->check)
    {
        d->check = v;
        Redraw(h);
    }
    // The checked radio button gets the tab stop, the others lose it.
    if (IsRadio(type))
    {
        DWORD s = ControlStyle(h);
        // Runs even when the state did not change, so the tab stop is right after a repeated
        // BM_SETCHECK too. Tab then enters the group at the checked button.
        SetWindowLongA(h, GWL_STYLE, LONG(v ? (s | WS_TABSTOP) : (s & ~DWORD(WS_TABSTOP))));
    }
    return 0;
}

/// Only the button's type changes: an icon or bitmap button stays one when
/// the dialog moves its default button.
LRESULT OnSetButtonStyle(HWND h, WPARAM style, bool redraw)
{
    DWORD s = ControlStyle(h);
    SetWindowLongA(h, GWL_STYLE, LONG((s & ~DWORD(BS_TYPEMASK)) | (DWORD(style) & BS_TYPEMASK)));
    if (redraw)
        Redraw(h);
    return 0;
}

LRESULT OnSetImage(HWND h, ButtonData* d, HANDLE image)
{
    HANDLE old = d->image;
    d->image = image;
    Redraw(h);
    // As with a static, the former handle goes back to the sender and is not deleted.
    return LRESULT(old);
}

LRESULT RouteButton(HWND h, ButtonData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_NCHITTEST:
        // A group box lets the mouse through, or it would hide the controls it encloses from
        // clicks.
        return ButtonType(h) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_GETDLGCODE:
        // Reaches this switch because kButton leaves `dialogCode` at 0; the answer depends on the
        // type, which BM_SETSTYLE can change.
        return ButtonDialogCode(ButtonType(h));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnButtonFocus(h, d, m == WM_SETFOCUS);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnButtonPress(h, d);
    case WM_MOUSEMOVE:
        return OnButtonMouseMove(h, d, lp);
    case WM_LBUTTONUP:
        return OnButtonRelease(h, d);
    case WM_CAPTURECHANGED:
        return OnButtonCaptureChanged(h, d, reinterpret_cast<HWND>(lp));
    case WM_KEYDOWN:
    case WM_KEYUP:
        return OnButtonKey(h, d, m, wp, lp);
    case WM_CHAR:
        // Swallowed: WM_KEYDOWN and WM_KEYUP have already dealt with the key.
        return 0;
    case BM_GETCHECK:
        return d->check;
    case BM_SETCHECK:
        return OnSetCheck(h, d, UINT(wp));
    case BM_GETSTATE:
        return d->check | (d->pushed ? BST_PUSHED : 0) | (d->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
        d->pushed = wp != 0;
        Redraw(h);
        return 0;
    case BM_SETSTYLE:
        return OnSetButtonStyle(h, wp, lp != 0);
    case BM_CLICK:
        // A disabled button ignores BM_CLICK as it would the mouse.
        if (IsWindowEnabled(h))
            Click(h);
        return 0;
    case BM_SETIMAGE:
        return OnSetImage(h, d, reinterpret_cast<HANDLE>(lp));
    case BM_GETIMAGE:
        return LRESULT(d->image);
    case WM_SETTEXT:
        // Stored first, because the redraw that follows paints the new text at once.
        DefWindowProcA(h, m, wp, lp);
        Redraw(h);
        return TRUE;
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_SETFONT:
        DefWindowProcA(h, m, wp, lp);
        if (lp)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

constexpr ControlFront<ButtonData> kButton{
    .paint = [](HWND h, HDC dc, ButtonData*) { PaintButton(h, dc); }, .route = RouteButton};

// ---- scroll bars
// ---------------------------------------------------------------------------------

struct ScrollData : ControlData
{
    ScrollBarInfo info;
    // The part held by the mouse: 0 none, 1 line up, 2 page up, 3 thumb, 4 page down; another
    // value is the line-down arrow.
    int pressed = 0;
    int grab = 0; // offset of the mouse in the thumb while dragging
};

// Finds the bar that the scroll functions work on: the control's own for SB_CTL, else one of the
// window's two. Null for a dead window, a window that is not a scroll-bar control, or SB_BOTH. The
// pointer leads into the window's data, so it is good only as long as the window.
ScrollBarInfo* BarOf(HWND h, int bar, bool* isControl)
{
    WndPtr w = W(h);
    if (!w)
        return nullptr;
    *isControl = bar == SB_CTL;
    if (bar == SB_CTL)
    {
        auto* d = ControlDataOf<ScrollData>(h);
        return d ? &d->info : nullptr;
    }
    return bar == SB_VERT ? &w->vbar : bar == SB_HORZ ? &w->hbar : nullptr;
}

// A bar control repaints itself; a window's bar lies outside the client area and is drawn with the
// frame.
void RedrawBar(HWND h, bool isControl)
{
    if (isControl)
        Redraw(h);
    else if (WndPtr w = W(h))
        DrawFrame(h);
}

bool IsVertical(HWND h)
{
    return (ControlStyle(h) & SBS_VERT) != 0;
}

RECT ClientOf(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    return r;
}

/// Tells the parent of a scroll request, as WM_VSCROLL or WM_HSCROLL.
void TellParent(HWND h, WPARAM request)
{
    // The request fills the low word, with a thumb position in the high one, and the control's
    // handle tells the parent which bar spoke.
    SendMessageA(GetParent(h), IsVertical(h) ? WM_VSCROLL : WM_HSCROLL, request, LPARAM(h));
}

void PaintScroll(HWND h, HDC dc, ScrollData* d)
{
    DrawScrollBar(dc, ClientOf(h), IsVertical(h), d->info, d->pressed, IsWindowEnabled(h) != 0);
}

/// A press on an arrow or the track asks the parent to scroll; one on the
/// thumb starts dragging it.
LRESULT OnScrollPress(HWND h, ScrollData* d, LPARAM lp)
{
    const RECT r = ClientOf(h);
    const bool vertical = IsVertical(h);
    POINT p = PointOf(lp);
    int part = ScrollBarPart(r, vertical, d->info, p);
    d->pressed = part;
    // Taken before the parent is told, so the release comes back here wherever the pointer is by
    // then.
    SetCapture(h);
    if (part == 3)
    {
        RECT t = ScrollThumb(r, vertical, d->info);
        // Remembers where the thumb was gripped: pressed at y = 37 with its top at 30 gives 7.
        // Without it the thumb's edge would jump to the pointer.
        d->grab = vertical ? p.y - t.top : p.x - t.left;
    }
    else if (part)
        TellParent(h, part == 1   ? SB_LINEUP
                      : part == 2 ? SB_PAGEUP
                      : part == 4 ? SB_PAGEDOWN
                                  : SB_LINEDOWN);
    Redraw(h);
    return 0;
}

LRESULT OnScrollDrag(HWND h, ScrollData* d, LPARAM lp)
{
    // Moves matter for a held thumb alone; a press on an arrow or the track does not drag.
    if (d->pressed != 3 || GetCapture() != h)
        return 0;
    const RECT r = ClientOf(h);
    const bool vertical = IsVertical(h);
    POINT p = PointOf(lp);
    // An arrow is as long as the bar is thick but takes at most half its length: 16 in a bar of 16
    // x 100, 10 in one of 16 x 20.
    int arrow = std::min(vertical ? Width(r) : Height(r), (vertical ? Height(r) : Width(r)) / 2);
    // The thumb's distance from the end of the first arrow: pointer at 60, arrow 16 and grip 7
    // give 37.
    int off = (vertical ? p.y : p.x) - arrow - d->grab;
    // Stored before the parent hears of it. The message holds 16 bits of the position, and the
    // whole number can be read with SIF_TRACKPOS. `pos` itself stays until somebody sets it.
    d->info.trackPos = ScrollPosFromThumb(r, vertical, d->info, off);
    TellParent(h, MAKEWPARAM(SB_THUMBTRACK, WORD(d->info.trackPos)));
    return 0;
}

LRESULT OnScrollRelease(HWND h, ScrollData* d)
{
    if (GetCapture() != h)
        return 0;
    if (d->pressed == 3)
        TellParent(h, MAKEWPARAM(SB_THUMBPOSITION, WORD(d->info.trackPos)));
    d->pressed = 0;
    ReleaseCapture();
    // Closes the request for the arrows and the track as well as for the thumb, after the capture
    // is gone.
    TellParent(h, SB_ENDSCROLL);
    Redraw(h);
    return 0;
}

/// The scroll request of a key; 0xFFFF for a key that asks none.
WORD ScrollRequestOf(WPARAM key)
{
    switch (key)
    {
    case VK_UP:
    case VK_LEFT:
        return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
        return SB_TOP;
    case VK_END:
        return SB_BOTTOM;
    default:
        // Cannot be 0, since that is SB_LINEUP.
        return 0xFFFF;
    }
}

LRESULT OnScrollKey(HWND h, WPARAM wp, LPARAM lp)
{
    WORD code = ScrollRequestOf(wp);
    if (code == 0xFFFF)
        return DefWindowProcA(h, WM_KEYDOWN, wp, lp);
    TellParent(h, code);
    // A key has no release step here, so the closing request follows straight away.
    TellParent(h, SB_ENDSCROLL);
    return 0;
}

LRESULT RouteScroll(HWND h, ScrollData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnScrollPress(h, d, lp);
    case WM_MOUSEMOVE:
        return OnScrollDrag(h, d, lp);
    case WM_LBUTTONUP:
        return OnScrollRelease(h, d);
    case WM_KEYDOWN:
        return OnScrollKey(h, wp, lp);
    case SBM_SETPOS:
        // Goes through the public function, which limits the position to the range and the page.
        return SetScrollPos(h, SB_CTL, int(wp), BOOL(lp));
    case SBM_GETPOS:
        return d->info.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        SetScrollRange(h, SB_CTL, int(wp), int(lp), m == SBM_SETRANGEREDRAW);
        return d->info.pos;
    case SBM_GETRANGE:
        if (wp)
            *reinterpret_cast<int*>(wp) = d->info.min;
        if (lp)
            *reinterpret_cast<int*>(lp) = d->info.max;
        return 0;
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(h, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lp), BOOL(wp));
    case SBM_GETSCROLLINFO:
        return GetScrollInfo(h, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lp));
    case WM_ENABLE:
        Redraw(h);
        return 0;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// Asking for the arrow keys keeps the dialog manager from using them to move the focus, so they
// reach OnScrollKey.
constexpr ControlFront<ScrollData> kScrollBar{
    .paint = PaintScroll, .route = RouteScroll, .dialogCode = DLGC_WANTARROWS};

// ---- up-down
// -------------------------------------------------------------------------------------

struct UpDownData : ControlData
{
    // `lower` may be greater than `upper`: the range then runs backwards, and code that limits a
    // value must sort the two first.
    int lower = 0, upper = 100, pos = 0;
    HWND buddy = nullptr;
    // Either 10 or 16; UDM_SETBASE ignores other numbers.
    int base = 10;
    int pressed = 0; // 1 up, 2 down
};

bool Horizontal(HWND h)
{
    return (ControlStyle(h) & UDS_HORZ) != 0;
}

// Writes the position into the buddy's text when UDS_SETBUDDYINT asks for it: 255 becomes "255" in
// base 10 and "0xFF" in base 16.
void UpdateBuddy(HWND h, UpDownData* d)
{
    if (d->buddy && (ControlStyle(h) & UDS_SETBUDDYINT))
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, d->base == 16 ? "0x%X" : "%d", d->pos);
        SetWindowTextA(d->buddy, buf);
    }
}

// Takes the number from the buddy's text, so what the user typed counts. Text that does not start
// with a number leaves the last position; "12 px" gives 12. The result is not limited to the
// range.
int ReadBuddy(HWND, UpDownData* d)
{
    if (!d->buddy)
        return d->pos;
    std::string t = WindowText(d->buddy);
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, d->base == 16 ? 16 : 10);
    return end && end != t.c_str() ? int(v) : d->pos;
}

void Attach(HWND h, UpDownData* d, HWND buddy)
{
    // The buddy is remembered even when no alignment style asks for the layout below.
    d->buddy = buddy;
    DWORD s = ControlStyle(h);
    if (!buddy || !(s & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    WndPtr b = W(buddy);
    if (!b)
        return;
    RECT br = b->rect;
    RECT mine;
    GetWindowRect(h, &mine);
    int w = Width(mine) > 0 ? Width(mine) : 16;
    // At most 16 pixels wide; a control created without a width gets 16.
    w = std::min(w, 16);
    if (s & UDS_ALIGNRIGHT)
    {
        // The two overlap by two pixels to join their borders. A buddy from 10 to 110 shrinks to
        // 10 to 96, and the arrows take 94 to 110.
        SetWindowPos(buddy, nullptr, 0, 0, Width(br) - w + 2, Height(br),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(h, nullptr, br.right - w, br.top, w, Height(br),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    else
    {
        // The mirror image: the same buddy now runs from 24 to 110 and the arrows from 10 to 26.
        SetWindowPos(buddy, nullptr, br.left + w - 2, br.top, Width(br) - w + 2, Height(br),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(h, nullptr, br.left, br.top, w, Height(br), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Moves the position by one arrow step: reads the buddy, lets the parent change or refuse the
// step, limits the result, writes it back and reports it as a scroll message. `delta` is 1 for up
// and -1 for down.
void Step(HWND h, UpDownData* d, int delta)
{
    int cur = ReadBuddy(h, d);
    // The up arrow goes toward `upper`, whichever way the range runs.
    int dir = d->upper >= d->lower ? 1 : -1;
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = h;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = cur;
    // With lower 100 and upper 0, the up arrow turns into -1 and still moves toward `upper`.
    nm.iDelta = delta * dir;
    // A non-zero answer refuses the step, and nothing has been changed yet.
    if (SendMessageA(GetParent(h), WM_NOTIFY, nm.hdr.idFrom, LPARAM(&nm)))
        return;
    int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
    // Uses the delta from the structure, since the parent may have altered it during the
    // notification.
    int next = cur + nm.iDelta;
    // In a range of 0 to 100, a step from 100 gives 101: back to 0 with UDS_WRAP, otherwise it
    // stays at 100. Either result is inside the range, so the second test leaves it alone.
    if (next > hi)
        next = (ControlStyle(h) & UDS_WRAP) ? lo : hi;
    if (next < lo)
        next = (ControlStyle(h) & UDS_WRAP) ? hi : lo;
    d->pos = next;
    UpdateBuddy(h, d);
    SendMessageA(GetParent(h), Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, WORD(d->pos)), LPARAM(h));
}

/// The up arrow's half of the control (the right one of a horizontal
/// control), or the down arrow's.
RECT ArrowHalf(const RECT& r, bool horz, bool up)
{
    // An odd size gives the spare pixel to the half that starts at the middle: a width of 17
    // splits into 8 and 9. OnUpDownPress divides at the same point, and the two must agree.
    if (horz)
        return up ? RECT{r.left + Width(r) / 2, r.top, r.right, r.bottom}
                  : RECT{r.left, r.top, r.left + Width(r) / 2, r.bottom};
    return up ? RECT{r.left, r.top, r.right, r.top + Height(r) / 2}
              : RECT{r.left, r.top + Height(r) / 2, r.right, r.bottom};
}

/// Arrow `i` (0 up, 1 down): a raised or sunken button with a small
/// triangle that a press moves by a pixel.
void PaintArrow(HWND h, HDC dc, const UpDownData* d, const RECT& r, int i)
{
    const bool horz = Horizontal(h);
    RECT a = ArrowHalf(r, horz, i == 0);
    FillRect(dc, &a, GetSysColorBrush(COLOR_BTNFACE));
    RECT e = a;
    // `pressed` counts from 1 while `i` counts from 0.
    bool down = d->pressed == i + 1;
    DrawEdge(dc, &e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int cx = (a.left + a.right) / 2 + (down ? 1 : 0), cy = (a.top + a.bottom) / 2 + (down ? 1 : 0);
    COLORREF c = GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int k = 0; k < 3; ++k)
        for (int j = -k; j <= k; ++j)
        {
            // Row k is 2k + 1 pixels wide. For the up arrow the rows of 1, 3 and 5 lie at -1, 0
            // and 1, so the point is on top; the down arrow reverses the order.
            int along = i == 0 ? -1 + k : 1 - k;
            if (horz)
                SetPixelV(dc, cx - along, cy + j, c);
            else
                SetPixelV(dc, cx + j, cy + along, c);
        }
}

void PaintUpDown(HWND h, HDC dc, UpDownData* d)
{
    RECT r;
    GetClientRect(h, &r);
    for (int i = 0; i < 2; ++i)
        PaintArrow(h, dc, d, r, i);
}

LRESULT OnUpDownPress(HWND h, UpDownData* d, LPARAM lp)
{
    RECT r;
    GetClientRect(h, &r);
    POINT p = PointOf(lp);
    // In a horizontal control the right half counts as up.
    bool up = Horizontal(h) ? p.x >= Width(r) / 2 : p.y < Height(r) / 2;
    d->pressed = up ? 1 : 2;
    SetCapture(h);
    // Shows the arrow sunken before Step runs the parent's handlers.
    Redraw(h);
    Step(h, d, up ? 1 : -1);
    return 0;
}

LRESULT OnUpDownRelease(HWND h, UpDownData* d)
{
    if (GetCapture() == h)
        ReleaseCapture();
    d->pressed = 0;
    Redraw(h);
    // The end of the scrolling carries the position the press arrived at.
    SendMessageA(GetParent(h), Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_ENDSCROLL, WORD(d->pos)), LPARAM(h));
    return 0;
}

LRESULT OnSetUpDownPos(HWND h, UpDownData* d, int v)
{
    int old = d->pos;
    // std::clamp needs its bounds in order, and the range may run backwards.
    d->pos = std::clamp(v, std::min(d->lower, d->upper), std::max(d->lower, d->upper));
    UpdateBuddy(h, d);
    return old;
}

LRESULT RouteUpDown(HWND h, UpDownData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_CREATE:
        // The automatic buddy is the sibling just before this one in the window order, so it must
        // have been created already.
        if ((ControlStyle(h) & UDS_AUTOBUDDY))
            Attach(h, d, GetWindow(h, GW_HWNDPREV));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnUpDownPress(h, d, lp);
    case WM_LBUTTONUP:
        return OnUpDownRelease(h, d);
    case WM_KEYDOWN:
        if (wp != VK_UP && wp != VK_DOWN)
            return DefWindowProcA(h, m, wp, lp);
        Step(h, d, wp == VK_UP ? 1 : -1);
        return 0;
    case UDM_SETRANGE:
        // The upper bound is in the low word. Both are signed 16-bit numbers, so 0xFFFF means -1.
        // The position is not moved into the new range here.
        d->upper = short(LOWORD(lp));
        d->lower = short(HIWORD(lp));
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(WORD(d->upper), WORD(d->lower));
    case UDM_SETRANGE32:
        d->lower = int(wp);
        d->upper = int(lp);
        return 0;
    case UDM_GETRANGE32:
        if (wp)
            *reinterpret_cast<int*>(wp) = d->lower;
        if (lp)
            *reinterpret_cast<int*>(lp) = d->upper;
        return 0;
    case UDM_SETPOS:
        return OnSetUpDownPos(h, d, short(LOWORD(lp)));
    case UDM_SETPOS32:
        return OnSetUpDownPos(h, d, int(lp));
    case UDM_GETPOS:
        // Reads the buddy first, so text typed since the last step is included.
        d->pos = ReadBuddy(h, d);
        // The high word stays 0, so a position of -1 comes back as 65535; the caller must cast the
        // low word to a signed 16-bit number.
        return MAKELONG(WORD(d->pos), 0);
    case UDM_GETPOS32:
        d->pos = ReadBuddy(h, d);
        return d->pos;
    case UDM_SETBUDDY:
    {
        HWND old = d->buddy;
        Attach(h, d, reinterpret_cast<HWND>(wp));
        // The former buddy is returned, but keeps the size it was given when it was attached.
        return LRESULT(old);
    }
    case UDM_GETBUDDY:
        return LRESULT(d->buddy);
    case UDM_SETBASE:
    {
        int old = d->base;
        if (wp == 10 || wp == 16)
            d->base = int(wp);
        return old;
    }
    case UDM_GETBASE:
        return d->base;
    case UDM_SETACCEL:
        return TRUE;
    case WM_ENABLE:
        Redraw(h);
        return 0;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

constexpr ControlFront<UpDownData> kUpDown{.paint = PaintUpDown, .route = RouteUpDown};

struct Registrar
{
    Registrar()
    {
        HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
        // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive. Statics report it as STN_DBLCLK, and
        // buttons and scroll bars treat it as another press.
        RegisterSystemClass(WC_STATIC, ControlProc<StaticData, kStatic>, CS_DBLCLKS | CS_PARENTDC,
                            0, arrow, nullptr);
        RegisterSystemClass(WC_BUTTON, ControlProc<ButtonData, kButton>, CS_DBLCLKS | CS_PARENTDC,
                            0, arrow, nullptr);
        RegisterSystemClass(WC_SCROLLBAR, ControlProc<ScrollData, kScrollBar>,
                            CS_DBLCLKS | CS_PARENTDC, 0, arrow, nullptr);
        // Without CS_DBLCLKS a quick second press comes as a plain WM_LBUTTONDOWN, which makes one
        // more step just the same.
        RegisterSystemClass(UPDOWN_CLASS, ControlProc<UpDownData, kUpDown>, 0, 0, arrow, nullptr);
    }
};
} // namespace

// ---- shared by the common controls -----------------------------------------------------------

LRESULT SendNotify(HWND control, UINT code, NMHDR* hdr)
{
    // Stands in when the notice has nothing to add to the header. A caller with a larger structure
    // passes its NMHDR member, which must come first, because the parent casts the address back.
    NMHDR local{};
    if (!hdr)
        hdr = &local;
    hdr->hwndFrom = control;
    hdr->idFrom = UINT_PTR(GetDlgCtrlID(control));
    hdr->code = code;
    HWND parent = GetParent(control);
    if (!parent)
        parent = GetWindow(control, GW_OWNER);
    // With nobody to ask, the answer is 0, the same as from a parent that does not handle the
    // code.
    return parent ? SendMessageA(parent, WM_NOTIFY, hdr->idFrom, LPARAM(hdr)) : 0;
}

namespace
{
const char* const kLabelEditProp = "MrvLabelEditor";

// What the edit window needs to finish a label edit. BeginLabelEdit allocates it and hangs it on
// the window as a property; LabelEditProc deletes it at WM_NCDESTROY, so it lives as long as the
// edit.
struct LabelEditor
{
    WNDPROC old = nullptr;
    // Called once when the edit ends, with true for a cancelled edit.
    std::function<void(bool)> done;
    // Stops a second ending: destroying the focused edit makes it lose the focus, which asks for
    // the end again.
    bool ending = false;
};

LabelEditor* EditorOf(HWND edit)
{
    return static_cast<LabelEditor*>(GetPropA(edit, kLabelEditProp));
}

LRESULT CALLBACK LabelEditProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    LabelEditor* e = EditorOf(h);
    if (!e)
        return DefWindowProcA(h, m, wp, lp);
    // Copied out because EndLabelEdit may destroy the window, and `e` with it, before the old
    // procedure is called.
    WNDPROC old = e->old;
    switch (m)
    {
    case WM_GETDLGCODE:
        // Asks for every key, or a dialog would take Return and Escape as its own default and
        // cancel buttons.
        return DLGC_WANTALLKEYS | CallWindowProcA(old, h, m, wp, lp);
    case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == VK_ESCAPE)
        {
            EndLabelEdit(h, wp == VK_ESCAPE);
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters of Return and Escape, whose key presses have already been handled, are
        // kept from the edit.
        if (wp == '\r' || wp == 27)
            return 0;
        break;
    case WM_KILLFOCUS:
    {
        // The edit handles the loss of focus first: EndLabelEdit destroys it, and afterwards there
        // is no window to pass the message to. Leaving the label this way accepts the text.
        LRESULT r = CallWindowProcA(old, h, m, wp, lp);
        EndLabelEdit(h, false);
        return r;
    }
    case WM_NCDESTROY:
        // Property and procedure are undone before the delete, so that nothing can reach the freed
        // record; the old procedure then gets its last message through the copy.
        RemovePropA(h, kLabelEditProp);
        SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(old));
        delete e;
        return CallWindowProcA(old, h, m, wp, lp);
    default:
        break;
    }
    return CallWindowProcA(old, h, m, wp, lp);
}
} // namespace

HWND BeginLabelEdit(HWND owner, RECT r, const std::string& text, std::function<void(bool)> done)
{
    HWND edit =
        CreateWindowExA(0, WC_EDIT, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT,
                        r.left, r.top, Width(r), Height(r), owner, nullptr, nullptr, nullptr);
    // On failure `done` is dropped without being called.
    if (!edit)
        return nullptr;
    SendMessageA(edit, WM_SETFONT, WPARAM(ControlFont(owner)), FALSE);
    auto* e = new LabelEditor;
    e->done = std::move(done);
    // Set before the procedure is swapped, as LabelEditProc falls back to DefWindowProcA when it
    // finds no record.
    SetPropA(edit, kLabelEditProp, e);
    e->old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc)));
    // Selects the whole text, so typing replaces the old label.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    // Comes last, when the edit is fully set up: an earlier label edit that loses the focus here
    // ends at once and runs its own callback.
    SetFocus(edit);
    return edit;
}

void EndLabelEdit(HWND edit, bool cancel)
{
    LabelEditor* e = EditorOf(edit);
    if (!e || e->ending)
        return;
    e->ending = true;
    // Moved out first: the callback may destroy the edit, which deletes `e`, and a function must
    // not be freed while it runs. `e` is not used after this.
    auto done = std::move(e->done);
    if (done)
        done(cancel);
    // The callback may have destroyed the window already, for instance along with its owner.
    if (IsWindow(edit))
        DestroyWindow(edit);
}

// The width in pixels of one line in the control's font, 0 for empty text. The old font goes back
// before the DC is released.
int TextWidth(HWND control, const std::string& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, ControlFont(control));
    SIZE s{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &s);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return s.cx;
}

// Negative, zero or positive like strcmp, with case ignored. When one text begins the other, the
// shorter sorts first: "Item" before "item 2".
int NoCaseCompare(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        // std::tolower is defined for unsigned char values only; a plain negative char would be
        // out of its range.
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x - y;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int TextHeight(HWND control)
{
    // The metrics are the font's alone: a memory DC measures them without
    // making the raster of a window nobody may ever see.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(control));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight;
}

// Turns a scroll message into the new top line without limiting it: SB_LINEUP at 0 gives -1, so
// the caller must bring the result into range. An unknown code, SB_ENDSCROLL included, keeps
// `top`.
int ScrollRequestTop(WPARAM wp, int top, int page, int last)
{
    switch (LOWORD(wp))
    {
    case SB_LINEUP:
        return top - 1;
    case SB_LINEDOWN:
        return top + 1;
    case SB_PAGEUP:
        return top - page;
    case SB_PAGEDOWN:
        return top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The message carries 16 bits, so a thumb position ends at 65535.
        return HIWORD(wp);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return last;
    default:
        return top;
    }
}

// Draws a vertical line when the x values agree, otherwise a horizontal one at `y0`. Both ends are
// included, in either order. A pixel is set where x + y is even: 0 to 4 along y = 0 sets 0, 2 and
// 4. As that depends on the place and not on the start, lines that meet keep one pattern.
void DrawDottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF color)
{
    if (x0 == x1)
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        {
            if (((x0 + y) & 1) == 0)
                SetPixelV(dc, x0, y, color);
        }
    else
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            if (((x + y0) & 1) == 0)
                SetPixelV(dc, x, y0, color);
}

void RegisterCommonControlClasses()
{
    RegisterTreeViewClass();
    RegisterListViewClass();
    RegisterToolTipClass();
    RegisterToolBarClass();
    RegisterTrackBarClass();
    RegisterStatusBarClass();
    RegisterProgressBarClass();
    RegisterFileDialogClasses();
}

void RegisterControlClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The constructor of this temporary does the registering; the flag above keeps a repeated call
    // from doing it again.
    Registrar();
}
} // namespace mrv

using namespace mrv;

void InitCommonControls()
{
    RegisterControlClasses();
}

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                         HINSTANCE instance, HWND buddy, int upper, int lower, int pos)
{
    HWND h = CreateWindowExA(0, UPDOWN_CLASS, nullptr, style | WS_CHILD, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
    if (!h)
        return nullptr;
    // The order matters: the range comes first because setting the position limits it, and 500
    // would become 100 in the initial range. The buddy comes before the position so that it gets
    // the number as its text. Range and position pass through 16-bit words here.
    SendMessageA(h, UDM_SETRANGE, 0, MAKELONG(WORD(upper), WORD(lower)));
    if (buddy)
        SendMessageA(h, UDM_SETBUDDY, WPARAM(buddy), 0);
    SendMessageA(h, UDM_SETPOS, 0, MAKELONG(WORD(pos), 0));
    return h;
}

// Stores the fields that `fMask` names, then limits the position, and returns the position that
// resulted. The other setters go through here, so the limits live in one place. The result is 0
// when there is no such bar.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw)
{
    bool control = false;
    ScrollBarInfo* b = BarOf(hwnd, bar, &control);
    if (!b || !si)
        return 0;
    // A range that ends before it starts shrinks to the single value `nMin`.
    if (si->fMask & SIF_RANGE)
        b->min = si->nMin, b->max = std::max(si->nMin, si->nMax);
    // Follows the range, since a page cannot be larger than the range: at most 100 for 0 to 99.
    if (si->fMask & SIF_PAGE)
        b->page = std::min<UINT>(si->nPage, UINT(b->max - b->min + 1));
    if (si->fMask & SIF_POS)
        b->pos = si->nPos;
    // The last position that still fills a page: 0 to 99 with a page of 10 ends at 90. A page of 0
    // counts as one line.
    int top = b->max - std::max<int>(int(b->page) - 1, 0);
    // Done whatever the mask says, because a new range or page can push the old position out.
    // Setting a smaller range alone keeps the old page, and `top` may then fall below `min`: 0 to
    // 4 with a page of 10 gives -5, so the position becomes 0.
    b->pos = std::clamp(b->pos, b->min, std::max(b->min, top));
    if (redraw)
        RedrawBar(hwnd, control);
    return b->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si)
{
    bool control = false;
    ScrollBarInfo* b = BarOf(hwnd, bar, &control);
    if (!b || !si)
        return FALSE;
    // Fills just the fields asked for; the others keep what the caller had in them.
    if (si->fMask & SIF_RANGE)
        si->nMin = b->min, si->nMax = b->max;
    if (si->fMask & SIF_PAGE)
        si->nPage = b->page;
    if (si->fMask & SIF_POS)
        si->nPos = b->pos;
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = b->trackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    bool control = false;
    ScrollBarInfo* b = BarOf(hwnd, bar, &control);
    if (!b)
        return 0;
    // Read before the change, as the function returns the previous position and SetScrollInfo the
    // new one.
    int old = b->pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    bool control = false;
    ScrollBarInfo* b = BarOf(hwnd, bar, &control);
    return b ? b->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
    bool control = false;
    // Checked here because SetScrollInfo returns a position, from which a missing bar cannot be
    // told.
    if (!BarOf(hwnd, bar, &control))
        return FALSE;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max)
{
    bool control = false;
    ScrollBarInfo* b = BarOf(hwnd, bar, &control);
    if (!b)
        return FALSE;
    if (min)
        *min = b->min;
    if (max)
        *max = b->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    // A scroll-bar control is a window of its own, so it is shown or hidden whole.
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    // Any value other than the two single bars stands for both.
    DWORD add = (bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                                  : WS_HSCROLL | WS_VSCROLL);
    DWORD s = w->style;
    DWORD now = show ? (s | add) : (s & ~add);
    if (now != s)
    {
        w->style = now;
        // SWP_FRAMECHANGED has the frame worked out anew, since a bar takes its room from the
        // client area. Position, size and order stay. This is skipped when the style already was
        // as asked.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    bool control = false;
    ScrollBarInfo* b = BarOf(hwnd, int(bar), &control);
    if (!b)
        return FALSE;
    b->disabledArrows = arrows;
    RedrawBar(hwnd, control);
    return TRUE;
}

// Draws a check box for the buttons and for other callers. The third state shows as a grey tick on
// a grey ground, the same as a disabled checked box.
void MrvDrawCheckBox(HDC dc, const RECT* box, UINT check, BOOL grey)
{
    FillRect(dc, box,
             GetSysColorBrush(grey || check == BST_INDETERMINATE ? COLOR_BTNFACE : COLOR_WINDOW));
    RECT e = *box;
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
    if (check)
        mrv::DrawCheckMark(
            dc, box->left + 3, box->top + 3,
            GetSysColor(grey || check == BST_INDETERMINATE ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
}
