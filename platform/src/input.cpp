// Input: mouse and keyboard messages with their Win32 encoding, key state,
// thread hooks, message retrieval hooks, hit tests, the cursor and the
// clipboard.
#include "win_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mrv
{
namespace
{
// Remembers the last button press that was not part of a double click. MrvInjectMouse compares the
// next press with it and clears `hwnd` once a pair is complete.
struct ClickMemory
{
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    POINT pt{0, 0};
};
ClickMemory gLastClick;

/// Key input waits in the queue for the window that has the focus when it
/// is retrieved, as on Windows.
const HWND kFocusMarker = reinterpret_cast<HWND>(LONG_PTR(-4));

// Covers the whole WM_KEYFIRST to WM_KEYLAST range, so character messages count as key input too,
// not just presses and releases.
bool IsKeyMessage(UINT m)
{
    return m >= WM_KEYFIRST && m <= WM_KEYLAST;
}

// Client mouse messages and non-client ones lie in two separate ranges, the second running from
// WM_NCMOUSEMOVE (0x00A0) to 0x00A9.
bool IsMouseMessage(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= 0x00A9);
}

/// Set-1 scan codes of the virtual keys (US layout).
UINT ScanCode(UINT vk)
{
    static const unsigned char letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (vk >= 'A' && vk <= 'Z')
        return letters[vk - 'A'];
    // The digit row runs 1 to 9 and then 0, so '1' gives 0x02 and '9' gives 0x0A, while '0'
    // follows with 0x0B and needs its own case.
    if (vk >= '1' && vk <= '9')
        return 0x02 + (vk - '1');
    if (vk == '0')
        return 0x0B;
    // F1 to F10 are consecutive, 0x3B to 0x44. F11 and F12 do not continue that run and are listed
    // in the switch.
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B + (vk - VK_F1);
    switch (vk)
    {
    case VK_F11:
        return 0x57;
    case VK_F12:
        return 0x58;
    case VK_ESCAPE:
        return 0x01;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case VK_RETURN:
        return 0x1C;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return 0x1D;
    case VK_SHIFT:
    case VK_LSHIFT:
        return 0x2A;
    case VK_RSHIFT:
        return 0x36;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_HOME:
        return 0x47;
    case VK_UP:
        return 0x48;
    case VK_PRIOR:
        return 0x49;
    case VK_LEFT:
        return 0x4B;
    case VK_RIGHT:
        return 0x4D;
    case VK_END:
        return 0x4F;
    case VK_DOWN:
        return 0x50;
    case VK_NEXT:
        return 0x51;
    case VK_INSERT:
        return 0x52;
    case VK_DELETE:
        return 0x53;
    case VK_OEM_MINUS:
        return 0x0C;
    case VK_OEM_PLUS:
        return 0x0D;
    case VK_OEM_4:
        return 0x1A;
    case VK_OEM_6:
        return 0x1B;
    case VK_OEM_1:
        return 0x27;
    case VK_OEM_7:
        return 0x28;
    case VK_OEM_3:
        return 0x29;
    case VK_OEM_5:
        return 0x2B;
    case VK_OEM_COMMA:
        return 0x33;
    case VK_OEM_PERIOD:
        return 0x34;
    case VK_OEM_2:
        return 0x35;
    case VK_NUMLOCK:
        return 0x45;
    case VK_SCROLL:
        return 0x46;
    default:
        if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        {
            static const unsigned char pad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                  0x4C, 0x4D, 0x47, 0x48, 0x49};
            return pad[vk - VK_NUMPAD0];
        }
        return 0;
    }
}

// Tells apart keys that share a scan code. VK_INSERT and VK_NUMPAD0 both give 0x52 in ScanCode,
// and VK_CONTROL and VK_RCONTROL both give 0x1D; InjectKey sets bit 24 of lParam for the ones
// listed here.
bool Extended(UINT vk)
{
    switch (vk)
    {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_DIVIDE:
    case VK_NUMLOCK:
        return true;
    default:
        return false;
    }
}

/// The character a key makes with the given key state (US layout); 0 for none.
UINT CharOf(UINT vk, const BYTE* keys)
{
    bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (keys[VK_CONTROL] & 0x80) != 0;
    // Caps Lock counts by its toggle bit (bit 0), Shift and Ctrl by their held bit (0x80).
    bool caps = (keys[VK_CAPITAL] & 1) != 0;
    if (vk >= 'A' && vk <= 'Z')
    {
        // Ctrl with a letter makes a control character whatever Shift and Caps Lock say: Ctrl+C
        // gives 'C' - 'A' + 1 = 3.
        if (ctrl)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other. With exactly one of them the virtual key is
        // already the capital letter; otherwise adding 32 makes it small, 0x41 to 0x61.
        return (shift != caps) ? vk : vk + 32;
    }
    // Past the letters, Ctrl leaves just three keys with a character. This has to come before the
    // tables below, or Ctrl+1 would type a '1'.
    if (ctrl)
    {
        if (vk == VK_OEM_4)
            return 27;
        if (vk == VK_BACK)
            return 127;
        if (vk == VK_RETURN)
            return 10;
        return 0;
    }
    // The string is indexed by digit, so it starts with the shifted 0: Shift+1 takes index 1, '!'.
    if (vk >= '0' && vk <= '9')
        return shift ? UINT(")!@#$%^&*("[vk - '0']) : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    struct Pair
    {
        UINT vk;
        char plain, shifted;
    };
    // Keys whose character depends on Shift alone. The numeric pad operators have the same
    // character in both columns, so Shift does not change them.
    static const Pair table[] = {
        {VK_SPACE, ' ', ' '},     {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PLUS, '=', '+'},
        {VK_OEM_4, '[', '{'},     {VK_OEM_6, ']', '}'},      {VK_OEM_1, ';', ':'},
        {VK_OEM_7, '\'', '"'},    {VK_OEM_3, '`', '~'},      {VK_OEM_5, '\\', '|'},
        {VK_OEM_COMMA, ',', '<'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},
        {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'}};
    for (const Pair& p : table)
        if (p.vk == vk)
            return UINT((unsigned char)(shift ? p.shifted : p.plain));
    switch (vk)
    {
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

/// Calls the thread's hooks of a type, newest first; the first one alone
/// is called (it chains with CallNextHookEx).
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* any)
{
    HOOKPROC proc = nullptr;
    {
        // The lock covers just the search. The procedure runs after it is released, so it can add
        // or remove hooks or send messages without holding up other threads.
        WinGuard g(WinLock());
        auto& hooks = Ui().hooks;
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
            if (it->type == type)
            {
                proc = it->proc;
                break;
            }
    }
    if (any)
        *any = proc != nullptr;
    return proc ? proc(code, wParam, lParam) : 0;
}

/// Key state of the thread as a message is taken off its queue.
void TrackKeys(UiThread& ui, const MSG& m)
{
    // Bit 0x80 means held and bit 0 is the toggle. The toggle flips only when the key goes from up
    // to down, so auto-repeat of a held Caps Lock changes it once, not with each repeated message.
    auto set = [&](UINT vk, bool down)
    {
        if (down)
        {
            if (!(ui.keys[vk] & 0x80))
                ui.keys[vk] ^= 1;
            ui.keys[vk] |= 0x80;
        }
        else
            ui.keys[vk] &= ~0x80;
    };
    switch (m.message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    {
        bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        UINT vk = UINT(m.wParam) & 0xFF;
        set(vk, down);
        // Messages carry the plain modifier codes, so the left-hand variant is kept in step with
        // them for callers that ask for VK_LSHIFT, VK_LCONTROL or VK_LMENU.
        if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
            set(vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU, down);
        // A key the window let go of as the keyboard left it was no
        // keystroke: Alt held while a window manager switched windows
        // opens no menu.
        if ((down && vk != VK_MENU) || (m.lParam & kLeftKeyboard))
            ui.altAlone = false;
        // Bit 30 is set when the key was already down, so only the first press of Alt starts the
        // "Alt alone" state. Repeats leave it as it is, and a press of another key meanwhile has
        // cleared it.
        if (down && vk == VK_MENU && !(m.lParam & (1 << 30)))
            ui.altAlone = true;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        set(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        set(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
        set(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        set(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
        set(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
        set(VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

// Presses that may activate a window, double clicks included. MouseArrives ignores releases and
// moves for activation.
bool IsButtonDown(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
           m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK ||
           m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN ||
           m == WM_NCLBUTTONDBLCLK;
}

/// Activation and cursor as a mouse message is retrieved, on the window's
/// own thread.
bool MouseArrives(MSG* m)
{
    WndPtr w = W(m->hwnd);
    if (!w)
        return true;
    // A non-client message carries its hit code in wParam; a client message has none, so HTCLIENT
    // stands in.
    bool nc = m->message >= WM_NCMOUSEMOVE && m->message <= 0x00A9;
    WORD hit = nc ? WORD(m->wParam) : WORD(HTCLIENT);
    // Shifts a non-client message to its client counterpart, since both ranges have the same
    // order: 0x00A1 - 0x00A0 + 0x0200 = 0x0201, WM_LBUTTONDOWN.
    UINT mouseMsg = nc ? m->message - WM_NCMOUSEMOVE + WM_MOUSEMOVE : m->message;
    // While a window holds the capture, a press belongs to that window's operation and must not
    // activate anything.
    if (IsButtonDown(m->message) && !GetCapture())
    {
        WndPtr top = TopOf(w);
        // A child hears of the press also in the active window (an MDI child
        // or a view activates itself).
        bool inactive = top->h != Ui().active;
        // The question is skipped only for a press directly on the top-level window that is
        // already active. Windows that refuse activation and menu windows (class "#32768") never
        // take it from the active window.
        if ((inactive || top->h != m->hwnd) &&
            !(top->exStyle & 0x08000000L /* WS_EX_NOACTIVATE */) && top->cls->name != "#32768")
        {
            LRESULT r =
                SendMessageA(m->hwnd, WM_MOUSEACTIVATE, WPARAM(top->h), MAKELPARAM(hit, mouseMsg));
            // An answer of 0 counts as MA_ACTIVATE. If the top-level window is already active, the
            // message was sent just so that the child hears of it.
            if (inactive && (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0))
            {
                if (IsWindowEnabled(top->h))
                    SetActiveWindow(top->h);
            }
            // The "eat" answers drop the press itself: RetrievalHook turns the message into
            // WM_NULL.
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT)
                return false;
        }
    }
    // Asked again, since handling the activation may have set the capture. The cursor is left
    // alone while a window holds the mouse.
    if (!GetCapture())
        SendMessageA(m->hwnd, WM_SETCURSOR, WPARAM(m->hwnd), MAKELPARAM(hit, mouseMsg));
    return true;
}

// Runs for each message the queue hands out, whether it is taken or just peeked at. The order is:
// find the key's target window, let the keyboard or mouse hook refuse it, update key state and
// activation, then call the WH_GETMESSAGE hook. A refused message becomes WM_NULL, so the caller
// still receives a message, but one without effect.
void CALLBACK RetrievalHook(MSG* m, UINT removeFlags)
{
    UiThread& ui = Ui();
    // Key state, activation and message position change only on removal. A message peeked at and
    // later removed passes here twice and must count once.
    bool remove = (removeFlags & PM_REMOVE) != 0;
    if (m->hwnd == kFocusMarker)
    {
        m->hwnd = ui.focus;
        if (!m->hwnd)
        {
            // Without a focus window keys go to the active window as system keys.
            m->hwnd = ui.active;
            if (m->message == WM_KEYDOWN)
                m->message = WM_SYSKEYDOWN;
            else if (m->message == WM_KEYUP)
                m->message = WM_SYSKEYUP;
        }
        // Neither a focus nor an active window: the key has no receiver and is dropped.
        if (!m->hwnd)
        {
            m->message = WM_NULL;
            return;
        }
    }
    if (IsKeyMessage(m->message))
    {
        bool any = false;
        LRESULT r =
            CallHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, m->wParam, m->lParam, &any);
        if (any && r)
        {
            // The key did go down or up even if a hook swallows the message. Without this,
            // GetKeyState would show a key as held after its release was refused.
            if (remove)
                TrackKeys(ui, *m);
            m->message = WM_NULL;
            return;
        }
    }
    else if (IsMouseMessage(m->message))
    {
        // WH_MOUSE receives the message number in wParam and a pointer to this structure, which
        // lives only for the length of the call.
        MOUSEHOOKSTRUCT mh{m->pt, m->hwnd, 0, 0};
        bool nc = m->message >= WM_NCMOUSEMOVE && m->message <= 0x00A9;
        mh.wHitTestCode = nc ? UINT(m->wParam) : HTCLIENT;
        bool any = false;
        LRESULT r =
            CallHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, m->message, LPARAM(&mh), &any);
        if (any && r)
        {
            if (remove)
                TrackKeys(ui, *m);
            m->message = WM_NULL;
            return;
        }
    }
    if (remove)
    {
        // Comes before MouseArrives, so a handler of WM_MOUSEACTIVATE or WM_SETCURSOR already sees
        // the button as down in GetKeyState.
        TrackKeys(ui, *m);
        // Activation by the press already sees where it is.
        if (IsMouseMessage(m->message))
            ui.msgPos = m->pt;
        if (IsMouseMessage(m->message) && !MouseArrives(m))
        {
            m->message = WM_NULL;
            return;
        }
        ui.msgTime = LONG(m->time);
        if (IsMouseMessage(m->message) || IsKeyMessage(m->message))
            ui.msgPos = m->pt;
        else
        {
            // A message that is not input takes the current cursor position for GetMessagePos. Its
            // own `pt` is filled in only if it is still 0,0.
            WinGuard g(WinLock());
            ui.msgPos = State().cursor;
            if (m->pt.x == 0 && m->pt.y == 0)
                m->pt = ui.msgPos;
        }
    }
    // Also called for peeks; the hook tells them apart by PM_REMOVE in wParam. It gets the message
    // by pointer and can change it before the caller sees it.
    CallHooks(WH_GETMESSAGE, HC_ACTION, removeFlags & PM_REMOVE, LPARAM(m), nullptr);
}

// Delivers a message to its window procedure. Only the thread that owns the window may run it, so
// a message for a destroyed window or another thread's window yields 0.
LRESULT CALLBACK Dispatch(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    WndPtr w = W(h);
    if (!w || w->thread != GetCurrentThreadId())
        return 0;
    if (PresenterMessage(h, message, wParam, lParam))
        return 0;
    if (message == WM_PAINT)
    {
        LRESULT r = CallProc(h, message, wParam, lParam);
        // A procedure that ignored WM_PAINT must not get it forever.
        if (WndPtr again = W(h))
        {
            bool left;
            {
                // The flags are read and cleared under the lock, but WM_NCPAINT is sent after it
                // is released, because the window procedure runs inside that call.
                WinGuard g(WinLock());
                // True when the frame still waits to be drawn but no client area does. Then no
                // further client painting is due and the frame is painted here.
                left = again->ncDirty && !again->update;
                again->internalPaint = false;
            }
            if (left)
            {
                again->ncDirty = false;
                SendMessageA(h, WM_NCPAINT, 1, 0);
            }
            // Works out again whether the thread still has painting to do, after the flags above
            // have changed.
            UpdatePaintBit(again->thread);
        }
        return r;
    }
    return CallProc(h, message, wParam, lParam);
}

// Its constructor connects the message queue to RetrievalHook and Dispatch during static
// initialisation.
struct Init
{
    Init()
    {
        MrvSetGetMessageHook(RetrievalHook);
        MrvSetWindowDispatcher(Dispatch);
    }
} gInit;

/// The deepest visible window under a screen point inside `w` (which
/// contains the point), skipping windows transparent to hits.
HWND DeepestAt(const WndPtr& w, POINT screen)
{
    // A point in the frame, caption or scroll bars belongs to the window itself; children are only
    // searched inside the client area.
    RECT cr = ScreenClientRect(w);
    if (!PtInRect(&cr, screen))
        return w->h;
    std::vector<HWND> kids;
    {
        // Works on a copy, so the lock is not held during the checks and the recursion below. A
        // child destroyed meanwhile is caught by the W(k) test.
        WinGuard g(WinLock());
        kids = w->children;
    }
    for (HWND k : kids)
    {
        WndPtr kw = W(k);
        if (!kw || !(kw->style & WS_VISIBLE))
            continue;
        RECT r = ScreenWindowRect(kw);
        if (!PtInRect(&r, screen))
            continue;
        if (ShowsThrough(kw))
            continue; // HTTRANSPARENT
        if (kw->cls->name == WC_TABCONTROL && TabControlTransparentAt(k, screen))
            continue; // a page below it takes the point
        // A disabled child ends the search and is returned itself, without a look at its own
        // children. The wheel code in MrvInjectMouse relies on this to notice it.
        if (kw->style & WS_DISABLED)
            return k;
        // The first child that contains the point decides, so the order of `children` settles
        // overlaps between siblings.
        return DeepestAt(kw, screen);
    }
    return w->h;
}

// Finds the first window in `topLevel` order that is visible, not minimized and contains the
// point; null if there is none.
HWND TopLevelAt(POINT screen)
{
    WinGuard g(WinLock());
    for (HWND h : State().topLevel)
    {
        WndPtr w = W(h);
        if (!w || !(w->style & WS_VISIBLE) || w->minimized)
            continue;
        // A tool tip is transparent to hits: the pointer reaches the window
        // under it, as a click next to the tip's tool does.
        if (w->cls->name == TOOLTIPS_CLASS)
            continue;
        if (PtInRect(&w->rect, screen))
            return h;
    }
    return nullptr;
}

// The thread that receives keyboard input: the owner of the foreground window, or else of the
// first live top-level window. It is 0 when no window exists, and the callers then drop the input.
DWORD ForegroundThread()
{
    WinGuard g(WinLock());
    WndPtr f = W(State().foreground);
    if (f)
        return f->thread;
    for (HWND h : State().topLevel)
        if (WndPtr w = W(h))
            return w->thread;
    return 0;
}

// Builds the MK_ flags from the asynchronous state, which changes at injection, not from the state
// of a thread, which follows as messages are retrieved.
WORD KeyFlags()
{
    const BYTE* k = State().asyncKeys;
    WORD f = 0;
    if (k[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80)
        f |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

// Queues input on the thread that owns the window, stamped with the time and screen point that
// RetrievalHook later records for GetMessageTime and GetMessagePos. Input for a window that no
// longer exists is dropped.
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt)
{
    WndPtr w = W(hwnd);
    if (!w)
        return;
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = pt;
    MrvPostInputMessage(w->thread, &m);
}
} // namespace

// Asks the WH_CBT hook of the calling thread for permission. A non-zero answer refuses; without a
// hook everything is allowed.
bool CbtRefuses(int code, WPARAM wParam, LPARAM lParam)
{
    bool any = false;
    LRESULT r = CallHooks(WH_CBT, code, wParam, lParam, &any);
    return any && r != 0;
}
} // namespace mrv

using namespace mrv;

// ---- hooks ----------------------------------------------------------------------------------

HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (!proc)
        return nullptr;
    // Thread id 0 installs the hook on the calling thread, not on all threads.
    if (threadId == 0)
        threadId = GetCurrentThreadId();
    static uintptr_t next = 0x20000;
    WinGuard g(WinLock());
    // Handles are plain counters, 0x20004, then 0x20008 and so on, drawn under the lock so that no
    // two hooks share one.
    HHOOK h = reinterpret_cast<HHOOK>(next += 4);
    // The newest hook goes to the end of the list, which is why CallHooks and CallNextHookEx walk
    // it backwards.
    Ui(threadId).hooks.push_back(HookRec{type, proc, h});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    WinGuard g(WinLock());
    // The handle does not tell its thread, so all threads are searched. This lets a thread remove
    // a hook that it installed on another one.
    for (auto& [id, ui] : State().threads)
        for (auto it = ui.hooks.begin(); it != ui.hooks.end(); ++it)
            if (it->handle == hook)
            {
                ui.hooks.erase(it);
                return TRUE;
            }
    return FALSE;
}

// Finds the given hook in the calling thread's list and calls the next older one of the same type.
// If the hook was removed meanwhile, the chain ends with 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    HOOKPROC next = nullptr;
    {
        WinGuard g(WinLock());
        auto& hooks = Ui().hooks;
        int type = 0;
        auto it = hooks.rbegin();
        for (; it != hooks.rend(); ++it)
            if (it->handle == hook)
            {
                type = it->type;
                break;
            }
        if (it == hooks.rend())
            return 0;
        for (++it; it != hooks.rend(); ++it)
            if (it->type == type)
            {
                next = it->proc;
                break;
            }
    }
    return next ? next(code, wParam, lParam) : 0;
}

BOOL CallMsgFilterA(LPMSG msg, int code)
{
    bool any = false;
    LRESULT r = CallHooks(WH_MSGFILTER, code, 0, LPARAM(msg), &any);
    return any && r ? TRUE : FALSE;
}

// ---- keys and mouse ----------------------------------------------------------------------------

SHORT GetKeyState(int vk)
{
    const BYTE b = Ui().keys[vk & 0xFF];
    return SHORT((b & 0x80 ? 0x8000 : 0) | (b & 1));
}

// Reads the state as injected, which may be ahead of GetKeyState while the key's message still
// waits in a queue. Only the held bit is reported.
SHORT GetAsyncKeyState(int vk)
{
    WinGuard g(WinLock());
    return SHORT(State().asyncKeys[vk & 0xFF] & 0x80 ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    std::memcpy(state, Ui().keys, 256);
    return TRUE;
}

UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    if (mapType == 0)
        return ScanCode(code);
    if (mapType == 2)
    {
        // An all-up key state asks for the unshifted character, small letters included: 'A' gives
        // 'a'.
        BYTE none[256] = {};
        return CharOf(code, none);
    }
    // Several keys share a scan code and the lowest virtual key wins: 0x1D gives VK_CONTROL, not
    // VK_LCONTROL.
    if (mapType == 1)
        for (UINT vk = 1; vk < 256; ++vk)
            if (ScanCode(vk) == code)
                return vk;
    return 0;
}

// Posts the character as a separate message behind the key press. It uses the thread's key state,
// so it must run after the press was retrieved and before later key messages are.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    UINT ch = CharOf(UINT(msg->wParam), Ui().keys);
    if (!ch)
        return FALSE;
    return PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch,
                        msg->lParam);
}

DWORD GetMessagePos()
{
    POINT p = Ui().msgPos;
    return DWORD(MAKELONG(WORD(p.x), WORD(p.y)));
}

LONG GetMessageTime()
{
    return Ui().msgTime;
}

BOOL WaitMessage()
{
    // MWMO_INPUTAVAILABLE makes the wait return also for input that was already seen by a peek but
    // not removed.
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return TRUE;
}

namespace
{
/// The point kept inside the cursor's confinement, when there is one.
POINT ClippedCursorPoint(const WinState& s, POINT pt)
{
    if (!s.cursorClipped)
        return pt;
    // The right and bottom edges are exclusive: a clip from 0 to 100 allows 0 to 99. The inner max
    // keeps the upper bound from falling below the lower one for an empty rectangle, which
    // std::clamp does not allow.
    pt.x = std::clamp(pt.x, s.cursorClip.left, std::max(s.cursorClip.left, s.cursorClip.right - 1));
    pt.y = std::clamp(pt.y, s.cursorClip.top, std::max(s.cursorClip.top, s.cursorClip.bottom - 1));
    return pt;
}
} // namespace

// Entry point for mouse input. It updates the cursor and button state first, then picks the target
// (the capture window, or the one under the pointer), works out the hit code and double click, and
// posts the message to the target's thread.
void MrvInjectMouse(UINT message, int screenX, int screenY, int wheel)
{
    POINT pt{screenX, screenY};
    HWND capture = nullptr;
    {
        WinGuard g(WinLock());
        WinState& s = State();
        // Everything after this, from the stored cursor to the hit test, uses the confined point.
        pt = ClippedCursorPoint(s, pt);
        s.cursor = pt;
        switch (message)
        {
        case WM_LBUTTONDOWN:
            s.asyncKeys[VK_LBUTTON] |= 0x80;
            break;
        case WM_LBUTTONUP:
            s.asyncKeys[VK_LBUTTON] &= ~0x80;
            break;
        case WM_RBUTTONDOWN:
            s.asyncKeys[VK_RBUTTON] |= 0x80;
            break;
        case WM_RBUTTONUP:
            s.asyncKeys[VK_RBUTTON] &= ~0x80;
            break;
        case WM_MBUTTONDOWN:
            s.asyncKeys[VK_MBUTTON] |= 0x80;
            break;
        case WM_MBUTTONUP:
            s.asyncKeys[VK_MBUTTON] &= ~0x80;
            break;
        default:
            break;
        }
        // The capture of the foreground thread wins; failing that, the last live one found.
        // ForegroundThread takes the lock again while it is held here, so the lock has to be
        // recursive.
        for (auto& [id, ui] : s.threads)
            if (ui.capture && W(ui.capture))
            {
                capture = ui.capture;
                if (id == ForegroundThread())
                    break;
            }
    }
    // Read after the update above, so a press includes its own button in the flags and a release
    // no longer does.
    WPARAM flags = KeyFlags();
    if (message == WM_MOUSEWHEEL)
    {
        // The wheel scrolls the window under the pointer, as a person
        // expects of a list or a tree they point at; while a window holds
        // the mouse, or the one under the pointer takes no input, the
        // window with the keyboard.
        HWND target = nullptr;
        if (HWND top = capture ? nullptr : TopLevelAt(pt))
            if (WndPtr tw = W(top); tw && !(tw->style & WS_DISABLED))
                if (HWND under = DeepestAt(tw, pt); under && IsWindowEnabled(under))
                    target = under;
        // Fallback for the wheel: the focus window of the foreground thread, then its active
        // window, then whatever lies under the pointer.
        DWORD t = ForegroundThread();
        if (!target && t)
            target = Ui(t).focus ? Ui(t).focus : Ui(t).active;
        if (!target)
            target = TopLevelAt(pt);
        // The wheel distance goes into the high word as a signed 16-bit value: -120 becomes
        // 0xFF88. The position stays in screen coordinates, unlike that of client button messages.
        if (target)
            PostInput(target, WM_MOUSEWHEEL,
                      WPARAM((flags & 0xFFFF) | (WPARAM(WORD(short(wheel))) << 16)),
                      MAKELPARAM(WORD(pt.x), WORD(pt.y)), pt);
        return;
    }
    HWND target = capture;
    LRESULT hit = HTCLIENT;
    if (!target)
    {
        HWND top = TopLevelAt(pt);
        if (!top)
            return;
        WndPtr tw = W(top);
        // A window that takes no input (the owner of a modal dialog) gets
        // no clicks: its menu bar opens no menu behind the dialog.
        if (tw && (tw->style & WS_DISABLED) && message != WM_MOUSEMOVE)
            return;
        target = DeepestAt(tw, pt);
        WndPtr w = W(target);
        if (!w)
            return;
        // The window may belong to a thread that does not answer. After 2000 ms, or at once if it
        // counts as hung, the default hit test decides instead.
        DWORD_PTR r = 0;
        if (SendMessageTimeoutA(target, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y)),
                                SMTO_ABORTIFHUNG, 2000, &r))
            hit = LRESULT(r);
        else
            hit = DefaultHitTest(w, pt);
        // DeepestAt has already passed over windows that show through, so a late HTTRANSPARENT is
        // taken as a client hit.
        if (hit == HTTRANSPARENT)
            hit = HTCLIENT;
    }
    WndPtr w = W(target);
    if (!w)
        return;
    UINT msg = message;
    bool client = hit == HTCLIENT || capture;
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
    {
        DWORD now = GetTickCount();
        // The second press must match in window and button, fall within the double-click time and
        // lie within 4 pixels each way. The unsigned subtraction stays right when the tick count
        // wraps.
        bool dbl = gLastClick.hwnd == target && gLastClick.message == message &&
                   now - gLastClick.time <= GetDoubleClickTime() &&
                   std::abs(gLastClick.pt.x - pt.x) <= 4 && std::abs(gLastClick.pt.y - pt.y) <= 4;
        // Client double clicks need a class with CS_DBLCLKS; on the frame or caption they always
        // count.
        if (dbl && (client ? (w->cls->style & CS_DBLCLKS) != 0 : true))
        {
            // The double-click message follows its press by two: 0x0201 becomes 0x0203. Clearing
            // the memory makes a third quick press start a new pair.
            msg = message + 2;
            gLastClick.hwnd = nullptr;
        }
        else
            gLastClick = ClickMemory{target, message, now, pt};
    }
    // Client messages carry client coordinates. With the capture these can be negative, so -5 is
    // stored as 0xFFFB and must be read back as signed. Non-client messages keep screen
    // coordinates and the hit code: 0x0201 - 0x0200 + 0x00A0 = 0x00A1.
    if (client)
    {
        POINT c = pt;
        ScreenToClient(target, &c);
        PostInput(target, msg, flags, MAKELPARAM(WORD(c.x), WORD(c.y)), pt);
    }
    else
        PostInput(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit),
                  MAKELPARAM(WORD(pt.x), WORD(pt.y)), pt);
}

void MrvInjectKey(UINT vk, BOOL down)
{
    mrv::InjectKey(vk, down != FALSE, false);
}

// Updates the asynchronous key state, then queues a key message for the foreground thread. The
// state changes even if there is no thread to receive the message. `left` marks a key released
// because the keyboard left the window, which TrackKeys uses to cancel "Alt alone".
void mrv::InjectKey(UINT vk, bool down, bool left)
{
    vk &= 0xFF;
    bool was, alt, ctrl;
    {
        WinGuard g(WinLock());
        BYTE* k = State().asyncKeys;
        was = (k[vk] & 0x80) != 0;
        if (down)
        {
            if (!was)
                k[vk] ^= 1;
            k[vk] |= 0x80;
        }
        else
            k[vk] &= ~0x80;
        alt = (k[VK_MENU] & 0x80) != 0;
        ctrl = (k[VK_CONTROL] & 0x80) != 0;
    }
    // lParam holds the repeat count 1, the scan code from bit 16, extended in 24, Alt in 29,
    // previously down in 30 and release in 31. Releasing A (scan code 0x1E) without Alt gives
    // 0xC01E0001.
    LPARAM lp = 1 | LPARAM(ScanCode(vk)) << 16;
    if (Extended(vk))
        lp |= LPARAM(1) << 24;
    if (alt)
        lp |= LPARAM(1) << 29;
    if (!down || was)
        lp |= LPARAM(1) << 30;
    if (!down)
        lp |= LPARAM(1) << 31;
    if (left)
        lp |= kLeftKeyboard;
    DWORD t = ForegroundThread();
    if (!t)
        return;
    // Alt turns a key into a system key, but Ctrl with Alt does not. Alt itself is named because
    // `alt` is already false on its release.
    bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    MSG m{};
    m.hwnd = kFocusMarker; // the focus window when the message is retrieved
    m.message = msg;
    m.wParam = vk;
    m.lParam = lp;
    m.time = GetTickCount();
    {
        WinGuard g(WinLock());
        m.pt = State().cursor;
    }
    MrvPostInputMessage(t, &m);
}

// Posts a character straight to the window that has the focus now. No key messages are made, so
// key state does not change and keyboard hooks see no press.
void MrvInjectChar(UINT ch)
{
    DWORD t = ForegroundThread();
    if (!t)
        return;
    HWND focus = Ui(t).focus;
    if (focus)
        PostMessageA(focus, WM_CHAR, ch, 1);
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    WinGuard g(WinLock());
    *point = State().cursor;
    return TRUE;
}

// Moves the stored position only, within the confinement; no mouse message is posted.
BOOL SetCursorPos(int x, int y)
{
    WinGuard g(WinLock());
    State().cursor = ClippedCursorPoint(State(), POINT{x, y});
    return TRUE;
}

// Sets the confinement and pulls the cursor inside at once; null lifts it and leaves the cursor
// where it is.
BOOL ClipCursor(const RECT* rect)
{
    WinGuard g(WinLock());
    WinState& s = State();
    s.cursorClipped = rect != nullptr;
    if (rect)
    {
        s.cursorClip = *rect;
        s.cursor = ClippedCursorPoint(s, s.cursor);
    }
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect)
{
    if (!rect)
        return FALSE;
    WinGuard g(WinLock());
    const WinState& s = State();
    // Without a confinement the whole virtual screen.
    *rect = s.cursorClipped ? s.cursorClip : RECT{-32768, -32768, 32767, 32767};
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    WinGuard g(WinLock());
    HCURSOR old = State().currentCursor;
    State().currentCursor = cursor;
    return old;
}

HCURSOR GetCursor()
{
    WinGuard g(WinLock());
    return State().currentCursor;
}

// Returns the count after the change, starting from 0, so a first hide gives -1.
int ShowCursor(BOOL show)
{
    static int count = 0;
    return show ? ++count : --count;
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}

// In milliseconds; MrvInjectMouse uses it as the limit between two presses.
UINT GetDoubleClickTime()
{
    return 500;
}

// ---- hit tests ---------------------------------------------------------------------------------

HWND WindowFromPoint(POINT point)
{
    HWND top = TopLevelAt(point);
    if (!top)
        return nullptr;
    WndPtr w = W(top);
    return w ? DeepestAt(w, point) : nullptr;
}

// Looks one level down only, with `point` in the parent's client coordinates. A point outside the
// client area gives null; one that no accepted child contains gives the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    WndPtr w = W(parent);
    if (!w)
        return nullptr;
    RECT c{0, 0, Width(w->client), Height(w->client)};
    if (!PtInRect(&c, point))
        return nullptr;
    std::vector<HWND> kids;
    {
        WinGuard g(WinLock());
        kids = w->children;
    }
    for (HWND k : kids)
    {
        WndPtr kw = W(k);
        if (!kw)
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(kw->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (kw->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (kw->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (PtInRect(&kw->rect, point))
            return k;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

// ---- clipboard ---------------------------------------------------------------------------------

namespace
{
// Clipboard contents by format. `openedBy` is the thread that has it open, 0 when closed, and
// `data` owns its handles until they are replaced or emptied.
struct Clipboard
{
    DWORD openedBy = 0;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> data;
};

// Allocated once and never deleted, so it stays usable while static objects are being destroyed at
// exit.
Clipboard& Clip()
{
    static auto* c = new Clipboard;
    return *c;
}

// Bitmaps are GDI objects; every other format is freed as global memory. A null handle, stored for
// a format without data, has nothing to free.
void FreeClipData(UINT format, HANDLE h)
{
    if (!h)
        return;
    if (format == CF_BITMAP)
        DeleteObject(h);
    else
        GlobalFree(h);
}
} // namespace

BOOL OpenClipboard(HWND owner)
{
    WinGuard g(WinLock());
    Clipboard& c = Clip();
    // Another thread's open clipboard refuses the call. The same thread may open it again, which
    // just replaces the owner; openings are not counted, so one CloseClipboard ends them.
    if (c.openedBy && c.openedBy != GetCurrentThreadId())
        return FALSE;
    c.openedBy = GetCurrentThreadId();
    c.owner = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    WinGuard g(WinLock());
    Clipboard& c = Clip();
    if (c.openedBy != GetCurrentThreadId())
        return FALSE;
    c.openedBy = 0;
    return TRUE;
}

BOOL EmptyClipboard()
{
    WinGuard g(WinLock());
    Clipboard& c = Clip();
    if (c.openedBy != GetCurrentThreadId())
        return FALSE;
    for (auto& [f, h] : c.data)
        FreeClipData(f, h);
    c.data.clear();
    return TRUE;
}

// Takes ownership of the handle: the caller must not free it afterwards. The calling thread must
// have the clipboard open.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
    WinGuard g(WinLock());
    Clipboard& c = Clip();
    if (c.openedBy != GetCurrentThreadId())
        return nullptr;
    auto it = c.data.find(format);
    // Setting the same handle again must not free it, or the map would keep a dead handle.
    if (it != c.data.end() && it->second != data)
        FreeClipData(format, it->second);
    c.data[format] = data;
    return data;
}

// The returned handle still belongs to the clipboard. The caller must not free it, and it ends
// when the format is replaced or the clipboard is emptied.
HANDLE GetClipboardData(UINT format)
{
    WinGuard g(WinLock());
    Clipboard& c = Clip();
    if (c.openedBy != GetCurrentThreadId())
        return nullptr;
    auto it = c.data.find(format);
    return it == c.data.end() ? nullptr : it->second;
}

// Works without opening the clipboard. A format stored with a null handle counts as available too.
BOOL IsClipboardFormatAvailable(UINT format)
{
    WinGuard g(WinLock());
    return Clip().data.count(format) ? TRUE : FALSE;
}
