// The window object: the thread's maps from handles to objects, the window
// procedure that runs messages through the message maps, creation,
// subclassing, message processing and modal loops. Its operations, base
// handlers, the thunks of cracked messages, menus and command update live
// beside it (afxwndops, afxwndhandlers, afxthunks, afxmenu, afxcmdui).
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxwnd.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// Binds window handles to CWnd objects and turns raw window messages into calls on them. The
// object waiting in the thread's creating slot is attached at WM_NCCREATE, by the hook or by
// AfxWndProc. From then on AfxWndProc finds it in the permanent map and AfxCallWndProc records the
// message in lastSent and runs WindowProc, which falls back to the replaced procedure when no
// handler takes the message. Controls get the first chance at their own commands and
// notifications. Maps, lastSent and lockout are per thread, so an object is found only on the
// thread that attached it.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

// ---- per-thread state -----------------------------------------------------------------------

namespace
{
// The permanent map does not own its objects, while the temporary map deletes the wrappers it
// holds. Temporary wrappers are keyed by handle and runtime class, so one handle can have wrappers
// of several classes at once.
struct ThreadWindows
{
    std::unordered_map<HWND, CWnd*> permanent;
    std::map<std::pair<HWND, CRuntimeClass*>, CWnd*> temporary;
    // The message now being handled. Default() and ReflectLastMsg read it instead of taking
    // parameters, so it must match the innermost running handler.
    MSG lastSent{};
    // The object whose window is about to be made. It is taken out at the first WM_NCCREATE, which
    // is also how AfxWindowCreation learns that the attachment took place.
    CWnd* creating = nullptr;
    HHOOK hook = nullptr;
    HWND lockout = nullptr;

    ~ThreadWindows();
};

thread_local ThreadWindows tWindows;
// Set once the thread's maps are gone (objects destroyed after that, at
// exit, find nothing).
thread_local bool tWindowsGone = false;

ThreadWindows::~ThreadWindows()
{
    // Raised before the wrappers are deleted, so a lookup made from a destructor returns null and
    // does not reach into a map that is being torn down.
    tWindowsGone = true;
    for (auto& [key, wnd] : temporary)
    {
        // With the handle cleared, ~CWnd skips both DestroyWindow and Detach, so deleting a
        // wrapper leaves the real window alone.
        wnd->m_hWnd = nullptr;
        delete wnd;
    }
}

// Lets OnCommand ask whether a command is enabled. It starts enabled, so a command without an
// update handler passes, and the empty overrides let handlers set checks or text although no menu
// item is behind the object.
class CTestCmdUI : public CCmdUI
{
public:
    void Enable(BOOL on) override
    {
        m_bEnabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCSTR) override {}
    BOOL m_bEnabled = TRUE;
};

/// Attaches a new window to the object that is creating it and runs its
/// messages through the framework from now on.
void AttachNewWindow(CWnd* wnd, HWND hwnd)
{
    wnd->Attach(hwnd);
    wnd->PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window of a framework class already had AfxWndProc. Keeping that as m_pfnSuper would send
    // DefWindowProc back into AfxWndProc without end, so the system default takes its place.
    wnd->m_pfnSuper = old == &AfxWndProc ? &::DefWindowProcA : old;
}

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    ThreadWindows& t = tWindows;
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    // This hook type sees a message before the window procedure does, so a window of a foreign
    // class, such as a system control, is attached before its own procedure handles WM_NCCREATE.
    if (code == HC_ACTION && t.creating && cwp && cwp->message == WM_NCCREATE &&
        !CWnd::FromHandlePermanent(cwp->hwnd))
    {
        CWnd* wnd = t.creating;
        // Emptied before attaching, because PreSubclassWindow may create windows of its own, and
        // their WM_NCCREATE must not find this object again.
        t.creating = nullptr;
        AttachNewWindow(wnd, cwp->hwnd);
    }
    return CallNextHookEx(t.hook, code, wParam, lParam);
}
} // namespace

// Holds wnd in the creating slot for as long as this object lives. The earlier slot value and hook
// are saved and put back by the destructor, so nested creations must unwind in reverse order, on
// the thread that creates the window.
AfxWindowCreation::AfxWindowCreation(CWnd* wnd) : previous(tWindows.creating), hook(nullptr)
{
    tWindows.creating = wnd;
    // One hook serves nested creations (a window made in another's
    // WM_CREATE): a second one would chain to itself.
    savedHook = tWindows.hook;
    if (!savedHook)
        hook = SetWindowsHookExA(WH_CALLWNDPROC, &CreationHook, nullptr, GetCurrentThreadId());
    if (hook)
        tWindows.hook = hook;
}

bool AfxWindowCreation::Attached(CWnd* wnd) const
{
    // A slot that still holds wnd means that no WM_NCCREATE claimed it. Ask before the destructor
    // runs, since that restores the previous slot value.
    return tWindows.creating != wnd;
}

AfxWindowCreation::~AfxWindowCreation()
{
    if (hook)
        UnhookWindowsHookEx(hook);
    tWindows.hook = savedHook;
    tWindows.creating = previous;
}

// Control commands and notifications arriving at this window are swallowed until the lockout
// changes. The former window is returned so that a caller can put it back.
HWND AfxSetNotifyLockout(HWND hwnd)
{
    HWND old = tWindows.lockout;
    tWindows.lockout = hwnd;
    return old;
}

// ---- window procedure -----------------------------------------------------------------------

LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadWindows& t = tWindows;
    // Sent messages nest. Without saving and restoring, a handler that calls SendMessage and then
    // Default() would forward the inner message instead of its own.
    MSG saved = t.lastSent;
    t.lastSent.hwnd = hwnd;
    t.lastSent.message = message;
    t.lastSent.wParam = wParam;
    t.lastSent.lParam = lParam;
    LRESULT result = 0;
    try
    {
        result = wnd->WindowProc(message, wParam, lParam);
    }
    catch (CException* e)
    {
        CWinThread* thread = AfxGetThread();
        MSG msg = t.lastSent;
        if (thread)
            result = thread->ProcessWndProcException(e, &msg);
        else
        {
            if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
                e->ReportError(MB_ICONEXCLAMATION, AFX_IDP_INTERNAL_FAILURE);
            // For WM_CREATE, -1 makes the window creation fail; other messages just answer 0.
            result = message == WM_CREATE ? -1 : 0;
        }
        e->Delete();
    }
    catch (...)
    {
        // Exceptions that are not a CException* travel on to the caller, but the outer message is
        // restored first.
        t.lastSent = saved;
        throw;
    }
    t.lastSent = saved;
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
    {
        // A window of a framework class made without a CWnd, or one whose
        // object has already let go.
        ThreadWindows& t = tWindows;
        // Second place to attach, for a window the hook has not claimed. Messages sent ahead of
        // WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and get the default handling.
        if (t.creating && message == WM_NCCREATE)
        {
            wnd = t.creating;
            t.creating = nullptr;
            AttachNewWindow(wnd, hwnd);
        }
        else
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return AfxCallWndProc(wnd, hwnd, message, wParam, lParam);
}

// The class name is built from the four arguments, so equal arguments share one class: CS_DBLCLKS,
// 0x8, gives a name starting with "Afx:8:". The returned pointer stays valid, because the map is
// never freed and its strings do not move when others are added.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::string>* names =
        new std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::string>;
    static CCriticalSection* lock = new CCriticalSection;
    CSingleLock guard(lock, TRUE);
    auto key = std::make_tuple(classStyle, cursor, background, icon);
    auto it = names->find(key);
    if (it != names->end())
        return it->second.c_str();
    char name[96];
    snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
             static_cast<void*>(background), static_cast<void*>(icon));
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    WNDCLASSA existing{};
    if (!GetClassInfoA(wc.hInstance, name, &existing))
        RegisterClassA(&wc);
    std::string& stored = (*names)[key];
    stored = name;
    return stored.c_str();
}

namespace
{
LPCSTR DefaultWindowClass()
{
    // Registered once, on first use. The class has no background brush, so default erasing paints
    // nothing and the window must paint its own background.
    static LPCSTR name =
        AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
    return name;
}
} // namespace

void AfxSetWindowText(HWND hwnd, LPCSTR text)
{
    if (!hwnd)
        return;
    if (!text)
        text = "";
    // Unchanged text is not set again, which avoids a needless WM_SETTEXT and repaint. The text is
    // fetched only when the lengths agree: "OK" to "Cancel" is set at once, while "OK" to "No" is
    // compared first.
    int n = GetWindowTextLengthA(hwnd);
    size_t want = strlen(text);
    if (n >= 0 && size_t(n) == want)
    {
        CString now;
        ::GetWindowTextA(hwnd, now.GetBuffer(n), n + 1);
        now.ReleaseBuffer();
        if (now == text)
            return;
    }
    ::SetWindowTextA(hwnd, text);
}

HWND AfxGetParentOwner(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)
        return ::GetParent(hwnd);
    return ::GetWindow(hwnd, GW_OWNER);
}

// ---- objects and handles ----------------------------------------------------------------------

CWnd::CWnd() : m_hWnd(nullptr), m_nFlags(0), m_pfnSuper(nullptr), m_nModalResult(0) {}

CWnd::CWnd(HWND hwnd) : m_hWnd(hwnd), m_nFlags(0), m_pfnSuper(nullptr), m_nModalResult(0) {}

CWnd::~CWnd()
{
    // Only the object in the permanent map destroys the window; a temporary wrapper just lets go.
    // Derived parts are already gone here, so virtual calls reach CWnd's versions. A class that
    // needs its own handlers during destruction must destroy the window in its own destructor.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    if (m_hWnd)
        Detach();
}

HWND CWnd::GetSafeHwnd() const
{
    const CWnd* self = this;
    return self ? m_hWnd : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd || tWindowsGone)
        return nullptr;
    auto& map = tWindows.permanent;
    auto it = map.find(hwnd);
    return it == map.end() ? nullptr : it->second;
}

// Makes the wrapper on the first request and returns the same one afterwards. The map owns it
// until DeleteTempMap or the end of the thread, so callers must neither delete the pointer nor
// keep it beyond that.
CWnd* AfxTemporaryWnd(HWND hwnd, CRuntimeClass* type, CWnd* (*make)())
{
    if (!hwnd || tWindowsGone)
        return nullptr;
    auto& map = tWindows.temporary;
    auto key = std::make_pair(hwnd, type);
    auto it = map.find(key);
    if (it != map.end())
        return it->second;
    CWnd* wnd = make();
    wnd->m_hWnd = hwnd;
    map[key] = wnd;
    return wnd;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    return AfxTemporaryWnd(hwnd, RUNTIME_CLASS(CWnd), []() { return new CWnd; });
}

void CWnd::DeleteTempMap()
{
    // Moved out first, so a lookup made while these wrappers are being deleted fills a fresh map
    // and does not change the one being walked.
    auto map = std::move(tWindows.temporary);
    tWindows.temporary.clear();
    for (auto& [key, wnd] : map)
    {
        wnd->m_hWnd = nullptr;
        delete wnd;
    }
}

BOOL CWnd::Attach(HWND hwnd)
{
    // Keeps the permanent map one to one: a null handle, an object that already has a window and a
    // handle that already has an object are all refused.
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd))
        return FALSE;
    m_hWnd = hwnd;
    tWindows.permanent[hwnd] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd && !tWindowsGone)
    {
        auto& map = tWindows.permanent;
        auto it = map.find(hwnd);
        // Erases only an entry that names this object, so detaching a temporary wrapper cannot
        // unmap the permanent object of the same handle.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!::IsWindow(hwnd) || !Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If AfxWndProc was already installed, a procedure remembered earlier is kept, and only an
    // empty m_pfnSuper is filled with the system default.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    else if (!m_pfnSuper)
        m_pfnSuper = &::DefWindowProcA;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent || !parent->m_hWnd)
        return FALSE;
    HWND control = ::GetDlgItem(parent->m_hWnd, int(id));
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // The old procedure goes back while the handle is still known. The window itself lives on, and
    // its handle is returned to the caller.
    if (m_pfnSuper && m_hWnd)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- creation ---------------------------------------------------------------------------------

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, CCreateContext* context)
{
    // The id travels in the menu argument, which the system reads as the control id for child
    // windows. A rect from left 10 to right 110 becomes x 10 and width 100.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, AfxGetSafeHwnd(parent),
                    reinterpret_cast<HMENU>(UINT_PTR(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, AfxGetSafeHwnd(parent),
                    reinterpret_cast<HMENU>(UINT_PTR(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = LONG(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    // PreCreateWindow may change any field of cs, so the creation call below reads cs and not the
    // parameters. A refusal runs PostNcDestroy, where a derived class may delete the object, so no
    // member is used after it.
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return FALSE;
    }
    HWND hwnd;
    bool attached;
    {
        AfxWindowCreation creation(this);
        hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x,
                                 cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                                 cs.lpCreateParams);
        // Compares only the pointer value, so it works even when a failed creation has already
        // deleted this object.
        attached = creation.Attached(this);
    }
    if (!attached)
    {
        if (!hwnd)
        {
            // Never reached the window: clean up as a destroyed window would.
            PostNcDestroy();
            return FALSE;
        }
        // The window exists but was not claimed during creation, so it is attached now. Its
        // handlers have missed the messages sent while it was being made.
        SubclassWindow(hwnd);
    }
    // A failed creation has run WM_NCDESTROY (and maybe deleted this object).
    return hwnd != nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = DefaultWindowClass();
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hwnd = m_hWnd;
    // A window whose messages come here detaches in WM_NCDESTROY (and may
    // delete this object there), also when a procedure subclassed over ours
    // passes the message on: only a window still mapped to this object
    // afterwards is detached here (the object is not touched otherwise).
    bool permanent = FromHandlePermanent(hwnd) == this;
    BOOL result = ::DestroyWindow(hwnd);
    if (!permanent || FromHandlePermanent(hwnd) == this)
        Detach();
    return result;
}

// ---- message processing ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
ON_WM_CTLCOLOR()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_PARENTNOTIFY()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Uses the message as it arrived, so a handler that has changed its own arguments does not
    // affect what the default procedure gets.
    const MSG& m = tWindows.lastSent;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    return &tWindows.lastSent;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    if (message == WM_COMMAND)
    {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        r = 1;
    }
    else if (message == WM_NOTIFY)
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header || !header->hwndFrom || !OnNotify(wParam, lParam, &r))
            return FALSE;
    }
    else
    {
        AFX_CALL call;
        call.message = message;
        call.wParam = wParam;
        call.lParam = lParam;
        AFX_CTLCOLOR color;
        UINT lookup = message;
        // The seven colour messages share one WM_CTLCOLOR handler, and the offset from the first
        // becomes the control type: WM_CTLCOLORBTN, 0x0135, less 0x0132 gives 3, CTLCOLOR_BTN. The
        // structure lives on the stack, so handlers must not keep a pointer to it.
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        {
            color.hDC = reinterpret_cast<HDC>(wParam);
            color.hWnd = reinterpret_cast<HWND>(lParam);
            color.nCtlType = message - WM_CTLCOLORMSGBOX;
            lookup = WM_CTLCOLOR;
            call.message = WM_CTLCOLOR;
            call.pExtra = &color;
        }
        const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(GetMessageMap(), lookup);
        if (!entry)
            return FALSE;
        // A matching entry can still decline the message, which then goes on to default handling
        // as if there had been no entry.
        if (!DispatchEntry(entry, call))
            return FALSE;
        r = call.result;
    }
    if (result)
        *result = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (!control)
    {
        // A menu item or accelerator: drop it when its update handler disables it.
        if (id == 0)
            return FALSE;
        CTestCmdUI state;
        state.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // Returning TRUE marks the disabled command as handled, so it does not go on to the
        // default procedure either.
        if (!state.m_bEnabled)
            return TRUE;
        // The high word is 1 for an accelerator and 0 for a menu item. Both become CN_COMMAND, so
        // one handler serves both.
        code = CN_COMMAND;
    }
    else
    {
        // The order matters: a locked-out window drops the message before anyone sees it, then the
        // control may handle it itself, and only then does it follow this window's command route.
        if (tWindows.lockout == m_hWnd)
            return TRUE;
        if (ReflectLastMsg(control))
            return TRUE;
        if (id == 0)
            return FALSE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    HWND control = header->hwndFrom;
    UINT id = UINT(::GetDlgCtrlID(control));
    if (tWindows.lockout == m_hWnd)
        return TRUE;
    if (ReflectLastMsg(control, result))
        return TRUE;
    AFX_NOTIFY notify;
    notify.pResult = result;
    notify.pNMHDR = header;
    // The notification code sits in the low word under WM_NOTIFY, so NM_CLICK (-2) becomes
    // 0x004EFFFE and cannot be mistaken for a WM_COMMAND code, whose high word is 0.
    return OnCmdMsg(id, int(MAKELONG(WORD(header->code), WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    // Only controls with a permanent object can take their messages back. The message comes from
    // lastSent, so this must be called while the parent is still handling it.
    CWnd* wnd = FromHandlePermanent(child);
    if (!wnd)
        return FALSE;
    const MSG& m = tWindows.lastSent;
    return wnd->OnChildNotify(m.message, m.wParam, m.lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message)
    {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
        // The added base keeps a control's handler for its own reflected message apart from its
        // handler for the same message sent by one of its children.
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    case WM_COMMAND:
        // Id 0 stands for the control itself. The qualified call uses the base class routing, not
        // an override that could pass the command on to other objects.
        if (CCmdTarget::OnCmdMsg(0, int(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)),
                                 nullptr, nullptr))
        {
            if (result)
                *result = 1;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY:
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify;
        // Gives the handler somewhere to write its result when the caller passed no pointer; that
        // result is then dropped.
        LRESULT scratch = 0;
        notify.pResult = result ? result : &scratch;
        notify.pNMHDR = header;
        return CCmdTarget::OnCmdMsg(
            0, int(MAKELONG(WORD(header->code), WM_REFLECT_BASE + WM_NOTIFY)), &notify, nullptr);
    }
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        {
            AFX_CTLCOLOR color;
            color.hWnd = m_hWnd;
            color.hDC = reinterpret_cast<HDC>(wParam);
            color.nCtlType = message - WM_CTLCOLORMSGBOX;
            const AFX_MSGMAP_ENTRY* entry =
                AfxFindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR);
            if (!entry)
                return FALSE;
            AFX_CALL call;
            call.message = WM_REFLECT_BASE + WM_CTLCOLOR;
            call.pExtra = &color;
            if (!DispatchEntry(entry, call))
                return FALSE;
            if (result)
                *result = call.result;
            return TRUE;
        }
        return FALSE;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    // Starts at the target window and climbs, and the first object that returns TRUE consumes the
    // message. The stop window still gets its turn, since the test follows the call. For a popup,
    // GetParent gives the owner, so the climb can continue there.
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd))
    {
        if (CWnd* wnd = FromHandlePermanent(hwnd))
            if (wnd->PreTranslateMessage(msg))
                return TRUE;
        if (hwnd == stop)
            break;
    }
    return FALSE;
}

BOOL CWnd::IsDialogMessage(LPMSG msg)
{
    return ::IsDialogMessageA(m_hWnd, msg);
}

// ---- modal loops ----------------------------------------------------------------------------

namespace
{
// A stack, because a modal window can open another; the last entry is the innermost.
thread_local std::vector<HWND> tModalWindows;
} // namespace

HWND AfxInnermostModalWindow()
{
    return tModalWindows.empty() ? nullptr : tModalWindows.back();
}

int CWnd::RunModalLoop(DWORD flags)
{
    tModalWindows.push_back(m_hWnd);
    // Pops the entry on every way out, including an exception thrown by a handler.
    struct Leave
    {
        ~Leave() { tModalWindows.pop_back(); }
    } leave;
    BOOL idle = TRUE;
    LONG idleCount = 0;
    // A window that starts hidden is shown once the queue first runs empty, so the messages
    // already waiting are handled before it appears.
    BOOL showIdle = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND parent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    if (MrvIsUnattended())
    {
        // No user: cancel as Esc would, and end whatever the window does.
        CString caption;
        GetWindowText(caption);
        MrvUnattendedAnswer(caption, "dialog", "Cancel");
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    LPARAM(::GetDlgItem(m_hWnd, IDCANCEL)));
        // A cancel handler may have ended the loop with its own result, which is kept; otherwise
        // the result is forced to IDCANCEL.
        if (ContinueModal())
            EndModalLoop(IDCANCEL);
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return m_nModalResult;
    }
    CWinThread* thread = AfxGetThread();
    MSG local{};
    MSG* msg = thread ? &thread->m_msgCur : &local;
    for (;;)
    {
        // PM_NOREMOVE leaves the message in the queue for AfxPumpMessage to fetch.
        while (idle && !::PeekMessageA(msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (showIdle)
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showIdle = FALSE;
            }
            // The parent hears this once per idle spell, since the count is 0 only before the
            // first WM_KICKIDLE.
            if (!(flags & MLF_NOIDLEMSG) && parent && idleCount == 0)
                ::SendMessageA(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(m_hWnd));
            // A non-zero answer asks for another round with the next count (0, 1, 2 and so on),
            // and zero ends idling until a message restarts it.
            if ((flags & MLF_NOKICKIDLE) ||
                !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, LPARAM(idleCount++)))
                idle = FALSE;
            if (!ContinueModal())
                goto done;
        }
        do
        {
            // WM_QUIT is posted again so that the enclosing loop ends as well, and -1 tells the
            // caller that the dialog did not finish normally.
            if (!AfxPumpMessage(msg))
            {
                ::PostQuitMessage(int(msg->wParam));
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return -1;
            }
            if (showIdle && (msg->message == 0x0118 || msg->message == WM_SYSKEYDOWN))
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showIdle = FALSE;
            }
            // Checked after each message, so once the loop has been ended, messages still queued
            // are left for the enclosing loop.
            if (!ContinueModal())
                goto done;
            // Messages that do not count as activity leave idling off; others restart it from 0.
            if (thread ? thread->IsIdleMessage(msg) : TRUE)
            {
                idle = TRUE;
                idleCount = 0;
            }
        } while (::PeekMessageA(msg, nullptr, 0, 0, PM_NOREMOVE));
    }
done:
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int result)
{
    // Stored before the flag is cleared, for RunModalLoop to return.
    m_nModalResult = result;
    if (m_nFlags & WF_CONTINUEMODAL)
    {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // The loop may be waiting in GetMessage and would not notice the cleared flag until
        // something arrived, so an empty message wakes it.
        PostMessage(WM_NULL);
    }
}
