// `CMDIFrameWnd` makes its MDI client in `WM_CREATE` as pane AFX_IDW_PANE_FIRST (so `RecalcLayout`
// gives it what the bars leave) and passes unhandled messages to `DefFrameProc`; commands go to the
// active child first (its view, document and own map, then the application), then to the frame; the
// active child's accelerators come before the frame's; ID_WINDOW_CASCADE, _TILE_HORZ, _TILE_VERT
// and _ARRANGE arrange the children, ID_WINDOW_NEW makes another frame on the active child's
// document.
//
// A `CMultiDocTemplate` loads the menu of its resource id (`m_hMenuShared`), which its child frames
// put on the MDI frame while they are active (`OnUpdateFrameMenu`, through `WM_MDISETMENU` with the
// pop-up holding the ID_WINDOW_ commands as window menu); with no child left the frame's default
// menu returns, and it is put back before the frame goes so that only the frame's own menu is
// destroyed. A child frame's `DestroyWindow` goes through the client (`WM_MDIDESTROY`), so an
// application's subclass of the client sees every child go; such a subclass may also size and draw
// the client's border (`WM_NCCALCSIZE`, `WM_NCPAINT`).
//
// `CMDIChildWnd` is made through `WM_MDICREATE` in the main window's client (`LoadFrame` from a
// `CMultiDocTemplate` does that), passes unhandled messages to `DefMDIChildProc`, tells its active
// view of its activation (`OnMDIActivate`) and gives its view the focus.
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxframe.h"

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxmodule.h"
#include "platform/resources.h"

#include <strings.h>

namespace
{
bool IsMdiClient(HWND hwnd)
{
    char name[32] = "";
    return ::GetClassNameA(hwnd, name, sizeof name) > 0 && strcasecmp(name, MDICLIENT_CLASS) == 0;
}
} // namespace

// ---- CMDIFrameWnd -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateWindowNew)
ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTileHorz)
ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTileVert)
ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
END_MESSAGE_MAP()

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CMenu* windowMenu = CMenu::FromHandle(GetWindowMenuPopup(::GetMenu(m_hWnd)));
    return CreateClient(cs, windowMenu) ? 0 : -1;
}

void CMDIFrameWnd::OnDestroy()
{
    // The menu shown may be a template's: the frame destroys only its own.
    if (::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    CFrameWnd::OnDestroy();
}

HMENU CMDIFrameWnd::MDISetMenu(HMENU frameMenu, HMENU windowMenu)
{
    if (!m_hWndMDIClient)
        return nullptr;
    return reinterpret_cast<HMENU>(
        ::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, WPARAM(frameMenu), LPARAM(windowMenu)));
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar)
{
    if (!menuBar || !::IsMenu(menuBar))
        return nullptr;
    for (int i = ::GetMenuItemCount(menuBar) - 1; i >= 0; --i)
    {
        HMENU popup = ::GetSubMenu(menuBar, i);
        if (!popup)
            continue;
        for (int k = 0, n = ::GetMenuItemCount(popup); k < n; ++k)
        {
            UINT id = ::GetMenuItemID(popup, k);
            if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_NEW + 15)
                return popup;
        }
    }
    return nullptr;
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU menuAlt)
{
    if (CMDIChildWnd* child = MDIGetActive())
    {
        child->OnUpdateFrameMenu(TRUE, child, menuAlt);
        return;
    }
    HMENU menu = menuAlt ? menuAlt : m_hMenuDefault;
    if (menu)
        MDISetMenu(menu, GetWindowMenuPopup(menu));
}

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* child = MDIGetActive();
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    CDocTemplate* docTemplate = doc ? doc->GetDocTemplate() : nullptr;
    if (!docTemplate)
        return;
    if (CFrameWnd* frame = docTemplate->CreateNewFrame(doc, child))
        docTemplate->InitialUpdateFrame(frame, doc);
}

void CMDIFrameWnd::OnUpdateWindowNew(CCmdUI* cmdUI)
{
    CMDIChildWnd* child = MDIGetActive();
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    cmdUI->Enable(doc && doc->GetDocTemplate());
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* windowMenu)
{
    CLIENTCREATESTRUCT ccs{windowMenu ? HANDLE(windowMenu->m_hMenu) : nullptr,
                           AFX_IDM_FIRST_MDICHILD};
    m_hWndMDIClient = ::CreateWindowExA(
        WS_EX_CLIENTEDGE, MDICLIENT_CLASS, nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES, 0, 0, 0, 0,
        m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(AFX_IDW_PANE_FIRST)), AfxGetInstanceHandle(),
        &ccs);
    return m_hWndMDIClient != nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const
{
    BOOL max = FALSE;
    HWND active = m_hWndMDIClient ? reinterpret_cast<HWND>(::SendMessageA(
                                        m_hWndMDIClient, WM_MDIGETACTIVE, 0, LPARAM(&max)))
                                  : nullptr;
    if (maximized)
        *maximized = active ? max : FALSE;
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(CWnd* wnd)
{
    if (m_hWndMDIClient && wnd)
        ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, WPARAM(wnd->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDINext()
{
    ::SendMessageA(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

void CMDIFrameWnd::MDIPrev()
{
    ::SendMessageA(m_hWndMDIClient, WM_MDINEXT, 0, 1);
}

void CMDIFrameWnd::MDIMaximize(CWnd* wnd)
{
    if (wnd)
        ::SendMessageA(m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(wnd->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDIRestore(CWnd* wnd)
{
    if (wnd)
        ::SendMessageA(m_hWndMDIClient, WM_MDIRESTORE, WPARAM(wnd->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDITile(int type)
{
    ::SendMessageA(m_hWndMDIClient, WM_MDITILE, WPARAM(type), 0);
}

void CMDIFrameWnd::MDICascade(int type)
{
    ::SendMessageA(m_hWndMDIClient, WM_MDICASCADE, WPARAM(type), 0);
}

void CMDIFrameWnd::MDIIconArrange()
{
    ::SendMessageA(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}

void CMDIFrameWnd::OnWindowCascade()
{
    MDICascade();
}

void CMDIFrameWnd::OnWindowTileHorz()
{
    MDITile(MDITILE_HORIZONTAL);
}

void CMDIFrameWnd::OnWindowTileVert()
{
    MDITile(MDITILE_VERTICAL);
}

void CMDIFrameWnd::OnWindowArrange()
{
    MDIIconArrange();
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        if (CMDIChildWnd* child = MDIGetActive())
            if (HACCEL table = child->GetDefaultAccelerator())
                if (::TranslateAcceleratorA(m_hWnd, table, msg))
                    return TRUE;
    return CFrameWnd::PreTranslateMessage(msg);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The frame's class procedure is DefWindowProc; DefFrameProc takes its place.
    if (m_pfnSuper && m_pfnSuper != &::DefWindowProcA)
        return CFrameWnd::DefWindowProc(message, wParam, lParam);
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// ---- CMDIChildWnd -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMsg)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parent, CCreateContext* context)
{
    if (!parent)
        parent = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!parent || !parent->m_hWndMDIClient || m_hWnd)
    {
        PostNcDestroy();
        return FALSE;
    }
    if (title)
        m_strTitle = title;
    CREATESTRUCT cs{};
    cs.lpszClass = className;
    cs.lpszName = title;
    cs.style = LONG(style | WS_CHILD);
    bool byDefault = rect.left == CW_USEDEFAULT;
    cs.x = byDefault ? CW_USEDEFAULT : rect.left;
    cs.y = byDefault ? CW_USEDEFAULT : rect.top;
    cs.cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = parent->m_hWndMDIClient;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = context;
    if (!PreCreateWindow(cs))
    {
        PostNcDestroy();
        return FALSE;
    }
    MDICREATESTRUCT mcs{cs.lpszClass, cs.lpszName, cs.hInstance,    cs.x,           cs.y,
                        cs.cx,        cs.cy,       DWORD(cs.style), LPARAM(context)};
    HWND hwnd;
    bool attached;
    {
        AfxWindowCreation creation(this);
        hwnd = reinterpret_cast<HWND>(
            ::SendMessageA(parent->m_hWndMDIClient, WM_MDICREATE, 0, LPARAM(&mcs)));
        attached = creation.Attached(this);
    }
    if (!attached)
    {
        if (!hwnd)
        {
            PostNcDestroy();
            return FALSE;
        }
        SubclassWindow(hwnd);
    }
    if (!hwnd)
        return FALSE; // gone in its creation, with this object
    return CreateContextView(context);
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    LPCSTR className = LoadFrameResources(resourceId);
    if (auto* docTemplate =
            dynamic_cast<CMultiDocTemplate*>(context ? context->m_pNewDocTemplate : nullptr))
        m_hMenuShared = docTemplate->m_hMenuShared;
    CString title = m_strTitle;
    if (!Create(className, title.IsEmpty() ? nullptr : LPCSTR(title), style | WS_CHILD, rectDefault,
                dynamic_cast<CMDIFrameWnd*>(parent), context))
        return FALSE; // deleted
    // The frame's own keys, else those its template shares.
    if (!LoadAccelTable(MAKEINTRESOURCE(resourceId)))
        if (auto* docTemplate =
                dynamic_cast<CMultiDocTemplate*>(context ? context->m_pNewDocTemplate : nullptr))
            m_hAccelTable = docTemplate->m_hAccelTable;
    return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    return dynamic_cast<CMDIFrameWnd*>(
        CWnd::FromHandlePermanent(client ? ::GetParent(client) : nullptr));
}

void CMDIChildWnd::MDIDestroy()
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), WM_MDIDESTROY, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate()
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), WM_MDIACTIVATE, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::MDIMaximize()
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), WM_MDIMAXIMIZE, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::MDIRestore()
{
    if (m_hWnd)
        ::SendMessageA(::GetParent(m_hWnd), WM_MDIRESTORE, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::ActivateFrame(int cmdShow)
{
    if (cmdShow == SW_SHOWMAXIMIZED || cmdShow == SW_MAXIMIZE)
        MDIMaximize();
    else if (!IsWindowVisible())
        ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    MDIActivate();
    if (CView* view = GetActiveView())
        if (::GetActiveWindow() == ::GetAncestor(m_hWnd, GA_ROOT))
            view->SetFocus();
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd*)
{
    if (CView* view = GetActiveView())
        view->OnActivateView(activate, view, view);
    // A child losing activation to another leaves the menu to that one.
    if (activate || !activateWnd)
        OnUpdateFrameMenu(activate, activateWnd, nullptr);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL active, CWnd*, HMENU menuAlt)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!frame)
        return;
    if (!active)
    {
        frame->OnUpdateFrameMenu(nullptr);
        return;
    }
    HMENU menu = menuAlt ? menuAlt : m_hMenuShared;
    if (!menu)
        menu = frame->m_hMenuDefault;
    if (menu)
        frame->MDISetMenu(menu, frame->GetWindowMenuPopup(menu));
}

BOOL CMDIChildWnd::DestroyWindow()
{
    HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!client || !IsMdiClient(client))
        return CFrameWnd::DestroyWindow();
    ::SendMessageA(client, WM_MDIDESTROY, WPARAM(m_hWnd), 0);
    return TRUE;
}

LRESULT CMDIChildWnd::OnMDIActivateMsg(WPARAM wParam, LPARAM lParam)
{
    HWND deactivated = reinterpret_cast<HWND>(wParam);
    HWND activated = reinterpret_cast<HWND>(lParam);
    OnMDIActivate(activated == m_hWnd, CWnd::FromHandle(activated), CWnd::FromHandle(deactivated));
    return 0;
}

void CMDIChildWnd::OnSetFocus(CWnd*)
{
    Default();
    if (CView* view = GetActiveView())
        if (view->m_hWnd && ::GetFocus() == m_hWnd)
            view->SetFocus();
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* msg)
{
    return CWnd::PreTranslateMessage(msg);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper && m_pfnSuper != &::DefWindowProcA)
        return CFrameWnd::DefWindowProc(message, wParam, lParam);
    return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}
