/*
 * Lets the user choose a colour in a modal dialog and shows the result on an owner-drawn button.
 * The dialog keeps the current colour as both RGB and HSV. Typing, dragging or sampling a pixel
 * changes that pair, and update_controls then carries it to the controls other than the one it
 * came from. Bar and plane share a mode number, the bar showing one component and the plane the
 * other two. Their pictures are made on a worker thread, and the repaint that thread requests puts
 * them on screen.
 */
#include "gui/pickers/GColorPicker.h"

#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/GMenu.h"
#include "platform/gdi_draw.h"
#include "platform/mfc/afxapp.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(GColorButton, CButton)

namespace
{
// Room around the bar's picture for the marker arrows, which reach 6 pixels to the left of it and
// 5 above and below the marker row.
const int kBarMarginX = 7;
const int kBarMarginY = 5;

COLORREF ToColorRef(const RGB_Color& c)
{
    return RGB(c.red, c.green, c.blue);
}

RGB_Color FromColorRef(COLORREF c)
{
    return RGB_Color(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Truncates before limiting: 252.45 gives 252, 255.9 gives 255, 300.0 gives 255 and -3.0 gives 0.
int Clamp255(double v)
{
    int i = int(v);
    return i > 255 ? 255 : (i < 0 ? 0 : i);
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// The hook callback gets no user pointer, so the dialog it serves has to be found through a
// global. The two variables are set together in OnInitDialog and cleared together in remove_hook.
HHOOK g_mouseHook = nullptr;
GColorPickerDialog* g_hookDialog = nullptr;
// Shared by the colour buttons of the process and separate from the Windows clipboard, so a copied
// colour does not reach other programs.
RGB_Color g_colorClipboard;

// The default behind GColorButton::PickColor. The colour is written only after OK, so on cancel
// the caller's value is unchanged.
bool DefaultPick(RGB_Color& colour, CWnd* parent)
{
    GColorPickerDialog dialog(parent);
    dialog.set_color(colour);
    if (dialog.DoModal() != IDOK)
        return false;
    colour = dialog.get_color();
    return true;
}

/// Parses a decimal number of at most 500 characters; false when the text is not one.
bool ReadNumber(CWnd* dialog, int id, unsigned& value)
{
    char text[501] = {};
    ::GetDlgItemTextA(dialog->m_hWnd, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ')
        ++p;
    // strtoul would accept a sign and would return 0 for text without digits, so the first
    // character after the blanks must be a digit. Empty text and "-5" fail here.
    if (*p < '0' || *p > '9')
        return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(p, &end, 10);
    while (end && *end == ' ')
        ++end;
    // Only blanks may follow the digits: "12 " gives 12, while "12a" stops at the letter and
    // fails.
    if (!end || *end)
        return false;
    // strtoul returns its largest value on overflow, so a very long number stays huge and fails
    // the caller's test against 255 instead of wrapping to a small one.
    value = v > 0xFFFFFFFFul ? 0xFFFFFFFFu : unsigned(v);
    return true;
}

// The order is a contract: typed takes entries 0 to 2 as HSV and 3 to 5 as RGB, and DoDataExchange
// reads m_numbers by the same positions.
const int kEditIds[6] = {IDC_GV_PICK_H, IDC_GV_PICK_S, IDC_GV_PICK_V,
                         IDC_GV_PICK_R, IDC_GV_PICK_G, IDC_GV_PICK_B};
// Same order as the edits. The index is the value kept in m_radio, and the first and last entries
// bound the id range that CheckRadioButton clears.
const int kRadioIds[6] = {IDC_GV_PICK_RADIO_H, IDC_GV_PICK_RADIO_S, IDC_GV_PICK_RADIO_V,
                          IDC_GV_PICK_RADIO_R, IDC_GV_PICK_RADIO_G, IDC_GV_PICK_RADIO_B};
} // namespace

// ---- swatch
// -----------------------------------------------------------------------------------------------

BOOL GColorSwatch::Create(const RECT& rect, CWnd* owner, UINT id)
{
    m_owner = owner;
    return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, owner, id);
}

// Before the window exists the colour is only stored, and the first paint picks it up.
void GColorSwatch::set_new_color(const RGB_Color& c)
{
    m_new = c;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void GColorSwatch::set_initial_color(const RGB_Color& c)
{
    m_initial = c;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT GColorSwatch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // Painting covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        RECT upper = r, lower = r;
        // With an odd height the lower half gets the extra row: height 41 splits at 20, giving 20
        // rows to the new colour and 21 to the initial one. The click test below uses the same
        // midpoint, so a click at y 20 counts as the initial colour.
        upper.bottom = lower.top = (r.top + r.bottom) / 2;
        FillSolid(dc, upper, ToColorRef(m_new));
        FillSolid(dc, lower, ToColorRef(m_initial));
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        int y = short(HIWORD(lParam));
        if (m_owner && m_owner->m_hWnd)
            ::PostMessageA(m_owner->m_hWnd,
                           y < (r.top + r.bottom) / 2 ? kColorSwatchNewClicked
                                                      : kColorSwatchInitialClicked,
                           0, 0);
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- fields
// -----------------------------------------------------------------------------------------------

GColorField::GColorField()
    : GIdler(false), m_picture(1, 1, AbstractImage::RGB | AbstractImage::InMemory)
{
}

GColorField::~GColorField()
{
    wait_render();
}

// Keeps the window handle a second time in m_window, which the render thread uses for its repaint
// request and WM_DESTROY clears.
BOOL GColorField::create(const RECT& rect, CWnd* owner, UINT id, BOOL border)
{
    m_owner = owner;
    if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | (border ? WS_BORDER : 0), rect, owner,
                  id))
        return FALSE;
    m_window = m_hWnd;
    return TRUE;
}

// The rectangle the picture fills, in client coordinates. The bar narrows it by its margins, so
// drawing, hit testing and rendering have to go through this method and not through the client
// rectangle.
CRect GColorField::area() const
{
    CRect r;
    ::GetClientRect(m_hWnd, &r);
    return r;
}

void GColorField::erase_margins(HDC, const CRect&) {}

// Posting lets mouse moves queue up without waiting for the owner; sending returns after the owner
// has handled the change. The message carries no colour: the owner asks the field when it handles
// it, so a late message still yields the newest position.
void GColorField::notify_owner(bool post)
{
    if (!m_owner || !m_owner->m_hWnd)
        return;
    if (post)
        ::PostMessageA(m_owner->m_hWnd, own_message(), 0, 0);
    else
        ::SendMessageA(m_owner->m_hWnd, own_message(), 0, 0);
}

// Modes outside 0 to 5 and the current mode are ignored. If a render is already running, the flag
// stays set and the paint that follows that render starts another one.
void GColorField::set_mode(int mode)
{
    if (mode < 0 || mode > 5 || mode == m_mode)
        return;
    m_stateLock.lock_object();
    m_mode = mode;
    m_needsRender = true;
    m_stateLock.unlock_object();
    start_render_if_needed();
}

void GColorField::set_colors(const RGB_Color& rgb, const HSV_Color& hsv)
{
    // An unchanged colour still gives a waiting render its chance: one asked for before the window
    // existed could not start, and update_controls repeats the same colour right after creating
    // the window.
    if (rgb == m_rgb && hsv == m_hsv)
    {
        start_render_if_needed();
        return;
    }
    // Must run before the new colour is stored, because it compares the arguments with the old
    // members.
    bool render = needs_render(rgb, hsv);
    m_stateLock.lock_object();
    m_rgb = rgb;
    m_hsv = hsv;
    if (render)
        m_needsRender = true;
    bool pending = m_needsRender;
    m_stateLock.unlock_object();
    // With a render due, place_marker sets the marker as part of it. Otherwise the picture stays
    // valid and only the marker has to move.
    if (!pending)
        move_marker_to_color();
    start_render_if_needed();
}

HSV_Color GColorField::get_hsv()
{
    return m_hsv;
}

RGB_Color GColorField::get_rgb()
{
    return m_rgb;
}

// Releases the capture only if this window still holds it, since the dialog's mouse hook may have
// taken it during a drag.
void GColorField::stop_tracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

// Returns true when no render is running and none was started, which is paint's condition for
// touching m_picture. A needed render without a window stays pending and also gives true. The
// thread lock is taken before the state lock here; nesting them the other way round elsewhere
// could deadlock.
bool GColorField::start_render_if_needed()
{
    m_threadLock.lock_object();
    bool ready = true;
    if (m_thread)
        ready = false;
    else
    {
        m_stateLock.lock_object();
        bool needed = m_needsRender;
        m_stateLock.unlock_object();
        if (needed && m_hWnd)
        {
            // Created while the thread lock is held. RenderThread needs that lock to clear
            // m_thread, so even a very quick render cannot clear it before this assignment and
            // leave a stale pointer behind.
            m_thread = new GWinThread(&GColorField::RenderThread, this, 0, THREAD_PRIORITY_LOWEST);
            ready = false;
        }
    }
    m_threadLock.unlock_object();
    return ready;
}

bool GColorField::rendering()
{
    m_threadLock.lock_object();
    bool running = m_thread != nullptr;
    m_threadLock.unlock_object();
    m_stateLock.lock_object();
    bool needed = m_needsRender;
    m_stateLock.unlock_object();
    return running || needed;
}

// Polls until the worker has cleared m_thread. It must not be called with the thread lock held, as
// the worker needs that lock to finish.
void GColorField::wait_render()
{
    for (;;)
    {
        m_threadLock.lock_object();
        bool running = m_thread != nullptr;
        m_threadLock.unlock_object();
        if (!running)
            return;
        ::Sleep(1);
    }
}

// Unlike wait_render, this also starts a pending render and goes on until none is left. Without a
// window it returns at once.
void GColorField::wait_ready()
{
    while (m_hWnd && !start_render_if_needed())
        ::Sleep(1);
}

// Runs on the worker. The repaint request and the clearing of m_thread share one lock, so the
// paint that follows blocks in start_render_if_needed until the thread is marked as gone, and then
// either draws or starts the next render.
unsigned GColorField::RenderThread(void* parameter)
{
    auto* field = static_cast<GColorField*>(parameter);
    field->render(field->area());
    field->m_threadLock.lock_object();
    if (field->m_window && ::IsWindow(field->m_window))
        ::InvalidateRect(field->m_window, nullptr, FALSE);
    field->m_thread = nullptr;
    field->m_threadLock.unlock_object();
    return 0;
}

// While a render is running or has just been started nothing is drawn, but BeginPaint still
// validates the window. The old content stays visible until the worker invalidates the window
// again.
void GColorField::paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (start_render_if_needed())
    {
        CRect r = area();
        erase_margins(dc, r);
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(source, m_picture.get_handle());
        // Displays with at most 8 bits per pixel get halftoning, as dropping colours there would
        // show coarse bands.
        int mode = ::GetDeviceCaps(dc, BITSPIXEL) > 8 ? COLORONCOLOR : HALFTONE;
        int previous = ::SetStretchBltMode(dc, mode);
        ::StretchBlt(dc, r.left, r.top, r.Width(), r.Height(), source, 0, 0, m_picture.get_width(),
                     m_picture.get_height(), SRCCOPY);
        ::SetStretchBltMode(dc, previous);
        ::SelectObject(source, old);
        ::DeleteDC(source);
        draw_marker(dc);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT GColorField::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: with the mouse captured, positions left of or above the
    // window are negative, and would otherwise read as values near 65535.
    CPoint point(short(LOWORD(lParam)), short(HIWORD(lParam)));
    switch (message)
    {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    case WM_LBUTTONDOWN:
        m_tracking = true;
        // Saved before set_position changes anything, so that a right click can cancel the drag.
        // The colours are kept beside the point because recomputing them from a pixel position may
        // not give the exact values back.
        m_saved = marker_point();
        m_savedRgb = m_rgb;
        m_savedHsv = m_hsv;
        ::SetCapture(m_hWnd);
        set_position(point);
        notify_owner(false);
        return 0;
    case WM_MOUSEMOVE:
        if (m_tracking)
        {
            set_position(point);
            notify_owner(true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_tracking)
        {
            stop_tracking();
            set_position(point);
            notify_owner(true);
        }
        return 0;
    case WM_RBUTTONDOWN:
        if (m_tracking)
        {
            stop_tracking();
            set_position(m_saved);
            m_rgb = m_savedRgb;
            m_hsv = m_savedHsv;
            // Has to follow set_position, which clears the flag. While it is set, get_hsv and
            // get_rgb return the stored colour instead of deriving one from the marker.
            m_restored = true;
            notify_owner(true);
        }
        return 0;
    case WM_DESTROY:
        // The worker reads the client rectangle of this window, so destruction waits until it has
        // finished.
        wait_render();
        m_window = nullptr;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- bar
// ----------------------------------------------------------------------------------------------------

CRect GColorBar::area() const
{
    CRect r = GColorField::area();
    r.DeflateRect(kBarMarginX, kBarMarginY);
    return r;
}

// Fills the four strips around the picture and leaves the picture's own rectangle alone. The face
// colour matters: the marker's XOR drawing relies on it as background.
void GColorBar::erase_margins(HDC dc, const CRect& a)
{
    CRect client = GColorField::area();
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    FillSolid(dc, CRect(client.left, client.top, a.left, client.bottom), face);
    FillSolid(dc, CRect(a.right, client.top, client.right, client.bottom), face);
    FillSolid(dc, CRect(a.left, client.top, a.right, a.top), face);
    FillSolid(dc, CRect(a.left, a.bottom, a.right, client.bottom), face);
}

// The component the bar controls. Mode 1 is value and mode 2 is saturation, the reverse of the
// edit order; ModeOfRadio makes the swap.
int GColorBar::component() const
{
    switch (m_mode)
    {
    case 0:
        return m_hsv.hue;
    case 1:
        return m_hsv.value;
    case 2:
        return m_hsv.saturation;
    case 3:
        return m_rgb.red;
    case 4:
        return m_rgb.green;
    default:
        return m_rgb.blue;
    }
}

RGB_Color GColorBar::GradientColor(int mode, int c, const RGB_Color& rgb, const HSV_Color& hsv)
{
    auto b = static_cast<unsigned char>(c);
    switch (mode)
    {
    case 0:
        // Full saturation and value keep the hue strip readable whatever the current colour is. It
        // therefore depends on no colour, and needs_render answers false for mode 0.
        return RGB_Color(HSV_Color(b, 255, 255));
    case 1:
        return RGB_Color(HSV_Color(hsv.hue, hsv.saturation, b));
    case 2:
        // A floor of 100 keeps the saturation strip from going nearly black: a colour with value
        // 30 is drawn as if it were 100, and one with value 180 as it is.
        return RGB_Color(HSV_Color(hsv.hue, b, std::max<unsigned char>(hsv.value, 100)));
    case 3:
        return RGB_Color(b, rgb.green, rgb.blue);
    case 4:
        return RGB_Color(rgb.red, b, rgb.blue);
    default:
        return RGB_Color(rgb.red, rgb.green, b);
    }
}

// Only the components held fixed along the strip matter. A change in the bar's own component moves
// the marker and leaves the picture valid, so each case must match what GradientColor reads.
bool GColorBar::needs_render(const RGB_Color& rgb, const HSV_Color& hsv) const
{
    switch (m_mode)
    {
    case 1:
        return hsv.hue != m_hsv.hue || hsv.saturation != m_hsv.saturation;
    case 2:
        return hsv.hue != m_hsv.hue || hsv.value != m_hsv.value;
    case 3:
        return rgb.green != m_rgb.green || rgb.blue != m_rgb.blue;
    case 4:
        return rgb.red != m_rgb.red || rgb.blue != m_rgb.blue;
    case 5:
        return rgb.green != m_rgb.green || rgb.red != m_rgb.red;
    default:
        return false;
    }
}

void GColorBar::place_marker()
{
    m_position = PositionOf(component(), area().Height());
}

void GColorBar::render(const CRect& a)
{
    m_stateLock.lock_object();
    if (!m_needsRender)
    {
        m_stateLock.unlock_object();
        return;
    }
    // The marker is derived from the same colour as the picture, under the same lock.
    place_marker();
    // Cleared before the drawing starts, not after it: a colour set during the loop raises the
    // flag again and leads to another render. The copies below keep this picture in one colour
    // state meanwhile.
    m_needsRender = false;
    RGB_Color rgb = m_rgb;
    HSV_Color hsv = m_hsv;
    int mode = m_mode;
    m_stateLock.unlock_object();

    // A collapsed area would otherwise divide by zero and ask for an empty picture.
    int w = std::max(1, a.Width()), h = std::max(1, a.Height());
    m_picture.resize(w, h);
    double c = 0.0, step = 255.0 / h;
    // Values grow from the bottom row up. With a height of 100 the step is 2.55, so the bottom row
    // gets 0 and the top row 99 * 2.55 = 252.45, cut to 252.
    for (int row = h - 1; row >= 0; --row, c += step)
    {
        RGB_Color colour = GradientColor(mode, Clamp255(c), rgb, hsv);
        for (int x = 0; x < w; ++x)
            m_picture.set_pixel(x, row, colour);
    }
    m_picture.get_handle();
}

// Two triangles drawn with XOR in the face colour. On the face-coloured margins they come out
// black, and drawing them again at the same position restores the margin.
void GColorBar::draw_marker(HDC dc)
{
    CRect a = area();
    int y = a.top + m_position;
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old = ::SelectObject(dc, pen);
    int rop = ::SetROP2(dc, R2_XORPEN);
    POINT left[4] = {{a.left - 1, y}, {a.left - 6, y - 5}, {a.left - 6, y + 5}, {a.left - 1, y}};
    POINT right[4] = {{a.right, y}, {a.right + 5, y - 5}, {a.right + 5, y + 5}, {a.right, y}};
    ::Polyline(dc, left, 4);
    ::Polyline(dc, right, 4);
    ::SetROP2(dc, rop);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// Draws once to erase at the old position and once at the new one, so m_position may only change
// between the two calls. The lock keeps place_marker on the render thread from changing it in the
// middle.
void GColorBar::move_marker(int position)
{
    m_stateLock.lock_object();
    if (!m_hWnd)
        m_position = position;
    else
    {
        HDC dc = ::GetDC(m_hWnd);
        draw_marker(dc);
        m_position = position;
        draw_marker(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    m_stateLock.unlock_object();
}

void GColorBar::move_marker_to_color()
{
    move_marker(PositionOf(component(), area().Height()));
}

void GColorBar::set_position(CPoint point)
{
    m_restored = false;
    CRect a = area();
    // The result runs from 0 to the height inclusive. For an area from 5 to 105, y 2 gives 0, y 50
    // gives 45 and y 120 gives 100.
    int position = point.y >= a.bottom ? a.Height() : (point.y > a.top ? point.y - a.top : 0);
    move_marker(position);
}

CPoint GColorBar::marker_point() const
{
    CRect a = area();
    return CPoint(a.left, a.top + m_position);
}

// Derives the bar's component from the marker and stores it in both colour forms, so this getter
// changes state. In modes 0 to 2 HSV is the source and RGB follows, which keeps a hue that a grey
// RGB value could not carry. Other modes go through get_rgb, which in turn sends modes 0 to 2 back
// here, so the two never loop.
HSV_Color GColorBar::get_hsv()
{
    if (m_restored)
        return m_hsv;
    int v = ValueOf(m_position, area().Height());
    // Limited before the narrowing cast, since 256 would wrap round to 0.
    auto b = static_cast<unsigned char>(std::clamp(v, 0, 255));
    switch (m_mode)
    {
    case 0:
        m_hsv.hue = b;
        break;
    case 1:
        m_hsv.value = b;
        break;
    case 2:
        m_hsv.saturation = b;
        break;
    default:
        return HSV_Color(get_rgb());
    }
    m_rgb = RGB_Color(m_hsv);
    return m_hsv;
}

RGB_Color GColorBar::get_rgb()
{
    if (m_restored)
        return m_rgb;
    if (m_mode < 3)
    {
        get_hsv();
        return m_rgb;
    }
    auto b = static_cast<unsigned char>(std::clamp(ValueOf(m_position, area().Height()), 0, 255));
    if (m_mode == 3)
        m_rgb.red = b;
    else if (m_mode == 4)
        m_rgb.green = b;
    else
        m_rgb.blue = b;
    m_hsv = HSV_Color(m_rgb);
    return m_rgb;
}

// ---- plane
// --------------------------------------------------------------------------------------------------

void GColorPlane::axes(int& x, int& y) const
{
    switch (m_mode)
    {
    case 0:
        x = m_hsv.saturation;
        y = m_hsv.value;
        break;
    case 1:
        x = m_hsv.hue;
        y = m_hsv.saturation;
        break;
    case 2:
        x = m_hsv.hue;
        y = m_hsv.value;
        break;
    case 3:
        x = m_rgb.blue;
        y = m_rgb.green;
        break;
    case 4:
        x = m_rgb.blue;
        y = m_rgb.red;
        break;
    default:
        x = m_rgb.red;
        y = m_rgb.green;
        break;
    }
}

RGB_Color GColorPlane::PlaneColor(int mode, int x, int y, const RGB_Color& rgb,
                                  const HSV_Color& hsv)
{
    auto a = static_cast<unsigned char>(x), b = static_cast<unsigned char>(y);
    switch (mode)
    {
    case 0:
        return RGB_Color(HSV_Color(hsv.hue, a, b));
    case 1:
        return RGB_Color(HSV_Color(a, b, hsv.value));
    case 2:
        return RGB_Color(HSV_Color(a, hsv.saturation, b));
    case 3:
        return RGB_Color(rgb.red, b, a);
    case 4:
        return RGB_Color(b, rgb.green, a);
    default:
        return RGB_Color(a, b, rgb.blue);
    }
}

// Only the component missing from the plane alters its picture. In mode 0 dragging the hue bar
// redraws it, while new saturation or value just moves the marker.
bool GColorPlane::needs_render(const RGB_Color& rgb, const HSV_Color& hsv) const
{
    switch (m_mode)
    {
    case 0:
        return hsv.hue != m_hsv.hue;
    case 1:
        return hsv.value != m_hsv.value;
    case 2:
        return hsv.saturation != m_hsv.saturation;
    case 3:
        return rgb.red != m_rgb.red;
    case 4:
        return rgb.green != m_rgb.green;
    default:
        return rgb.blue != m_rgb.blue;
    }
}

// Stores the coordinates without drawing, as it runs on the render thread; the repaint after the
// render shows the marker.
void GColorPlane::place_marker()
{
    CRect a = area();
    int x = 0, y = 0;
    axes(x, y);
    m_x = XOf(x, a.Width());
    m_y = YOf(y, a.Height());
}

void GColorPlane::render(const CRect& a)
{
    m_stateLock.lock_object();
    if (!m_needsRender)
    {
        m_stateLock.unlock_object();
        return;
    }
    place_marker();
    m_needsRender = false;
    RGB_Color rgb = m_rgb;
    HSV_Color hsv = m_hsv;
    int mode = m_mode;
    m_stateLock.unlock_object();

    int w = std::max(1, a.Width()), h = std::max(1, a.Height());
    m_picture.resize(w, h);
    // Both axes start at 0 in the bottom left corner. With a width of 200 the step is 1.275, so
    // column 100 gets 127.5, cut to 127.
    double yValue = 0.0, yStep = 255.0 / h, xStep = 255.0 / w;
    for (int row = h - 1; row >= 0; --row, yValue += yStep)
    {
        double xValue = 0.0;
        for (int x = 0; x < w; ++x, xValue += xStep)
            m_picture.set_pixel(x, row,
                                PlaneColor(mode, Clamp255(xValue), Clamp255(yValue), rgb, hsv));
    }
    m_picture.get_handle();
}

void GColorPlane::draw_marker(HDC dc)
{
    CPoint p = marker_point();
    // Chooses a contrasting outline: value 157 gives white, 158 gives black.
    COLORREF colour = m_hsv.value < 158 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    POINT octagon[9] = {{p.x - 5, p.y - 2}, {p.x - 5, p.y + 2}, {p.x - 2, p.y + 5},
                        {p.x + 2, p.y + 5}, {p.x + 5, p.y + 2}, {p.x + 5, p.y - 2},
                        {p.x + 2, p.y - 5}, {p.x - 2, p.y - 5}, {p.x - 5, p.y - 2}};
    ::Polyline(dc, octagon, 9);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void GColorPlane::move_marker(int x, int y)
{
    // While a render runs its picture is not to be read: it repaints later.
    m_threadLock.lock_object();
    bool running = m_thread != nullptr;
    m_threadLock.unlock_object();
    m_stateLock.lock_object();
    bool pending = m_needsRender || running;
    // With no window or no usable picture only the coordinates are kept, and a later paint draws
    // the marker.
    if (!m_hWnd || pending)
    {
        m_x = x;
        m_y = y;
        m_stateLock.unlock_object();
        return;
    }
    HDC dc = ::GetDC(m_hWnd);
    CRect a = area();
    CPoint old = marker_point();
    // The old marker is erased by copying its background from the picture, which works only if the
    // picture has the size of the area. The octagon reaches 5 pixels each way, so the 12 by 12
    // patch starting at -6 covers it.
    if (m_picture.get_width() == a.Width() && m_picture.get_height() == a.Height())
    {
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ previous = ::SelectObject(source, m_picture.get_handle());
        ::BitBlt(dc, old.x - 6, old.y - 6, 12, 12, source, old.x - 6 - a.left, old.y - 6 - a.top,
                 SRCCOPY);
        ::SelectObject(source, previous);
        ::DeleteDC(source);
    }
    m_x = x;
    m_y = y;
    draw_marker(dc);
    ::ReleaseDC(m_hWnd, dc);
    m_stateLock.unlock_object();
}

void GColorPlane::move_marker_to_color()
{
    CRect a = area();
    int x = 0, y = 0;
    axes(x, y);
    move_marker(XOf(x, a.Width()), YOf(y, a.Height()));
}

void GColorPlane::set_position(CPoint point)
{
    m_restored = false;
    CRect a = area();
    // Clamped to 0 up to the width inclusive, so a drag outside the plane sticks to its edge: with
    // a left edge of 0 and width 200, x -15 gives 0 and x 260 gives 200.
    int x = std::clamp(int(point.x), int(a.left), int(a.right)) - a.left;
    int y = std::clamp(int(point.y), int(a.top), int(a.bottom)) - a.top;
    move_marker(x, y);
}

CPoint GColorPlane::marker_point() const
{
    CRect a = area();
    return CPoint(a.left + m_x, a.top + m_y);
}

// Reads two components from the marker and keeps the third from the stored colour, updating both
// forms as the bar's version does. Modes 3 to 5 are handled by get_rgb.
HSV_Color GColorPlane::get_hsv()
{
    if (m_restored)
        return m_hsv;
    if (m_mode >= 3)
        return HSV_Color(get_rgb());
    CRect a = area();
    auto vx = static_cast<unsigned char>(std::clamp(ValueOfX(m_x, a.Width()), 0, 255));
    auto vy = static_cast<unsigned char>(std::clamp(ValueOfY(m_y, a.Height()), 0, 255));
    if (m_mode == 0)
    {
        m_hsv.saturation = vx;
        m_hsv.value = vy;
    }
    else if (m_mode == 1)
    {
        m_hsv.hue = vx;
        m_hsv.saturation = vy;
    }
    else
    {
        m_hsv.hue = vx;
        m_hsv.value = vy;
    }
    m_rgb = RGB_Color(m_hsv);
    return m_hsv;
}

RGB_Color GColorPlane::get_rgb()
{
    if (m_restored)
        return m_rgb;
    if (m_mode < 3)
    {
        get_hsv();
        return m_rgb;
    }
    CRect a = area();
    auto vx = static_cast<unsigned char>(std::clamp(ValueOfX(m_x, a.Width()), 0, 255));
    auto vy = static_cast<unsigned char>(std::clamp(ValueOfY(m_y, a.Height()), 0, 255));
    if (m_mode == 3)
    {
        m_rgb.blue = vx;
        m_rgb.green = vy;
    }
    else if (m_mode == 4)
    {
        m_rgb.blue = vx;
        m_rgb.red = vy;
    }
    else
    {
        m_rgb.red = vx;
        m_rgb.green = vy;
    }
    m_hsv = HSV_Color(m_rgb);
    return m_rgb;
}

LRESULT GColorPlane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning TRUE stops further cursor handling, which would put the class cursor back. If the
    // cursor cannot be loaded the default handling applies.
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT)
    {
        static GCursor target("IDC_STD_TARGET");
        if (HICON cursor = target)
        {
            ::SetCursor(cursor);
            return TRUE;
        }
    }
    return GColorField::WindowProc(message, wParam, lParam);
}

// ---- the picker
// ---------------------------------------------------------------------------------------------

GColorPickerDialog::GColorPickerDialog(CWnd* parent)
    : GDialog(g_hGuiModule, IDD_GV_COLOR_PICKER, parent)
{
}

// Covers a dialog that goes away without having removed its hook on WM_DESTROY. A second removal
// does nothing.
GColorPickerDialog::~GColorPickerDialog()
{
    remove_hook();
}

// Turns a radio index in H, S, V, R, G, B order into a field mode. S is radio 1 but mode 2, and V
// is radio 2 but mode 1. An index out of range falls back to the hue mode.
int GColorPickerDialog::ModeOfRadio(int radio)
{
    static const int modes[6] = {0, 2, 1, 3, 4, 5};
    return radio >= 0 && radio < 6 ? modes[radio] : 0;
}

// Sets the colour to edit and the one the swatch can return to. It may run before the window
// exists, as in DefaultPick; the edits are filled later by update_controls.
void GColorPickerDialog::set_color(const RGB_Color& c)
{
    m_initial = m_current = c;
    m_hsv = HSV_Color(c);
    m_swatch.set_new_color(m_current);
    m_swatch.set_initial_color(m_initial);
    m_bar.set_colors(m_current, m_hsv);
    m_plane.set_colors(m_current, m_hsv);
}

BOOL GColorPickerDialog::OnInitDialog()
{
    BOOL result = GDialog::OnInitDialog();
    remove_hook();
    // Set before the hook is installed, since the callback finds its dialog through it. The hook
    // is limited to this thread.
    g_hookDialog = this;
    g_mouseHook = ::SetWindowsHookExA(WH_MOUSE, &GColorPickerDialog::MouseHook, nullptr,
                                      ::GetCurrentThreadId());
    return result;
}

void GColorPickerDialog::remove_hook()
{
    // A dialog that does not own the hook must not remove the one another dialog is using.
    if (g_hookDialog != this)
        return;
    if (g_mouseHook)
        ::UnhookWindowsHookEx(g_mouseHook);
    g_mouseHook = nullptr;
    g_hookDialog = nullptr;
}

// As soon as the mouse is outside the dialog, the dialog takes the capture, so the button release
// reaches its WindowProc and samples a colour there. WM_MOUSEMOVE gives the capture back once the
// pointer returns.
LRESULT CALLBACK GColorPickerDialog::MouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    GColorPickerDialog* dialog = g_hookDialog;
    if (code >= 0 && dialog && dialog->m_hWnd)
    {
        auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
        RECT r;
        ::GetWindowRect(dialog->m_hWnd, &r);
        if (info && !::PtInRect(&r, info->pt))
        {
            ::SetCapture(dialog->m_hWnd);
            static GCursor dropper("IDC_COLORPICKER");
            if (HICON cursor = dropper)
                ::SetCursor(cursor);
        }
    }
    // Passed on in each case, so the hook watches mouse messages without swallowing them.
    return ::CallNextHookEx(g_mouseHook, code, wParam, lParam);
}

void GColorPickerDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    for (int i = 0; i < 6; ++i)
    {
        // The edits are attached on the first pass only; attaching a control that already has a
        // window would fail.
        if (!m_edits[i].m_hWnd)
            DDX_Control(dx, kEditIds[i], m_edits[i]);
        m_edits[i].floating_number(FALSE);
        DDV_MinMaxNumEdit(dx, m_edits[i], 0, 255);
    }
    if (!dx->m_bSaveAndValidate)
    {
        update_controls(UpdateAll);
        return;
    }
    // Reading back while update_controls is filling the edits would mix old and new numbers.
    if (m_editing == Updating)
        return;
    for (int i = 0; i < 6; ++i)
        m_numbers[i] =
            std::clamp(int(::GetDlgItemInt(m_hWnd, kEditIds[i], nullptr, FALSE)), 0, 255);
    for (int i = 0; i < 6; ++i)
        if (::IsDlgButtonChecked(m_hWnd, kRadioIds[i]))
            m_radio = i;
    // Only the group typed into last is converted, and the other form is derived from it. With
    // neither group active the colour stays as it is, which avoids rounding it through the edit
    // texts.
    if (m_editing == TypingHSV)
    {
        m_hsv = HSV_Color(BYTE(m_numbers[0]), BYTE(m_numbers[1]), BYTE(m_numbers[2]));
        m_current = RGB_Color(m_hsv);
    }
    else if (m_editing == TypingRGB)
    {
        m_current = RGB_Color(BYTE(m_numbers[3]), BYTE(m_numbers[4]), BYTE(m_numbers[5]));
        m_hsv = HSV_Color(m_current);
    }
}

void GColorPickerDialog::update_controls(int flags)
{
    if (!m_hWnd)
        return;
    // Setting an edit's text raises EN_CHANGE at once. The Updating state makes typed ignore these
    // echoes, and the former state is put back at the end.
    int saved = m_editing;
    m_editing = Updating;
    if (flags & UpdateRGB)
    {
        ::SetDlgItemInt(m_hWnd, IDC_GV_PICK_R, m_current.red, FALSE);
        ::SetDlgItemInt(m_hWnd, IDC_GV_PICK_G, m_current.green, FALSE);
        ::SetDlgItemInt(m_hWnd, IDC_GV_PICK_B, m_current.blue, FALSE);
    }
    if (flags & UpdateHSV)
    {
        ::SetDlgItemInt(m_hWnd, IDC_GV_PICK_H, m_hsv.hue, FALSE);
        ::SetDlgItemInt(m_hWnd, IDC_GV_PICK_S, m_hsv.saturation, FALSE);
        ::SetDlgItemInt(m_hWnd, IDC_GV_PICK_V, m_hsv.value, FALSE);
    }
    // Takes the position of a placeholder control and destroys it, so the real control can use the
    // same id without a duplicate. The callers test for an existing window first, so this happens
    // once per control.
    auto placeOf = [&](int id, CRect& r)
    {
        HWND holder = ::GetDlgItem(m_hWnd, id);
        if (!holder)
            return false;
        ::GetWindowRect(holder, &r);
        ScreenToClient(&r);
        ::DestroyWindow(holder);
        return true;
    };
    if (flags & UpdateSwatch)
    {
        CRect r;
        if (!m_swatch.m_hWnd && placeOf(IDC_GV_PICK_SWATCH, r))
            m_swatch.Create(r, this, IDC_GV_PICK_SWATCH);
        m_swatch.set_initial_color(m_initial);
        m_swatch.set_new_color(m_current);
    }
    if (flags & UpdateBar)
    {
        CRect r;
        if (!m_bar.m_hWnd && placeOf(IDC_GV_PICK_BAR, r))
        {
            // Grown by the margins that GColorBar::area takes off again: a 20 by 200 placeholder
            // gives a 34 by 210 window whose picture is 20 by 200 in the original place.
            r.InflateRect(kBarMarginX, kBarMarginY);
            m_bar.create(r, this, IDC_GV_PICK_BAR, FALSE);
        }
        m_bar.set_colors(m_current, m_hsv);
    }
    if (flags & UpdatePlane)
    {
        CRect r;
        if (!m_plane.m_hWnd && placeOf(IDC_GV_PICK_PLANE, r))
            m_plane.create(r, this, IDC_GV_PICK_PLANE, FALSE);
        m_plane.set_colors(m_current, m_hsv);
    }
    if (flags & UpdateRadio)
        ::CheckRadioButton(m_hWnd, kRadioIds[0], kRadioIds[5], kRadioIds[m_radio]);
    if (flags & UpdateModes)
    {
        m_bar.set_mode(ModeOfRadio(m_radio));
        m_plane.set_mode(ModeOfRadio(m_radio));
    }
    m_editing = saved;
}

void GColorPickerDialog::typed(bool rgb)
{
    // While one group is being typed in, changes in the other are ignored. This holds until
    // focus_entered sets the state to Idle.
    if (m_editing == Updating || m_editing == (rgb ? TypingHSV : TypingRGB))
        return;
    m_editing = rgb ? TypingRGB : TypingHSV;
    const int* ids = rgb ? kEditIds + 3 : kEditIds;
    unsigned values[3];
    // An empty, partial or too large entry leaves the colour alone, so the user can clear a field
    // and go on typing.
    for (int i = 0; i < 3; ++i)
        if (!ReadNumber(this, ids[i], values[i]) || values[i] > 255)
            return;
    if (rgb)
    {
        m_current = RGB_Color(BYTE(values[0]), BYTE(values[1]), BYTE(values[2]));
        m_hsv = HSV_Color(m_current);
        // The typed group is left out so its text is not rewritten under the caret.
        update_controls(UpdateAll & ~(UpdateRGB | UpdateModes));
    }
    else
    {
        m_hsv = HSV_Color(BYTE(values[0]), BYTE(values[1]), BYTE(values[2]));
        m_current = RGB_Color(m_hsv);
        update_controls(UpdateAll & ~(UpdateHSV | UpdateModes));
    }
}

// Takes over what was typed in the former group, then returns to Idle so that either group may be
// edited, and rewrites the edits from the resulting colour. If validation fails nothing changes
// and the former group stays active.
void GColorPickerDialog::focus_entered()
{
    if (m_editing == Updating || !UpdateData(TRUE))
        return;
    m_editing = Idle;
    update_controls(UpdateAll & ~UpdateModes);
}

void GColorPickerDialog::eyedropper(CPoint client)
{
    // A drag that left the dialog lost its capture to the hook, so the field never saw the button
    // go up. Its tracking has to be ended here.
    m_bar.stop_tracking();
    m_plane.stop_tracking();
    POINT screen = client;
    ::ClientToScreen(m_hWnd, &screen);
    // Only the program's own windows give colours: over no window nothing changes.
    HWND under = ::WindowFromPoint(screen);
    if (!under)
        return;
    POINT local = screen;
    ::ScreenToClient(under, &local);
    HDC dc = ::GetDC(under);
    COLORREF pixel = dc ? ::GetPixel(dc, local.x, local.y) : CLR_INVALID;
    if (dc)
        ::ReleaseDC(under, dc);
    // Positions outside the client area or clipped ones have no readable pixel; the colour then
    // stays.
    if (pixel == CLR_INVALID)
        return;
    m_current = FromColorRef(pixel);
    m_hsv = HSV_Color(m_current);
    update_controls(UpdateAll);
}

BOOL GColorPickerDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == EN_CHANGE)
    {
        if (id == IDC_GV_PICK_R || id == IDC_GV_PICK_G || id == IDC_GV_PICK_B)
            typed(true);
        else if (id == IDC_GV_PICK_H || id == IDC_GV_PICK_S || id == IDC_GV_PICK_V)
            typed(false);
    }
    else if (code == EN_SETFOCUS)
    {
        for (int edit : kEditIds)
            if (id == edit)
                focus_entered();
    }
    else if (code == BN_CLICKED)
    {
        for (int i = 0; i < 6; ++i)
            if (id == kRadioIds[i])
            {
                focus_entered();
                // Set here as well because focus_entered can return before the data exchange has
                // read the radio buttons.
                m_radio = i;
                // Bar and plane must get the same mode, or they would no longer cover the three
                // components between them.
                m_bar.set_mode(ModeOfRadio(i));
                m_plane.set_mode(ModeOfRadio(i));
            }
    }
    return GDialog::OnCommand(wParam, lParam);
}

LRESULT GColorPickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_MOUSEMOVE:
    {
        LRESULT r = GDialog::WindowProc(message, wParam, lParam);
        POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
        ::ClientToScreen(m_hWnd, &p);
        RECT w;
        ::GetWindowRect(m_hWnd, &w);
        // Releases only strictly inside the frame: a window from 100 to 500 qualifies for x 101 to
        // 498. The capture test keeps a drag in the bar or plane from being cut off.
        if (p.x > w.left && p.x < w.right - 1 && p.y > w.top && p.y < w.bottom - 1 &&
            ::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        return r;
    }
    case WM_LBUTTONUP:
    {
        LRESULT r = GDialog::WindowProc(message, wParam, lParam);
        eyedropper(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam))));
        return r;
    }
    case kColorSwatchInitialClicked:
        m_current = m_initial;
        m_hsv = HSV_Color(m_current);
        m_editing = Idle;
        update_controls(UpdateAll & ~UpdateModes);
        return 0;
    case kColorBarChanged:
        // The bar's colour is read back and sent to the other controls. The bar is left out, as
        // setting its colour would move the marker away from where the user put it.
        m_hsv = m_bar.get_hsv();
        m_current = m_bar.get_rgb();
        update_controls(UpdateAll & ~(UpdateBar | UpdateModes));
        return 0;
    case kColorPlaneChanged:
        m_hsv = m_plane.get_hsv();
        m_current = m_plane.get_rgb();
        update_controls(UpdateAll & ~(UpdatePlane | UpdateModes));
        return 0;
    case WM_DESTROY:
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        remove_hook();
        break;
    default:
        break;
    }
    return GDialog::WindowProc(message, wParam, lParam);
}

// ---- colour button
// ---------------------------------------------------------------------------------------------

bool (*GColorButton::PickColor)(RGB_Color& colour, CWnd* parent) = &DefaultPick;

// The copy and paste commands come from the popup in ShowMenu, which names this button as its
// owner window.
BEGIN_MESSAGE_MAP(GColorButton, CButton)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_EDIT_COPY, OnCopy)
ON_COMMAND(ID_EDIT_PASTE, OnPaste)
END_MESSAGE_MAP()

RGB_Color GColorButton::Clipboard()
{
    return g_colorClipboard;
}

void GColorButton::Clipboard(const RGB_Color& c)
{
    g_colorClipboard = c;
}

// Attaches to an existing dialog control and swaps its button type, held in the low four style
// bits, for owner-draw. Without that style Windows would not ask for DrawItem.
BOOL GColorButton::Replace(unsigned id, CWnd* parent)
{
    if (!parent || !SubclassDlgItem(id, parent))
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG((GetStyle() & ~0xFu) | BS_OWNERDRAW));
    return TRUE;
}

void GColorButton::set_color(const RGB_Color& c)
{
    m_color = c;
    if (!m_hWnd)
        return;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // The parent hears of the change as an ordinary click. That notification is also reflected to
    // OnChildNotify, where this flag keeps it from opening the picker again.
    m_changed = TRUE;
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), LPARAM(m_hWnd));
    m_changed = FALSE;
}

// A real click opens the picker before the parent handles it. After a choice FALSE is returned, so
// the parent also gets the click and can read the new colour; TRUE ends the handling.
BOOL GColorButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !m_changed)
    {
        RGB_Color colour = m_color;
        if (!PickColor(colour, GetParent()))
        {
            SetFocus();
            if (result)
                *result = 0;
            return TRUE; // the parent does not see a cancelled click
        }
        change_color(colour);
        SetFocus();
        return FALSE;
    }
    return CButton::OnChildNotify(message, wParam, lParam, result);
}

void GColorButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    HDC dc = item->hDC;
    CRect r(item->rcItem);
    bool focus = (item->itemState & ODS_FOCUS) != 0;
    bool pressed = (item->itemState & ODS_SELECTED) != 0;
    COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);

    // Draws a one pixel frame that leaves out the four corner pixels, giving a slightly rounded
    // look.
    auto cutFrame = [&](const CRect& box, COLORREF colour)
    {
        HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ old = ::SelectObject(dc, pen);
        POINT p[9] = {{box.left + 1, box.top},         {box.right - 2, box.top},
                      {box.right - 1, box.top + 1},    {box.right - 1, box.bottom - 2},
                      {box.right - 2, box.bottom - 1}, {box.left + 1, box.bottom - 1},
                      {box.left, box.bottom - 2},      {box.left, box.top + 1},
                      {box.left + 1, box.top}};
        ::Polyline(dc, p, 9);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    };
    auto ring = [&](const CRect& box, COLORREF colour)
    {
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FrameRect(dc, &box, brush);
        ::DeleteObject(brush);
    };
    FillSolid(dc, r, face);
    // Both branches use up two pixels on each side, so gaining or losing the focus does not shift
    // the coloured face.
    if (focus)
    {
        cutFrame(r, frame);
        r.DeflateRect(1, 1);
        ring(r, frame);
        r.DeflateRect(1, 1);
    }
    else
    {
        ring(r, face);
        r.DeflateRect(1, 1);
        cutFrame(r, frame);
        r.DeflateRect(1, 1);
    }
    CRect inside = r;
    if (pressed)
    {
        ::DrawEdge(dc, &inside, EDGE_SUNKEN, BF_TOPLEFT);
        // Pressed, only the left and top edges are taken off, which moves the face down and right.
        // A 60 by 20 button has 56 by 16 left after the frames; the face is then 54 by 14 pressed
        // and 52 by 12 raised.
        inside.DeflateRect(2, 2, 0, 0);
        inside.OffsetRect(0, 0);
    }
    else
    {
        ::DrawEdge(dc, &inside, EDGE_RAISED, BF_RECT);
        inside.DeflateRect(2, 2);
    }
    FillSolid(dc, inside, ToColorRef(m_color));

    char text[256] = {};
    ::GetWindowTextA(m_hWnd, text, sizeof text);
    // Light text on dark colours: a luma of 127 gives white and 128 gives black.
    COLORREF ink = YUV_Color(m_color).y < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (*text)
    {
        CRect textRect = inside;
        if (pressed)
            textRect.OffsetRect(2, 2);
        int mode = ::SetBkMode(dc, TRANSPARENT);
        COLORREF oldInk = ::SetTextColor(dc, ink);
        ::DrawTextA(dc, text, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focus)
        {
            RECT measured = textRect;
            ::DrawTextA(dc, text, -1, &measured, DT_CALCRECT | DT_SINGLELINE);
            int w = measured.right - measured.left, h = measured.bottom - measured.top;
            // Centres a dotted box on the text with 2 pixels to spare at the sides and 1 above and
            // below. For text of 40 by 13 centred on (50, 20) it runs from (28, 13) to (72, 27).
            CRect box(textRect.CenterPoint().x - w / 2 - 2, textRect.CenterPoint().y - h / 2 - 1,
                      textRect.CenterPoint().x + w / 2 + 2, textRect.CenterPoint().y + h / 2 + 1);
            HPEN pen = ::CreatePen(PS_DOT, 1, ink);
            HGDIOBJ old = ::SelectObject(dc, pen);
            POINT p[9] = {{box.left + 1, box.top},         {box.right - 2, box.top},
                          {box.right - 1, box.top + 1},    {box.right - 1, box.bottom - 2},
                          {box.right - 2, box.bottom - 1}, {box.left + 1, box.bottom - 1},
                          {box.left, box.bottom - 2},      {box.left, box.top + 1},
                          {box.left + 1, box.top}};
            ::Polyline(dc, p, 9);
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
        }
        ::SetTextColor(dc, oldInk);
        ::SetBkMode(dc, mode);
    }
}

void GColorButton::ShowMenu(CPoint screen)
{
    GMenu menu;
    if (menu.LoadMenu(IDR_GV_EDIT_POPUP))
        menu.TrackPopupMenu(TPM_RIGHTBUTTON, int(screen.x), int(screen.y), this);
}

void GColorButton::OnContextMenu(CWnd*, CPoint point)
{
    // Windows passes (-1, -1) when the menu was asked for by keyboard, so it opens just inside the
    // button's corner.
    if (point.x == -1 && point.y == -1)
    {
        CRect r;
        GetWindowRect(&r);
        point = CPoint(r.left + 5, r.top + 5);
    }
    ShowMenu(point);
}

BOOL GColorButton::PreTranslateMessage(MSG* msg)
{
    // F10 normally arrives as a system key, hence both messages. Returning TRUE consumes the key,
    // so Windows does not turn it into a context menu request and open a second menu.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_F10 &&
        (::GetKeyState(VK_SHIFT) & 0x8000) && ::GetFocus() == m_hWnd)
    {
        CRect r;
        GetWindowRect(&r);
        ShowMenu(CPoint(r.left + 5, r.top + 5));
        return TRUE;
    }
    return CButton::PreTranslateMessage(msg);
}

void GColorButton::OnCopy()
{
    g_colorClipboard = m_color;
}

void GColorButton::OnPaste()
{
    change_color(g_colorClipboard);
}
