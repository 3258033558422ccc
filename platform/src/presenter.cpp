// The SDL2 presenter: shows each visible top-level window's raster in an SDL
// window of the real screen and turns SDL input into our messages. All SDL
// calls happen on the presenter's own thread; windows painted from any
// thread reach the screen through the dirty rectangles of their rasters.
// SDL's window-system header, and with it Xlib's, comes before our names.
//
// It starts when the first top-level window is shown, unless `MRV_HEADLESS=1`,
// `MrvSetHeadless(TRUE)` or no display can be opened (then message boxes answer their default
// button). An SDL event goes through the injection functions the tests use: `MrvInjectMouse`
// hit-tests the screen (`WM_NCHITTEST`, the capture window first) and posts client or non-client
// mouse messages, with double clicks, to the window's thread; `MrvInjectKey` builds the key message
// and queues it for the foreground thread, for whichever window has the focus when it is retrieved.
// An SDL close becomes `WM_SYSCOMMAND SC_CLOSE`, a size change a resize on the window's own thread.
// The wheel goes to the enabled window under the pointer, else to the focus; the pointer leaving
// for another program's window moves it nowhere.
//
// Under a window manager the click that activates a window reaches it too; tool tips, menus and a
// combo box's dropped list are windows the manager leaves alone; the keyboard goes to the window
// the program makes active, retried for a few passes until it is on the screen, and the windows
// are raised again in the program's order for a few passes after it changes (without moving the
// keyboard: a window manager puts a window it takes over under the one with the keyboard; without
// one they are raised once, and tips and menus always go back on top). An Alt let go alone waits
// a moment (60 ms) before it reaches the program, and the releases the display sends just before a
// window loses the keyboard come as keys let go elsewhere (bit 25 of `lParam`): a window manager's
// switch (Alt+Tab) took those keystrokes, so they open no menu. A disabled top-level window (a
// modal dialog's owner) gets no clicks. While a menu is open the presenter holds the pointer, so a
// click over another program closes the menu, as the keyboard going elsewhere does
// (`WM_CANCELMODE` to the loop's owner).
//
// About every 15 ms it mirrors the visible top-level windows as borderless SDL windows at the same
// places, their captions kept as titles. Every window but a tip or a menu is one a window
// manager's task bar and switcher list, dialogs, boxes and tool windows too: a window left out of
// them is also left out of the windows a window manager gives the keyboard back to. An owned
// window is transient for its owner's, so that it stays above it where a click raises the owner.
// It copies
// each raster's dirty rectangle into its window surface and updates that part of the screen;
// `MrvFlushPresenter` waits for one such pass. At exit (an `atexit` handler registered when it
// starts, before the platform's static destructors) it is stopped and joined on its own thread. A
// protocol error of the display (a request on a window that has just gone) is written to standard
// error and passed over (`MrvPassedOverDisplayErrors` counts them): Xlib's own handler would end
// the process from this thread while the others ran on into freed statics.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/commctrl.h"
#include "platform/display.h"
#include "platform/shellapi.h"
#include "platform/src/gdi_internal.h"
#include "platform/src/win_internal.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace mrv
{
namespace
{
enum class Mode
{
    Unknown,
    Headless,
    Starting,
    Running
};

/// SDL's functions the presenter calls, looked up in the library when the
/// presenter starts: a program that shows no window never maps SDL, nor the
/// sound, X11 and Wayland libraries it brings. SDL opens into the global
/// scope, where its Xlib is found by name (PassOverDisplayErrors, Sync).
#define MRV_SDL_FUNCTIONS(X)                                                                       \
    X(SDL_CaptureMouse)                                                                            \
    X(SDL_CreateRGBSurfaceWithFormatFrom)                                                          \
    X(SDL_CreateWindow)                                                                            \
    X(SDL_DestroyWindow)                                                                           \
    X(SDL_FreeSurface)                                                                             \
    X(SDL_GetDisplayUsableBounds)                                                                  \
    X(SDL_GetGlobalMouseState)                                                                     \
    X(SDL_GetKeyboardFocus)                                                                        \
    X(SDL_GetMouseFocus)                                                                           \
    X(SDL_GetMouseState)                                                                           \
    X(SDL_GetTicks)                                                                                \
    X(SDL_GetWindowID)                                                                             \
    X(SDL_GetWindowSurface)                                                                        \
    X(SDL_GetWindowWMInfo)                                                                         \
    X(SDL_Init)                                                                                    \
    X(SDL_PollEvent)                                                                               \
    X(SDL_PumpEvents)                                                                              \
    X(SDL_Quit)                                                                                    \
    X(SDL_RaiseWindow)                                                                             \
    X(SDL_SetHint)                                                                                 \
    X(SDL_SetWindowInputFocus)                                                                     \
    X(SDL_SetWindowModalFor)                                                                       \
    X(SDL_SetWindowPosition)                                                                       \
    X(SDL_SetWindowSize)                                                                           \
    X(SDL_SetWindowTitle)                                                                          \
    X(SDL_StartTextInput)                                                                          \
    X(SDL_UpdateWindowSurfaceRects)                                                                \
    X(SDL_UpperBlit)                                                                               \
    X(SDL_WaitEventTimeout)                                                                        \
    X(SDL_free)

struct SdlFunctions
{
#define MRV_SDL_SLOT(name) decltype(&::name) name = nullptr;
    MRV_SDL_FUNCTIONS(MRV_SDL_SLOT)
#undef MRV_SDL_SLOT
};
SdlFunctions gSdl;

/// Fills gSdl, on the presenter's thread before its first SDL call; false
/// (the presenter stays headless) when the library or a function is missing.
bool LoadSdl()
{
    void* sdl = dlopen(MRV_SDL2_SONAME, RTLD_LAZY | RTLD_GLOBAL);
    if (!sdl)
    {
        std::fprintf(stderr, "no display: %s\n", dlerror());
        return false;
    }
    bool complete = true;
#define MRV_SDL_LOOKUP(name)                                                                       \
    gSdl.name = reinterpret_cast<decltype(gSdl.name)>(dlsym(sdl, #name));                          \
    complete = complete && gSdl.name;
    MRV_SDL_FUNCTIONS(MRV_SDL_LOOKUP)
#undef MRV_SDL_LOOKUP
    if (!complete)
        std::fprintf(stderr, "no display: %s lacks functions of SDL2\n", MRV_SDL2_SONAME);
    return complete;
}

std::mutex gMutex;
std::condition_variable gCv;
Mode gMode = Mode::Unknown;
bool gForcedHeadless = false;
bool gStop = false;
/// The display's usable area, known once the presenter runs.
SIZE gDisplay{0, 0};
std::thread gThread;
std::atomic<unsigned long> gWindowSerial{0};
std::atomic<DWORD> gDisplayErrors{0};

/// Xlib's own handler of protocol errors ends the process from whichever
/// thread read the error, while the others run on into the freed statics.
/// An error such as an event sent to a window that has just gone harms
/// nothing: it is written out and passed over.
/// The leading fields of Xlib's error event, as its interface lays them out.
struct DisplayErrorEvent
{
    int type;
    void* display;
    unsigned long resourceid;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
};

int PassOverDisplayError(void*, DisplayErrorEvent* error)
{
    ++gDisplayErrors;
    std::fprintf(stderr, "display error %u of request %u.%u on 0x%lx passed over\n",
                 unsigned(error->error_code), unsigned(error->request_code),
                 unsigned(error->minor_code), static_cast<unsigned long>(error->resourceid));
    return 0;
}

/// Installed before SDL opens the display, so that SDL keeps it as the
/// handler to give back when it closes the display (errors still come in
/// after that, at exit), and again once the display is open, over the one
/// SDL put in meanwhile. Xlib's functions are looked up so that this
/// library needs no link of its own to it.
void PassOverDisplayErrors()
{
    using Handler = int (*)(void*, DisplayErrorEvent*);
    using SetHandler = Handler (*)(Handler);
    void* set = dlsym(RTLD_DEFAULT, "XSetErrorHandler");
    if (!set)
    {
        // SDL loads Xlib as it starts; loaded now, SDL finds it loaded.
        if (void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            set = dlsym(xlib, "XSetErrorHandler");
    }
    if (set)
        reinterpret_cast<SetHandler>(set)(&PassOverDisplayError);
}
unsigned long gRequested = 0, gPresented = 0;
UINT gResizeMessage = 0;

struct Shown
{
    SDL_Window* window = nullptr;
    RECT rect{};
    HBITMAP raster = nullptr;
    bool topmost = false;
    /// A tip or a menu: no window manager places, raises or focuses it.
    bool popup = false;
    std::string title;
    /// The display's windows of this one and of the owner it was made
    /// transient for; none when it has no owner.
    std::pair<unsigned long, unsigned long> above{};
};

/// The kind of top-level window a window manager must leave alone: tool
/// tips, menus and a combo box's dropped list, which stand over their
/// program's windows and never take the keyboard.
enum class PopupKind
{
    Plain,
    Tip,
    Menu
};

/// The display's own window of a shown window (its X window); 0 when it
/// cannot be told.
unsigned long DisplayWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return gSdl.SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
               ? static_cast<unsigned long>(info.info.x11.window)
               : 0;
}

PopupKind PopupKindOf(const WndPtr& w)
{
    if (!w || !w->cls)
        return PopupKind::Plain;
    if (w->cls->name == TOOLTIPS_CLASS)
        return PopupKind::Tip;
    if (w->cls->name == "#32768" || w->cls->name == "ComboLBox")
        return PopupKind::Menu;
    return PopupKind::Plain;
}

/// A window that a window manager's task bar and switcher list: every
/// window of the program but its tips and menus, dialogs, boxes and tool
/// windows too, so that none is lost behind another window (a window
/// manager leaves a window that skips the task bar out of its switching and
/// out of the windows the keyboard goes back to); an owned one also stays
/// above its owner, transient for it.
bool InTaskBar(const WndPtr&, PopupKind popup)
{
    return popup == PopupKind::Plain;
}

UINT VirtualKey(const SDL_Keysym& k)
{
    SDL_Scancode s = k.scancode;
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return 'A' + (s - SDL_SCANCODE_A);
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return '1' + (s - SDL_SCANCODE_1);
    if (s == SDL_SCANCODE_0)
        return '0';
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return VK_F1 + (s - SDL_SCANCODE_F1);
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD1 + (s - SDL_SCANCODE_KP_1);
    switch (s)
    {
    case SDL_SCANCODE_KP_0:
        return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
        return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_INSERT:
        return VK_INSERT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_KP_DIVIDE:
        return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_KP_PERIOD:
        return VK_DECIMAL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return VK_MENU;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDL_SCANCODE_PAUSE:
        return VK_PAUSE;
    default:
        return 0;
    }
}

/// Where the pointer is while it lies over no window of this program.
constexpr int kNowhere = -32000;

/// Every menu loop of the program ends, as a click outside its menus
/// would end it.
void CancelMenusOfProgram()
{
    std::vector<HWND> owners;
    {
        WinGuard g(WinLock());
        for (const auto& [id, ui] : State().threads)
            if (ui.menuOwner)
                owners.push_back(ui.menuOwner);
    }
    for (HWND owner : owners)
        PostMessageA(owner, WM_CANCELMODE, 0, 0);
}

class Presenter
{
public:
    void Run()
    {
        const bool ok = Open();
        SDL_Rect usable{};
        const bool measured = ok && gSdl.SDL_GetDisplayUsableBounds(0, &usable) == 0;
        {
            std::lock_guard<std::mutex> g(gMutex);
            if (measured)
                gDisplay = SIZE{usable.w, usable.h};
            gMode = ok && !gStop ? Mode::Running : Mode::Headless;
        }
        gCv.notify_all();
        if (!ok)
            return;
        gSdl.SDL_StartTextInput();
        for (;;)
        {
            {
                std::lock_guard<std::mutex> g(gMutex);
                if (gStop)
                    break;
            }
            SDL_Event e;
            if (gSdl.SDL_WaitEventTimeout(&e, 15))
                HandleAll(e);
            ReleaseHeldAlt(false);
            unsigned long want;
            bool flushing;
            {
                std::lock_guard<std::mutex> g(gMutex);
                want = gRequested;
                flushing = want != gPresented;
            }
            if (flushing)
                TakeSentInput();
            Sync();
            Present();
            {
                std::lock_guard<std::mutex> g(gMutex);
                gPresented = want;
            }
            gCv.notify_all();
        }
        for (auto& [h, shown] : shown_)
            gSdl.SDL_DestroyWindow(shown.window);
        shown_.clear();
        gSdl.SDL_Quit();
    }

private:
    /// Loads SDL and opens the display; false when either fails.
    static bool Open()
    {
        if (!LoadSdl())
            return false;
        gSdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        gSdl.SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        gSdl.SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // A press keeps the display's own hold on the window it was given
        // in. SDL's capture would move the hold to the window with the
        // keyboard, which may hide or change before the release comes.
        gSdl.SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        // A click that comes just after a window took the keyboard reaches
        // the program, as it does on Windows. SDL would drop a press it reads
        // within a few milliseconds of the window's focus, which a loaded
        // machine may bring in one batch with the click that follows.
        gSdl.SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        PassOverDisplayErrors();
        if (gSdl.SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        PassOverDisplayErrors();
        return true;
    }

    std::map<HWND, Shown> shown_;
    std::vector<HWND> order_; // bottom first, as last raised
    HWND focused_ = nullptr;  // the window last given the keyboard
    HWND focusing_ = nullptr; // the active window the keyboard goes to
    int focusTries_ = 0;      // frames left to give it the keyboard
    int raiseTries_ = 0;      // frames left to raise the windows in their order again
    static constexpr int kFocusTries = 20;
    bool grabbed_ = false; // every click comes here for an open menu

    HWND ByWindowId(Uint32 id)
    {
        for (auto& [h, s] : shown_)
            if (s.window && gSdl.SDL_GetWindowID(s.window) == id)
                return h;
        return nullptr;
    }

    /// Everything the display sent up to now (the keys and clicks of a
    /// person, or of a test, that the server has taken) reaches the
    /// windows' queues before a flush is answered: a round trip to the
    /// server brings in its events ahead of the reply.
    void TakeSentInput()
    {
        using SyncFunction = int (*)(void*, int);
        static const auto sync = reinterpret_cast<SyncFunction>(dlsym(RTLD_DEFAULT, "XSync"));
        if (shown_.empty())
            return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (sync && gSdl.SDL_GetWindowWMInfo(shown_.begin()->second.window, &info) &&
            info.subsystem == SDL_SYSWM_X11)
            sync(info.info.x11.display, 0);
        gSdl.SDL_PumpEvents();
        SDL_Event e;
        if (gSdl.SDL_PollEvent(&e))
            HandleAll(e);
        ReleaseHeldAlt(true);
    }

    /// The release of an Alt pressed alone waits a moment: when a window
    /// loses the keyboard right after it, a window manager's switch of
    /// windows (Alt+Tab) took the keystrokes between, and it opens no menu.
    static constexpr Uint32 kAltHold = 60; // ms
    std::optional<SDL_Event> heldAlt_;
    Uint32 heldAltSince_ = 0;

    /// The held release goes on as a plain one once its moment is over (or
    /// at once with `now`).
    void ReleaseHeldAlt(bool now)
    {
        if (heldAlt_ && (now || gSdl.SDL_GetTicks() - heldAltSince_ >= kAltHold))
        {
            const SDL_Event e = *heldAlt_;
            heldAlt_.reset();
            Handle(e);
        }
    }

    /// A key or a button of the mouse.
    static bool Input(const SDL_Event& e)
    {
        return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONDOWN ||
               e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
    }

    static bool AltUp(const SDL_Event& e)
    {
        return e.type == SDL_KEYUP && (e.key.keysym.scancode == SDL_SCANCODE_LALT ||
                                       e.key.keysym.scancode == SDL_SCANCODE_RALT);
    }

    /// `first` and every event waiting after it, without the display's
    /// bookkeeping of a move of the keyboard between two windows of the
    /// program: a window that loses the keyboard is told that the keys held
    /// are up, and the one that gains it that the modifiers held are down.
    /// A modifier let go and pressed again so was never let go (the
    /// program's windows share one keyboard): were it, the program would
    /// see Alt tapped while a person still holds it, say, and leave the
    /// menu that Alt with a letter opened.
    void HandleAll(const SDL_Event& first)
    {
        std::vector<SDL_Event> batch;
        if (heldAlt_)
            batch.push_back(*heldAlt_);
        heldAlt_.reset();
        batch.push_back(first);
        SDL_Event e;
        while (gSdl.SDL_PollEvent(&e))
            batch.push_back(e);
        // The last key or click of the batch, an Alt let go with no loss of
        // the keyboard after it, waits for the next batch.
        for (size_t i = batch.size(); i-- > 0;)
            if (Input(batch[i]) || (batch[i].type == SDL_WINDOWEVENT &&
                                    batch[i].window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            {
                if (AltUp(batch[i]))
                {
                    heldAlt_ = batch[i];
                    heldAltSince_ = gSdl.SDL_GetTicks();
                    batch.erase(batch.begin() + std::ptrdiff_t(i));
                }
                break;
            }
        if (batch.empty())
            return;
        const auto window = [&](size_t i, Uint8 event)
        { return batch[i].type == SDL_WINDOWEVENT && batch[i].window.event == event; };
        std::vector<bool> moved(batch.size(), false);
        for (size_t lost = 0; lost < batch.size(); ++lost)
        {
            if (!window(lost, SDL_WINDOWEVENT_FOCUS_LOST))
                continue;
            size_t gained = lost + 1;
            while (gained < batch.size() && !window(gained, SDL_WINDOWEVENT_FOCUS_GAINED))
                ++gained;
            for (size_t up = lost;
                 gained < batch.size() && up-- > 0 && batch[up].type == SDL_KEYUP;)
                for (size_t down = gained + 1;
                     down < batch.size() && batch[down].type == SDL_KEYDOWN; ++down)
                    if (!moved[down] &&
                        batch[down].key.keysym.scancode == batch[up].key.keysym.scancode)
                    {
                        moved[up] = moved[down] = true;
                        break;
                    }
        }
        // The other releases just before a window loses the keyboard are
        // the display's own, of keys still held: no keystrokes.
        std::vector<bool> left(batch.size(), false);
        for (size_t lost = 0; lost < batch.size(); ++lost)
            if (window(lost, SDL_WINDOWEVENT_FOCUS_LOST))
                for (size_t up = lost;
                     up-- > 0 && (!Input(batch[up]) || batch[up].type == SDL_KEYUP);)
                    left[up] = batch[up].type == SDL_KEYUP;
        for (size_t i = 0; i < batch.size(); ++i)
        {
            if (moved[i])
                continue;
            if (UINT vk = left[i] ? VirtualKey(batch[i].key.keysym) : 0)
                InjectKey(vk, false, true);
            else
                Handle(batch[i]);
        }
    }

    void Handle(const SDL_Event& e)
    {
        switch (e.type)
        {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            Uint32 wid = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
            HWND h = ByWindowId(wid);
            int x = 0, y = 0;
            if (h)
            {
                RECT r = shown_[h].rect;
                x = r.left + (e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x);
                y = r.top + (e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y);
            }
            else
                // The window the display gave it to is gone (hidden, or
                // closed meanwhile, as a dialog that a click follows at
                // once): it still comes, where the pointer is, as a
                // person's click on what shows there now.
                gSdl.SDL_GetGlobalMouseState(&x, &y);
            UINT msg = WM_MOUSEMOVE;
            if (e.type != SDL_MOUSEMOTION)
            {
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                switch (e.button.button)
                {
                case SDL_BUTTON_LEFT:
                    msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                    break;
                case SDL_BUTTON_RIGHT:
                    msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                    break;
                case SDL_BUTTON_MIDDLE:
                    msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                    break;
                default:
                    return;
                }
            }
            MrvInjectMouse(msg, x, y, 0);
            return;
        }
        case SDL_MOUSEWHEEL:
        {
            POINT p;
            GetCursorPos(&p);
            MrvInjectMouse(WM_MOUSEWHEEL, p.x, p.y, e.wheel.y * WHEEL_DELTA);
            return;
        }
        case SDL_DROPFILE:
        {
            // A file from the desktop: dropped at the mouse when it is over
            // the window, else at the window's middle.
            HWND h = ByWindowId(e.drop.windowID);
            if (h && e.drop.file)
            {
                RECT r = shown_[h].rect;
                POINT p;
                GetCursorPos(&p);
                if (!PtInRect(&r, p))
                    p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                const char* paths[] = {e.drop.file};
                MrvInjectDropFiles(p.x, p.y, paths, 1);
            }
            gSdl.SDL_free(e.drop.file);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (UINT vk = VirtualKey(e.key.keysym))
                MrvInjectKey(vk, e.type == SDL_KEYDOWN);
            return;
        case SDL_TEXTINPUT:
        {
            // Characters beyond ASCII come as text; ASCII ones from the keys.
            const unsigned char* s = reinterpret_cast<const unsigned char*>(e.text.text);
            for (size_t i = 0; s[i];)
            {
                unsigned c = s[i];
                int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
                unsigned v = extra == 0 ? c : c & (0x3F >> extra);
                for (int k = 1; k <= extra && s[i + size_t(k)]; ++k)
                    v = (v << 6) | (s[i + size_t(k)] & 0x3F);
                if (v >= 0x80)
                    MrvInjectChar(v);
                i += size_t(extra) + 1;
            }
            return;
        }
        case SDL_WINDOWEVENT:
        {
            HWND h = ByWindowId(e.window.windowID);
            if (!h)
                return;
            if (e.window.event == SDL_WINDOWEVENT_LEAVE)
            {
                // The pointer went over another program's window (or none):
                // no window of this one lies under it now, unless a button
                // held keeps it ours. Entering one of ours moves it back.
                if (gSdl.SDL_GetMouseState(nullptr, nullptr) == 0 && !gSdl.SDL_GetMouseFocus())
                    MrvInjectMouse(WM_MOUSEMOVE, kNowhere, kNowhere, 0);
            }
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            {
                // The keyboard went to another program: a menu open here
                // closes, as a click outside it would close it.
                if (!gSdl.SDL_GetKeyboardFocus())
                    CancelMenusOfProgram();
            }
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            {
                RECT r = shown_[h].rect;
                if (e.window.data1 != Width(r) || e.window.data2 != Height(r))
                    PostMessageA(h, gResizeMessage, WPARAM(e.window.data1), LPARAM(e.window.data2));
            }
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                Repaint(h);
            return;
        }
        default:
            return;
        }
    }

    void Repaint(HWND h)
    {
        auto it = shown_.find(h);
        if (it == shown_.end())
            return;
        std::lock_guard<std::recursive_mutex> g(GdiLock());
        if (auto* b = static_cast<BitmapObject*>(Find(it->second.raster, GdiObject::Bitmap)))
            b->dirty = RECT{0, 0, b->width, b->height};
    }

    /// Raises the window without making it active (which SDL's raise does).
    static void RaiseOnly(SDL_Window* window)
    {
        using RaiseFunction = int (*)(void*, unsigned long);
        using FlushFunction = int (*)(void*);
        static const auto raise =
            reinterpret_cast<RaiseFunction>(dlsym(RTLD_DEFAULT, "XRaiseWindow"));
        static const auto flush = reinterpret_cast<FlushFunction>(dlsym(RTLD_DEFAULT, "XFlush"));
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (raise && flush && gSdl.SDL_GetWindowWMInfo(window, &info) &&
            info.subsystem == SDL_SYSWM_X11)
        {
            raise(info.info.x11.display, static_cast<unsigned long>(info.info.x11.window));
            flush(info.info.x11.display);
        }
    }

    /// Whether a window manager runs on the window's display (owns its
    /// selection): without one nothing restacks what the program raised.
    static bool UnderWindowManager(SDL_Window* window)
    {
        using AtomFunction = unsigned long (*)(void*, const char*, int);
        using OwnerFunction = unsigned long (*)(void*, unsigned long);
        static const auto atom = reinterpret_cast<AtomFunction>(dlsym(RTLD_DEFAULT, "XInternAtom"));
        static const auto owner =
            reinterpret_cast<OwnerFunction>(dlsym(RTLD_DEFAULT, "XGetSelectionOwner"));
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        return atom && owner && gSdl.SDL_GetWindowWMInfo(window, &info) &&
               info.subsystem == SDL_SYSWM_X11 &&
               owner(info.info.x11.display, atom(info.info.x11.display, "WM_S0", 0)) != 0;
    }

    /// An owned window stands above its owner's, also where a window
    /// manager raises the owner at a click on it: it is transient for the
    /// owner's window. Both are the display's windows as they are now (SDL
    /// makes a window anew for the picture it shows, and the owner's is
    /// made anew when it was hidden).
    void KeepAboveOwner(Shown& s, HWND owner, PopupKind popup)
    {
        const auto found = popup == PopupKind::Plain && owner ? shown_.find(owner) : shown_.end();
        if (found == shown_.end())
            return;
        const std::pair<unsigned long, unsigned long> above{DisplayWindow(s.window),
                                                            DisplayWindow(found->second.window)};
        if (above != s.above && gSdl.SDL_SetWindowModalFor(s.window, found->second.window) == 0)
            s.above = above;
    }

    struct Want
    {
        HWND h;
        RECT rect;
        HBITMAP raster;
        bool topmost;
        PopupKind popup;
        bool taskBar;
        std::string title;
        HWND owner;
    };

    /// Tips and menus back over the windows just raised: no window manager
    /// keeps them there, and without one a raise covers them.
    void RaisePopups(const std::vector<Want>& want)
    {
        for (const Want& x : want)
            if (x.popup != PopupKind::Plain && shown_.count(x.h))
                RaiseOnly(shown_[x.h].window);
    }

    void Sync()
    {
        std::vector<Want> want; // bottom first
        HWND foreground = nullptr;
        bool menuOpen = false;
        {
            WinGuard g(WinLock());
            const auto& list = State().topLevel;
            for (auto it = list.rbegin(); it != list.rend(); ++it)
            {
                WndPtr w = W(*it);
                if (w && (w->style & WS_VISIBLE) && !w->minimized && w->raster)
                {
                    const PopupKind popup = PopupKindOf(w);
                    want.push_back(Want{*it, w->rect, w->raster, (w->exStyle & WS_EX_TOPMOST) != 0,
                                        popup, InTaskBar(w, popup), w->text, w->owner});
                }
            }
            foreground = State().foreground;
            for (const auto& [id, ui] : State().threads)
                menuOpen = menuOpen || ui.menuOwner;
        }
        for (auto it = shown_.begin(); it != shown_.end();)
        {
            bool keep = std::any_of(want.begin(), want.end(),
                                    [&](const Want& x) { return x.h == it->first; });
            if (!keep)
            {
                gSdl.SDL_DestroyWindow(it->second.window);
                it = shown_.erase(it);
            }
            else
                ++it;
        }
        std::vector<HWND> order;
        for (const Want& x : want)
        {
            // Tips and menus stand over everything without being raised.
            if (x.popup == PopupKind::Plain)
                order.push_back(x.h);
            auto it = shown_.find(x.h);
            if (it == shown_.end())
            {
                Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
                if (!x.taskBar)
                    flags |= SDL_WINDOW_SKIP_TASKBAR;
                if (x.topmost)
                    flags |= SDL_WINDOW_ALWAYS_ON_TOP;
                if (x.popup == PopupKind::Tip)
                    flags |= SDL_WINDOW_TOOLTIP;
                else if (x.popup == PopupKind::Menu)
                    flags |= SDL_WINDOW_POPUP_MENU;
                SDL_Window* win = gSdl.SDL_CreateWindow(x.title.c_str(), x.rect.left, x.rect.top,
                                                        std::max(1, Width(x.rect)),
                                                        std::max(1, Height(x.rect)), flags);
                if (!win)
                    continue;
                Shown s{win, x.rect, x.raster, x.topmost, x.popup != PopupKind::Plain, x.title};
                shown_[x.h] = s;
                KeepAboveOwner(shown_[x.h], x.owner, x.popup);
                Repaint(x.h);
                continue;
            }
            Shown& s = it->second;
            KeepAboveOwner(s, x.owner, x.popup);
            // A switcher names the window by its caption as it is now.
            if (x.title != s.title)
            {
                gSdl.SDL_SetWindowTitle(s.window, x.title.c_str());
                s.title = x.title;
            }
            if (x.rect.left != s.rect.left || x.rect.top != s.rect.top)
                gSdl.SDL_SetWindowPosition(s.window, x.rect.left, x.rect.top);
            if (Width(x.rect) != Width(s.rect) || Height(x.rect) != Height(s.rect))
                gSdl.SDL_SetWindowSize(s.window, std::max(1, Width(x.rect)),
                                       std::max(1, Height(x.rect)));
            bool newRaster = s.raster != x.raster;
            s.rect = x.rect;
            s.raster = x.raster;
            if (newRaster)
                Repaint(x.h);
        }
        if (order != order_)
        {
            for (HWND h : order)
                if (shown_.count(h))
                    gSdl.SDL_RaiseWindow(shown_[h].window);
            order_ = order;
            focused_ = nullptr;
            const bool managed = !order.empty() && shown_.count(order.back()) &&
                                 UnderWindowManager(shown_[order.back()].window);
            raiseTries_ = managed ? kFocusTries : 0;
            RaisePopups(want);
        }
        else if (raiseTries_ > 0)
        {
            // Stacked again for a few frames, without moving the keyboard:
            // a window manager puts a window it takes over under the one
            // with the keyboard, whatever was raised before it took it.
            // (Without one each pass would only cross the pointer's window
            // in and out, a leave the windows under it would take.)
            for (HWND h : order_)
                if (shown_.count(h))
                    RaiseOnly(shown_[h].window);
            --raiseTries_;
            RaisePopups(want);
        }
        // The keyboard follows the window the program made active (a
        // dialog closing gives it back to its owner), once each change:
        // the display, or a window manager, may have given it elsewhere. A
        // window not on the screen yet takes it a few frames later.
        if (foreground != focusing_)
        {
            focusing_ = foreground;
            focusTries_ = kFocusTries;
        }
        if (foreground != focused_ && foreground && shown_.count(foreground) &&
            !shown_[foreground].popup && focusTries_ > 0)
        {
            SDL_Window* window = shown_[foreground].window;
            if (gSdl.SDL_GetKeyboardFocus() == window)
                focused_ = foreground;
            else
            {
                gSdl.SDL_SetWindowInputFocus(window);
                --focusTries_;
            }
        }
        // While a menu is open every click comes here, also one over
        // another program, which closes the menu.
        if (menuOpen != grabbed_ && gSdl.SDL_CaptureMouse(menuOpen ? SDL_TRUE : SDL_FALSE) == 0)
            grabbed_ = menuOpen;
    }

    void Present()
    {
        for (auto& [h, s] : shown_)
        {
            SDL_Surface* surface = gSdl.SDL_GetWindowSurface(s.window);
            if (!surface)
                continue;
            std::lock_guard<std::recursive_mutex> g(GdiLock());
            auto* b = static_cast<BitmapObject*>(Find(s.raster, GdiObject::Bitmap));
            if (!b || b->bpp != 32)
                continue;
            RECT d = b->dirty;
            if (d.right <= d.left || d.bottom <= d.top)
                continue;
            d.left = std::max<LONG>(0, d.left);
            d.top = std::max<LONG>(0, d.top);
            d.right = std::min<LONG>(std::min(b->width, surface->w), d.right);
            d.bottom = std::min<LONG>(std::min(b->height, surface->h), d.bottom);
            b->dirty = RECT{0, 0, 0, 0};
            if (d.right <= d.left || d.bottom <= d.top)
                continue;
            SDL_Surface* src = gSdl.SDL_CreateRGBSurfaceWithFormatFrom(
                b->Row(0), b->width, b->height, 32, b->stride, SDL_PIXELFORMAT_XRGB8888);
            if (!src)
                continue;
            SDL_Rect rect{d.left, d.top, d.right - d.left, d.bottom - d.top};
            SDL_Rect to = rect;
            gSdl.SDL_UpperBlit(src, &rect, surface, &to);
            gSdl.SDL_FreeSurface(src);
            gSdl.SDL_UpdateWindowSurfaceRects(s.window, &rect, 1);
        }
    }
};

/// Ends the presenter before the process tears down what it reads: from
/// then on nothing more reaches the screen.
void Stop()
{
    {
        std::lock_guard<std::mutex> g(gMutex);
        if (!gThread.joinable())
            return;
        if (gThread.get_id() == std::this_thread::get_id())
        {
            gThread.detach(); // the process ends on the presenter's own thread
            return;
        }
        gStop = true;
        if (gMode == Mode::Running)
            gMode = Mode::Headless;
    }
    gCv.notify_all();
    gThread.join();
}

void Start()
{
    gThread = std::thread([] { Presenter().Run(); });
    // Registered after everything the presenter uses was made, so it runs
    // before their destructors.
    std::atexit(Stop);
}
} // namespace

void PresenterNotify()
{
    ++gWindowSerial;
}

unsigned long WindowSerial()
{
    return gWindowSerial.load();
}

bool PresenterRunning()
{
    std::lock_guard<std::mutex> g(gMutex);
    return gMode == Mode::Running;
}

/// The presenter's resize request, run on the window's own thread.
bool PresenterMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!gResizeMessage || message != gResizeMessage)
        return false;
    SetWindowPos(hwnd, nullptr, 0, 0, int(wParam), int(lParam),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

SIZE PresenterDisplaySize()
{
    if (!MrvStartPresenter())
        return SIZE{0, 0};
    std::lock_guard<std::mutex> g(gMutex);
    return gDisplay;
}
} // namespace mrv

using namespace mrv;

BOOL MrvStartPresenter()
{
    std::unique_lock<std::mutex> g(gMutex);
    if (gMode == Mode::Running)
        return TRUE;
    if (gMode == Mode::Headless)
        return FALSE;
    if (gMode == Mode::Unknown)
    {
        const char* env = std::getenv("MRV_HEADLESS");
        const bool noDisplay = !MrvHasDisplay();
        if (gForcedHeadless || (env && std::strcmp(env, "0") != 0) || noDisplay)
        {
            gMode = Mode::Headless;
            return FALSE;
        }
        gMode = Mode::Starting;
        g.unlock();
        gResizeMessage = RegisterWindowMessageA("MrvPresenterResize");
        Start();
        g.lock();
        gCv.wait(g, [] { return gMode != Mode::Starting; });
        if (gMode == Mode::Running)
        {
            // With a display, a processor fault is shown in a message box
            // by a program of our own, beside this library.
            Dl_info info;
            if (dladdr(reinterpret_cast<const void*>(&MrvStartPresenter), &info) && info.dli_fname)
            {
                std::string path = info.dli_fname;
                path = path.substr(0, path.rfind('/') + 1) + "mrvfatalbox";
                if (access(path.c_str(), X_OK) == 0)
                    MrvSetFatalMessageProgram(path.c_str());
            }
        }
    }
    gCv.wait(g, [] { return gMode != Mode::Starting; });
    return gMode == Mode::Running ? TRUE : FALSE;
}

void MrvSetHeadless(BOOL headless)
{
    std::lock_guard<std::mutex> g(gMutex);
    gForcedHeadless = headless != 0;
    if (headless && gMode == Mode::Unknown)
        gMode = Mode::Headless;
}

DWORD MrvPassedOverDisplayErrors()
{
    return gDisplayErrors.load();
}

BOOL MrvIsHeadless()
{
    std::lock_guard<std::mutex> g(gMutex);
    return gMode == Mode::Running ? FALSE : TRUE;
}

BOOL MrvFlushPresenter(DWORD timeoutMs)
{
    std::unique_lock<std::mutex> g(gMutex);
    if (gMode != Mode::Running)
        return FALSE;
    unsigned long ticket = ++gRequested;
    return gCv.wait_for(g, std::chrono::milliseconds(timeoutMs),
                        [&] { return gPresented >= ticket; })
               ? TRUE
               : FALSE;
}
