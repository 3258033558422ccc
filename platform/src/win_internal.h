// The window layer's records: classes, windows, per-thread input state.
#pragma once

#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/gdi_draw.h"
#include "platform/kernel.h"
#include "platform/menus.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mrv
{
/// One lock over the window tree, classes and thread records. Never held
/// while a window procedure runs.
std::recursive_mutex& WinLock();
using WinGuard = std::lock_guard<std::recursive_mutex>;

struct WndClass
{
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    WORD menuId = 0;
    std::vector<BYTE> extra;
};

/// State a control keeps beside its window (deleted with the window).
struct ControlData
{
    virtual ~ControlData() = default;
};

struct ScrollBarInfo
{
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = true;
    UINT disabledArrows = 0;
};

struct Wnd
{
    HWND h = nullptr;
    DWORD thread = 0;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    DWORD helpId = 0;     // context help id
    HMENU menu = nullptr; // menu bar of a top-level window
    HINSTANCE instance = nullptr;
    HWND parent = nullptr; // null for a top-level window
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, top first
    RECT rect{};                // in the parent's client coordinates (top-level: screen)
    RECT client{};              // relative to the window rectangle's corner
    std::string text;
    std::vector<std::pair<std::string, HANDLE>> props;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    HFONT font = nullptr;
    HICON iconBig = nullptr, iconSmall = nullptr;
    ScrollBarInfo hbar, vbar;

    // Painting.
    HRGN update = nullptr; // client coordinates; null when nothing to paint
    bool erase = false;
    bool ncDirty = false;
    bool internalPaint = false;
    HBITMAP raster = nullptr; // of a top-level window
    bool redrawOff = false;   // WM_SETREDRAW FALSE

    bool created = false; // WM_NCCREATE has been sent
    bool destroying = false;
    bool dead = false;
    bool minimized = false;
    bool maximized = false;
    RECT normal{};
    int menuHilite = -1; // item of the menu bar drawn selected

    std::unique_ptr<ControlData> control;
};

using WndPtr = std::shared_ptr<Wnd>;

struct HookRec
{
    int type;
    HOOKPROC proc;
    HHOOK handle;
};

/// Input state of one thread (its queue's focus, activation and keys).
struct UiThread
{
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    BYTE keys[256] = {}; // as of the last message retrieved
    std::vector<HookRec> hooks;
    POINT msgPos{0, 0};
    LONG msgTime = 0;
    HWND caretWnd = nullptr;
    int caretW = 0, caretH = 0;
    POINT caretPos{0, 0};
    int caretHide = 1;
    bool caretOn = false;     // drawn at the moment
    bool altAlone = false;    // Alt went down with no other key since
    HWND menuOwner = nullptr; // of a running menu loop
};

struct WinState
{
    std::map<HWND, WndPtr> windows;
    std::vector<HWND> topLevel; // z-order, top first
    std::vector<std::shared_ptr<WndClass>> classes;
    std::map<DWORD, UiThread> threads;
    HWND desktop = nullptr;
    HWND foreground = nullptr;
    POINT cursor{0, 0};
    RECT cursorClip{0, 0, 0, 0}; // ClipCursor's rectangle
    bool cursorClipped = false;
    BYTE asyncKeys[256] = {};
    HCURSOR currentCursor = nullptr;
    std::vector<HBITMAP> retired; // rasters still held by DCs
};

WinState& State();
UiThread& Ui(DWORD thread);
UiThread& Ui();
/// The live window record of a handle (null for none, dead ones and the
/// desktop). Locks internally; the record stays valid while held.
WndPtr W(HWND h);
bool IsDesktop(HWND h);
/// The bit of a key message's lParam that marks a key a window let go of as
/// the keyboard left it (a window manager's switch): no keystroke.
constexpr LPARAM kLeftKeyboard = LPARAM(1) << 25;
/// Posts a key as MrvInjectKey does; `left` marks a release as the keyboard
/// left the window.
void InjectKey(UINT vk, bool down, bool left);
WndPtr TopOf(const WndPtr& w);
/// A window its parent shows through (a group box, which draws only its
/// frame and label): the parent paints under it and hits pass it by.
bool ShowsThrough(const WndPtr& w);

/// Sends (by SendMessageTimeoutA's rules) or posts a message to the
/// top-level windows of this process.
void LocalBroadcast(UINT message, WPARAM wParam, LPARAM lParam, bool post, UINT flags,
                    DWORD timeout);

/// Calls a window's procedure on the calling thread (hooks included).
LRESULT CallProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
/// Calls the thread's WH_CBT hooks; true when one refuses.
bool CbtRefuses(int code, WPARAM wParam, LPARAM lParam);
/// Registers a system class with its procedure.
void RegisterSystemClass(const char* name, WNDPROC proc, UINT style, int wndExtra, HCURSOR cursor,
                         HBRUSH background);

// Geometry (locks internally).
POINT WindowOrigin(const WndPtr& w); // screen position of the window rectangle
POINT ClientOrigin(const WndPtr& w); // screen position of the client area
RECT ScreenWindowRect(const WndPtr& w);
RECT ScreenClientRect(const WndPtr& w);
/// Client rectangle of a window rectangle by the default frame rules.
RECT DefaultClientRect(const WndPtr& w, const RECT& windowRect);
/// Frame parts: caption, menu bar and scroll bars in window coordinates.
struct FrameLayout
{
    int border = 0; // outer frame thickness
    RECT caption{}; // empty when none
    RECT menuBar{}; // empty when none
    RECT vscroll{}; // empty when none
    RECT hscroll{};
    RECT closeBox{};
    RECT maxBox{}; // WS_MAXIMIZEBOX: maximises, or restores when maximised
    RECT client{};
};
FrameLayout LayoutFrame(const WndPtr& w);
LRESULT DefaultHitTest(const WndPtr& w, POINT screen);
/// The window's sizes with the defaults (the parent's client area or the
/// screen as the maximised place), after WM_GETMINMAXINFO.
MINMAXINFO QueryMinMaxInfo(HWND hwnd);
void RegisterMdiClientClass();
/// For a child of an MDI client: 1 when its caption shows active, else 0;
/// -1 for other windows.
int MdiCaptionActive(HWND hwnd);

// Painting (paint.cpp).
void InvalidateWindow(const WndPtr& w, const RECT* clientRect, bool erase, bool frame,
                      bool children);
void InvalidateParentArea(const WndPtr& w, const RECT& rectInParent);
void EnsureRaster(const WndPtr& w);
void DropRaster(const WndPtr& w);
void UpdatePaintBit(DWORD thread);
bool NeedsPaint(const WndPtr& w);
void DrawFrame(HWND hwnd, int active = -1);
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollBarInfo& info, int pressed,
                   bool enabled);
/// Scroll-bar parts: 0 none, 1 first arrow, 2 page before, 3 thumb, 4 page
/// after, 5 last arrow.
int ScrollBarPart(const RECT& r, bool vertical, const ScrollBarInfo& info, POINT p);
RECT ScrollThumb(const RECT& r, bool vertical, const ScrollBarInfo& info);
int ScrollPosFromThumb(const RECT& r, bool vertical, const ScrollBarInfo& info, int offset);
void CaretBlinkOff(HWND hwnd);
void CaretBlinkOn(HWND hwnd);

// Dialog, controls, menus.
void RegisterDialogClass();
void RegisterControlClasses();
void RegisterEditClass();
void RegisterListClasses();
void RegisterTabClass();
/// Whether a tab control lets a screen point through to what lies under
/// it (the point is on none of its tabs).
bool TabControlTransparentAt(HWND h, POINT screen);
void RegisterMenuClasses();
LRESULT MenuBarSysCommand(HWND hwnd, WPARAM command, LPARAM lParam);
void DrawMenuBarInto(HWND hwnd, HDC dc, const RECT& bar);
int MenuBarHeight(HWND hwnd, int width);
/// Cancels a menu loop of the calling thread.
void CancelMenuLoop();
bool MenuLoopActive();
/// Font of dialogs ("MS Sans Serif" 8) for windows that have none.
HFONT DefaultGuiFont();
/// The font a control draws with: its own, or the dialogs' font.
HFONT ControlFont(HWND h);
/// The style bits of a window.
DWORD ControlStyle(HWND h);
/// The data of a control of type `T`, made on first use; null for a window
/// that is gone or holds data of another type.
template <typename T> T* ControlDataOf(HWND h)
{
    WndPtr w = W(h);
    if (!w)
        return nullptr;
    if (!w->control)
        w->control = std::make_unique<T>();
    return dynamic_cast<T*>(w->control.get());
}
/// Parses a dialog template and creates the dialog.
HWND CreateDialogFromTemplate(HINSTANCE module, const void* data, DWORD size, HWND owner,
                              DLGPROC proc, LPARAM param, bool modal);
/// Runs a modal loop until `done` turns true; WM_ENTERIDLE goes to `owner`
/// (kind MSGF_DIALOGBOX or MSGF_MENU, lParam `source`).
void ModalLoop(bool& done, HWND owner, HWND source, int kind, HWND dialog);
/// Called by the modal loop of message boxes, dialogs and menus when the
/// presenter is missing and nothing can end it.
bool HeadlessNoInput();

// The presenter.
/// Notes a change of windows on the screen (and wakes the presenter).
void PresenterNotify();
unsigned long WindowSerial();
bool PresenterMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PresenterRunning();
/// The usable area of the display the presenter shows on (0 x 0 when
/// headless), starting the presenter if it can run.
SIZE PresenterDisplaySize();
/// Composes the virtual screen into a raster (locks as needed).
void ComposeScreen(HBITMAP target);
HBITMAP ScreenRaster();

inline int Width(const RECT& r)
{
    return r.right - r.left;
}
inline int Height(const RECT& r)
{
    return r.bottom - r.top;
}
inline bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

/// Text of a window from WM_GETTEXT.
std::string WindowText(HWND h);
std::string ClassNameOf(HWND h);
LRESULT NotifyParent(HWND control, WORD code);
/// WM_NOTIFY to the control's parent (or owner) with `hdr` filled in (null:
/// a bare NMHDR).
LRESULT SendNotify(HWND control, UINT code, NMHDR* hdr);
/// An edit control over `r` of `owner` holding `text`, focused and all
/// selected; Enter or the loss of the focus end it with done(false), Esc
/// with done(true), then it goes.
HWND BeginLabelEdit(HWND owner, RECT r, const std::string& text, std::function<void(bool)> done);
/// Ends an edit of BeginLabelEdit (nothing for other windows).
void EndLabelEdit(HWND edit, bool cancel);
int TextWidth(HWND control, const std::string& text);
/// Compares without regard to ASCII case, as strcmp does.
int NoCaseCompare(const std::string& a, const std::string& b);
int TextHeight(HWND control);
/// The first visible row after a WM_VSCROLL/WM_HSCROLL request `wp` to a
/// control whose first row is `top`, `page` rows in view and `last` the row
/// SB_BOTTOM goes to; callers clamp the answer.
int ScrollRequestTop(WPARAM wp, int top, int page, int last);
/// Every other pixel of a horizontal or vertical line, as tree lines are drawn.
void DrawDottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF color);
void RegisterCommonControlClasses();
void RegisterTreeViewClass();
void RegisterListViewClass();
void RegisterFileDialogClasses();
void RegisterToolTipClass();
void RegisterToolBarClass();
void RegisterTrackBarClass();
void RegisterStatusBarClass();
void RegisterProgressBarClass();
HBRUSH ControlColor(HWND control, HDC dc, UINT message);
} // namespace mrv
