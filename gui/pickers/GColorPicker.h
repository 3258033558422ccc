// The colour picker: a plane and a bar of any HSV or RGB component rendered
// on background threads, numeric fields, a swatch of the new and initial
// colours and an eyedropper over the program's windows; and the colour
// button of editors' dialogs with copy and paste.
//
// The colour picker's plane and bar render their gradients on lowest-priority worker threads
// (colours, mode and marker under a state lock, the thread under a second lock; a field's window
// waits for its thread); its eyedropper is a thread mouse hook that captures the mouse outside the
// dialog and takes the pixel of the program's window under the release, nothing over no window.
#pragma once

#include "base/Locks.h"
#include "gui/GIdler.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GNumEdit.h"
#include "image/Colors.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"

class GWinThread;

/// Messages of the picker's parts to the picker.
constexpr UINT kColorSwatchNewClicked = 0x59F;
constexpr UINT kColorSwatchInitialClicked = 0x5A0;
constexpr UINT kColorBarChanged = 0x5A1;
constexpr UINT kColorPlaneChanged = 0x5A2;

/// The new colour above, the initial colour below.
class GColorSwatch : public CWnd
{
public:
    BOOL Create(const RECT& rect, CWnd* owner, UINT id);
    void set_new_color(const RGB_Color& c);
    void set_initial_color(const RGB_Color& c);
    RGB_Color new_color() const { return m_new; }
    RGB_Color initial_color() const { return m_initial; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    RGB_Color m_new;
    RGB_Color m_initial;
    CWnd* m_owner = nullptr;
};

/// Common base of the bar and the plane. Modes: 0 hue, 1 value,
/// 2 saturation, 3 red, 4 green, 5 blue.
class GColorField : public CWnd, public GIdler
{
public:
    GColorField();
    ~GColorField() override;

    virtual BOOL create(const RECT& rect, CWnd* owner, UINT id, BOOL border);
    virtual void set_colors(const RGB_Color& rgb, const HSV_Color& hsv);
    virtual HSV_Color get_hsv();
    virtual RGB_Color get_rgb();
    /// The drawing rectangle in client coordinates.
    virtual CRect area() const;
    virtual void erase_margins(HDC dc, const CRect& area);
    virtual void draw_marker(HDC dc) = 0;
    virtual void notify_owner(bool post);
    virtual void set_position(CPoint point) = 0;
    virtual CPoint marker_point() const = 0;
    /// Draws the gradient into the picture (on the render thread).
    virtual void render(const CRect& area) = 0;

    void set_mode(int mode);
    int get_mode() const { return m_mode; }
    bool tracking() const { return m_tracking; }
    void stop_tracking();
    /// Starts a render when one is needed; true when the picture is ready.
    bool start_render_if_needed();
    /// True while a render runs or is needed.
    bool rendering();
    /// Waits for a running render (the caller's thread must not hold the field's locks).
    void wait_render();
    /// Renders until the picture matches the colours and mode.
    void wait_ready();
    const PixelMap& picture() const { return m_picture; }

    void idle() override {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual bool needs_render(const RGB_Color& rgb, const HSV_Color& hsv) const = 0;
    virtual void move_marker_to_color() = 0;
    virtual UINT own_message() const = 0;
    /// The marker placed for the current colour (under the state lock).
    virtual void place_marker() = 0;
    void paint();
    static unsigned RenderThread(void* field);

    HSV_Color m_hsv;
    RGB_Color m_rgb;
    int m_mode = 0;
    CWnd* m_owner = nullptr;
    bool m_tracking = false;
    CPoint m_saved;
    // The colour when tracking began, given back exactly after a cancel
    // (the marker's position holds it only to the pixel).
    RGB_Color m_savedRgb;
    HSV_Color m_savedHsv;
    bool m_restored = false;
    bool m_needsRender = true;
    GCriticalSection m_stateLock;
    PixelMap m_picture;
    GWinThread* m_thread = nullptr;
    GCriticalSection m_threadLock;
    HWND m_window = nullptr;
};

class GColorBar : public GColorField
{
public:
    CRect area() const override;
    void erase_margins(HDC dc, const CRect& area) override;
    void draw_marker(HDC dc) override;
    void set_position(CPoint point) override;
    CPoint marker_point() const override;
    void render(const CRect& area) override;
    HSV_Color get_hsv() override;
    RGB_Color get_rgb() override;
    int position() const { return m_position; }

    static int PositionOf(int value, int height) { return height * (255 - value) / 256; }
    static int ValueOf(int position, int height)
    {
        return height > 0 ? 255 * (height - position) / height : 0;
    }
    /// The colour of one row of the gradient for component value c.
    static RGB_Color GradientColor(int mode, int c, const RGB_Color& rgb, const HSV_Color& hsv);

protected:
    bool needs_render(const RGB_Color& rgb, const HSV_Color& hsv) const override;
    void move_marker_to_color() override;
    UINT own_message() const override { return kColorBarChanged; }
    void place_marker() override;
    void move_marker(int position);
    int component() const;

    int m_position = 0;
};

class GColorPlane : public GColorField
{
public:
    void draw_marker(HDC dc) override;
    void set_position(CPoint point) override;
    CPoint marker_point() const override;
    void render(const CRect& area) override;
    HSV_Color get_hsv() override;
    RGB_Color get_rgb() override;
    int marker_x() const { return m_x; }
    int marker_y() const { return m_y; }

    static int XOf(int value, int width) { return value * width / 256; }
    static int YOf(int value, int height) { return height * (255 - value) / 256; }
    static int ValueOfX(int x, int width) { return width > 0 ? x * 255 / width : 0; }
    static int ValueOfY(int y, int height) { return height > 0 ? 255 * (height - y) / height : 0; }
    /// The plane's colour at component values (x, y) with the fixed one from the colour.
    static RGB_Color PlaneColor(int mode, int x, int y, const RGB_Color& rgb, const HSV_Color& hsv);

protected:
    bool needs_render(const RGB_Color& rgb, const HSV_Color& hsv) const override;
    void move_marker_to_color() override;
    UINT own_message() const override { return kColorPlaneChanged; }
    void place_marker() override;
    void move_marker(int x, int y);
    void axes(int& x, int& y) const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int m_x = 0;
    int m_y = 0;
};

class GColorPickerDialog : public GDialog
{
public:
    enum Editing
    {
        Idle = 0,
        TypingRGB = 1,
        TypingHSV = 2,
        Updating = 3
    };
    enum Update
    {
        UpdateRGB = 1,
        UpdateHSV = 2,
        UpdateSwatch = 4,
        UpdateBar = 8,
        UpdatePlane = 16,
        UpdateRadio = 32,
        UpdateModes = 64,
        UpdateAll = 127
    };

    explicit GColorPickerDialog(CWnd* parent = nullptr);
    ~GColorPickerDialog() override;

    void set_color(const RGB_Color& c);
    RGB_Color get_color() const { return m_current; }
    RGB_Color initial_color() const { return m_initial; }
    HSV_Color get_hsv() const { return m_hsv; }
    int editing() const { return m_editing; }
    int radio() const { return m_radio; }

    GColorBar& bar() { return m_bar; }
    GColorPlane& plane() { return m_plane; }
    GColorSwatch& swatch() { return m_swatch; }
    void update_controls(int flags);
    /// The field mode of a radio choice (H S V R G B).
    static int ModeOfRadio(int radio);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void typed(bool rgb);
    void focus_entered();
    void eyedropper(CPoint client);
    void remove_hook();
    static LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam);

    GNumEdit m_edits[6]; // H S V R G B
    RGB_Color m_initial;
    RGB_Color m_current;
    HSV_Color m_hsv;
    GColorSwatch m_swatch;
    GColorBar m_bar;
    GColorPlane m_plane;
    int m_numbers[6] = {0, 0, 0, 0, 0, 0}; // H S V R G B
    int m_radio = 0;
    int m_editing = Idle;
};

/// An owner-drawn button showing its colour; a click opens the picker.
class GColorButton : public CButton
{
    DECLARE_DYNAMIC(GColorButton)
    DECLARE_MESSAGE_MAP()
public:
    GColorButton() = default;
    RGB_Color get_color() const { return m_color; }
    /// Stores the colour and tells the parent with a click command.
    void set_color(const RGB_Color& c);
    virtual void change_color(const RGB_Color& c) { set_color(c); }
    /// True only while the parent hears of a colour change.
    BOOL color_changed() const { return m_changed; }
    BOOL Replace(unsigned id, CWnd* parent);

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    static RGB_Color Clipboard();
    static void Clipboard(const RGB_Color& c);
    /// Runs the picker for a click (replaceable by tests); true on OK.
    static bool (*PickColor)(RGB_Color& colour, CWnd* parent);

protected:
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnCopy();
    void OnPaste();
    void ShowMenu(CPoint screen);

    RGB_Color m_color;
    BOOL m_changed = FALSE;
};
