// The colour dialog and the colour chooser's HLS arithmetic.
//
// `commdlg.h` and `afxdlgs.h` hold the colour dialog (`CColorDialog`), run from a custom template
// (CC_ENABLETEMPLATE, e.g. "IDD_CHOOSECOLOR") whose HLS and RGB edits (703–708) follow each other,
// with the chooser's HLS arithmetic (`ColorRGBToHLS`, `ColorHLSToRGB`, 0..240).
#include "platform/gdi.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// 240 divides evenly by 6 and 3, so a sixth of the hue circle is exactly 40 and a third exactly
// 80, and the sector arithmetic below needs no fractions.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// The hue reported for greys, where no channel stands out; it works out at 160.
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// Gives one channel's level from the low level n1 and the high level n2. Around the circle it
// ramps up for 40 steps, stays at n2 until 120, ramps down until 160 and then rests at n1. With n1
// = 0, n2 = 240 and hue 20 it yields (4800 + 20) / 40 = 120.
int HueToRgb(int n1, int n2, int hue)
{
    // Callers pass a hue shifted by a third either way, so one wrap in each direction is enough.
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}
} // namespace

void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation)
{
    int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // Adding half the divisor rounds to nearest: white gives 240, pure red 120.
    int l = ((mx + mn) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    int h = kUndefinedHue, s = 0;
    if (mx != mn)
    {
        int sum = mx + mn, diff = mx - mn;
        // Neither divisor can be zero here, because unequal extremes keep sum strictly between 0
        // and 510.
        s = l <= kHlsMax / 2 ? (diff * kHlsMax + sum / 2) / sum
                             : (diff * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
        // Each distance from the largest channel is scaled to 0..40. Pure blue has rd = gd = 40,
        // so its hue is 160 + 40 - 40 = 160; magenta takes the red branch, gets 0 - 40 and wraps
        // to 200.
        int rd = ((mx - r) * (kHlsMax / 6) + diff / 2) / diff;
        int gd = ((mx - g) * (kHlsMax / 6) + diff / 2) / diff;
        int bd = ((mx - b) * (kHlsMax / 6) + diff / 2) / diff;
        if (r == mx)
            h = bd - gd;
        else if (g == mx)
            h = kHlsMax / 3 + rd - bd;
        else
            h = kHlsMax * 2 / 3 + gd - rd;
        if (h < 0)
            h += kHlsMax;
        if (h >= kHlsMax)
            h -= kHlsMax;
    }
    if (hue)
        *hue = WORD(h);
    if (luminance)
        *luminance = WORD(l);
    if (saturation)
        *saturation = WORD(s);
}

COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation)
{
    int h = std::min<int>(hue, kHlsMax), l = std::min<int>(luminance, kHlsMax),
        s = std::min<int>(saturation, kHlsMax);
    // Without saturation the hue has no influence, and all three channels get the same level.
    if (s == 0)
    {
        int v = (l * kRgbMax) / kHlsMax;
        return RGB(v, v, v);
    }
    // m2 is the highest channel level and m1 the lowest, both still on the 0..240 scale. Luminance
    // 120 with saturation 240 gives m2 = 240 and m1 = 0, so hue 0 becomes RGB(255, 0, 0).
    int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                              : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    int m1 = 2 * l - m2;
    auto channel = [&](int hh)
    { return std::clamp((HueToRgb(m1, m2, hh) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, 255); };
    return RGB(channel(h + kHlsMax / 3), channel(h), channel(h - kHlsMax / 3));
}

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CDialog()
{
    m_cc = CHOOSECOLOR{};
    m_cc.lStructSize = sizeof m_cc;
    m_cc.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_cc.rgbResult = initial;
    // Black does not set CC_RGBINIT, yet OnInitDialog starts from black without the flag too, so
    // the result is the same.
    m_cc.Flags = flags | (initial ? CC_RGBINIT : 0);
    m_pParentWnd = parent;
}

INT_PTR CColorDialog::DoModal()
{
    // There is no built-in layout to fall back on, so the call fails before a window is created.
    if (!(m_cc.Flags & CC_ENABLETEMPLATE) || !m_cc.lpTemplateName)
        return -1;
    m_lpszTemplateName = m_cc.lpTemplateName;
    if (m_cc.hInstance)
        m_hTemplateModule = reinterpret_cast<HINSTANCE>(m_cc.hInstance);
    INT_PTR result = CDialog::DoModal();
    // The brush can go only now, since the dialog paints with it for as long as it runs.
    if (m_sample)
    {
        DeleteObject(m_sample);
        m_sample = nullptr;
    }
    return result;
}

BOOL CColorDialog::OnInitDialog()
{
    BOOL focus = CDialog::OnInitDialog();
    ShowColor(m_cc.Flags & CC_RGBINIT ? m_cc.rgbResult : RGB(0, 0, 0), true, true);
    if (!(m_cc.Flags & CC_SHOWHELP))
        if (HWND help = ::GetDlgItem(m_hWnd, pshHelp))
            ::ShowWindow(help, SW_HIDE);
    return focus;
}

void CColorDialog::SetCurrentColor(COLORREF color)
{
    if (m_hWnd)
        ShowColor(color, true, true);
}

// The flags choose which group of edits is rewritten. OnCommand leaves out the group being typed
// in, so the user's text and caret stay undisturbed.
void CColorDialog::ShowColor(COLORREF color, bool rgbEdits, bool hlsEdits)
{
    m_current = color & 0xFFFFFF;
    // Setting an edit's text sends EN_CHANGE back to the dialog at once; the flag makes OnCommand
    // ignore these echoes instead of calling ShowColor again.
    m_updating = true;
    auto put = [this](int id, int value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        ::SetDlgItemTextA(m_hWnd, id, text);
    };
    if (rgbEdits)
    {
        put(COLOR_RED, GetRValue(m_current));
        put(COLOR_GREEN, GetGValue(m_current));
        put(COLOR_BLUE, GetBValue(m_current));
    }
    if (hlsEdits)
    {
        WORD h, l, s;
        ColorRGBToHLS(m_current, &h, &l, &s);
        put(COLOR_HUE, h);
        put(COLOR_SAT, s);
        put(COLOR_LUM, l);
    }
    m_updating = false;
    // Repainting the sample makes it ask for its brush again, which is where WindowProc picks up
    // the new m_current.
    if (HWND sample = ::GetDlgItem(m_hWnd, COLOR_CURRENT))
        ::InvalidateRect(sample, nullptr, TRUE);
}

BOOL CColorDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    if (HIWORD(wParam) == EN_CHANGE && id >= COLOR_HUE && id <= COLOR_BLUE && !m_updating)
    {
        // An empty or non-numeric field reads as 0, and 300 in a field limited to 255 counts as
        // 255.
        auto get = [this](int id, int most)
        { return std::clamp(int(::GetDlgItemInt(m_hWnd, id, nullptr, FALSE)), 0, most); };
        if (id >= COLOR_RED)
            ShowColor(RGB(get(COLOR_RED, 255), get(COLOR_GREEN, 255), get(COLOR_BLUE, 255)), false,
                      true);
        else
            ShowColor(ColorHLSToRGB(WORD(get(COLOR_HUE, kHlsMax)), WORD(get(COLOR_LUM, kHlsMax)),
                                    WORD(get(COLOR_SAT, kHlsMax))),
                      true, false);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CColorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORSTATIC &&
        ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == COLOR_CURRENT)
    {
        // The previous brush is kept until the next request, because the system paints with it
        // after this procedure has returned. At most one brush is held at a time.
        if (m_sample)
            DeleteObject(m_sample);
        m_sample = CreateSolidBrush(m_current);
        SetBkColor(reinterpret_cast<HDC>(wParam), m_current);
        return reinterpret_cast<LRESULT>(m_sample);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CColorDialog::OnOK()
{
    // The choice reaches rgbResult only here, so it must be stored before the dialog closes.
    m_cc.rgbResult = m_current;
    CDialog::OnOK();
}
