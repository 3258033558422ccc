#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxwnd.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNCREATE(CMenu, CObject)

// ---- per-thread state -----------------------------------------------------------------------

namespace
{
struct ThreadWindows
{
    std::unordered_map<HWND, CWnd*> permanent;
    std::map<std::pair<HWND, CRuntimeClass*>, CWnd*> temporary;
    std::unordered_map<HMENU, CMenu*> menus;
    std::unordered_map<HMENU, CMenu*> temporaryMenus;
    MSG lastSent{};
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
    tWindowsGone = true;
    {
        for (auto& [key, wnd] : temporary)
        {
            wnd->m_hWnd = nullptr;
            delete wnd;
        }
        for (auto& [key, menu] : temporaryMenus)
        {
            menu->m_hMenu = nullptr;
            delete menu;
        }
    }
}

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
    wnd->m_pfnSuper = old == &AfxWndProc ? &::DefWindowProcA : old;
}

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    ThreadWindows& t = tWindows;
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && t.creating && cwp && cwp->message == WM_NCCREATE &&
        !CWnd::FromHandlePermanent(cwp->hwnd))
    {
        CWnd* wnd = t.creating;
        t.creating = nullptr;
        AttachNewWindow(wnd, cwp->hwnd);
    }
    return CallNextHookEx(t.hook, code, wParam, lParam);
}
} // namespace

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
    return tWindows.creating != wnd;
}

AfxWindowCreation::~AfxWindowCreation()
{
    if (hook)
        UnhookWindowsHookEx(hook);
    tWindows.hook = savedHook;
    tWindows.creating = previous;
}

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
            result = message == WM_CREATE ? -1 : 0;
        }
        e->Delete();
    }
    catch (...)
    {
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
    if (m_pfnSuper && m_hWnd)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- creation ---------------------------------------------------------------------------------

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, CCreateContext* context)
{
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

// ---- message processing
// ---------------------------------------------------------------------------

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
        if (!state.m_bEnabled)
            return TRUE;
        code = CN_COMMAND;
    }
    else
    {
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
    return OnCmdMsg(id, int(MAKELONG(WORD(header->code), WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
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
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    case WM_COMMAND:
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

// ---- modal loops
// ---------------------------------------------------------------------------------

int CWnd::RunModalLoop(DWORD flags)
{
    BOOL idle = TRUE;
    LONG idleCount = 0;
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
        while (idle && !::PeekMessageA(msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (showIdle)
            {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                showIdle = FALSE;
            }
            if (!(flags & MLF_NOIDLEMSG) && parent && idleCount == 0)
                ::SendMessageA(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(m_hWnd));
            if ((flags & MLF_NOKICKIDLE) ||
                !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, LPARAM(idleCount++)))
                idle = FALSE;
            if (!ContinueModal())
                goto done;
        }
        do
        {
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
            if (!ContinueModal())
                goto done;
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
    m_nModalResult = result;
    if (m_nFlags & WF_CONTINUEMODAL)
    {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(WM_NULL);
    }
}

// ---- operations
// -----------------------------------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    return DWORD(GetWindowLongA(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return DWORD(GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

namespace
{
BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = DWORD(GetWindowLongA(hwnd, index));
    DWORD now = (style & ~remove) | add;
    if (style == now)
        return FALSE;
    SetWindowLongA(hwnd, index, LONG(now));
    if (swpFlags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}
int CWnd::SetDlgCtrlID(int id)
{
    return int(SetWindowLongA(m_hWnd, GWL_ID, id));
}
CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
void CWnd::GetDlgItem(int id, HWND* hwnd) const
{
    *hwnd = ::GetDlgItem(m_hWnd, id);
}

CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    // Breadth first through the direct children, then their children.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgCtrlID(child) == id)
        {
            if (CWnd* wnd = FromHandlePermanent(child))
                return wnd;
            if (!onlyPermanent)
                return FromHandle(child);
        }
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (CWnd* found = CWnd(child).GetDescendantWindow(id, onlyPermanent))
            return found;
    return nullptr;
}

void CWnd::SetWindowText(LPCSTR text)
{
    ::SetWindowTextA(m_hWnd, text);
}
int CWnd::GetWindowText(LPSTR buffer, int size) const
{
    return ::GetWindowTextA(m_hWnd, buffer, size);
}

void CWnd::GetWindowText(CString& text) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    int got = ::GetWindowTextA(m_hWnd, text.GetBuffer(n), n + 1);
    text.ReleaseBuffer(got < 0 ? 0 : got);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthA(m_hWnd);
}
void CWnd::SetDlgItemText(int id, LPCSTR text)
{
    ::SetDlgItemTextA(m_hWnd, id, text);
}

int CWnd::GetDlgItemText(int id, LPSTR buffer, int size) const
{
    return int(::GetDlgItemTextA(m_hWnd, id, buffer, size));
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND control = ::GetDlgItem(m_hWnd, id);
    if (!control)
    {
        text.Empty();
        return 0;
    }
    CWnd(control).GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    ::CheckDlgButton(m_hWnd, id, check);
}
UINT CWnd::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id);
}
void CWnd::CheckRadioButton(int first, int last, int check)
{
    ::CheckRadioButton(m_hWnd, first, last, check);
}

int CWnd::GetCheckedRadioButton(int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, WPARAM(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    return font ? CFont::FromHandle(font) : nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep,
                                    BOOL onlyPermanent)
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;)
    {
        HWND next = ::GetWindow(child, GW_HWNDNEXT);
        if (onlyPermanent)
        {
            if (CWnd* wnd = FromHandlePermanent(child))
                AfxCallWndProc(wnd, child, message, wParam, lParam);
        }
        else
            ::SendMessageA(child, message, wParam, lParam);
        if (deep && ::IsWindow(child) && ::GetWindow(child, GW_CHILD))
            CWnd(child).SendMessageToDescendants(message, wParam, lParam, deep, onlyPermanent);
        child = next;
    }
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}
BOOL CWnd::IsChild(const CWnd* wnd) const
{
    return wnd && ::IsChild(m_hWnd, wnd->m_hWnd);
}
void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::InvalidateRgn(CRgn* region, BOOL erase)
{
    ::InvalidateRgn(m_hWnd, region ? static_cast<HRGN>(region->m_hObject) : nullptr, erase);
}

void CWnd::ValidateRect(LPCRECT rect)
{
    ::ValidateRect(m_hWnd, rect);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr,
                          flags);
}

void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::GetWindowRect(LPRECT rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT point) const
{
    ::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, AfxGetSafeHwnd(to), points, count);
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, AfxGetSafeHwnd(to), reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, AfxGetSafeHwnd(insertAfter), x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    CRect area(0, 0, MrvScreenSize().cx, MrvScreenSize().cy);
    HWND center = alternateOwner ? alternateOwner->m_hWnd : AfxGetParentOwner(m_hWnd);
    if (GetStyle() & WS_CHILD)
    {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        if (center && center != parent)
        {
            CRect c;
            ::GetWindowRect(center, &c);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&c), 2);
            area = c;
        }
    }
    else if (center && ::IsWindowVisible(center) && !::IsIconic(center))
        ::GetWindowRect(center, &area);
    CRect me;
    GetWindowRect(&me);
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    return ::GetWindowPlacement(m_hWnd, placement);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    return ::SetWindowPlacement(m_hWnd, placement);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::SetParent(CWnd* newParent)
{
    return FromHandle(::SetParent(m_hWnd, AfxGetSafeHwnd(newParent)));
}
CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

void CWnd::SetOwner(CWnd* owner)
{
    SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(AfxGetSafeHwnd(owner)));
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = m_hWnd;
    for (HWND up = AfxGetParentOwner(top); up; up = AfxGetParentOwner(top))
        top = up;
    return FromHandle(top);
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    // Disabled controls count too (WindowFromPoint would skip them); the
    // framework's unnamed labels (id -1) do not.
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        if (!::IsWindowVisible(child) || WORD(::GetDlgCtrlID(child)) == WORD(-1))
            continue;
        RECT r;
        if (!::GetWindowRect(child, &r) || !::PtInRect(&r, screen))
            continue;
        if (info)
        {
            info->hwnd = m_hWnd;
            info->uId = reinterpret_cast<UINT_PTR>(child);
            info->uFlags |= TTF_IDISHWND;
            info->lpszText = LPSTR_TEXTCALLBACK;
            // Tips of other controls than buttons are centred below them.
            if (!(::SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
                info->uFlags |= TTF_NOTBUTTON | TTF_CENTERTIP;
        }
        return ::GetDlgCtrlID(child);
    }
    return -1;
}

CWnd* CWnd::GetTopLevelOwner() const
{
    HWND top = m_hWnd;
    for (HWND owner = ::GetWindow(top, GW_OWNER); owner; owner = ::GetWindow(top, GW_OWNER))
        top = owner;
    return FromHandle(top);
}

CWnd* CWnd::GetWindow(UINT command) const
{
    return FromHandle(::GetWindow(m_hWnd, command));
}
CWnd* CWnd::GetNextWindow(UINT command) const
{
    return FromHandle(::GetNextWindow(m_hWnd, command));
}
CWnd* CWnd::GetTopWindow() const
{
    return FromHandle(::GetTopWindow(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}
CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}
BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}
void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}
CWnd* CWnd::GetDesktopWindow()
{
    return FromHandle(::GetDesktopWindow());
}
CWnd* CWnd::WindowFromPoint(POINT point)
{
    return FromHandle(::WindowFromPoint(point));
}
CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    if (!caption)
        caption = AfxGetAppName();
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

void CWnd::WinHelp(DWORD_PTR data, UINT command)
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(data, command);
}

CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* dc)
{
    return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0;
}
CDC* CWnd::BeginPaint(LPPAINTSTRUCT paint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, paint));
}
void CWnd::EndPaint(LPPAINTSTRUCT paint)
{
    ::EndPaint(m_hWnd, paint);
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}
BOOL CWnd::SetMenu(CMenu* menu)
{
    return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr);
}
void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}
CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}
int CWnd::GetScrollPos(int bar) const
{
    return ::GetScrollPos(m_hWnd, bar);
}
void CWnd::SetScrollRange(int bar, int min, int max, BOOL redraw)
{
    ::SetScrollRange(m_hWnd, bar, min, max, redraw);
}
void CWnd::GetScrollRange(int bar, LPINT min, LPINT max) const
{
    ::GetScrollRange(m_hWnd, bar, min, max);
}

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask)
{
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    ::ShowScrollBar(m_hWnd, int(bar), show);
}

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    return nullptr;
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clip)
{
    ::ScrollWindow(m_hWnd, dx, dy, rect, clip);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? 1 : 0, LPARAM(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bigIcon ? 1 : 0, 0));
}

// ---- dialog data
// ---------------------------------------------------------------------------------

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    // Control notifications caused by the exchange are not dispatched.
    HWND oldLockout = AfxSetNotifyLockout(m_hWnd);
    BOOL ok = FALSE;
    try
    {
        DoDataExchange(&dx);
        ok = TRUE;
    }
    catch (CUserException* e)
    {
        // The user has been told already.
        e->Delete();
    }
    catch (CException* e)
    {
        if (saveAndValidate)
            e->ReportError(MB_ICONEXCLAMATION, AFX_IDP_INTERNAL_FAILURE);
        e->Delete();
    }
    catch (...)
    {
        AfxSetNotifyLockout(oldLockout);
        throw;
    }
    AfxSetNotifyLockout(oldLockout);
    return ok;
}

namespace
{
/// The length of initialisation data that ends with a zero control id.
DWORD DialogInitSize(const BYTE* data)
{
    const BYTE* p = data;
    const DWORD limit = 1u << 20;
    while (DWORD(p - data) + 2 <= limit)
    {
        WORD control;
        memcpy(&control, p, 2);
        if (control == 0)
            return DWORD(p - data) + 2;
        if (DWORD(p - data) + 8 > limit)
            break;
        DWORD length;
        memcpy(&length, p + 4, 4);
        if (length > limit)
            break;
        p += 8 + length;
    }
    return 0;
}
} // namespace

BOOL CWnd::ExecuteDlgInit(LPCSTR templateName)
{
    if (!templateName)
        return TRUE;
    HINSTANCE module = AfxFindResourceHandle(templateName, RT_DLGINIT);
    HRSRC resource = FindResourceA(module, templateName, RT_DLGINIT);
    if (!resource)
        return TRUE;
    const void* data = LockResource(LoadResource(module, resource));
    return data ? MrvApplyDialogInit(m_hWnd, data, SizeofResource(module, resource)) : TRUE;
}

BOOL CWnd::ExecuteDlgInit(LPVOID dialogInit)
{
    if (!dialogInit)
        return TRUE;
    DWORD size = DialogInitSize(static_cast<const BYTE*>(dialogInit));
    return size ? MrvApplyDialogInit(m_hWnd, dialogInit, size) : FALSE;
}

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler)
{
    CCmdUI state;
    CWnd wndTemp;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        wndTemp.m_hWnd = child;
        state.m_nID = UINT(::GetDlgCtrlID(child));
        state.m_pOther = &wndTemp;
        // Buttons that close the dialog keep their state.
        if (state.m_nID == 0 || state.m_nID == IDOK || state.m_nID == IDCANCEL)
            continue;
        UINT code = UINT(::SendMessageA(child, WM_GETDLGCODE, 0, 0));
        // Only push buttons are disabled for want of a handler.
        BOOL disable = disableIfNoHandler && (code & DLGC_BUTTON) &&
                       (GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
        state.DoUpdate(target, disable);
    }
    wndTemp.m_hWnd = nullptr;
}

// ---- base handlers ------------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT)
{
    return int(Default());
}
BOOL CWnd::OnNcCreate(LPCREATESTRUCT)
{
    return BOOL(Default());
}
void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnNcDestroy()
{
    if (CWinThread* thread = AfxGetThread())
    {
        if (thread->m_pMainWnd == this)
        {
            // The main window closes: the thread's loop ends.
            thread->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        if (thread->m_pActiveWnd == this)
            thread->m_pActiveWnd = nullptr;
    }
    AfxRevokeDropTarget(m_hWnd);
    Default();
    if (m_hWnd && m_pfnSuper &&
        GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc))
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Detach();
    PostNcDestroy();
}

void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return BOOL(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnMoving(UINT, LPRECT)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    if (!(GetStyle() & WS_CHILD))
    {
        CWnd* main = AfxGetMainWnd();
        bool modifier = (::GetKeyState(VK_SHIFT) & 0x8000) ||
                        (::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_MENU) & 0x8000);
        if (main && main->m_hWnd && !modifier)
        {
            main->SendMessage(WM_COMMAND, ID_HELP);
            return TRUE;
        }
    }
    return BOOL(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return BOOL(Default());
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return int(Default());
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
    return BOOL(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    if (!bar || !ReflectLastMsg(bar->m_hWnd))
        Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    if (!bar || !ReflectLastMsg(bar->m_hWnd))
        Default();
}

void CWnd::OnInitMenu(CMenu*)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
    Default();
}
void CWnd::OnEnterMenuLoop(BOOL)
{
    Default();
}
void CWnd::OnExitMenuLoop(BOOL)
{
    Default();
}
void CWnd::OnEnterIdle(UINT, CWnd*)
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return BOOL(Default());
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item)
{
    if (item && item->CtlType != ODT_MENU && ReflectLastMsg(item->hwndItem))
        return;
    if (item && item->CtlType == ODT_MENU)
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem)))
        {
            menu->DrawItem(item);
            return;
        }
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    if (item && item->CtlType != ODT_MENU && id != 0)
        if (HWND control = ::GetDlgItem(m_hWnd, id))
            if (ReflectLastMsg(control))
                return;
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT item)
{
    LRESULT result = 0;
    if (item && ReflectLastMsg(item->hwndItem, &result))
        return int(result);
    return int(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT item)
{
    if (item && ReflectLastMsg(item->hwndItem))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT)
{
    LRESULT result = 0;
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    const MSG& m = tWindows.lastSent;
    return reinterpret_cast<HBRUSH>(
        DefWindowProc(m.message, WPARAM(dc ? dc->m_hDC : nullptr), m.lParam));
}

UINT CWnd::OnGetDlgCode()
{
    return UINT(Default());
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}

void CWnd::OnParentNotify(UINT message, LPARAM lParam)
{
    if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) &&
        ReflectLastMsg(reinterpret_cast<HWND>(lParam)))
        return;
    Default();
}

void CWnd::OnSysColorChange()
{
    Default();
}
void CWnd::OnChildActivate()
{
    Default();
}

// ---- thunks of cracked messages
// -------------------------------------------------------------------

namespace
{
template <class Sig> auto M(AFX_PMSG p)
{
    return AfxFromPmsg<Sig>(p);
}
CPoint PointOf(LPARAM l)
{
    return CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l));
}
CWnd* WndOf(WPARAM w)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(w));
}
CWnd* WndOfL(LPARAM l)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(l));
}
} // namespace

BOOL AfxThunk_i_CREATE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<int(LPCREATESTRUCT)>(p))(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_b_CREATE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(LPCREATESTRUCT)>(p))(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_v_msg(CCmdTarget* t, AFX_PMSG p, AFX_CALL&)
{
    (t->*M<void()>(p))();
    return TRUE;
}

BOOL AfxThunk_b_DC(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(CDC*)>(p))(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)));
    return TRUE;
}

BOOL AfxThunk_v_u_ii(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, int, int)>(p))(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_u_pRECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, LPRECT)>(p))(UINT(c.wParam), reinterpret_cast<LPRECT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_v_ii_signed(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(int, int)>(p))(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_timer(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT_PTR)>(p))(UINT_PTR(c.wParam));
    return TRUE;
}

BOOL AfxThunk_v_W_POINT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(CWnd*, CPoint)>(p))(WndOf(c.wParam), PointOf(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_u_POINT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, CPoint)>(p))(UINT(c.wParam), PointOf(c.lParam));
    return TRUE;
}

BOOL AfxThunk_b_wheel(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(UINT, short, CPoint)>(p))(LOWORD(c.wParam), short(HIWORD(c.wParam)),
                                                     PointOf(c.lParam));
    return TRUE;
}

BOOL AfxThunk_i_W_u_u(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result =
        (t->*M<int(CWnd*, UINT, UINT)>(p))(WndOf(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}

BOOL AfxThunk_l_POINT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<LRESULT(CPoint)>(p))(PointOf(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_b_NCCALC(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(BOOL, NCCALCSIZE_PARAMS*)>(p))(BOOL(c.wParam),
                                               reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_b_b(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(BOOL)>(p))(BOOL(c.wParam));
    return TRUE;
}

BOOL AfxThunk_v_key(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, UINT, UINT)>(p))(UINT(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_scroll(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, UINT, CScrollBar*)>(p))(
        LOWORD(c.wParam), UINT(short(HIWORD(c.wParam))),
        CWnd::FromHandleAs<CScrollBar>(reinterpret_cast<HWND>(c.lParam)));
    return TRUE;
}

BOOL AfxThunk_v_M(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(CMenu*)>(p))(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)));
    return TRUE;
}

BOOL AfxThunk_v_M_u_b(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(CMenu*, UINT, BOOL)>(p))(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)),
                                         LOWORD(c.lParam), BOOL(HIWORD(c.lParam)));
    return TRUE;
}

BOOL AfxThunk_v_menuselect(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, UINT, HMENU)>(p))(LOWORD(c.wParam), HIWORD(c.wParam),
                                        reinterpret_cast<HMENU>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_b(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(BOOL)>(p))(BOOL(c.wParam));
    return TRUE;
}

BOOL AfxThunk_v_u_W(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, CWnd*)>(p))(UINT(c.wParam), WndOfL(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_b_u(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(BOOL, UINT)>(p))(BOOL(c.wParam), UINT(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_W(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    // WM_CAPTURECHANGED names the window in lParam, focus messages in wParam.
    HWND h = c.message == WM_CAPTURECHANGED ? reinterpret_cast<HWND>(c.lParam)
                                            : reinterpret_cast<HWND>(c.wParam);
    (t->*M<void(CWnd*)>(p))(CWnd::FromHandle(h));
    return TRUE;
}

BOOL AfxThunk_b_W_u_u(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(CWnd*, UINT, UINT)>(p))(WndOf(c.wParam), UINT(short(LOWORD(c.lParam))),
                                                   HIWORD(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_activate(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, CWnd*, BOOL)>(p))(LOWORD(c.wParam), WndOfL(c.lParam), BOOL(HIWORD(c.wParam)));
    return TRUE;
}

BOOL AfxThunk_v_b_dw(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(BOOL, DWORD)>(p))(BOOL(c.wParam), DWORD(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_u_l(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, LPARAM)>(p))(UINT(c.wParam), c.lParam);
    return TRUE;
}

BOOL AfxThunk_v_i_DRAW(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(int, LPDRAWITEMSTRUCT)>(p))(int(c.wParam),
                                            reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_v_i_MEASURE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(int, LPMEASUREITEMSTRUCT)>(p))(int(c.wParam),
                                               reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_i_i_COMPARE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<int(int, LPCOMPAREITEMSTRUCT)>(p))(
        int(c.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_i_DELETE(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(int, LPDELETEITEMSTRUCT)>(p))(int(c.wParam),
                                              reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_h_CTLCOLOR(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    auto* color = static_cast<AFX_CTLCOLOR*>(c.pExtra);
    HBRUSH brush = (t->*M<HBRUSH(CDC*, CWnd*, UINT)>(p))(
        CDC::FromHandle(color->hDC), CWnd::FromHandle(color->hWnd), color->nCtlType);
    c.result = reinterpret_cast<LRESULT>(brush);
    return TRUE;
}

BOOL AfxThunk_u_v(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = LRESULT((t->*M<UINT()>(p))());
    return TRUE;
}

BOOL AfxThunk_v_MINMAX(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(MINMAXINFO*)>(p))(reinterpret_cast<MINMAXINFO*>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_b_HELPINFO(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result = (t->*M<BOOL(HELPINFO*)>(p))(reinterpret_cast<HELPINFO*>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_WINDOWPOS(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(WINDOWPOS*)>(p))(reinterpret_cast<WINDOWPOS*>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_h_CTLCOLOR_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    auto* color = static_cast<AFX_CTLCOLOR*>(c.pExtra);
    HBRUSH brush = (t->*M<HBRUSH(CDC*, UINT)>(p))(CDC::FromHandle(color->hDC), color->nCtlType);
    c.result = reinterpret_cast<LRESULT>(brush);
    // A null brush leaves the colours to the parent.
    return brush != nullptr;
}

BOOL AfxThunk_v_DRAW_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(LPDRAWITEMSTRUCT)>(p))(reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_v_MEASURE_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(LPMEASUREITEMSTRUCT)>(p))(reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_i_COMPARE_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    c.result =
        (t->*M<int(LPCOMPAREITEMSTRUCT)>(p))(reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam));
    return TRUE;
}

BOOL AfxThunk_v_DELETE_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(LPDELETEITEMSTRUCT)>(p))(reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}

BOOL AfxThunk_v_scroll_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, UINT)>(p))(LOWORD(c.wParam), UINT(short(HIWORD(c.wParam))));
    return TRUE;
}

BOOL AfxThunk_v_u_l_REFLECT(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*M<void(UINT, LPARAM)>(p))(UINT(c.wParam), c.lParam);
    return TRUE;
}

// ---- menus
// ---------------------------------------------------------------------------------------

CMenu::CMenu() : m_hMenu(nullptr) {}

CMenu::~CMenu()
{
    if (m_hMenu && FromHandlePermanent(m_hMenu) == this)
        DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const
{
    const CMenu* self = this;
    return self ? m_hMenu : nullptr;
}

CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    if (tWindowsGone)
        return nullptr;
    auto& map = tWindows.menus;
    auto it = menu ? map.find(menu) : map.end();
    return it == map.end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    if (CMenu* m = FromHandlePermanent(menu))
        return m;
    auto& temp = tWindows.temporaryMenus;
    auto it = temp.find(menu);
    if (it != temp.end())
        return it->second;
    CMenu* m = new CMenu;
    m->m_hMenu = menu;
    temp[menu] = m;
    return m;
}

void CMenu::DeleteTempMap()
{
    auto map = std::move(tWindows.temporaryMenus);
    tWindows.temporaryMenus.clear();
    for (auto& [h, m] : map)
    {
        m->m_hMenu = nullptr;
        delete m;
    }
}

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu || m_hMenu || FromHandlePermanent(menu))
        return FALSE;
    m_hMenu = menu;
    tWindows.menus[menu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu && !tWindowsGone)
    {
        auto it = tWindows.menus.find(menu);
        if (it != tWindows.menus.end() && it->second == this)
            tWindows.menus.erase(it);
    }
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(LPCSTR name)
{
    HINSTANCE module = AfxFindResourceHandle(name, RT_MENU);
    return Attach(::LoadMenuA(module, name));
}

BOOL CMenu::LoadMenu(UINT id)
{
    return LoadMenu(MAKEINTRESOURCE(id));
}
BOOL CMenu::LoadMenuIndirect(const void* menuTemplate)
{
    return Attach(::LoadMenuIndirectA(menuTemplate));
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR item)
{
    return ::AppendMenuA(m_hMenu, flags, id, item);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    return ::InsertMenuA(m_hMenu, position, flags, id, item);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    return ::ModifyMenuA(m_hMenu, position, flags, id, item);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    return ::RemoveMenu(m_hMenu, position, flags);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    return ::DeleteMenu(m_hMenu, position, flags);
}
UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    return ::EnableMenuItem(m_hMenu, item, enable);
}
UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    return ::CheckMenuItem(m_hMenu, item, check);
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags)
{
    return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
}

BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition)
{
    return ::SetMenuDefaultItem(m_hMenu, item, byPosition);
}

UINT CMenu::GetMenuItemCount() const
{
    int n = ::GetMenuItemCount(m_hMenu);
    return n < 0 ? UINT(-1) : UINT(n);
}

UINT CMenu::GetMenuItemID(int position) const
{
    return ::GetMenuItemID(m_hMenu, position);
}
UINT CMenu::GetMenuState(UINT id, UINT flags) const
{
    return ::GetMenuState(m_hMenu, id, flags);
}

int CMenu::GetMenuString(UINT id, LPSTR buffer, int size, UINT flags) const
{
    return ::GetMenuStringA(m_hMenu, id, buffer, size, flags);
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
    if (n <= 0)
    {
        text.Empty();
        return 0;
    }
    int got = ::GetMenuStringA(m_hMenu, id, text.GetBuffer(n), n + 1, flags);
    text.ReleaseBuffer(got < 0 ? 0 : got);
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const
{
    return FromHandle(::GetSubMenu(m_hMenu, position));
}

BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition)
{
    return ::GetMenuItemInfoA(m_hMenu, item, byPosition, info);
}

BOOL CMenu::SetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition)
{
    return ::SetMenuItemInfoA(m_hMenu, item, byPosition, info);
}

BOOL CMenu::InsertMenuItem(UINT item, LPMENUITEMINFO info, BOOL byPosition)
{
    return ::InsertMenuItemA(m_hMenu, item, byPosition, info);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, AfxGetSafeHwnd(owner), rect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// ---- command update, thread hooks
// ----------------------------------------------------------------

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu)
    {
        if (m_pSubMenu)
            return; // pop-ups are not enabled or disabled here
        m_pMenu->EnableMenuItem(m_nIndex,
                                MF_BYPOSITION | (on ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    }
    else if (m_pOther)
    {
        // A control that loses its enabling hands the focus on first.
        if (!on && ::GetFocus() == m_pOther->m_hWnd)
        {
            HWND parent = ::GetParent(m_pOther->m_hWnd);
            ::SendMessageA(parent, WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(on);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu)
    {
        if (!m_pSubMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    }
    else if (m_pOther)
    {
        if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
            m_pOther->SendMessage(BM_SETCHECK, WPARAM(check));
    }
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR text)
{
    if (m_pMenu)
    {
        if (m_pSubMenu)
            return;
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
    }
    else if (m_pOther)
        AfxSetWindowText(m_pOther->m_hWnd, text);
}

namespace
{
HCURSOR gSavedCursor = nullptr;
int gWaitCount = 0;
} // namespace

void CCmdTarget::BeginWaitCursor()
{
    if (gWaitCount++ == 0)
        gSavedCursor = ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void CCmdTarget::EndWaitCursor()
{
    if (gWaitCount > 0 && --gWaitCount == 0)
        ::SetCursor(gSavedCursor ? gSavedCursor : LoadCursorA(nullptr, IDC_ARROW));
}

void CCmdTarget::RestoreWaitCursor()
{
    if (gWaitCount > 0)
        ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void AfxTranslateMessage(const MSG* msg)
{
    ::TranslateMessage(msg);
}

void AfxIdleUpdateCmdUI(CWinThread* thread)
{
    CWnd* main = thread ? thread->m_pMainWnd : nullptr;
    if (main && main->m_hWnd && main->IsWindowVisible())
    {
        AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
        main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
}

void AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}

BOOL AfxPreTranslateWindowMessage(CWinThread* thread, MSG* msg)
{
    AfxFilterToolTipMessage(msg);
    CWnd* main = thread ? thread->m_pMainWnd : nullptr;
    if (!main)
        main = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(AfxGetSafeHwnd(main), msg))
        return TRUE;
    // Messages of windows outside the main window (modeless dialogs, tool
    // windows) get the main window's translation last.
    if (main && main->m_hWnd && msg->hwnd)
    {
        HWND top = msg->hwnd;
        for (HWND up = AfxGetParentOwner(top); up; up = AfxGetParentOwner(top))
            top = up;
        if (top != main->m_hWnd)
            return main->PreTranslateMessage(msg);
    }
    return FALSE;
}

BOOL AfxPumpMessage(MSG* msg)
{
    if (CWinThread* thread = AfxGetThread())
    {
        BOOL r = thread->PumpMessage();
        if (msg != &thread->m_msgCur)
            *msg = thread->m_msgCur;
        return r;
    }
    if (!::GetMessageA(msg, nullptr, 0, 0))
        return FALSE;
    if (msg->message != WM_KICKIDLE && !AfxPreTranslateWindowMessage(nullptr, msg))
    {
        ::TranslateMessage(msg);
        ::DispatchMessageA(msg);
    }
    return TRUE;
}

int AfxShowMessageBox(CWinApp* app, LPCSTR text, LPCSTR caption, UINT type)
{
    // Owned by the active window of this thread, else the main window.
    HWND owner = ::GetActiveWindow();
    if (!owner || ::GetWindowThreadProcessId(owner, nullptr) != GetCurrentThreadId())
    {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    (void)app;
    return ::MessageBoxA(owner, text, caption, type);
}

void AfxUpdateRecentFileMenu(CRecentFileList* list, CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    CMenu* menu = cmdUI->m_pMenu;
    if (!list || !menu)
    {
        cmdUI->Enable(list && list->GetSize() > 0 && !(*list)[0].IsEmpty());
        return;
    }
    if (list->m_strOriginal.IsEmpty())
        menu->GetMenuString(cmdUI->m_nID, list->m_strOriginal, MF_BYCOMMAND);
    if ((*list)[0].IsEmpty())
    {
        // No files: the original item, disabled.
        if (!list->m_strOriginal.IsEmpty())
            cmdUI->SetText(list->m_strOriginal);
        cmdUI->Enable(FALSE);
        return;
    }
    // Remove the items of the list, then put one item per file.
    for (int i = 0; i < list->GetSize(); ++i)
        menu->DeleteMenu(list->m_nStart ? list->m_nStart + UINT(i) : cmdUI->m_nID + UINT(i),
                         MF_BYCOMMAND);
    char folder[MAX_PATH] = {0};
    for (int i = 0; i < list->GetSize(); ++i)
    {
        CString name;
        if (!list->GetDisplayName(name, i, folder, 0))
            break;
        // '&' doubled so that it shows; the number is the mnemonic.
        name.Replace("&", "&&");
        CString text;
        text.Format("&%d %s", (i + 1) % 10, LPCSTR(name));
        menu->InsertMenu(cmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, cmdUI->m_nID + UINT(i),
                         text);
    }
    // The caller's loop goes on after the items put in.
    cmdUI->m_nIndex--;
    cmdUI->m_nIndexMax = menu->GetMenuItemCount();
    cmdUI->m_bEnableChanged = TRUE;
}
