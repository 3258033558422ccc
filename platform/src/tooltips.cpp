// The tool-tip control ("tooltips_class32"): a pop-up with the text of the
// tool the mouse rests on. It learns of the mouse from TTM_RELAYEVENT or,
// for TTF_SUBCLASS tools, by watching the tool's window; while a tool is
// current a timer checks that the cursor is still on it.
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
namespace tooltips
{
struct Tool
{
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::string text;
    bool callback = false;
    LPARAM param = 0;
};

constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2, kLeaveTimer = 3;
const char* const kSubclassProp = "MrvTipOldProc";
const char* const kSubclassTip = "MrvTipControl";

struct TipData : ControlData
{
    std::vector<Tool> tools;
    bool active = true;
    int current = -1;
    bool shown = false;
    bool suppressed = false; // after a click, until the mouse leaves the tool
    DWORD poppedAt = 0;
    int delays[4] = {-1, -1, -1, -1}; // TTDT_*: -1 is the default
    COLORREF bk = CLR_NONE, fg = CLR_NONE;
    int maxWidth = -1;
    std::string text;
};

TipData* DataOf(HWND h)
{
    return ControlDataOf<TipData>(h);
}

int Delay(TipData* d, int which)
{
    if (d->delays[which] >= 0)
        return d->delays[which];
    int base =
        d->delays[TTDT_AUTOMATIC] >= 0 ? d->delays[TTDT_AUTOMATIC] : int(GetDoubleClickTime());
    switch (which)
    {
    case TTDT_RESHOW:
        return base / 5;
    case TTDT_AUTOPOP:
        return base * 10;
    default:
        return base;
    }
}

/// The record sizes a caller may give: the native layouts and the first
/// layout as 32-bit callers sized it.
bool SizeOk(UINT size)
{
    return size == TTTOOLINFO_V1_SIZE32 || size == TTTOOLINFOA_V1_SIZE ||
           size == TTTOOLINFOA_V2_SIZE || size == TTTOOLINFOA_V3_SIZE;
}

bool HasParam(UINT size)
{
    return size != TTTOOLINFO_V1_SIZE32 && size >= TTTOOLINFOA_V2_SIZE;
}

int FindTool(TipData* d, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < d->tools.size(); ++i)
        if (d->tools[i].hwnd == hwnd && d->tools[i].id == id)
            return int(i);
    return -1;
}

int FindTool(TipData* d, const TOOLINFOA* ti)
{
    if (!ti || !SizeOk(ti->cbSize))
        return -1;
    return FindTool(d, ti->hwnd, ti->uId);
}

void SetText(Tool& t, const TOOLINFOA* ti)
{
    t.hinst = ti->hinst;
    t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
    t.text.clear();
    if (t.callback || !ti->lpszText)
        return;
    if (IS_INTRESOURCE(ti->lpszText))
    {
        char buffer[512] = {};
        LoadStringA(ti->hinst, UINT(reinterpret_cast<UINT_PTR>(ti->lpszText)), buffer,
                    sizeof buffer);
        t.text = buffer;
    }
    else
        t.text = ti->lpszText;
}

void FillInfo(const Tool& t, TOOLINFOA* ti)
{
    ti->uFlags = t.flags;
    ti->hwnd = t.hwnd;
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->hinst = t.hinst;
    if (t.callback)
        ti->lpszText = LPSTR_TEXTCALLBACK;
    else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti->lpszText))
    {
        // Callers give a buffer of at least 80 characters.
        size_t n = std::min(t.text.size(), size_t(79));
        t.text.copy(ti->lpszText, n);
        ti->lpszText[n] = 0;
    }
    if (HasParam(ti->cbSize))
        ti->lParam = t.param;
}

/// The tool under a point of `hwnd`'s client area, -1 for none.
int ToolAt(TipData* d, HWND hwnd, POINT p)
{
    for (size_t i = 0; i < d->tools.size(); ++i)
    {
        const Tool& t = d->tools[i];
        if (t.flags & TTF_IDISHWND)
        {
            if (reinterpret_cast<HWND>(t.id) == hwnd)
                return int(i);
        }
        else if (t.hwnd == hwnd && PtInRect(&t.rect, p))
            return int(i);
    }
    return -1;
}

LRESULT NotifyTool(HWND h, const Tool& t, UINT code, NMHDR* hdr)
{
    NMHDR local{};
    if (!hdr)
        hdr = &local;
    hdr->hwndFrom = h;
    hdr->idFrom = t.id;
    hdr->code = code;
    HWND to = t.hwnd;
    return to ? SendMessageA(to, WM_NOTIFY, t.id, LPARAM(hdr)) : 0;
}

void Pop(HWND h, TipData* d)
{
    KillTimer(h, kShowTimer);
    KillTimer(h, kPopTimer);
    if (!d->shown)
        return;
    d->shown = false;
    d->poppedAt = GetTickCount();
    ShowWindow(h, SW_HIDE);
    if (d->current >= 0 && d->current < int(d->tools.size()))
    {
        Tool t = d->tools[size_t(d->current)];
        NotifyTool(h, t, TTN_POP, nullptr);
    }
}

/// The text of tool `i`, asked for when it is a callback.
std::string TextOf(HWND h, int i)
{
    TipData* d = DataOf(h);
    Tool t = d->tools[size_t(i)];
    if (!t.callback)
        return t.text;
    NMTTDISPINFOA di{};
    di.uFlags = t.flags;
    di.lParam = t.param;
    NotifyTool(h, t, TTN_GETDISPINFOA, &di.hdr);
    std::string text;
    if (di.lpszText == nullptr || di.lpszText == LPSTR_TEXTCALLBACK)
        text.assign(di.szText, strnlen(di.szText, sizeof di.szText));
    else if (IS_INTRESOURCE(di.lpszText))
    {
        char buffer[512] = {};
        LoadStringA(di.hinst, UINT(reinterpret_cast<UINT_PTR>(di.lpszText)), buffer, sizeof buffer);
        text = buffer;
    }
    else
        text = di.lpszText;
    if ((di.uFlags & TTF_DI_SETITEM) && (d = DataOf(h)) != nullptr && i < int(d->tools.size()))
    {
        d->tools[size_t(i)].callback = false;
        d->tools[size_t(i)].text = text;
    }
    return text;
}

SIZE TipSize(HWND h, TipData* d, const std::string& text)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, ControlFont(h));
    RECT r{0, 0, d->maxWidth > 0 ? d->maxWidth : 10000, 0};
    UINT fmt = DT_CALCRECT | DT_NOPREFIX | (d->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextA(dc, text.c_str(), int(text.size()), &r, fmt);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return SIZE{Width(r) + 8, Height(r) + 4};
}

void Show(HWND h)
{
    TipData* d = DataOf(h);
    if (!d || !d->active || d->current < 0 || d->current >= int(d->tools.size()))
        return;
    int i = d->current;
    std::string text = TextOf(h, i);
    if (!(d = DataOf(h)) || d->current != i)
        return;
    if (text.empty())
        return;
    d->text = text;
    SetWindowTextA(h, text.c_str());
    SIZE s = TipSize(h, d, text);
    Tool t = d->tools[size_t(i)];
    POINT at{};
    if (t.flags & TTF_CENTERTIP)
    {
        RECT r = t.rect;
        if (t.flags & TTF_IDISHWND)
            GetWindowRect(reinterpret_cast<HWND>(t.id), &r);
        else
            MapWindowPoints(t.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        at = POINT{(r.left + r.right - s.cx) / 2, r.bottom + 2};
    }
    else
    {
        GetCursorPos(&at);
        at.y += GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
    }
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    at.x = std::clamp(int(at.x), 0, std::max(0, sw - s.cx));
    if (at.y + s.cy > sh)
        at.y = std::max(0, int(at.y) - s.cy - GetSystemMetrics(SM_CYCURSOR));
    SetWindowPos(h, HWND_TOPMOST, at.x, at.y, s.cx, s.cy, SWP_NOACTIVATE);
    if (NotifyTool(h, t, TTN_SHOW, nullptr) && !(d = DataOf(h)))
        return;
    if (!(d = DataOf(h)))
        return;
    d->shown = true;
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    InvalidateRect(h, nullptr, TRUE);
    SetTimer(h, kPopTimer, UINT(Delay(d, TTDT_AUTOPOP)), nullptr);
}

/// The mouse is at `p` of `hwnd` (client coordinates).
void MouseAt(HWND h, TipData* d, HWND hwnd, POINT p)
{
    int tool = ToolAt(d, hwnd, p);
    if (tool != d->current)
    {
        bool wasShown = d->shown;
        Pop(h, d);
        d->current = tool;
        d->suppressed = false;
        if (tool < 0)
        {
            KillTimer(h, kLeaveTimer);
            return;
        }
        SetTimer(h, kLeaveTimer, 100, nullptr);
        bool reshow = wasShown || GetTickCount() - d->poppedAt < DWORD(Delay(d, TTDT_RESHOW));
        if (d->active)
            SetTimer(h, kShowTimer, UINT(reshow ? Delay(d, TTDT_RESHOW) : Delay(d, TTDT_INITIAL)),
                     nullptr);
        return;
    }
    if (tool >= 0 && !d->shown && !d->suppressed && d->active)
        SetTimer(h, kShowTimer, UINT(Delay(d, TTDT_INITIAL)), nullptr);
}

void Relay(HWND h, const MSG* msg)
{
    TipData* d = DataOf(h);
    if (!d || !msg)
        return;
    switch (msg->message)
    {
    case WM_MOUSEMOVE:
        MouseAt(h, d, msg->hwnd, POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCMOUSEMOVE:
        Pop(h, d);
        if (msg->message != WM_NCMOUSEMOVE)
            d->suppressed = true;
        else
            d->current = -1;
        break;
    default:
        break;
    }
}

LRESULT CALLBACK SubclassProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    auto old = reinterpret_cast<WNDPROC>(GetPropA(h, kSubclassProp));
    auto tip = reinterpret_cast<HWND>(GetPropA(h, kSubclassTip));
    if ((m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK) && IsWindow(tip))
    {
        MSG msg{h, m, wp, lp, 0, {}};
        Relay(tip, &msg);
    }
    if (m == WM_NCDESTROY)
    {
        RemovePropA(h, kSubclassProp);
        RemovePropA(h, kSubclassTip);
        if (old)
            SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(old));
    }
    return old ? CallWindowProcA(old, h, m, wp, lp) : DefWindowProcA(h, m, wp, lp);
}

void Subclass(HWND tip, HWND target)
{
    if (!IsWindow(target) || GetPropA(target, kSubclassProp))
        return;
    SetPropA(target, kSubclassTip, reinterpret_cast<HANDLE>(tip));
    LONG_PTR old =
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
    SetPropA(target, kSubclassProp, reinterpret_cast<HANDLE>(old));
}

void Unsubclass(HWND target)
{
    if (!IsWindow(target) || !GetPropA(target, kSubclassProp))
        return;
    if (GetWindowLongPtrA(target, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SubclassProc))
        SetWindowLongPtrA(target, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(GetPropA(target, kSubclassProp)));
    RemovePropA(target, kSubclassProp);
    RemovePropA(target, kSubclassTip);
}

void Paint(HWND h, HDC dc, TipData* d)
{
    RECT r;
    GetClientRect(h, &r);
    HBRUSH bg = CreateSolidBrush(d->bk == CLR_NONE ? GetSysColor(COLOR_INFOBK) : d->bk);
    FillRect(dc, &r, bg);
    DeleteObject(bg);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
    HGDIOBJ old = SelectObject(dc, ControlFont(h));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, d->fg == CLR_NONE ? GetSysColor(COLOR_INFOTEXT) : d->fg);
    RECT t{r.left + 4, r.top + 2, r.right - 4, r.bottom - 2};
    DrawTextA(dc, d->text.c_str(), int(d->text.size()), &t,
              DT_NOPREFIX | (d->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
}

// ---- window messages -------------------------------------------------------------------------

/// A tip is a bordered pop-up of its own drawing, never active.
LRESULT OnNcCreate(HWND h, WPARAM wp, LPARAM lp)
{
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongA(
        h, GWL_STYLE,
        LONG((cs->style & ~(WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_BORDER)) | WS_POPUP));
    SetWindowLongA(h, GWL_EXSTYLE, LONG(cs->dwExStyle | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    return DefWindowProcA(h, WM_NCCREATE, wp, lp);
}

/// The window that tool `t` lies in.
HWND OwnerOf(const Tool& t)
{
    return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

/// The current tool pops once the cursor has left it.
void CheckLeft(HWND h, TipData* d)
{
    if (d->current < 0 || d->current >= int(d->tools.size()))
    {
        KillTimer(h, kLeaveTimer);
        return;
    }
    const Tool& t = d->tools[size_t(d->current)];
    POINT p;
    GetCursorPos(&p);
    HWND under = WindowFromPoint(p);
    HWND owner = OwnerOf(t);
    // A rectangle of a window may lie over its controls (the items of its
    // list box): the cursor over one of them is still in the window.
    bool inside = under == owner || under == h ||
                  (!(t.flags & TTF_IDISHWND) && under && IsChild(owner, under));
    if (inside && !(t.flags & TTF_IDISHWND))
    {
        POINT c = p;
        ScreenToClient(owner, &c);
        inside = PtInRect(&t.rect, c) != 0;
    }
    if (!inside)
    {
        Pop(h, d);
        d->current = -1;
        KillTimer(h, kLeaveTimer);
    }
}

LRESULT OnTimer(HWND h, TipData* d, WPARAM wp, LPARAM lp)
{
    switch (wp)
    {
    case kShowTimer:
        KillTimer(h, kShowTimer);
        Show(h);
        return 0;
    case kPopTimer:
        Pop(h, d);
        d->suppressed = true;
        return 0;
    case kLeaveTimer:
        CheckLeft(h, d);
        return 0;
    default:
        return DefWindowProcA(h, WM_TIMER, wp, lp);
    }
}

void OnDestroy(TipData* d)
{
    for (const Tool& t : d->tools)
        if (t.flags & TTF_SUBCLASS)
            Unsubclass(OwnerOf(t));
}

// ---- tools -----------------------------------------------------------------------------------

LRESULT OnActivate(HWND h, TipData* d, bool on)
{
    d->active = on;
    if (!on)
        Pop(h, d);
    return 0;
}

/// TTDT_AUTOMATIC sets the others to follow it.
LRESULT OnSetDelayTime(TipData* d, WPARAM which, int value)
{
    if (which > TTDT_INITIAL)
        return 0;
    if (which == TTDT_AUTOMATIC)
        std::fill(std::begin(d->delays), std::end(d->delays), -1);
    d->delays[which] = value;
    return 0;
}

/// Adds a tool, or changes the one of the same window and id.
LRESULT OnAddTool(HWND h, TipData* d, const TOOLINFOA* ti)
{
    if (!ti || !SizeOk(ti->cbSize))
        return FALSE;
    int i = FindTool(d, ti->hwnd, ti->uId);
    if (i < 0)
    {
        d->tools.emplace_back();
        i = int(d->tools.size()) - 1;
    }
    Tool& t = d->tools[size_t(i)];
    t.flags = ti->uFlags;
    t.hwnd = ti->hwnd;
    t.id = ti->uId;
    t.rect = ti->rect;
    t.param = HasParam(ti->cbSize) ? ti->lParam : 0;
    SetText(t, ti);
    if (t.flags & TTF_SUBCLASS)
        Subclass(h, OwnerOf(t));
    return TRUE;
}

LRESULT OnDeleteTool(HWND h, TipData* d, const TOOLINFOA* ti)
{
    int i = FindTool(d, ti);
    if (i < 0)
        return 0;
    if (i == d->current)
    {
        Pop(h, d);
        d->current = -1;
    }
    else if (i < d->current)
        --d->current;
    d->tools.erase(d->tools.begin() + i);
    return 0;
}

LRESULT OnNewToolRect(TipData* d, const TOOLINFOA* ti)
{
    int i = FindTool(d, ti);
    if (i >= 0)
        d->tools[size_t(i)].rect = ti->rect;
    return 0;
}

LRESULT OnGetToolInfo(TipData* d, TOOLINFOA* ti)
{
    int i = FindTool(d, ti);
    if (i < 0)
        return FALSE;
    FillInfo(d->tools[size_t(i)], ti);
    return TRUE;
}

LRESULT OnSetToolInfo(TipData* d, const TOOLINFOA* ti)
{
    int i = FindTool(d, ti);
    if (i < 0)
        return FALSE;
    Tool& t = d->tools[size_t(i)];
    t.flags = ti->uFlags;
    t.rect = ti->rect;
    if (HasParam(ti->cbSize))
        t.param = ti->lParam;
    SetText(t, ti);
    return TRUE;
}

/// A tip on show takes the current tool's text anew.
void RefreshShownText(HWND h, TipData* d)
{
    d->text = TextOf(h, d->current);
    InvalidateRect(h, nullptr, TRUE);
}

LRESULT OnUpdateTipText(HWND h, TipData* d, const TOOLINFOA* ti)
{
    int i = FindTool(d, ti);
    if (i < 0)
        return 0;
    SetText(d->tools[size_t(i)], ti);
    if (d->shown && i == d->current)
        RefreshShownText(h, d);
    return 0;
}

LRESULT OnHitTest(TipData* d, TTHITTESTINFOA* hi)
{
    if (!hi)
        return FALSE;
    int i = ToolAt(d, hi->hwnd, hi->pt);
    if (i < 0)
        return FALSE;
    if (SizeOk(hi->ti.cbSize))
        FillInfo(d->tools[size_t(i)], &hi->ti);
    return TRUE;
}

/// The text into the tool record's buffer of `size` characters (0: 80).
LRESULT OnGetText(HWND h, TipData* d, size_t size, TOOLINFOA* ti)
{
    int i = FindTool(d, ti);
    if (i < 0 || !ti->lpszText)
        return 0;
    std::string text = TextOf(h, i);
    size_t cap = size > 0 ? size : 80;
    size_t n = std::min(text.size(), cap - 1);
    text.copy(ti->lpszText, n);
    ti->lpszText[n] = 0;
    return LRESULT(n);
}

/// Tool `i` (-1 and the others past the end: none) into the record.
LRESULT OnToolInfoAt(TipData* d, int i, TOOLINFOA* ti)
{
    if (i < 0 || i >= int(d->tools.size()))
        return FALSE;
    if (ti && SizeOk(ti->cbSize))
        FillInfo(d->tools[size_t(i)], ti);
    return TRUE;
}

LRESULT SetColor(HWND h, COLORREF& slot, WPARAM wp)
{
    slot = COLORREF(wp);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnUpdate(HWND h, TipData* d)
{
    if (d->shown && d->current >= 0)
        RefreshShownText(h, d);
    return 0;
}

LRESULT Route(HWND h, TipData* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_NCCREATE:
        return OnNcCreate(h, wp, lp);
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_TIMER:
        return OnTimer(h, d, wp, lp);
    case WM_DESTROY:
        OnDestroy(d);
        return DefWindowProcA(h, m, wp, lp);

    case TTM_ACTIVATE:
        return OnActivate(h, d, wp != 0);
    case TTM_SETDELAYTIME:
        return OnSetDelayTime(d, wp, int(short(LOWORD(lp))));
    case TTM_GETDELAYTIME:
        return wp <= TTDT_INITIAL ? Delay(d, int(wp)) : 0;
    case TTM_ADDTOOLA:
        return OnAddTool(h, d, reinterpret_cast<const TOOLINFOA*>(lp));
    case TTM_DELTOOLA:
        return OnDeleteTool(h, d, reinterpret_cast<const TOOLINFOA*>(lp));
    case TTM_NEWTOOLRECTA:
        return OnNewToolRect(d, reinterpret_cast<const TOOLINFOA*>(lp));
    case TTM_RELAYEVENT:
        Relay(h, reinterpret_cast<const MSG*>(lp));
        return 0;
    case TTM_GETTOOLINFOA:
        return OnGetToolInfo(d, reinterpret_cast<TOOLINFOA*>(lp));
    case TTM_SETTOOLINFOA:
        return OnSetToolInfo(d, reinterpret_cast<const TOOLINFOA*>(lp));
    case TTM_UPDATETIPTEXTA:
        return OnUpdateTipText(h, d, reinterpret_cast<const TOOLINFOA*>(lp));
    case TTM_HITTESTA:
        return OnHitTest(d, reinterpret_cast<TTHITTESTINFOA*>(lp));
    case TTM_GETTEXTA:
        return OnGetText(h, d, size_t(wp), reinterpret_cast<TOOLINFOA*>(lp));
    case TTM_GETTOOLCOUNT:
        return LRESULT(d->tools.size());
    case TTM_ENUMTOOLSA:
        return OnToolInfoAt(d, int(wp), reinterpret_cast<TOOLINFOA*>(lp));
    case TTM_GETCURRENTTOOLA:
        return OnToolInfoAt(d, d->current, reinterpret_cast<TOOLINFOA*>(lp));
    case TTM_WINDOWFROMPOINT:
        return lp ? LRESULT(WindowFromPoint(*reinterpret_cast<const POINT*>(lp))) : 0;
    case TTM_SETTIPBKCOLOR:
        return SetColor(h, d->bk, wp);
    case TTM_SETTIPTEXTCOLOR:
        return SetColor(h, d->fg, wp);
    case TTM_GETTIPBKCOLOR:
        return LRESULT(d->bk == CLR_NONE ? GetSysColor(COLOR_INFOBK) : d->bk);
    case TTM_GETTIPTEXTCOLOR:
        return LRESULT(d->fg == CLR_NONE ? GetSysColor(COLOR_INFOTEXT) : d->fg);
    case TTM_SETMAXTIPWIDTH:
        return std::exchange(d->maxWidth, int(lp));
    case TTM_GETMAXTIPWIDTH:
        return d->maxWidth;
    case TTM_POP:
        Pop(h, d);
        return 0;
    case TTM_UPDATE:
        return OnUpdate(h, d);
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

constexpr ControlFront<TipData> kToolTip{.paint = Paint, .route = Route};
} // namespace tooltips
} // namespace

void RegisterToolTipClass()
{
    RegisterSystemClass(TOOLTIPS_CLASS, ControlProc<tooltips::TipData, tooltips::kToolTip>,
                        CS_SAVEBITS, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv
