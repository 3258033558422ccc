// The stand-in 3ds Max's custom controls on the platform's windows. Each
// control window keeps its state in a property of its own from WM_NCCREATE to
// WM_NCDESTROY; the handles the plug-ins take hold only the window, so a
// handle released after its dialog closed finds nothing and does nothing.
#include "hostsdk/max/include/MaxControls.h"

#include "platform/commctrl.h"
#include "platform/gdi_draw.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
/// What every control window keeps.
struct ControlState
{
    virtual ~ControlState()
    {
        if (tooltip)
            DestroyWindow(tooltip);
    }
    HWND tooltip = nullptr;
    std::string tip;
};

struct SpinnerState : ControlState
{
    float value = 0.0f;
    float min = -1e30f, max = 1e30f;
    float scale = 0.1f;
    EditSpinnerType type = EDITTYPE_FLOAT;
    HWND edit = nullptr;
    bool indeterminate = false;
    /// The arrow held: 1 up, -1 down, 0 none.
    int held = 0;
};

struct EditState : ControlState
{
    /// The platform's edit inside the control, and its own procedure.
    HWND field = nullptr;
    WNDPROC fieldProc = nullptr;
    HWND spinner = nullptr;
};

struct SwatchState : ControlState
{
    COLORREF color = 0;
    std::string name;
};

struct ButtonState : ControlState
{
    CustButType type = CBT_PUSH;
    bool checked = false;
    bool pressed = false;
    HIMAGELIST images = nullptr;
    int image[4] = {-1, -1, -1, -1};
    int imageWidth = 0, imageHeight = 0;
};

struct StatusState : ControlState
{
    StatusTextFormat format = STATUSTEXT_CENTERED;
};

/// The property that holds a control window's state; other windows lack it.
constexpr const char* kStateProperty = "MaxCustomControl";

template <class State> State* StateOf(HWND h)
{
    if (!h || !IsWindow(h))
        return nullptr;
    auto* base = static_cast<ControlState*>(GetPropA(h, kStateProperty));
    return dynamic_cast<State*>(base);
}

/// Keeps a new state at WM_NCCREATE, deletes it at WM_NCDESTROY.
template <class State> bool OwnState(HWND h, UINT m)
{
    if (m == WM_NCCREATE)
        SetPropA(h, kStateProperty, HANDLE(static_cast<ControlState*>(new State)));
    else if (m == WM_NCDESTROY)
    {
        delete static_cast<ControlState*>(RemovePropA(h, kStateProperty));
        return true;
    }
    return false;
}

void Notify(HWND control, UINT message, BOOL flag)
{
    SendMessageA(GetParent(control), message, MAKEWPARAM(GetDlgCtrlID(control), flag),
                 LPARAM(control));
}

void UseFont(HWND h, HDC dc)
{
    if (HFONT font = HFONT(SendMessageA(h, WM_GETFONT, 0, 0)))
        SelectObject(dc, font);
}

void DrawCentredText(HWND h, HDC dc, RECT r, const char* text, UINT format)
{
    UseFont(h, dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, text, -1, &r, format | DT_VCENTER | DT_SINGLELINE);
}

std::string TextOf(HWND h)
{
    char text[256] = {};
    GetWindowTextA(h, text, sizeof text);
    return text;
}

// ---- spinner and edit -------------------------------------------------------------------

/// Decimals a float edit shows for the spinner's scale.
int DecimalsFor(float scale)
{
    if (!(scale > 0.0f))
        return 3;
    return std::clamp(int(std::ceil(-std::log10(double(scale)) - 1e-6)), 1, 3);
}

std::string Shown(const SpinnerState& s)
{
    if (s.indeterminate)
        return "";
    char text[64];
    if (s.type == EDITTYPE_INT)
        std::snprintf(text, sizeof text, "%d", int(std::lround(s.value)));
    else
        std::snprintf(text, sizeof text, "%.*f", DecimalsFor(s.scale), double(s.value));
    return text;
}

void ShowInEdit(SpinnerState& s)
{
    if (auto* e = StateOf<EditState>(s.edit))
        SetWindowTextA(e->field, Shown(s).c_str());
}

/// The text of the edit given to its spinner: on Return always, on leaving
/// the edit only when it differs from what the spinner shows.
void Commit(HWND edit, bool returned)
{
    auto* e = StateOf<EditState>(edit);
    if (!e)
        return;
    auto* s = StateOf<SpinnerState>(e->spinner);
    if (!s)
    {
        if (returned)
            SendMessageA(GetParent(edit), WM_CUSTEDIT_ENTER, WPARAM(GetDlgCtrlID(edit)),
                         LPARAM(edit));
        return;
    }
    const std::string text = TextOf(e->field);
    if (!returned && text == Shown(*s))
        return;
    char* end = nullptr;
    const float typed = std::strtof(text.c_str(), &end);
    const bool valid = end != text.c_str() && std::isfinite(typed);
    if (valid)
    {
        s->value = s->type == EDITTYPE_INT ? float(std::lround(typed)) : typed;
        s->indeterminate = false;
    }
    const HWND spinner = e->spinner;
    ShowInEdit(*s);
    if (valid)
        Notify(spinner, CC_SPINNER_CHANGE, FALSE);
}

LRESULT CALLBACK FieldProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    const HWND edit = GetParent(h);
    auto* e = StateOf<EditState>(edit);
    const WNDPROC own = e ? e->fieldProc : nullptr;
    if (m == WM_CHAR && wp == '\r')
        return Commit(edit, true), 0;
    if (m == WM_GETDLGCODE && own)
    {
        const MSG* msg = reinterpret_cast<const MSG*>(lp);
        LRESULT code = CallWindowProcA(own, h, m, wp, lp);
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    const LRESULT answer = own ? CallWindowProcA(own, h, m, wp, lp) : DefWindowProcA(h, m, wp, lp);
    if (m == WM_KILLFOCUS)
        Commit(edit, false);
    return answer;
}

LRESULT CALLBACK EditProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (OwnState<EditState>(h, m))
        return DefWindowProcA(h, m, wp, lp);
    auto* e = StateOf<EditState>(h);
    if (!e)
        return DefWindowProcA(h, m, wp, lp);
    switch (m)
    {
    case WM_CREATE:
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
        e->field = CreateWindowExA(
            0, "EDIT", cs->lpszName ? cs->lpszName : "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 1,
            1, std::max(0, cs->cx - 2), std::max(0, cs->cy - 2), h, nullptr, nullptr, nullptr);
        e->fieldProc = WNDPROC(GetWindowLongPtrA(e->field, GWLP_WNDPROC));
        SetWindowLongPtrA(e->field, GWLP_WNDPROC, LONG_PTR(FieldProc));
        return 0;
    }
    case WM_SIZE:
        MoveWindow(e->field, 1, 1, std::max(0, int(LOWORD(lp)) - 2),
                   std::max(0, int(HIWORD(lp)) - 2), TRUE);
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETFONT:
    case WM_GETFONT:
        return SendMessageA(e->field, m, wp, lp);
    case WM_ENABLE:
        EnableWindow(e->field, BOOL(wp));
        return 0;
    case WM_SETFOCUS:
        SetFocus(e->field);
        return 0;
    case WM_CHAR:
        if (wp == '\r')
            return Commit(h, true), 0;
        return SendMessageA(e->field, m, wp, lp);
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        FrameRect(dc, &r, HBRUSH(GetStockObject(GRAY_BRUSH)));
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

void Step(HWND h, SpinnerState& s, int direction)
{
    const float step = s.type == EDITTYPE_INT ? std::max(1.0f, std::round(s.scale)) : s.scale;
    s.value = std::clamp(s.value + float(direction) * step, s.min, s.max);
    s.indeterminate = false;
    ShowInEdit(s);
    Notify(h, CC_SPINNER_CHANGE, TRUE);
}

void PaintSpinner(HWND h, HDC dc, const SpinnerState& s)
{
    RECT r;
    GetClientRect(h, &r);
    const int middle = (r.top + r.bottom) / 2;
    RECT halves[2] = {{r.left, r.top, r.right, middle}, {r.left, middle, r.right, r.bottom}};
    for (int i = 0; i < 2; ++i)
    {
        RECT& half = halves[i];
        FillRect(dc, &half, HBRUSH(GetSysColorBrush(COLOR_BTNFACE)));
        const bool down = s.held == (i == 0 ? 1 : -1);
        DrawEdge(dc, &half, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const int cx = (half.left + half.right) / 2, cy = (half.top + half.bottom) / 2;
        const int d = std::max(1, std::min(half.right - half.left, half.bottom - half.top) / 4);
        const POINT up[3] = {{cx - d, cy + d / 2}, {cx + d, cy + d / 2}, {cx, cy - d / 2 - 1}};
        const POINT dn[3] = {{cx - d, cy - d / 2}, {cx + d, cy - d / 2}, {cx, cy + d / 2 + 1}};
        const HGDIOBJ brush =
            SelectObject(dc, GetStockObject(IsWindowEnabled(h) ? BLACK_BRUSH : GRAY_BRUSH));
        Polygon(dc, i == 0 ? up : dn, 3);
        SelectObject(dc, brush);
    }
}

LRESULT CALLBACK SpinnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (OwnState<SpinnerState>(h, m))
        return DefWindowProcA(h, m, wp, lp);
    auto* s = StateOf<SpinnerState>(h);
    if (!s)
        return DefWindowProcA(h, m, wp, lp);
    switch (m)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintSpinner(h, dc, *s);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        RECT r;
        GetClientRect(h, &r);
        s->held = GET_Y_LPARAM(lp) < (r.top + r.bottom) / 2 ? 1 : -1;
        SetCapture(h);
        Notify(h, CC_SPINNER_BUTTONDOWN, FALSE);
        InvalidateRect(h, nullptr, TRUE);
        if ((s = StateOf<SpinnerState>(h)) != nullptr)
            Step(h, *s, s->held);
        return 0;
    }
    case WM_LBUTTONUP:
        if (s->held == 0)
            return 0;
        s->held = 0;
        ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, CC_SPINNER_BUTTONUP, TRUE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

// ---- swatch, button, status -------------------------------------------------------------

/// The picker's edits of red, green and blue.
constexpr int kPickerEdits[3] = {1001, 1002, 1003};

INT_PTR CALLBACK PickerProc(HWND dialog, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_INITDIALOG)
    {
        SetWindowLongPtrA(dialog, DWLP_USER, lp);
        const auto* s = reinterpret_cast<const SwatchState*>(lp);
        if (!s->name.empty())
            SetWindowTextA(dialog, s->name.c_str());
        const BYTE parts[3] = {GetRValue(s->color), GetGValue(s->color), GetBValue(s->color)};
        for (int i = 0; i < 3; ++i)
            SetDlgItemInt(dialog, kPickerEdits[i], parts[i], FALSE);
        return TRUE;
    }
    if (m != WM_COMMAND || (LOWORD(wp) != IDOK && LOWORD(wp) != IDCANCEL))
        return FALSE;
    if (LOWORD(wp) == IDOK)
    {
        auto* s = reinterpret_cast<SwatchState*>(GetWindowLongPtrA(dialog, DWLP_USER));
        UINT parts[3];
        for (int i = 0; i < 3; ++i)
            parts[i] = std::min(GetDlgItemInt(dialog, kPickerEdits[i], nullptr, FALSE), 255u);
        s->color = RGB(parts[0], parts[1], parts[2]);
    }
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
}

/// The colour picker, modal over the window that owns the swatch's; a colour chosen is
/// the swatch's final change.
void Pick(HWND h)
{
    SwatchState* s = StateOf<SwatchState>(h);
    if (!s)
        return;
    SwatchState chosen;
    chosen.color = s->color, chosen.name = s->name;
    const HINSTANCE module = MrvModuleOfAddress(reinterpret_cast<const void*>(&PickerProc));
    if (DialogBoxParamA(module, "MAXSIM_COLOR", GetAncestor(h, GA_ROOTOWNER), PickerProc,
                        LPARAM(&chosen)) != IDOK)
        return;
    if ((s = StateOf<SwatchState>(h)) == nullptr)
        return;
    s->color = chosen.color;
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, CC_COLOR_CHANGE, TRUE);
}

LRESULT CALLBACK SwatchProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (OwnState<SwatchState>(h, m))
        return DefWindowProcA(h, m, wp, lp);
    auto* s = StateOf<SwatchState>(h);
    if (s && m == WM_LBUTTONUP)
        return Pick(h), 0;
    if (!s || m != WM_PAINT)
    {
        if (s && m == WM_ENABLE)
            InvalidateRect(h, nullptr, TRUE);
        return DefWindowProcA(h, m, wp, lp);
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const HBRUSH fill =
        CreateSolidBrush(IsWindowEnabled(h) ? s->color : GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    EndPaint(h, &ps);
    return 0;
}

void PaintButton(HWND h, HDC dc, const ButtonState& b)
{
    RECT r;
    GetClientRect(h, &r);
    const bool in = b.pressed || b.checked;
    FillRect(dc, &r, HBRUSH(GetSysColorBrush(COLOR_BTNFACE)));
    DrawEdge(dc, &r, in ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int which = (IsWindowEnabled(h) ? 0 : 2) + (in ? 1 : 0);
    if (b.images && b.image[which] >= 0)
    {
        const int x = (r.left + r.right - b.imageWidth) / 2 + (in ? 1 : 0);
        const int y = (r.top + r.bottom - b.imageHeight) / 2 + (in ? 1 : 0);
        ImageList_Draw(b.images, b.image[which], dc, x, y, ILD_NORMAL);
        return;
    }
    if (in)
        OffsetRect(&r, 1, 1);
    DrawCentredText(h, dc, r, TextOf(h).c_str(), DT_CENTER);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (OwnState<ButtonState>(h, m))
        return DefWindowProcA(h, m, wp, lp);
    auto* b = StateOf<ButtonState>(h);
    if (!b)
        return DefWindowProcA(h, m, wp, lp);
    switch (m)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintButton(h, dc, *b);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        b->pressed = true;
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP:
    {
        if (!b->pressed)
            return 0;
        b->pressed = false;
        ReleaseCapture();
        RECT r;
        GetClientRect(h, &r);
        const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        InvalidateRect(h, nullptr, TRUE);
        if (!PtInRect(&r, at))
            return 0;
        if (b->type == CBT_CHECK)
            b->checked = !b->checked;
        SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED), LPARAM(h));
        return 0;
    }
    case WM_SETTEXT:
    case WM_ENABLE:
    {
        const LRESULT answer = DefWindowProcA(h, m, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return answer;
    }
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

LRESULT CALLBACK StatusProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (OwnState<StatusState>(h, m))
        return DefWindowProcA(h, m, wp, lp);
    auto* s = StateOf<StatusState>(h);
    if (!s)
        return DefWindowProcA(h, m, wp, lp);
    if (m == WM_SETTEXT)
    {
        const LRESULT answer = DefWindowProcA(h, m, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return answer;
    }
    if (m != WM_PAINT)
        return DefWindowProcA(h, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, HBRUSH(GetSysColorBrush(COLOR_BTNFACE)));
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    InflateRect(&r, -2, 0);
    const UINT format = s->format == STATUSTEXT_LEFT    ? DT_LEFT
                        : s->format == STATUSTEXT_RIGHT ? DT_RIGHT
                                                        : DT_CENTER;
    DrawCentredText(h, dc, r, TextOf(h).c_str(), format);
    EndPaint(h, &ps);
    return 0;
}

// ---- handles ----------------------------------------------------------------------------

template <class Interface, class State> class Handle : public Interface
{
public:
    explicit Handle(HWND h) : m_hwnd(h) {}
    HWND GetHwnd() override { return m_hwnd; }
    void Enable(BOOL onOff) override
    {
        if (StateOf<State>(m_hwnd))
            EnableWindow(m_hwnd, onOff);
    }
    void Disable() override { Enable(FALSE); }
    BOOL IsEnabled() override { return StateOf<State>(m_hwnd) && IsWindowEnabled(m_hwnd); }
    void SetTooltip(BOOL onOff, LPCSTR text) override
    {
        State* s = StateOf<State>(m_hwnd);
        if (!s)
            return;
        if (s->tooltip)
            DestroyWindow(s->tooltip);
        s->tooltip = nullptr;
        s->tip = onOff && text ? text : "";
        if (s->tip.empty())
            return;
        s->tooltip = CreateWindowExA(0, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, m_hwnd,
                                     nullptr, nullptr, nullptr);
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = GetParent(m_hwnd);
        tool.uId = UINT_PTR(m_hwnd);
        tool.lpszText = s->tip.data();
        SendMessageA(s->tooltip, TTM_ADDTOOLA, 0, LPARAM(&tool));
    }

protected:
    State* Own() const { return StateOf<State>(m_hwnd); }
    HWND m_hwnd;
};

class SpinnerHandle : public Handle<ISpinnerControl, SpinnerState>
{
public:
    using Handle::Handle;
    float GetFVal() override { return Own() ? Own()->value : 0.0f; }
    int GetIVal() override { return Own() ? int(std::lround(Own()->value)) : 0; }
    void SetAutoScale(BOOL) override {}
    void SetScale(float scale) override
    {
        if (SpinnerState* s = Own(); s && scale > 0.0f)
            s->scale = scale, ShowInEdit(*s);
    }
    void SetValue(float value, int notify) override
    {
        SpinnerState* s = Own();
        if (!s)
            return;
        s->value = s->type == EDITTYPE_INT ? float(std::lround(value)) : value;
        s->indeterminate = false;
        ShowInEdit(*s);
        if (notify)
            Notify(m_hwnd, CC_SPINNER_CHANGE, FALSE);
    }
    void SetValue(int value, int notify) override { SetValue(float(value), notify); }
    void SetLimits(int min, int max, int limitCurValue) override
    {
        SetLimits(float(min), float(max), limitCurValue);
    }
    void SetLimits(float min, float max, int limitCurValue) override
    {
        SpinnerState* s = Own();
        if (!s || min > max)
            return;
        s->min = min, s->max = max;
        if (limitCurValue)
            s->value = std::clamp(s->value, min, max), ShowInEdit(*s);
    }
    void LinkToEdit(HWND edit, EditSpinnerType type) override
    {
        SpinnerState* s = Own();
        auto* e = StateOf<EditState>(edit);
        if (!s || !e)
            return;
        s->edit = edit, s->type = type;
        e->spinner = m_hwnd;
        ShowInEdit(*s);
    }
    void SetIndeterminate(BOOL on) override
    {
        if (SpinnerState* s = Own())
            s->indeterminate = on, ShowInEdit(*s);
    }
    BOOL IsIndeterminate() override { return Own() && Own()->indeterminate; }
};

class EditHandle : public Handle<ICustEdit, EditState>
{
public:
    using Handle::Handle;
    void GetText(char* text, int size) override
    {
        if (text && size > 0)
            GetWindowTextA(m_hwnd, text, size);
    }
    void SetText(LPCSTR text) override { SetWindowTextA(m_hwnd, text); }
    void SetText(int value) override { SetText(std::to_string(value).c_str()); }
    void SetText(float value, int precision) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", std::clamp(precision, 0, 9), double(value));
        SetText(text);
    }
    int GetInt(BOOL* valid) override { return int(std::lround(GetFloat(valid))); }
    float GetFloat(BOOL* valid) override
    {
        const std::string text = TextOf(m_hwnd);
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        if (valid)
            *valid = end != text.c_str();
        return end != text.c_str() ? value : 0.0f;
    }
};

class SwatchHandle : public Handle<IColorSwatch, SwatchState>
{
public:
    using Handle::Handle;
    COLORREF GetColor() override { return Own() ? Own()->color : 0; }
    COLORREF SetColor(COLORREF color, int notify) override
    {
        SwatchState* s = Own();
        if (!s)
            return 0;
        const COLORREF old = s->color;
        s->color = color;
        InvalidateRect(m_hwnd, nullptr, TRUE);
        if (notify)
            Notify(m_hwnd, CC_COLOR_CHANGE, TRUE);
        return old;
    }
    void SetName(LPCSTR name) override
    {
        if (SwatchState* s = Own())
            s->name = name ? name : "";
    }
};

class ButtonHandle : public Handle<ICustButton, ButtonState>
{
public:
    using Handle::Handle;
    void GetText(char* text, int size) override
    {
        if (text && size > 0)
            GetWindowTextA(m_hwnd, text, size);
    }
    void SetText(LPCSTR text) override { SetWindowTextA(m_hwnd, text); }
    void SetImage(HIMAGELIST images, int outEnabled, int inEnabled, int outDisabled, int inDisabled,
                  int w, int h) override
    {
        ButtonState* b = Own();
        if (!b)
            return;
        b->images = images;
        const int which[4] = {outEnabled, inEnabled, outDisabled, inDisabled};
        std::copy(which, which + 4, b->image);
        b->imageWidth = w, b->imageHeight = h;
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    void SetType(CustButType type) override
    {
        if (ButtonState* b = Own())
            b->type = type;
    }
    void SetCheck(BOOL checked) override
    {
        if (ButtonState* b = Own())
            b->checked = checked, InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    BOOL IsChecked() override { return Own() && Own()->checked; }
};

class StatusHandle : public Handle<ICustStatus, StatusState>
{
public:
    using Handle::Handle;
    void SetText(LPCSTR text) override { SetWindowTextA(m_hwnd, text); }
    void GetText(char* text, int size) override
    {
        if (text && size > 0)
            GetWindowTextA(m_hwnd, text, size);
    }
    void SetTextFormat(StatusTextFormat format) override
    {
        if (StatusState* s = Own())
            s->format = format, InvalidateRect(m_hwnd, nullptr, TRUE);
    }
};

template <class HandleType, class State> HandleType* Take(HWND control)
{
    RegisterCustomControls();
    return StateOf<State>(control) ? new HandleType(control) : nullptr;
}
} // namespace

void RegisterCustomControls()
{
    static const bool registered = []
    {
        const struct
        {
            const char* name;
            WNDPROC proc;
        } classes[] = {{SPINNERWINDOWCLASS, SpinnerProc},
                       {CUSTEDITWINDOWCLASS, EditProc},
                       {COLORSWATCHWINDOWCLASS, SwatchProc},
                       {CUSTBUTTONWINDOWCLASS, ButtonProc},
                       {CUSTSTATUSWINDOWCLASS, StatusProc}};
        for (const auto& c : classes)
        {
            WNDCLASSA wc{};
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = c.proc;
            wc.lpszClassName = c.name;
            wc.hbrBackground = HBRUSH(GetSysColorBrush(COLOR_BTNFACE));
            RegisterClassA(&wc);
        }
        return true;
    }();
    (void)registered;
}

ISpinnerControl* GetISpinner(HWND control)
{
    return Take<SpinnerHandle, SpinnerState>(control);
}
void ReleaseISpinner(ISpinnerControl* spinner)
{
    delete spinner;
}
ICustEdit* GetICustEdit(HWND control)
{
    return Take<EditHandle, EditState>(control);
}
void ReleaseICustEdit(ICustEdit* edit)
{
    delete edit;
}
IColorSwatch* GetIColorSwatch(HWND control, COLORREF color, LPCSTR name)
{
    IColorSwatch* swatch = Take<SwatchHandle, SwatchState>(control);
    if (swatch)
        swatch->SetColor(color, FALSE);
    if (swatch && name)
        swatch->SetName(name);
    return swatch;
}
void ReleaseIColorSwatch(IColorSwatch* swatch)
{
    delete swatch;
}
ICustButton* GetICustButton(HWND control)
{
    return Take<ButtonHandle, ButtonState>(control);
}
void ReleaseICustButton(ICustButton* button)
{
    delete button;
}
ICustStatus* GetICustStatus(HWND control)
{
    return Take<StatusHandle, StatusState>(control);
}
void ReleaseICustStatus(ICustStatus* status)
{
    delete status;
}

ISpinnerControl* SetupIntSpinner(HWND dialog, int spin, int edit, int min, int max, int value)
{
    ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, spin));
    if (!s)
        return nullptr;
    s->LinkToEdit(GetDlgItem(dialog, edit), EDITTYPE_INT);
    s->SetLimits(min, max, FALSE);
    s->SetScale(1.0f);
    s->SetValue(value, FALSE);
    return s;
}

ISpinnerControl* SetupFloatSpinner(HWND dialog, int spin, int edit, float min, float max,
                                   float value, float scale)
{
    ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, spin));
    if (!s)
        return nullptr;
    s->LinkToEdit(GetDlgItem(dialog, edit), EDITTYPE_FLOAT);
    s->SetLimits(min, max, FALSE);
    s->SetScale(scale);
    s->SetValue(value, FALSE);
    return s;
}
