// The window tree: classes, creation and destruction, data, geometry,
// z-order, visibility, enabling, focus, capture and activation, and the
// sending and posting of messages to windows.
//
// A window is a record behind an `HWND`: a number never reused, so stale handles fail cleanly; its
// high bits name the process (`broker.h`). One lock guards the tree, classes and thread records and
// is never held while a window procedure runs. Children sit in their parent's list in z-order with
// the first-made on top (the dialog tab order); top-level windows in one screen list, owned and
// topmost ones kept above. Focus, activation, capture and key state are per thread, as on Windows;
// the foreground window is global. Destruction sends `WM_DESTROY` parent first and `WM_NCDESTROY`
// children first, after the owned windows went. `SWP_FRAMECHANGED` recomputes the client area
// (`WM_NCCALCSIZE`) and sends `WM_SIZE` when its size changed; `SetWindowPos` sends
// `WM_WINDOWPOSCHANGING` for a move, a size or a change of z-order (unless `SWP_NOSENDCHANGING`),
// and the window may change all three there.
//
// Left out: window regions, layered windows, the system menu's keyboard loop and the real screen's
// cursor shapes; `SendNotifyMessageA`, `FindWindowA` and the window enumerations stay within the
// process.
#include "platform/src/win_internal.h"

#include "platform/src/broker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace mrv
{
// The lock lives on the heap and is not destroyed at exit, so code that runs during static
// destruction can still take it. It has to be recursive: functions holding it call `W()`,
// `Siblings()` or `Link()`, and `W()` locks again.
std::recursive_mutex& WinLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// Hands out the one record of the process without locking. Callers that read or change the maps
// and lists hold `WinLock()` around the whole use, not just around this call.
WinState& State()
{
    static auto* state = new WinState;
    return *state;
}

// The first call for a thread creates its record with defaults. Map nodes do not move when other
// entries are added, so the reference stays usable after the lock is released, which callers such
// as `SetFocus` rely on.
UiThread& Ui(DWORD thread)
{
    WinGuard g(WinLock());
    return State().threads[thread];
}

UiThread& Ui()
{
    return Ui(GetCurrentThreadId());
}

// The shared pointer keeps the record's memory alive after the window is destroyed, but not the
// window. Any code that sends a message therefore asks `W(h)` again afterwards: a null answer
// means a handler destroyed the window in the meantime.
WndPtr W(HWND h)
{
    if (!h)
        return nullptr;
    WinGuard g(WinLock());
    auto& m = State().windows;
    auto it = m.find(h);
    if (it == m.end() || it->second->dead)
        return nullptr;
    return it->second;
}

// Null is tested first because `State().desktop` is itself null until `MakeDesktop` has run;
// without that test a null handle would pass for the desktop.
bool IsDesktop(HWND h)
{
    return h && h == State().desktop;
}

bool ShowsThrough(const WndPtr& w)
{
    // The button type is a number in the low style bits, not a set of flags, so it is masked and
    // compared whole. `BS_GROUPBOX` is 7 and shares bits with `BS_AUTOCHECKBOX`, 3; a plain bit
    // test would confuse them.
    return w->cls->name == WC_BUTTON && (w->style & BS_TYPEMASK) == BS_GROUPBOX;
}

// Climbs the parent links, not the owner links, so a dialog owned by another window is its own
// top. If a parent's record is already gone, the last live ancestor is returned.
WndPtr TopOf(const WndPtr& w)
{
    WinGuard g(WinLock());
    WndPtr t = w;
    while (t && t->parent)
    {
        WndPtr p = W(t->parent);
        if (!p)
            break;
        t = p;
    }
    return t;
}

namespace
{
// Ids of registered message names, keyed by the lower-case name. `RegisterWindowMessageA` reads
// and fills the map under the window lock.
std::map<std::string, UINT>& RegisteredNames()
{
    static auto* names = new std::map<std::string, UINT>;
    return *names;
}

// Null gives an empty string. The cast to `unsigned char` is needed because `tolower` is undefined
// for negative values, which a signed `char` above 127 would produce.
std::string Lower(const char* s)
{
    std::string out = s ? s : "";
    for (char& c : out)
        c = char(tolower((unsigned char)c));
    return out;
}

// Lookup without registering the system classes first. `RegisterClassExA` must use this one: it
// runs inside `EnsureSystemClasses`, and going through `FindClass` there would enter the
// initialisation of the same static variable again.
std::shared_ptr<WndClass> FindClassNoInit(LPCSTR name);

/// The system classes, registered once before the first class lookup.
void EnsureSystemClasses()
{
    // The initialiser of a local static runs once, and other threads reaching it wait until it
    // ends. So no lookup through `FindClass` sees a half-filled class list.
    static const bool done = []
    {
        RegisterControlClasses();
        RegisterEditClass();
        RegisterListClasses();
        RegisterTabClass();
        RegisterCommonControlClasses();
        RegisterMenuClasses();
        RegisterDialogClass();
        RegisterMdiClientClass();
        return true;
    }();
    (void)done;
}

std::shared_ptr<WndClass> FindClass(LPCSTR name)
{
    EnsureSystemClasses();
    return FindClassNoInit(name);
}

// Finds a class by atom or by name, ignoring ASCII case. The caller gets shared ownership, so the
// record outlives its removal from the list.
std::shared_ptr<WndClass> FindClassNoInit(LPCSTR name)
{
    WinGuard g(WinLock());
    for (auto& c : State().classes)
    {
        // This test comes before any string comparison because a small integer passed as a name is
        // an atom, not a readable address.
        if (IS_INTRESOURCE(name))
        {
            if (c->atom == ATOM(ULONG_PTR(name)))
                return c;
        }
        else if (strcasecmp(c->name.c_str(), name) == 0)
            return c;
    }
    return nullptr;
}

// Atoms for classes registered by name: the first gets 0xC100, the next 0xC101. The counter is not
// atomic; `RegisterClassExA` calls this with the window lock held.
ATOM NextAtom()
{
    static ATOM next = 0xC100;
    return next++;
}

// The list a window is ranked in: its parent's children, or the top-level list when it has no live
// parent. The reference points into the tree, so it is good only while the caller holds the lock.
std::vector<HWND>& Siblings(const WndPtr& w)
{
    if (w->parent)
        if (WndPtr p = W(w->parent))
            return p->children;
    return State().topLevel;
}

// The list is chosen by `w->parent`, so this must run before that field changes. `SetParent` keeps
// that order; the other way round, the handle would stay behind in the old parent's list.
void Unlink(const WndPtr& w)
{
    auto& list = Siblings(w);
    list.erase(std::remove(list.begin(), list.end(), w->h), list.end());
}

/// Inserts into the sibling list: HWND_TOP, HWND_BOTTOM or after a window.
void Link(const WndPtr& w, HWND after)
{
    auto& list = Siblings(w);
    // Removing the window first makes this serve for both insertion and re-ranking, with no
    // duplicate entry left in the list.
    list.erase(std::remove(list.begin(), list.end(), w->h), list.end());
    if (after == HWND_BOTTOM)
    {
        list.push_back(w->h);
        return;
    }
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !after)
    {
        auto pos = list.begin();
        // An ordinary top-level window stops below the topmost ones. With the list A (topmost), B,
        // C, raising C gives A, C, B. A topmost window or a child goes to the very front.
        if (!w->parent && !(w->exStyle & WS_EX_TOPMOST))
            while (pos != list.end())
            {
                WndPtr o = W(*pos);
                if (!o || !(o->exStyle & WS_EX_TOPMOST))
                    break;
                ++pos;
            }
        list.insert(pos, w->h);
        return;
    }
    auto it = std::find(list.begin(), list.end(), after);
    if (it == list.end())
        list.insert(list.begin(), w->h);
    else
        list.insert(it + 1, w->h);
}

HWND NewHandle()
{
    return NewProcessWindowHandle();
}

// The desktop is a bare handle with no entry in `windows`, so `W()` answers null for it. Functions
// that accept the desktop have to test `IsDesktop` before they look up a record. Repeated calls
// return the same handle.
HWND MakeDesktop()
{
    WinGuard g(WinLock());
    WinState& s = State();
    if (s.desktop)
        return s.desktop;
    s.desktop = NewHandle();
    return s.desktop;
}

// Given to `MrvSendMessageToThread` for windows of other threads. The window may be destroyed
// between the send and this call, and then the answer is 0.
LRESULT CALLBACK SentDispatch(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!W(h))
        return 0;
    return CallProc(h, message, wParam, lParam);
}

/// Default position of overlapped windows: a cascade.
POINT NextCascade()
{
    // Eight steps, then over again: the first window lands at (40, 40), the second at (64, 64),
    // the eighth at (208, 208), the ninth at (40, 40) once more.
    static int step = 0;
    int k = step++ % 8;
    return POINT{40 + 24 * k, 40 + 24 * k};
}

// Reports the rectangle stored in the record rather than the one requested, so the receiver sees
// what took effect. It is copied under the lock, and the lock is released before the procedure
// runs.
void SendPosChanged(const WndPtr& w, UINT flags)
{
    WINDOWPOS pos{};
    pos.hwnd = w->h;
    {
        WinGuard g(WinLock());
        pos.x = w->rect.left;
        pos.y = w->rect.top;
        pos.cx = Width(w->rect);
        pos.cy = Height(w->rect);
    }
    pos.flags = flags;
    SendMessageA(w->h, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
}

// Asks the window for its client area and stores it relative to the window's corner. For a window
// at (100, 100)-(300, 250) whose procedure answers (104, 123)-(296, 246), `client` becomes (4,
// 23)-(196, 146). Moving the window then leaves `client` valid.
void RecalcClient(const WndPtr& w)
{
    RECT r;
    {
        WinGuard g(WinLock());
        r = w->rect;
    }
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = r;
    // With wParam FALSE the message carries a single RECT, which the procedure overwrites with the
    // client area. No lock is held here, as the procedure may call back into any of these
    // functions.
    SendMessageA(w->h, WM_NCCALCSIZE, FALSE, LPARAM(&p.rgrc[0]));
    WinGuard g(WinLock());
    RECT c = p.rgrc[0];
    // A frame thicker than a small window would give negative sizes; the client area is cut to
    // empty instead.
    c.right = std::max(c.left, c.right);
    c.bottom = std::max(c.top, c.bottom);
    w->client = RECT{c.left - r.left, c.top - r.top, c.right - r.left, c.bottom - r.top};
}

// Unlike `IsChild`, this counts the root itself as part of its tree, so a check for the focus
// covers both the window and its descendants. A null `root` matches nothing.
bool InTree(HWND root, HWND h)
{
    for (WndPtr w = W(h); w; w = W(w->parent))
        if (w->h == root)
            return true;
    return false;
}

void ActivateOther(const WndPtr& gone);
} // namespace

// Adds up the offsets of all ancestors, since `rect` is relative to the parent's client area. A
// child at (10, 20) in a parent at (100, 100) with its client corner at (4, 23) starts at (114,
// 143) on the screen.
POINT WindowOrigin(const WndPtr& w)
{
    WinGuard g(WinLock());
    POINT p{w->rect.left, w->rect.top};
    WndPtr c = w;
    while (c->parent)
    {
        WndPtr par = W(c->parent);
        if (!par)
            break;
        p.x += par->rect.left + par->client.left;
        p.y += par->rect.top + par->client.top;
        c = par;
    }
    return p;
}

POINT ClientOrigin(const WndPtr& w)
{
    POINT p = WindowOrigin(w);
    WinGuard g(WinLock());
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

RECT ScreenWindowRect(const WndPtr& w)
{
    POINT p = WindowOrigin(w);
    WinGuard g(WinLock());
    return RECT{p.x, p.y, p.x + Width(w->rect), p.y + Height(w->rect)};
}

RECT ScreenClientRect(const WndPtr& w)
{
    POINT p = ClientOrigin(w);
    WinGuard g(WinLock());
    return RECT{p.x, p.y, p.x + Width(w->client), p.y + Height(w->client)};
}

void RegisterSystemClass(const char* name, WNDPROC proc, UINT style, int wndExtra, HCURSOR cursor,
                         HBRUSH background)
{
    WNDCLASSA wc{};
    // `CS_GLOBALCLASS` marks the class as a system one, which lets a later `RegisterClassExA` from
    // the application replace it under the same name.
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = wndExtra;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// Procedure and hooks are copied under the lock and called after it is released. A hook that
// subclasses the window therefore affects the next message, not this one. Handles without a live
// record answer 0.
LRESULT CallProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    std::vector<HookRec> hooks;
    {
        WinGuard g(WinLock());
        WndPtr w = W(h);
        if (!w)
            return 0;
        proc = w->proc;
        for (const HookRec& r : Ui().hooks)
            if (r.type == WH_CALLWNDPROC)
                hooks.push_back(r);
    }
    if (!hooks.empty())
    {
        CWPSTRUCT cwp{lParam, wParam, message, h};
        // Only the last matching hook is called from here; the earlier ones get the message when
        // that hook passes it on.
        hooks.back().proc(HC_ACTION, 0, LPARAM(&cwp));
    }
    if (!proc)
        return 0;
    return proc(h, message, wParam, lParam);
}

// Fetches text by messages, so a control that answers `WM_GETTEXT` itself is respected. The buffer
// has one byte more than the length for the terminator.
std::string WindowText(HWND h)
{
    int n = int(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0));
    if (n <= 0)
        return std::string();
    std::string s(size_t(n) + 1, '\0');
    int got = int(SendMessageA(h, WM_GETTEXT, WPARAM(n + 1), LPARAM(&s[0])));
    // The answer is held between 0 and `n`, whatever the procedure returned, so the string is not
    // resized beyond the text area of the buffer.
    s.resize(size_t(std::max(0, std::min(got, n))));
    return s;
}

std::string ClassNameOf(HWND h)
{
    WndPtr w = W(h);
    return w ? w->cls->name : std::string();
}

LRESULT NotifyParent(HWND control, WORD code)
{
    WndPtr w = W(control);
    if (!w || !w->parent)
        return 0;
    // The id shares wParam with the notification code, so only its low 16 bits reach the parent. A
    // control without a parent notifies nobody, and the result is 0.
    return SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), code), LPARAM(control));
}

// The brush comes from the parent's answer to the colour message, from the owner's if there is no
// parent, and from the default procedure if there is neither.
HBRUSH ControlColor(HWND control, HDC dc, UINT message)
{
    WndPtr w = W(control);
    HWND parent = w ? w->parent : nullptr;
    if (!parent)
        parent = w ? w->owner : nullptr;
    if (parent)
        return reinterpret_cast<HBRUSH>(SendMessageA(parent, message, WPARAM(dc), LPARAM(control)));
    return reinterpret_cast<HBRUSH>(DefWindowProcA(control, message, WPARAM(dc), LPARAM(control)));
}
} // namespace mrv

using namespace mrv;

// ---- classes -----------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held to the end, so the check for an existing name and the insertion are one step; two
    // threads cannot both register the same name.
    WinGuard g(WinLock());
    if (!IS_INTRESOURCE(wc->lpszClassName) && FindClassNoInit(wc->lpszClassName))
    {
        auto c = FindClassNoInit(wc->lpszClassName);
        // Only one pairing passes: the existing class is global and the new one is not. Two
        // application classes, two global classes, or a global one over an application one fail as
        // duplicates. Windows of the replaced class keep its record through their shared pointer.
        if (!(c->style & CS_GLOBALCLASS) || (wc->style & CS_GLOBALCLASS))
        {
            SetLastError(1410); // ERROR_CLASS_ALREADY_EXISTS
            return 0;
        }
        // An application class hides the system one of the same name.
        State().classes.erase(std::find(State().classes.begin(), State().classes.end(), c));
    }
    auto c = std::make_shared<WndClass>();
    // A class registered by atom has no text name; it is recorded as "#" and the number, for
    // example "#500", which is also what `GetClassNameA` returns.
    c->name = IS_INTRESOURCE(wc->lpszClassName) ? "#" + std::to_string(ULONG_PTR(wc->lpszClassName))
                                                : std::string(wc->lpszClassName);
    c->atom = IS_INTRESOURCE(wc->lpszClassName) ? ATOM(ULONG_PTR(wc->lpszClassName)) : NextAtom();
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    // Negative extra sizes count as 0, as they would otherwise become huge values when converted
    // to `size_t` for the vectors.
    c->clsExtra = std::max(0, wc->cbClsExtra);
    c->wndExtra = std::max(0, wc->cbWndExtra);
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName)
    {
        // A menu is kept either as an id or as a copied name. A `menuId` of 0 means that the name
        // applies, and both blank means that the class has no menu.
        if (IS_INTRESOURCE(wc->lpszMenuName))
            c->menuId = WORD(ULONG_PTR(wc->lpszMenuName));
        else
            c->menuName = wc->lpszMenuName;
    }
    c->extra.assign(size_t(c->clsExtra), 0);
    State().classes.push_back(c);
    return c->atom;
}

// Widens the older structure and registers through `RegisterClassExA`, so both entries follow the
// same rules. The small icon stays null because the structure starts zeroed.
ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc)
        return 0;
    WNDCLASSEXA ex{};
    ex.cbSize = sizeof(ex);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

// Classes are compared by record, not by name: windows made from a system class that an
// application class has since replaced do not keep the new class from being removed. The module
// argument plays no part.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE)
{
    WinGuard g(WinLock());
    auto c = FindClass(name);
    if (!c)
        return FALSE;
    for (auto& [h, w] : State().windows)
        if (!w->dead && w->cls == c)
            return FALSE; // windows of the class still exist
    auto& v = State().classes;
    v.erase(std::find(v.begin(), v.end(), c));
    return TRUE;
}

// The returned menu and class names point into the class record, not into copies, so they are good
// only as long as that record lives.
BOOL GetClassInfoExA(HINSTANCE, LPCSTR name, LPWNDCLASSEXA wc)
{
    auto c = FindClass(name);
    if (!c || !wc)
        return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hIconSm = c->iconSmall;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = c->menuId ? MAKEINTRESOURCE(c->menuId)
                                 : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE module, LPCSTR name, LPWNDCLASSA wc)
{
    WNDCLASSEXA ex{};
    if (!wc || !GetClassInfoExA(module, name, &ex))
        return FALSE;
    wc->style = ex.style;
    wc->lpfnWndProc = ex.lpfnWndProc;
    wc->cbClsExtra = ex.cbClsExtra;
    wc->cbWndExtra = ex.cbWndExtra;
    wc->hInstance = ex.hInstance;
    wc->hIcon = ex.hIcon;
    wc->hCursor = ex.hCursor;
    wc->hbrBackground = ex.hbrBackground;
    wc->lpszMenuName = ex.lpszMenuName;
    wc->lpszClassName = ex.lpszClassName;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    WndPtr w = W(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator: "Button" into a buffer of 4 gives "But" and returns 3.
    int n = std::min(int(w->cls->name.size()), size - 1);
    std::memcpy(buffer, w->cls->name.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

// ---- creation and destruction ------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param)
{
    // Order of events: checks, record linked into the tree, `HCBT_CREATEWND` hook, `WM_NCCREATE`,
    // client area, `WM_CREATE`, `WM_SIZE`, `WM_MOVE`, `WM_PARENTNOTIFY`, and showing last. User
    // code runs at each of these messages and may destroy the window, hence the repeated `W(h)`
    // checks.
    auto cls = FindClass(className);
    if (!cls)
    {
        SetLastError(1407); // ERROR_CANNOT_FIND_WND_CLASS
        return nullptr;
    }
    // `HWND_MESSAGE` and the desktop both count as no parent, so such a window is placed in the
    // top-level list.
    if (parent == HWND_MESSAGE)
        parent = nullptr;
    if (IsDesktop(parent))
        parent = nullptr;
    WndPtr parentWnd = parent ? W(parent) : nullptr;
    if (parent && !parentWnd)
    {
        SetLastError(1400); // ERROR_INVALID_WINDOW_HANDLE
        return nullptr;
    }
    if ((style & WS_CHILD) && !parentWnd)
    {
        SetLastError(1406); // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    auto w = std::make_shared<Wnd>();
    w->thread = GetCurrentThreadId();
    w->cls = cls;
    // The procedure is copied from the class, so changing the class procedure later affects
    // windows made after that, while subclassing changes just this copy.
    w->proc = cls->proc;
    // `WS_VISIBLE` is held back until the end. If it were set now, `ShowWindow` would find the
    // window already shown and skip `WM_SHOWWINDOW`, the raster and the first invalidation.
    w->style = style & ~DWORD(WS_VISIBLE);
    w->exStyle = exStyle;
    w->instance = instance;
    w->extra.assign(size_t(cls->wndExtra), 0);
    if (style & WS_CHILD)
    {
        w->parent = parent;
        // For a child the menu argument carries the control id; it is not treated as a menu
        // handle.
        w->id = UINT_PTR(menu);
    }
    else
    {
        // Owners are top-level windows: naming a button as the parent of a popup makes the window
        // that contains the button the owner.
        if (parentWnd)
            w->owner = TopOf(parentWnd)->h;
        if ((style & WS_CAPTION) == WS_CAPTION || !(style & WS_POPUP))
            w->style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP) && (style & WS_CAPTION) == WS_CAPTION)
            w->exStyle |= WS_EX_WINDOWEDGE;
    }
    if (!(style & (WS_CHILD | WS_POPUP)))
        w->style |= WS_CAPTION; // overlapped windows always have a caption
    // A default `x` also replaces `y`, and a default width also replaces the height. A top-level
    // window gets the next cascade place and 640 by 480; a child gets 0 for the values left open.
    if (x == CW_USEDEFAULT || width == CW_USEDEFAULT)
    {
        if (!(style & WS_CHILD))
        {
            POINT p = NextCascade();
            if (x == CW_USEDEFAULT)
                x = p.x, y = p.y;
            if (width == CW_USEDEFAULT)
                width = 640, height = 480;
        }
        else
        {
            if (x == CW_USEDEFAULT)
                x = y = 0;
            if (width == CW_USEDEFAULT)
                width = height = 0;
        }
    }
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    {
        // The record is complete before it enters the map, and map and z-order change under one
        // lock, so other threads do not find the handle in just one of them.
        WinGuard g(WinLock());
        MakeDesktop();
        w->h = NewHandle();
        State().windows[w->h] = w;
        if (w->parent)
            parentWnd->children.push_back(w->h); // the bottom of the z-order
        else
            Link(w, HWND_TOP);
    }
    StartWindowBroker();
    HWND h = w->h;
    // Describes the request to the hook and the creation messages: `style` still contains
    // `WS_VISIBLE`, while position and size already have the defaults filled in.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    CBT_CREATEWNDA cbt{&cs, HWND_TOP};
    // A refusal here comes before `created` is set, so `DestroyWindow` does not ask the hook about
    // a window whose creation it has just refused.
    if (CbtRefuses(HCBT_CREATEWND, WPARAM(h), LPARAM(&cbt)))
    {
        DestroyWindow(h);
        return nullptr;
    }
    w->created = true;
    if (!(style & WS_CHILD))
    {
        // An explicit menu wins over the class menu. It has to be in the record before
        // `RecalcClient` sends `WM_NCCALCSIZE`, where a menu bar can take room from the client
        // area.
        HMENU m = menu;
        if (!m && (cls->menuId || !cls->menuName.empty()))
            m = LoadMenuA(cls->instance,
                          cls->menuId ? MAKEINTRESOURCE(cls->menuId) : cls->menuName.c_str());
        w->menu = m;
    }
    // `WM_NCCREATE` refuses with 0, but `WM_CREATE` below refuses with -1; its ordinary answer 0
    // means go on.
    if (!SendMessageA(h, WM_NCCREATE, 0, LPARAM(&cs)))
    {
        DestroyWindow(h);
        return nullptr;
    }
    RecalcClient(w);
    if (SendMessageA(h, WM_CREATE, 0, LPARAM(&cs)) == -1)
    {
        DestroyWindow(h);
        return nullptr;
    }
    // `w` still points to a record even if the handler destroyed the window, so only a fresh
    // lookup of the handle tells.
    if (!W(h))
        return nullptr;
    {
        RECT c, r;
        {
            WinGuard g(WinLock());
            c = w->client;
            r = w->rect;
        }
        // `WM_SIZE` carries the client size, and `WM_MOVE` the client corner in the parent's
        // coordinates: a window at (40, 40) with its client corner at (4, 23) reports (44, 63).
        SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(c), Height(c)));
        SendMessageA(h, WM_MOVE, 0, MAKELPARAM(r.left + c.left, r.top + c.top));
    }
    if (!W(h))
        return nullptr;
    if (w->parent && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageA(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, WORD(w->id)), LPARAM(h));
    if (!W(h))
        return nullptr;
    // Tests the caller's `style`, as the bit was removed from the record above.
    if (style & WS_VISIBLE)
    {
        if (style & WS_MAXIMIZE)
            ShowWindow(h, SW_SHOWMAXIMIZED);
        else
            ShowWindow(h, SW_SHOW);
    }
    return h;
}

namespace
{
// Sends `WM_DESTROY` to a window before its children, so a parent can still use its controls in
// the handler. Windows of another thread are left out together with everything below them.
void SendDestroy(HWND h)
{
    if (WndPtr w = W(h))
    {
        if (w->thread != GetCurrentThreadId())
            return;
        SendMessageA(h, WM_DESTROY, 0, 0);
        std::vector<HWND> kids;
        // The children are read only after the handler ran, since it may have destroyed some or
        // added others. The copy keeps the loop valid while children's handlers change the list.
        if (WndPtr again = W(h))
        {
            WinGuard g(WinLock());
            kids = again->children;
        }
        for (HWND k : kids)
            SendDestroy(k);
    }
}

// Second pass of destruction: removes children before their parent, so each child still finds its
// parent's list when it is unlinked. The lock is held neither during the recursion nor during
// `WM_NCDESTROY`.
void FreeWindow(HWND h)
{
    WndPtr w = W(h);
    if (!w)
        return;
    std::vector<HWND> kids;
    {
        WinGuard g(WinLock());
        kids = w->children;
    }
    for (HWND k : kids)
        FreeWindow(k);
    // Sent while the record is still in the map, so the procedure can read its user data and extra
    // bytes one last time.
    SendMessageA(h, WM_NCDESTROY, 0, 0);
    MrvKillWindowTimers(w->thread, h);
    UiThread& ui = Ui(w->thread);
    {
        // Every field that could still name the handle is cleared in the same locked step that
        // removes the record, so no other thread sees focus, capture or foreground on a window
        // that is gone.
        WinGuard g(WinLock());
        if (ui.focus == h)
            ui.focus = nullptr;
        if (ui.capture == h)
            ui.capture = nullptr;
        if (ui.active == h)
            ui.active = nullptr;
        if (State().foreground == h)
            State().foreground = nullptr;
        if (ui.caretWnd == h)
            ui.caretWnd = nullptr;
        Unlink(w);
        // Others may still hold the record through a shared pointer; this mark tells them that its
        // window no longer exists.
        w->dead = true;
        w->control.reset();
        if (w->update)
            DeleteObject(w->update), w->update = nullptr;
        State().windows.erase(h);
    }
    // The menu bar is destroyed along with its top-level window.
    if (w->menu && !w->parent)
        DestroyMenu(w->menu);
    DropRaster(w);
    UpdatePaintBit(w->thread);
}
} // namespace

BOOL DestroyWindow(HWND hwnd)
{
    WndPtr w = W(hwnd);
    if (!w || IsDesktop(hwnd))
    {
        SetLastError(1400);
        return FALSE;
    }
    if (w->thread != GetCurrentThreadId())
    {
        SetLastError(5); // windows of another thread cannot be destroyed
        return FALSE;
    }
    // A handler may call `DestroyWindow` for the same window while it is being destroyed. The
    // inner call reports success and leaves the work to the outer one.
    if (w->destroying)
        return TRUE;
    // Hooks may veto the destruction, but only of a window that got past the creation hook.
    // Nothing has changed yet at this point, so a veto leaves the window as it was.
    if (w->created && CbtRefuses(HCBT_DESTROYWND, WPARAM(hwnd), 0))
        return FALSE;
    w->destroying = true;
    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessageA(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, WORD(w->id)), LPARAM(hwnd));
    if (!W(hwnd))
        return TRUE;
    // Hiding comes first so that the area the window covered is repainted while its rectangle and
    // parent are still known.
    if (IsWindowVisible(hwnd) || (w->style & WS_VISIBLE))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Handles are collected under the lock and destroyed after it is released, because each
    // `DestroyWindow` changes the map being walked and runs window procedures.
    if (!w->parent)
    {
        // Owned windows go first.
        std::vector<HWND> owned;
        {
            WinGuard g(WinLock());
            for (auto& [h, o] : State().windows)
                if (!o->dead && o->owner == hwnd)
                    owned.push_back(h);
        }
        for (HWND o : owned)
            DestroyWindow(o);
    }
    // Focus and capture leave the tree.
    UiThread& ui = Ui();
    // Focus goes to the parent before `WM_DESTROY` is sent, so the focused control still gets its
    // `WM_KILLFOCUS` as a live window. Without a live parent the thread is left with no focus.
    if (ui.focus && InTree(hwnd, ui.focus))
    {
        if (w->parent && W(w->parent))
            SetFocus(w->parent);
        else
            SetFocus(nullptr);
    }
    if (ui.capture && InTree(hwnd, ui.capture))
        ReleaseCapture();
    SendDestroy(hwnd);
    // A `WM_DESTROY` handler may already have completed the removal by other means; then there is
    // nothing left to free.
    if (!W(hwnd))
        return TRUE;
    // Must be read before `FreeWindow`, which clears `active` when it names this window.
    bool wasActive = Ui().active == hwnd;
    FreeWindow(hwnd);
    if (wasActive)
        ActivateOther(w);
    return TRUE;
}

namespace mrv
{
namespace
{
// Picks the window to activate after the active one is gone. A visible, enabled owner comes first,
// so closing a dialog returns to the window that opened it; otherwise it is the highest suitable
// window of this thread. `gone` is readable although its handle is dead, as the caller holds the
// record.
void ActivateOther(const WndPtr& gone)
{
    HWND next = nullptr;
    if (gone->owner && IsWindowVisible(gone->owner) && IsWindowEnabled(gone->owner))
        next = gone->owner;
    if (!next)
    {
        WinGuard g(WinLock());
        for (HWND t : State().topLevel)
        {
            WndPtr o = W(t);
            // Windows of other threads are passed over because `SetActiveWindow` refuses them. The
            // class "#32768" is that of popup menus, which are not to become active.
            if (o && o->thread == GetCurrentThreadId() && (o->style & WS_VISIBLE) &&
                !(o->style & WS_DISABLED) && !o->cls->name.empty() && o->cls->name != "#32768")
            {
                next = t;
                break;
            }
        }
    }
    // Called outside the lock, as activation sends messages.
    if (next)
        SetActiveWindow(next);
}
} // namespace
} // namespace mrv

// ---- window data -----------------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    WndPtr w = W(hwnd);
    if (!w)
    {
        SetLastError(1400);
        return 0;
    }
    WinGuard g(WinLock());
    switch (index)
    {
    case GWLP_WNDPROC:
        return LONG_PTR(w->proc);
    case GWLP_HINSTANCE:
        return LONG_PTR(w->instance);
    case GWLP_HWNDPARENT:
        // One index serves both relations: the parent of a child, or the owner of a top-level
        // window.
        return LONG_PTR(w->parent ? w->parent : w->owner);
    case GWLP_ID:
        return LONG_PTR(w->id);
    case GWL_STYLE:
        // The cast through `LONG` sign-extends the 32-bit style as Windows does: a style with
        // `WS_POPUP`, the top bit, comes back negative.
        return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE:
        return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        // The whole value must lie within the extra bytes. With 16 extra bytes and an 8-byte
        // `LONG_PTR`, index 8 is the last that passes. Copying with `memcpy` lets the index be
        // unaligned.
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size())
        {
            LONG_PTR v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(1413); // ERROR_INVALID_INDEX
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    WndPtr w = W(hwnd);
    if (!w)
    {
        SetLastError(1400);
        return 0;
    }
    // Style changes are announced by messages, so they are handled apart from the other indices,
    // which are swapped under one lock. The lock is released around both messages.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
    {
        struct
        {
            DWORD oldStyle, newStyle;
        } ss;
        {
            WinGuard g(WinLock());
            ss.oldStyle = index == GWL_STYLE ? w->style : w->exStyle;
        }
        // The structure goes to the window by address: a `WM_STYLECHANGING` handler may edit
        // `newStyle`, and the edited value is what gets stored.
        ss.newStyle = DWORD(value);
        SendMessageA(hwnd, WM_STYLECHANGING, WPARAM(index), LPARAM(&ss));
        {
            WinGuard g(WinLock());
            // The visible bit keeps its present value whatever the caller asked. Showing and
            // hiding must go through `ShowWindow` or `SetWindowPos`, which also send the messages
            // and repaint.
            if (index == GWL_STYLE)
                w->style = (ss.newStyle & ~DWORD(WS_VISIBLE)) | (w->style & WS_VISIBLE);
            else
                w->exStyle = ss.newStyle;
        }
        SendMessageA(hwnd, WM_STYLECHANGED, WPARAM(index), LPARAM(&ss));
        return LONG_PTR(LONG(ss.oldStyle));
    }
    WinGuard g(WinLock());
    LONG_PTR old = 0;
    switch (index)
    {
    case GWLP_WNDPROC:
        old = LONG_PTR(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = LONG_PTR(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        // Only the owner of a top-level window can be changed here; a child moves to another
        // parent by `SetParent`, which also relinks it in the tree.
        if (w->parent)
            return 0;
        old = LONG_PTR(w->owner);
        w->owner = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_ID:
        old = LONG_PTR(w->id);
        w->id = UINT_PTR(value);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default:
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size())
        {
            std::memcpy(&old, w->extra.data() + index, sizeof old);
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
        SetLastError(1413);
        return 0;
    }
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    // Keeps the low 32 bits. On a 64-bit build pointers and handles need the `Ptr` variant.
    return LONG(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    return LONG(SetWindowLongPtrA(hwnd, index, LONG_PTR(value)));
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index)
{
    WndPtr w = W(hwnd);
    if (!w)
        return 0;
    WinGuard g(WinLock());
    switch (index)
    {
    case GCLP_HBRBACKGROUND:
        return ULONG_PTR(w->cls->background);
    case GCLP_HCURSOR:
        return ULONG_PTR(w->cls->cursor);
    case GCLP_HICON:
        return ULONG_PTR(w->cls->icon);
    case GCLP_HICONSM:
        return ULONG_PTR(w->cls->iconSmall);
    case GCLP_WNDPROC:
        return ULONG_PTR(w->cls->proc);
    case GCL_STYLE:
        return w->cls->style;
    default:
        return 0;
    }
}

// The record is shared, so a new brush, cursor, icon or style counts for all windows of the class
// at once. A new procedure applies only to windows created later, because each window keeps its
// own copy.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    WndPtr w = W(hwnd);
    if (!w)
        return 0;
    WinGuard g(WinLock());
    ULONG_PTR old = 0;
    switch (index)
    {
    case GCLP_HBRBACKGROUND:
        old = ULONG_PTR(w->cls->background);
        w->cls->background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        old = ULONG_PTR(w->cls->cursor);
        w->cls->cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        old = ULONG_PTR(w->cls->icon);
        w->cls->icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_WNDPROC:
        old = ULONG_PTR(w->cls->proc);
        w->cls->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        old = w->cls->style;
        w->cls->style = UINT(value);
        break;
    default:
        break;
    }
    return old;
}

namespace
{
// Property names match without regard to case. An atom becomes "#" and its number, so atom 12 and
// the string "#12" name the same property.
std::string PropKey(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(ULONG_PTR(name));
    return Lower(name);
}
} // namespace

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data)
{
    WndPtr w = W(hwnd);
    if (!w || !name)
        return FALSE;
    WinGuard g(WinLock());
    std::string key = PropKey(name);
    // A name occurs at most once per window: setting it again replaces the value in place.
    for (auto& p : w->props)
        if (p.first == key)
        {
            p.second = data;
            return TRUE;
        }
    w->props.emplace_back(key, data);
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name)
{
    WndPtr w = W(hwnd);
    if (!w || !name)
        return nullptr;
    WinGuard g(WinLock());
    std::string key = PropKey(name);
    for (auto& p : w->props)
        if (p.first == key)
            return p.second;
    return nullptr;
}

// Takes the entry out and hands its value back. The handle is just returned, not closed, so what
// it refers to remains the caller's business.
HANDLE RemovePropA(HWND hwnd, LPCSTR name)
{
    WndPtr w = W(hwnd);
    if (!w || !name)
        return nullptr;
    WinGuard g(WinLock());
    std::string key = PropKey(name);
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
        if (it->first == key)
        {
            HANDLE d = it->second;
            w->props.erase(it);
            return d;
        }
    return nullptr;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!W(hwnd))
        return FALSE;
    // Text goes through `WM_SETTEXT`, so controls can react to the change; null is sent as an
    // empty string.
    return SendMessageA(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Terminated before anything else, so the caller has a valid empty string even when the window
    // does not exist.
    buffer[0] = 0;
    if (!W(hwnd))
        return 0;
    return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    if (!W(hwnd))
        return 0;
    return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- the tree ----------------------------------------------------------------------------

BOOL IsWindow(HWND hwnd)
{
    // The local tables know only this process's windows; for a handle of another process the
    // broker is asked for its thread, and 0 means that there is no such window.
    if (IsRemoteWindow(hwnd))
        return BrokerWindowThread(hwnd) != 0;
    return (W(hwnd) || IsDesktop(hwnd)) ? TRUE : FALSE;
}

// True for descendants at any depth, but not for the window itself. Owned windows do not count, as
// only parent links are followed.
BOOL IsChild(HWND parent, HWND hwnd)
{
    WndPtr w = W(hwnd);
    while (w && w->parent)
    {
        if (w->parent == parent)
            return TRUE;
        w = W(w->parent);
    }
    return FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    if (IsDesktop(hwnd))
        return TRUE;
    WinGuard g(WinLock());
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    // A window is visible only if all its ancestors are too: a control with `WS_VISIBLE` in a
    // hidden dialog gives FALSE. One lock spans the walk, so the chain cannot change halfway.
    for (; w; w = W(w->parent))
    {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!w->parent)
            break;
    }
    return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    WndPtr w = W(hwnd);
    // Looks at the window's own bit only; a control in a disabled dialog still counts as enabled.
    // `SetFocus` climbs the parents itself for that reason.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    WndPtr w = W(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    WndPtr w = W(hwnd);
    return w && w->maximized ? TRUE : FALSE;
}

HWND GetWindow(HWND hwnd, UINT command)
{
    WinGuard g(WinLock());
    // The desktop has no record, so its children are taken from the top-level list, front one on
    // top.
    if (IsDesktop(hwnd))
    {
        if (command == GW_CHILD)
            return State().topLevel.empty() ? nullptr : State().topLevel.front();
        return nullptr;
    }
    WndPtr w = W(hwnd);
    if (!w)
    {
        SetLastError(1400);
        return nullptr;
    }
    switch (command)
    {
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front();
    case GW_OWNER:
        return w->owner;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
    {
        auto& list = Siblings(w);
        if (list.empty())
            return nullptr;
        if (command == GW_HWNDFIRST)
            return list.front();
        if (command == GW_HWNDLAST)
            return list.back();
        // Lists run from top to bottom, so "next" is the window below and "previous" the one
        // above; at either end the answer is null.
        auto it = std::find(list.begin(), list.end(), hwnd);
        if (it == list.end())
            return nullptr;
        if (command == GW_HWNDNEXT)
            return it + 1 == list.end() ? nullptr : *(it + 1);
        return it == list.begin() ? nullptr : *(it - 1);
    }
    case GW_ENABLEDPOPUP:
        // The highest visible and enabled window owned by `hwnd`, or null when there is none.
        for (HWND t : State().topLevel)
        {
            WndPtr o = W(t);
            if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                return t;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT command)
{
    return GetWindow(hwnd, command);
}

HWND GetParent(HWND hwnd)
{
    WndPtr w = W(hwnd);
    if (!w)
        return nullptr;
    // The answer depends on the style: a child gives its parent and a popup its owner. An
    // overlapped window gives null even when it has an owner; `GetWindow` with `GW_OWNER` shows
    // that one.
    if (w->style & WS_CHILD)
        return w->parent;
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    WndPtr w = W(hwnd);
    if (!w)
        return nullptr;
    switch (flags)
    {
    case GA_PARENT:
        return w->parent ? w->parent : GetDesktopWindow();
    case GA_ROOT:
        return TopOf(w)->h;
    case GA_ROOTOWNER:
    {
        WndPtr t = TopOf(w);
        // Alternates between the top of the parent chain and that window's owner: for a button in
        // a dialog owned by a main window this gives the main window. A dead owner ends the climb
        // at the last live window.
        while (t->owner)
        {
            WndPtr o = W(t->owner);
            if (!o)
                break;
            t = TopOf(o);
        }
        return t->h;
    }
    default:
        return nullptr;
    }
}

HWND SetParent(HWND child, HWND newParent)
{
    WndPtr w = W(child);
    if (!w)
        return nullptr;
    if (IsDesktop(newParent))
        newParent = nullptr;
    WndPtr np = newParent ? W(newParent) : nullptr;
    // A window must not come under itself or one of its own descendants. That would close the
    // parent chain into a ring, and walks such as `TopOf` would not end.
    if (newParent && (!np || InTree(child, newParent)))
        return nullptr;
    HWND old = w->parent ? w->parent : GetDesktopWindow();
    bool visible = (w->style & WS_VISIBLE) != 0;
    // Hiding at the old place repaints what lay beneath; showing again after the move paints the
    // new place, without activating the window.
    if (visible)
        ShowWindow(child, SW_HIDE);
    {
        WinGuard g(WinLock());
        // The window leaves the old list while `parent` still names it, and only then gets the new
        // parent. Rasters belong to top-level windows, so one that had no parent until now gives
        // its raster up.
        Unlink(w);
        if (w->parent == nullptr)
            DropRaster(w);
        w->parent = newParent;
        if (newParent)
        {
            // The style bits follow the new relation, because `GetParent` and others decide by
            // them. The window becomes the top one among its new siblings.
            w->style |= WS_CHILD;
            w->style &= ~DWORD(WS_POPUP);
            np->children.insert(np->children.begin(), child);
        }
        else
        {
            w->style &= ~DWORD(WS_CHILD);
            Link(w, HWND_TOP);
        }
    }
    if (visible)
        ShowWindow(child, SW_SHOWNA);
    return old;
}

HWND GetDesktopWindow()
{
    return MakeDesktop();
}

HWND GetDlgItem(HWND dialog, int id)
{
    WndPtr w = W(dialog);
    if (!w)
        return nullptr;
    WinGuard g(WinLock());
    // Looks at direct children only, in z-order; if several share an id, the top one is found.
    for (HWND c : w->children)
    {
        WndPtr k = W(c);
        if (k && int(k->id) == id)
            return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    WndPtr w = W(hwnd);
    return w && w->parent ? int(w->id) : 0;
}

BOOL SetWindowContextHelpId(HWND hwnd, DWORD id)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    WinGuard g(WinLock());
    w->helpId = id;
    return TRUE;
}

DWORD GetWindowContextHelpId(HWND hwnd)
{
    WndPtr w = W(hwnd);
    if (!w)
        return 0;
    WinGuard g(WinLock());
    return w->helpId;
}

HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName)
{
    std::vector<HWND> list;
    {
        // Searches a copy of the list, so later changes to the tree do not disturb the loop;
        // windows that vanish meanwhile are skipped by the lookup below.
        WinGuard g(WinLock());
        if (parent && !IsDesktop(parent))
        {
            WndPtr p = W(parent);
            if (!p)
                return nullptr;
            list = p->children;
        }
        else
            list = State().topLevel;
    }
    auto it = list.begin();
    if (after)
    {
        // The search goes on below `after`, so passing each result back in visits all matches. An
        // `after` that is not among these siblings ends the search with null.
        it = std::find(list.begin(), list.end(), after);
        if (it == list.end())
            return nullptr;
        ++it;
    }
    // The name is resolved once and the windows are then compared by class record. A name that no
    // class has cannot match, so the search stops here.
    auto cls = className ? FindClass(className) : nullptr;
    if (className && !cls)
        return nullptr;
    for (; it != list.end(); ++it)
    {
        WndPtr w = W(*it);
        if (!w || (cls && w->cls != cls))
            continue;
        if (windowName)
        {
            WinGuard g(WinLock());
            // Compares the stored title exactly, with case, and sends no `WM_GETTEXT`, so no
            // window procedure runs during a search.
            if (w->text != windowName)
                continue;
        }
        return *it;
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

namespace
{
// Visits each child and then that child's own tree before the next sibling. The callback runs
// without the lock and may destroy windows, so every handle is checked again just before its turn.
// A false return stops the whole walk, not just one branch.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> kids;
    {
        WinGuard g(WinLock());
        WndPtr p = W(parent);
        if (!p)
            return true;
        kids = p->children;
    }
    for (HWND k : kids)
    {
        if (!W(k))
            continue;
        if (!proc(k, lParam))
            return false;
        if (!EnumTree(k, proc, lParam))
            return false;
    }
    return true;
}
} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    if (!parent || IsDesktop(parent))
        return EnumWindows(proc, lParam);
    // The result of the walk is dropped: the answer is TRUE even when the callback stopped it
    // early.
    EnumTree(parent, proc, lParam);
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> list;
    {
        WinGuard g(WinLock());
        list = State().topLevel;
    }
    // The callback works on a copy of the list taken under the lock, so it may create, destroy or
    // reorder windows.
    for (HWND h : list)
        if (W(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> list;
    {
        WinGuard g(WinLock());
        for (HWND h : State().topLevel)
        {
            WndPtr w = W(h);
            if (w && w->thread == threadId)
                list.push_back(h);
        }
    }
    for (HWND h : list)
        if (W(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    if (IsRemoteWindow(hwnd))
    {
        const DWORD thread = BrokerWindowThread(hwnd);
        // The process id is always written when asked for, with 0 for a handle that names no
        // window.
        if (processId)
            *processId = thread ? WindowProcess(hwnd) : 0;
        return thread;
    }
    WndPtr w = W(hwnd);
    if (processId)
        *processId = w ? GetCurrentProcessId() : 0;
    return w ? w->thread : 0;
}

// ---- show, enable, focus, capture, activation -------------------------------------------

BOOL ShowWindow(HWND hwnd, int command)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    // Remembered for the return value, which tells whether the window was visible before the call,
    // not whether the call succeeded.
    bool was = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    bool activate =
        !w->parent && (command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                       command == SW_SHOWMAXIMIZED || command == SW_SHOWDEFAULT);
    if (command == SW_SHOWMAXIMIZED && !w->maximized)
    {
        // The present rectangle is saved before the window grows, so that restoring can bring it
        // back. The maximised place comes from `QueryMinMaxInfo`, where the window itself may
        // limit it.
        w->normal = w->rect;
        w->maximized = true;
        w->minimized = false;
        MINMAXINFO mmi = QueryMinMaxInfo(hwnd);
        RECT r{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
               mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    else if (command == SW_RESTORE && w->minimized && w->maximized)
        w->minimized = false; // back to maximised
    else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && (w->maximized || w->minimized))
    {
        // Minimising below only sets a flag and leaves `rect` alone. So restoring a minimised
        // window usually finds `rect` equal to `normal` and moves nothing, while a maximised one
        // returns to its saved place.
        w->maximized = w->minimized = false;
        if (!EqualRect(&w->rect, &w->normal))
            SetWindowPos(hwnd, nullptr, w->normal.left, w->normal.top, Width(w->normal),
                         Height(w->normal), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
    {
        // Skipped for a maximised window, whose `normal` already holds the place from before;
        // overwriting it would lose the size to restore to.
        if (!w->minimized && !w->maximized)
            w->normal = w->rect;
        w->minimized = true;
        activate = false;
    }
    // Only a real change of visibility goes through `SetWindowPos`; showing a window that is
    // already visible sends no second `WM_SHOWWINDOW`.
    if (show != was)
    {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE |
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Handlers may have destroyed the window by now, and activation works only for windows of the
    // calling thread.
    if (show && activate && W(hwnd) && w->thread == GetCurrentThreadId())
        SetActiveWindow(hwnd);
    PresenterNotify();
    return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled)
    {
        {
            WinGuard g(WinLock());
            w->style &= ~DWORD(WS_DISABLED);
        }
        SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
    }
    else if (!enable && !wasDisabled)
    {
        // Sent while the window is still enabled, so that it can end a drag, a menu or another
        // mode before it stops getting input.
        SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
        {
            WinGuard g(WinLock());
            w->style |= WS_DISABLED;
        }
        UiThread& ui = Ui(w->thread);
        // A disabled window must not keep keyboard or mouse, nor may its descendants. `SetFocus`
        // and `ReleaseCapture` act on the calling thread's state, hence the comparison of threads.
        if (ui.focus && InTree(hwnd, ui.focus) && w->thread == GetCurrentThreadId())
            SetFocus(nullptr);
        if (ui.capture && InTree(hwnd, ui.capture) && w->thread == GetCurrentThreadId())
            ReleaseCapture();
        SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
    }
    // Reports the earlier state: TRUE if the window was disabled before the call.
    return wasDisabled ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd)
{
    UiThread& ui = Ui();
    HWND old = ui.focus;
    if (hwnd)
    {
        WndPtr w = W(hwnd);
        if (!w || w->thread != GetCurrentThreadId())
            return nullptr;
        // A disabled window or one under a disabled or hidden parent is refused.
        for (WndPtr c = w; c; c = W(c->parent))
        {
            if (c->style & WS_DISABLED)
                return nullptr;
            if (!c->parent)
                break;
        }
        if (hwnd == old)
            return old;
        WndPtr top = TopOf(w);
        // Focus lives in the active window, so the target's top-level window is activated first.
        // Its `WM_ACTIVATE` handler may set the focus itself: if it chose this very window the
        // work is done, otherwise `old` is read again.
        if (top->h != ui.active)
        {
            SetActiveWindow(top->h);
            if (ui.focus == hwnd)
                return old;
            old = ui.focus;
        }
        if (!W(hwnd))
            return nullptr;
    }
    else if (!old)
        return nullptr;
    // Hooks are asked before anything changes; a refusal leaves the focus where it was.
    if (CbtRefuses(HCBT_SETFOCUS, WPARAM(hwnd), LPARAM(old)))
        return nullptr;
    // Stored before the messages go out, so `GetFocus` inside the `WM_KILLFOCUS` handler already
    // names the new window.
    ui.focus = hwnd;
    if (old && W(old))
        SendMessageA(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    // The handler of the losing window may have moved the focus elsewhere or destroyed the new
    // window. `WM_SETFOCUS` goes out only if the focus is still where this call put it.
    if (hwnd && ui.focus == hwnd && W(hwnd))
        SendMessageA(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

HWND GetFocus()
{
    return Ui().focus;
}

HWND SetCapture(HWND hwnd)
{
    UiThread& ui = Ui();
    HWND old = ui.capture;
    // A null or dead handle leaves the capture as it is; `ReleaseCapture` is the way to give it
    // up.
    if (!W(hwnd))
        return old;
    ui.capture = hwnd;
    // The loser learns who took over through lParam. Setting the capture again to the same window
    // sends nothing.
    if (old && old != hwnd && W(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    UiThread& ui = Ui();
    HWND old = ui.capture;
    // Cleared before the message, so a handler calling `ReleaseCapture` again finds nothing to
    // release and the two do not call each other endlessly.
    ui.capture = nullptr;
    if (old && W(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return Ui().capture;
}

BOOL DragDetect(HWND hwnd, POINT point)
{
    if (!W(hwnd))
        return FALSE;
    // Capture makes mouse moves arrive even when the pointer leaves the window during the test.
    // The function runs its own message loop until the question is settled.
    SetCapture(hwnd);
    BOOL drag = FALSE;
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0))
    {
        if (m.message == WM_MOUSEMOVE)
        {
            POINT at{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            ClientToScreen(m.hwnd, &at);
            // The distance has to exceed the limit on one axis. With a limit of 4 and a press at x
            // = 100, a move to 104 is no drag yet and 105 is one. Both points are compared in
            // screen coordinates.
            if (std::abs(at.x - point.x) > GetSystemMetrics(SM_CXDRAG) ||
                std::abs(at.y - point.y) > GetSystemMetrics(SM_CYDRAG))
            {
                drag = TRUE;
                break;
            }
            continue;
        }
        if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_KEYDOWN)
        {
            // The release or key ends the test, but it is still input for the window. It is posted
            // again so the caller's loop sees it.
            PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // `GetMessageA` took the quit message out of the queue; posting it again lets the outer loop
    // end too.
    if (m.message == WM_QUIT)
        PostQuitMessage(int(m.wParam));
    // A handler run by the loop may have passed the capture on, and then it is not this function's
    // to release.
    if (GetCapture() == hwnd)
        ReleaseCapture();
    return drag;
}

namespace
{
/// Brings a top-level window and the windows it owns to the top.
void RaiseWithOwned(const WndPtr& w)
{
    WinGuard g(WinLock());
    Link(w, HWND_TOP);
    std::vector<HWND> owned;
    for (HWND t : State().topLevel)
    {
        WndPtr o = W(t);
        if (o && o->owner == w->h)
            owned.push_back(t);
    }
    // Owned windows are raised from the lowest to the highest, which keeps their order: with P
    // above Q, both owned by `w`, Q is raised first, then P, giving P, Q, `w`.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (WndPtr o = W(*it))
            Link(o, HWND_TOP);
    PresenterNotify();
}
} // namespace

HWND SetActiveWindow(HWND hwnd)
{
    UiThread& ui = Ui();
    HWND old = ui.active;
    WndPtr w = hwnd ? W(hwnd) : nullptr;
    if (hwnd && (!w || w->thread != GetCurrentThreadId()))
        return nullptr;
    // A child stands for its top-level window, since only those can be active.
    if (w)
        w = TopOf(w);
    HWND target = w ? w->h : nullptr;
    // The window is already active in this thread, so no messages are sent. The foreground is set
    // all the same, as another thread's window may have taken it.
    if (target == old)
    {
        if (w)
        {
            WinGuard g(WinLock());
            State().foreground = target;
        }
        return old;
    }
    if (target)
    {
        CBTACTIVATESTRUCT cbt{FALSE, old};
        if (CbtRefuses(HCBT_ACTIVATE, WPARAM(target), LPARAM(&cbt)))
            return nullptr;
    }
    if (old && W(old))
    {
        // The old window is told first, while `ui.active` still names it. Its caption is redrawn
        // as inactive through `WM_NCACTIVATE` before `WM_ACTIVATE` reaches its handler.
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), LPARAM(target));
    }
    ui.active = target;
    {
        WinGuard g(WinLock());
        // The foreground follows an activation. When activation is only given up, it is cleared
        // just if it belonged to the old window, so another thread's foreground window stays.
        if (target)
            State().foreground = target;
        else if (State().foreground == old)
            State().foreground = nullptr;
    }
    if (w)
    {
        // The window rises together with those it owns, and its frame is marked for repainting
        // because the caption changes its look.
        RaiseWithOwned(w);
        InvalidateWindow(w, nullptr, false, true, false);
        SendMessageA(target, WM_NCACTIVATE, TRUE, 0);
        // The `WM_NCACTIVATE` handler may have destroyed the window or activated another, so both
        // are checked before `WM_ACTIVATE`.
        if (W(target) && ui.active == target)
            SendMessageA(target, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(target)), LPARAM(old));
    }
    else if (ui.focus)
        SetFocus(nullptr);
    return old;
}

HWND GetActiveWindow()
{
    return Ui().active;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    // Activation is per thread, so a window of another thread only becomes the foreground window;
    // its own thread's active window is unchanged.
    if (w->thread == GetCurrentThreadId())
        SetActiveWindow(hwnd);
    WinGuard g(WinLock());
    State().foreground = TopOf(w)->h;
    return TRUE;
}

HWND GetForegroundWindow()
{
    WinGuard g(WinLock());
    return State().foreground;
}

BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- geometry -----------------------------------------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    WINDOWPOS pos{};
    RECT old;
    {
        WinGuard g(WinLock());
        old = w->rect;
    }
    pos.hwnd = hwnd;
    pos.hwndInsertAfter = insertAfter;
    // Sides that the flags leave alone are filled from the current rectangle, so a
    // `WM_WINDOWPOSCHANGING` handler sees real numbers rather than the caller's unused arguments.
    pos.x = (flags & SWP_NOMOVE) ? old.left : x;
    pos.y = (flags & SWP_NOMOVE) ? old.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? Width(old) : std::max(0, cx);
    pos.cy = (flags & SWP_NOSIZE) ? Height(old) : std::max(0, cy);
    pos.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING) && (flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER)) !=
                                             (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER))
    {
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
        // The window may keep its place, size or rank in the z-order.
        const UINT kept = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
        // From the handler's flags only these three are taken; showing, hiding and frame changes
        // stay as the caller asked. If the handler adds `SWP_NOSIZE` to a resize, the size is put
        // back to the old one below.
        flags = (flags & ~kept) | (pos.flags & kept);
        insertAfter = pos.hwndInsertAfter;
        if (flags & SWP_NOMOVE)
            pos.x = old.left, pos.y = old.top;
        if (flags & SWP_NOSIZE)
            pos.cx = Width(old), pos.cy = Height(old);
    }
    // The handler may have destroyed the window; the record would still be writable but would no
    // longer belong to the tree.
    if (!W(hwnd))
        return FALSE;
    RECT now{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = Width(now) != Width(old) || Height(now) != Height(old);
    // Taken before any style bit changes, since it is compared with `visible` further down to see
    // a window appear or vanish.
    bool wasVisible = IsWindowVisible(hwnd) != 0;
    bool zChanged = false;
    if (!(flags & SWP_NOZORDER))
    {
        WinGuard g(WinLock());
        // The topmost bit must be right before the window is linked, because `Link` reads it to
        // find the place below the topmost windows.
        if (insertAfter == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            w->exStyle &= ~DWORD(WS_EX_TOPMOST);
        auto& list = Siblings(w);
        // The order is compared before and after: raising a window that is already on top changes
        // nothing and so causes no repaint of a child and no message.
        std::vector<HWND> before = list;
        if (!w->parent && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST))
            RaiseWithOwned(w);
        else
            Link(w, insertAfter);
        zChanged = before != list;
    }
    if (moved || sized)
    {
        WinGuard g(WinLock());
        w->rect = now;
    }
    RECT oldClient;
    {
        WinGuard g(WinLock());
        // Saved before `RecalcClient` overwrites it. A frame change can alter the client area
        // while the outer size stays the same, and only this comparison shows it.
        oldClient = w->client;
    }
    if (sized || (flags & SWP_FRAMECHANGED))
        RecalcClient(w);
    // A new frame that changes the client area's size sizes it (WM_SIZE).
    bool clientSized;
    {
        WinGuard g(WinLock());
        clientSized =
            Width(w->client) != Width(oldClient) || Height(w->client) != Height(oldClient);
    }
    if (flags & SWP_SHOWWINDOW)
    {
        // `WM_SHOWWINDOW` goes out before the bit changes, so the handler still sees the old
        // visibility. Nothing is sent when the window already has the state asked for.
        if (!(w->style & WS_VISIBLE))
        {
            SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
            WinGuard g(WinLock());
            w->style |= WS_VISIBLE;
        }
    }
    else if (flags & SWP_HIDEWINDOW)
    {
        if (w->style & WS_VISIBLE)
        {
            SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
            WinGuard g(WinLock());
            w->style &= ~DWORD(WS_VISIBLE);
        }
    }
    bool visible = IsWindowVisible(hwnd) != 0;
    // A top-level window draws into its own raster, which must fit its size. A child has none:
    // when it moves, the parent has to repaint the place it left.
    if (!w->parent)
    {
        // A hidden window gets its raster when it is first drawn or shown.
        if ((sized && (visible || w->raster)) || (visible && !w->raster))
            EnsureRaster(w);
        if (visible && (sized || !wasVisible || (flags & SWP_FRAMECHANGED)))
            InvalidateWindow(w, nullptr, true, true, true);
        if (visible && !wasVisible)
            MrvStartPresenter();
    }
    else
    {
        // The old rectangle is used here, because the parent must redraw the area the child has
        // just uncovered; the new one is handled below.
        if (wasVisible && (moved || sized || !visible || zChanged))
            InvalidateParentArea(w, old);
        if (visible && (moved || sized || !wasVisible || zChanged || (flags & SWP_FRAMECHANGED)))
        {
            InvalidateWindow(w, nullptr, true, true, true);
            InvalidateParentArea(w, now);
        }
    }
    PresenterNotify();
    // `SWP_NOSIZE` and `SWP_NOMOVE` are rebuilt from what really happened, since the default
    // handling derives `WM_SIZE` and `WM_MOVE` from them. With `SWP_NOSIZE | SWP_FRAMECHANGED` and
    // a client width going from 200 to 180, the bit is cleared and the window learns its new size.
    if (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) ||
        zChanged)
        SendPosChanged(w, (flags & ~UINT(SWP_NOSIZE)) | (moved ? 0 : SWP_NOMOVE) |
                              (sized || clientSized ? 0 : SWP_NOSIZE));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!rect)
        return FALSE;
    // The desktop has no record; its rectangle is the size of the virtual screen, starting at (0,
    // 0).
    if (IsDesktop(hwnd))
    {
        SIZE s = MrvScreenSize();
        *rect = RECT{0, 0, s.cx, s.cy};
        return TRUE;
    }
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    *rect = ScreenWindowRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!rect)
        return FALSE;
    if (IsDesktop(hwnd))
        return GetWindowRect(hwnd, rect);
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    // The client rectangle starts at (0, 0) by definition, so right and bottom are the width and
    // height.
    WinGuard g(WinLock());
    *rect = RECT{0, 0, Width(w->client), Height(w->client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    if (!point)
        return FALSE;
    // The desktop's client area starts at the screen's origin, so its points need no change.
    if (IsDesktop(hwnd))
        return TRUE;
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    POINT o = ClientOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    if (!point)
        return FALSE;
    if (IsDesktop(hwnd))
        return TRUE;
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    POINT o = ClientOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    if (from && !IsDesktop(from))
    {
        WndPtr w = W(from);
        if (!w)
            return 0;
        a = ClientOrigin(w);
    }
    if (to && !IsDesktop(to))
    {
        WndPtr w = W(to);
        if (!w)
            return 0;
        b = ClientOrigin(w);
    }
    // Null or the desktop means screen coordinates, with origin (0, 0). From a client corner at
    // (100, 50) to one at (30, 20) the shift is (70, 30), so the point (5, 5) becomes (75, 35).
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i)
        points[i].x += dx, points[i].y += dy;
    // The shift is packed as two 16-bit halves, horizontal in the low one. A negative shift must
    // be read back as a signed 16-bit number: -70 is stored as 0xFFBA.
    return MAKELONG(WORD(dx), WORD(dy));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    WndPtr w = W(hwnd);
    if (!w || !placement)
        return FALSE;
    WinGuard g(WinLock());
    // Both flags set at once means minimised from the maximised state, so that restoring leads
    // back to maximised.
    placement->flags = w->minimized && w->maximized ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = w->minimized              ? SW_SHOWMINIMIZED
                         : w->maximized            ? SW_SHOWMAXIMIZED
                         : (w->style & WS_VISIBLE) ? SW_SHOWNORMAL
                                                   : SW_HIDE;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // While the window is maximised or minimised the saved rectangle is reported, not the present
    // one, so stored placements keep the normal size.
    placement->rcNormalPosition = (w->maximized || w->minimized) ? w->normal : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    WndPtr w = W(hwnd);
    if (!w || !placement)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // A maximised or minimised window stays where it is; the new rectangle only takes effect when
    // it is restored.
    if (w->maximized || w->minimized)
        w->normal = r;
    else
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    UINT show = placement->showCmd;
    bool minimize = show == SW_SHOWMINIMIZED || show == SW_MINIMIZE || show == SW_SHOWMINNOACTIVE;
    if (minimize && (placement->flags & WPF_RESTORETOMAXIMIZED))
    {
        // Minimised from the maximised place: restoring maximises it.
        if (!w->maximized)
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        // `ShowWindow` has just saved the present rectangle as the normal one, so the requested
        // one must be stored after it. The final call then minimises, leaving both flags set.
        w->normal = r;
    }
    else if (minimize && w->maximized && !w->minimized)
    {
        // Minimised from the normal place.
        w->maximized = false;
        // With the maximised flag off, the window moves to its normal place before it is
        // minimised, and restoring finds it there.
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd, int(show));
    return TRUE;
}

// ---- messages ------------------------------------------------------------------------------

/// SendMessageA's broadcast waits this long for each window.
constexpr DWORD kBroadcastTimeout = 5000;

void mrv::LocalBroadcast(UINT message, WPARAM wParam, LPARAM lParam, bool post, UINT flags,
                         DWORD timeout)
{
    // Sends to a copy of the list, because handlers may change the tree. The timeout applies to
    // each window separately, so several windows that do not answer add up their waits.
    std::vector<HWND> list;
    {
        WinGuard g(WinLock());
        list = State().topLevel;
    }
    for (HWND h : list)
        if (post)
            PostMessageA(h, message, wParam, lParam);
        else
            SendMessageTimeoutA(h, message, wParam, lParam, flags, timeout, nullptr);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Routes by the kind of handle: broadcast, window of another process, window of this thread,
    // window of another thread. Broadcasts wait a limited time per window and answer 0; sends to
    // one window have no time limit.
    if (hwnd == HWND_BROADCAST)
    {
        LocalBroadcast(message, wParam, lParam, false, SMTO_NORMAL, kBroadcastTimeout);
        BrokerBroadcast(message, wParam, lParam, false, SMTO_NORMAL, kBroadcastTimeout);
        return 0;
    }
    if (IsRemoteWindow(hwnd))
    {
        LRESULT r = 0;
        BrokerSend(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, &r);
        return r;
    }
    WndPtr w = W(hwnd);
    if (!w)
    {
        SetLastError(1400);
        return 0;
    }
    // A window of the calling thread is called directly, without the queue, so the message
    // overtakes those already posted.
    if (w->thread == GetCurrentThreadId())
        return CallProc(hwnd, message, wParam, lParam);
    LRESULT r = 0;
    MrvSendMessageToThread(w->thread, SentDispatch, hwnd, message, wParam, lParam, SMTO_NORMAL,
                           INFINITE, &r);
    return r;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, PDWORD_PTR result)
{
    // Cleared first, so the caller does not read a stale value after a failure. The return value
    // tells of delivery, `result` holds the window's answer.
    if (result)
        *result = 0;
    if (hwnd == HWND_BROADCAST)
    {
        LocalBroadcast(message, wParam, lParam, false, flags, timeout);
        BrokerBroadcast(message, wParam, lParam, false, flags, timeout);
        return 1;
    }
    if (IsRemoteWindow(hwnd))
    {
        LRESULT r = 0;
        if (!BrokerSend(hwnd, message, wParam, lParam, flags, timeout, &r))
            return 0;
        if (result)
            *result = DWORD_PTR(r);
        return 1;
    }
    WndPtr w = W(hwnd);
    if (!w)
    {
        SetLastError(1400);
        return 0;
    }
    // A direct call cannot be cut short, so neither the timeout nor the flags matter for the
    // thread's own windows.
    if (w->thread == GetCurrentThreadId())
    {
        LRESULT r = CallProc(hwnd, message, wParam, lParam);
        if (result)
            *result = DWORD_PTR(r);
        return 1;
    }
    if ((flags & SMTO_ABORTIFHUNG) && MrvIsThreadHung(w->thread))
    {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    LRESULT r = 0;
    // With `SMTO_NOTIMEOUTIFNOTHUNG` the limit is lifted for a thread that responds at this
    // moment. The check is made once, before the send.
    DWORD limit = (flags & SMTO_NOTIMEOUTIFNOTHUNG) && !MrvIsThreadHung(w->thread) ? INFINITE
                                                                                   : DWORD(timeout);
    if (!MrvSendMessageToThread(w->thread, SentDispatch, hwnd, message, wParam, lParam,
                                flags & SMTO_BLOCK, limit, &r))
        return 0;
    if (result)
        *result = DWORD_PTR(r);
    return 1;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WndPtr w = W(hwnd);
    if (!w)
        return FALSE;
    if (w->thread == GetCurrentThreadId())
    {
        CallProc(hwnd, message, wParam, lParam);
        return TRUE;
    }
    // The send to another thread has a wait of 0 and no place for a result. The last error is put
    // back afterwards, so the attempt leaves no trace for the caller.
    DWORD saved = GetLastError();
    MrvSendMessageToThread(w->thread, SentDispatch, hwnd, message, wParam, lParam, SMTO_BLOCK, 0,
                           nullptr);
    SetLastError(saved);
    return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a window the message goes to the calling thread's own queue, to be picked up by its
    // message loop.
    if (!hwnd)
        return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
    if (hwnd == HWND_BROADCAST)
    {
        LocalBroadcast(message, wParam, lParam, true, 0, 0);
        BrokerBroadcast(message, wParam, lParam, true, 0, 0);
        return TRUE;
    }
    if (IsRemoteWindow(hwnd))
        return BrokerPost(hwnd, message, wParam, lParam) ? TRUE : FALSE;
    WndPtr w = W(hwnd);
    if (!w)
    {
        SetLastError(1400);
        return FALSE;
    }
    return MrvPostMessageToThread(w->thread, hwnd, message, wParam, lParam);
}

UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    WinGuard g(WinLock());
    auto& names = RegisteredNames();
    // Names are matched without regard to case, and an id once given is returned from the map from
    // then on.
    std::string key = Lower(name);
    auto it = names.find(key);
    if (it != names.end())
        return it->second;
    // The same id in every process of the session.
    UINT id = WindowSessionFolder().empty() ? 0xC000 + UINT(names.size()) : BrokerMessageId(key);
    // Ids must fit in 16 bits. Without a session folder the first name gets 0xC000, the second
    // 0xC001, up to 0xFFFF. A failure is not stored, so a later call tries again.
    if (id == 0 || id > 0xFFFF)
        return 0;
    names[key] = id;
    return id;
}

UINT RegisterClipboardFormatA(LPCSTR name)
{
    // Clipboard formats and window messages share one table, so the same name gives the same id in
    // both.
    return RegisterWindowMessageA(name);
}

// ---- rectangles -------------------------------------------------------------------------------

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom)
{
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r)
{
    return SetRect(r, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dest, const RECT* source)
{
    if (!dest || !source)
        return FALSE;
    *dest = *source;
    return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    // Each side moves by the full amount, so the width grows by twice `dx`. Negative values
    // shrink: (10, 10)-(20, 20) by -3 gives (13, 13)-(17, 17).
    r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r)
{
    // Null, zero size and reversed sides all count as empty.
    return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    // Computed in a local first, so `dest` may be one of the sources. Rectangles that only touch,
    // such as 0 to 10 and 10 to 20, share no pixel and give an empty result.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r))
    {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing, wherever it lies; otherwise one at (0, 0) would stretch
    // every union to the origin.
    if (IsRectEmpty(a))
        *dest = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    else if (IsRectEmpty(b))
        *dest = *a;
    else
        *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                     std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(dest);
}

BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    // The result must be a single rectangle, so something is cut off only where the overlap spans
    // the full height or width and reaches an edge. (0, 0)-(100, 50) minus (60, 0)-(200, 50)
    // leaves (0, 0)-(60, 50); a hole in the middle leaves `a` whole.
    if (IntersectRect(&i, a, b))
    {
        if (i.top == r.top && i.bottom == r.bottom)
        {
            // If `b` covers all of `a`, this moves the left side onto the right one. The width
            // becomes 0 and the function returns FALSE.
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        }
        else if (i.left == r.left && i.right == r.right)
        {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dest = r;
    return !IsRectEmpty(&r);
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* r, POINT p)
{
    // Left and top belong to the rectangle, right and bottom do not, so a point on the border of
    // two adjacent rectangles lies in just one.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product is formed in 64 bits, so it cannot overflow before the division brings it back
    // into range.
    long long v = (long long)number * numerator;
    long long half = (denominator > 0 ? denominator : -denominator) / 2;
    // Half the divisor is added away from zero, so that the truncating division rounds to the
    // nearest value. For 7 * 3 / 2, (21 + 1) / 2 gives 11; for -7 it is (-21 - 1) / 2, or -11.
    long long r = ((v >= 0) == (denominator > 0)) ? (v + (v >= 0 ? half : -half)) / denominator
                                                  : (v + (v >= 0 ? half : -half)) / denominator;
    // A result outside the range of `int` answers -1, as does division by zero. A true result of
    // -1 looks the same to the caller.
    if (r > 0x7FFFFFFF || r < -0x7FFFFFFFLL - 1)
        return -1;
    return int(r);
}
