/*
 * Runs a frame window from creation to deletion: it loads title, icon, menu and accelerators under
 * one resource id, builds the view, and passes keys and commands on. LoadFrame leads to Create and
 * then CreateContextView; if creation fails on that path, the heap object has already deleted
 * itself through PostNcDestroy. m_pViewActive is the link to the document: commands go to that
 * view first, and closing asks its document. The help part walks from a window outward until one
 * supplies a topic, and context help runs a message loop of its own while m_bHelpMode is set.
 */
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxext.h"

#include "platform/dde.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxmodule.h"
#include "platform/resources.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
ON_MESSAGE(WM_EXITHELPMODE, OnExitHelpModeMsg)
ON_UPDATE_COMMAND_UI(ID_CONTEXT_HELP, OnUpdateContextHelp)
ON_WM_DROPFILES()
ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiate)
ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
ON_MESSAGE(WM_DDE_TERMINATE, OnDDETerminate)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_WM_MENUSELECT()
ON_WM_INITMENUPOPUP()
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

CFrameWnd::CFrameWnd()
    : m_pFloatingFrameClass(RUNTIME_CLASS(CMiniDockFrameWnd)), m_bHelpMode(FALSE),
      m_hAccelTable(nullptr), m_hMenuDefault(nullptr), m_nIDHelp(0), m_hOwnedAccel(nullptr)
{
}

CFrameWnd::~CFrameWnd()
{
    if (m_hOwnedAccel)
        ::DestroyAcceleratorTable(m_hOwnedAccel);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = nullptr;
    // For a child window the menu argument of window creation carries the child id, so a menu name
    // is ignored there.
    if (menuName && !(style & WS_CHILD))
    {
        menu = ::LoadMenuA(AfxFindResourceHandle(menuName, RT_MENU), menuName);
        if (!menu)
        {
            // As a window that could not be made.
            PostNcDestroy();
            return FALSE;
        }
    }
    m_hMenuDefault = menu;
    if (title)
        m_strTitle = title;
    // The default place is CW_USEDEFAULT throughout, not a difference.
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    if (rect.left != CW_USEDEFAULT)
    {
        x = rect.left, y = rect.top;
        cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    }
    if (!CreateEx(exStyle, className, title, style, x, y, cx, cy, AfxGetSafeHwnd(parent), menu))
    {
        // The object is gone (PostNcDestroy); only the menu is left.
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    // A false result means that the frame is destroyed and deleted, so neither this function nor
    // its callers may touch it afterwards.
    return CreateContextView(context);
}

BOOL CFrameWnd::CreateContextView(CCreateContext* context)
{
    if (!context || !context->m_pNewViewClass)
        return TRUE;
    if (!CreateView(context))
    {
        DestroyWindow();
        return FALSE;
    }
    // The view was created with an empty rectangle; this gives it its size.
    RecalcLayout();
    return TRUE;
}

LPCSTR CFrameWnd::LoadFrameResources(UINT resourceId)
{
    m_nIDHelp = resourceId;
    LPCSTR name = MAKEINTRESOURCE(resourceId);
    CString text;
    if (text.LoadString(resourceId))
    {
        // The string may hold several parts separated by newlines, of which the first is the
        // title: "Editor\nDoc" gives "Editor".
        int end = text.Find('\n');
        m_strTitle = end >= 0 ? text.Left(end) : text;
    }
    // The icon of the same id gives the frame a class of its own.
    HINSTANCE iconModule = AfxFindResourceHandle(name, RT_GROUP_ICON);
    if (::FindResourceA(iconModule, name, RT_GROUP_ICON))
        if (HICON icon = ::LoadIconA(iconModule, name))
            return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
    return nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    LPCSTR name = MAKEINTRESOURCE(resourceId);
    LPCSTR className = LoadFrameResources(resourceId);
    // Create treats a named menu that cannot be loaded as a failure, so the menu is looked up
    // first and a frame without one passes null.
    bool hasMenu =
        !(style & WS_CHILD) && ::FindResourceA(AfxFindResourceHandle(name, RT_MENU), name, RT_MENU);
    // A copy, because Create assigns to m_strTitle and may delete the frame while the text is in
    // use.
    CString title = m_strTitle;
    if (!Create(className, title.IsEmpty() ? nullptr : LPCSTR(title), style, rectDefault, parent,
                hasMenu ? name : nullptr, 0, context))
        return FALSE; // deleted
    LoadAccelTable(name);
    return TRUE;
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR documentTitle)
{
    const CString document = documentTitle ? documentTitle : "";
    // With the document "a.txt" and the frame title "Editor" the caption is "a.txt - Editor"; a
    // child frame shows only the document.
    if ((GetStyle() & WS_CHILD) || m_strTitle.IsEmpty())
        SetWindowText(document);
    else if (document.IsEmpty())
        SetWindowText(m_strTitle);
    else
        SetWindowText(document + " - " + m_strTitle);
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR name)
{
    HACCEL table = ::LoadAcceleratorsA(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    if (!table)
        return FALSE;
    // The old table goes only after the new one has loaded, so a failed call leaves the current
    // keys working.
    if (m_hOwnedAccel)
        ::DestroyAcceleratorTable(m_hOwnedAccel);
    m_hOwnedAccel = m_hAccelTable = table;
    return TRUE;
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    return m_hAccelTable;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    HACCEL table = GetDefaultAccelerator();
    return table && ::TranslateAcceleratorA(m_hWnd, table, msg);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The first receiver that returns TRUE ends the search: active view, then the frame, then the
    // application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

void CFrameWnd::PostNcDestroy()
{
    // The frame must therefore be made with new, and no member may be used once its window has
    // been destroyed.
    delete this;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    auto* view = dynamic_cast<CWnd*>(context->m_pNewViewClass->CreateObject());
    if (!view)
        return nullptr;
    // A view that fails deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id,
                      context))
        return nullptr;
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (old == view)
        return;
    // Stored before the calls below, so a view that asks the frame during OnActivateView already
    // finds the new one.
    m_pViewActive = view;
    if (notify)
    {
        if (old)
            old->OnActivateView(FALSE, view, old);
        if (view)
            view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    if (!m_pViewActive)
        if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(view, FALSE);
    // Sent once the active view is known and before the frame is shown, so the window appears with
    // its views already filled.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (doc && !doc->GetTitle().IsEmpty())
        UpdateFrameTitleForDocument(doc->GetTitle());
    if (makeVisible)
        ActivateFrame();
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    BringWindowToTop();
}

void CFrameWnd::OnClose()
{
    if (CDocument* doc = GetActiveDocument(); doc && !doc->CanCloseFrame(this))
        return;
    // The main window's end posts WM_QUIT (CWnd::OnNcDestroy).
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int, int)
{
    Default();
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

// ---- help ---------------------------------------------------------------------------------

void CFrameWnd::ExitHelpMode()
{
    if (!m_bHelpMode)
        return;
    m_bHelpMode = FALSE;
    if (CWinApp* app = AfxGetApp())
        app->m_bHelpMode = FALSE;
    // The flags are already cleared here, because ReleaseCapture sends a message and a nested call
    // must return at once. Capture that has passed to another window is left alone.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

LRESULT CFrameWnd::OnExitHelpModeMsg(WPARAM, LPARAM)
{
    ExitHelpMode();
    return 0;
}

void CFrameWnd::OnUpdateContextHelp(CCmdUI* cmdUI)
{
    cmdUI->SetCheck(m_bHelpMode ? 1 : 0);
}

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam)
{
    if (lParam == 0 && m_nIDHelp != 0)
        lParam = LPARAM(HID_BASE_RESOURCE + m_nIDHelp);
    // FALSE tells OnHelp to go on to the next window outward.
    if (lParam == 0)
        return FALSE;
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(DWORD_PTR(lParam), HELP_CONTEXT);
    return TRUE;
}

LRESULT CFrameWnd::OnHelpHitTest(WPARAM, LPARAM)
{
    return m_nIDHelp ? LRESULT(HID_BASE_RESOURCE + m_nIDHelp) : 0;
}

void CFrameWnd::OnHelp()
{
    // The focused window and the windows around it, the frame last.
    HWND focus = ::GetFocus();
    bool frameAsked = false;
    for (HWND w = focus; w && ::GetWindowThreadProcessId(w, nullptr) == ::GetCurrentThreadId();
         w = AfxGetParentOwner(w))
    {
        if (::SendMessageA(w, WM_COMMANDHELP, 0, 0))
            return;
        if (w == m_hWnd)
        {
            frameAsked = true;
            break;
        }
    }
    // Reached when the focus was nowhere or the walk never met this frame; frameAsked keeps the
    // frame from being asked twice.
    if (!frameAsked && SendMessage(WM_COMMANDHELP, 0, 0))
        return;
    // Nothing has a topic: the application's default help, else the finder.
    if (!OnCmdMsg(ID_DEFAULT_HELP, CN_COMMAND, nullptr, nullptr))
        OnHelpFinder();
}

void CFrameWnd::OnHelpIndex()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0, HELP_INDEX);
}

void CFrameWnd::OnHelpFinder()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0, HELP_FINDER);
}

void CFrameWnd::OnHelpUsing()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0, HELP_HELPONHELP);
}

DWORD CFrameWnd::HelpContextAt(POINT pt)
{
    HWND hit = ::WindowFromPoint(pt);
    DWORD self = ::GetCurrentThreadId();
    if (!hit || ::GetWindowThreadProcessId(hit, nullptr) != self)
        return 0;
    // The caption, borders and buttons of a top-level window have contexts of their own.
    if (!(::GetWindowLongA(hit, GWL_STYLE) & WS_CHILD))
    {
        LRESULT area = ::SendMessageA(hit, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
        // Hit codes above HTCLIENT name parts outside the client area; the caption, HTCAPTION or
        // 2, gives HID_BASE_NCAREAS + 2.
        if (area > HTCLIENT)
            return DWORD(HID_BASE_NCAREAS + area);
    }
    for (HWND w = hit; w && ::GetWindowThreadProcessId(w, nullptr) == self;
         w = AfxGetParentOwner(w))
    {
        // A fresh copy each round, since pt stays in screen coordinates while the window asked
        // expects the point in its own client coordinates.
        POINT client = pt;
        ::ScreenToClient(w, &client);
        LRESULT context =
            ::SendMessageA(w, WM_HELPHITTEST, 0, MAKELPARAM(WORD(client.x), WORD(client.y)));
        if (context != 0)
            return DWORD(context);
    }
    return 0;
}

// TRUE ends help mode, and only then is *context written: a topic for a left click, 0 for a cancel
// or a place without one. The ending message itself is not dispatched, so a click on a button asks
// for help without pressing it.
BOOL CFrameWnd::ProcessHelpMsg(MSG& msg, DWORD* context)
{
    switch (msg.message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        *context = HelpContextAt(msg.pt);
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        *context = 0;
        return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (msg.wParam == VK_ESCAPE)
        {
            *context = 0;
            return TRUE;
        }
        return FALSE;
    default:
        break;
    }
    // The rest of the keyboard and mouse belongs to help mode; other
    // messages (painting, timers, posted work) go on as usual.
    bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    bool mouse = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                 (msg.message >= WM_NCMOUSEMOVE && msg.message <= 0x00A9); // to WM_NCMBUTTONDBLCLK
    if (key || mouse)
    {
        // The system sends no WM_SETCURSOR while the mouse is captured, so the pointer is set by
        // hand on each move.
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE)
            ::SetCursor(::LoadCursorA(nullptr, IDC_HELP));
        return FALSE;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    return FALSE;
}

void CFrameWnd::OnContextHelp()
{
    if (m_bHelpMode || !m_hWnd)
        return;
    // Menus, drags and other modes end first.
    SendMessage(WM_CANCELMODE);
    SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE, TRUE);
    if (HWND capture = ::GetCapture())
        ::SendMessageA(capture, WM_CANCELMODE, 0, 0);
    CWinApp* app = AfxGetApp();
    m_bHelpMode = TRUE;
    if (app)
        app->m_bHelpMode = TRUE;
    // Capture brings the mouse messages to this frame, and losing it is one of the things that end
    // the loop below.
    SetCapture();
    ::SetCursor(::LoadCursorA(nullptr, IDC_HELP));

    // The copy outlives the object. In the loop condition IsWindow(self) has to stay first,
    // because m_bHelpMode may not be read once the frame is deleted.
    const HWND self = m_hWnd;
    DWORD context = 0;
    MSG msg{};
    // The frame may go while messages are dispatched: only its handle is
    // trusted until the loop ends.
    while (::IsWindow(self) && m_bHelpMode && ::GetCapture() == self)
    {
        // GetMessage returns 0 for WM_QUIT and has removed it from the queue; it is posted again
        // so that the outer loop ends too.
        if (!::GetMessageA(&msg, nullptr, 0, 0))
        {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (ProcessHelpMsg(msg, &context))
            break;
    }
    // The handle may have been reused by another window, hence the second test. The frame has to
    // be taken as gone in this branch, so only locals are used to clear the application's flag.
    if (!::IsWindow(self) || CWnd::FromHandlePermanent(self) != this)
    {
        if (app)
            app->m_bHelpMode = FALSE;
        return;
    }
    ExitHelpMode();
    if (context != 0 && app)
        app->WinHelp(context, HELP_CONTEXT);
}

// ---- frames of a window -------------------------------------------------------------------

CFrameWnd* CWnd::GetParentFrame() const
{
    if (!m_hWnd)
        return nullptr;
    // Starts at the parent or owner, so a frame does not return itself. FromHandlePermanent finds
    // only windows with a lasting object, and IsFrameWnd makes the static_cast valid.
    for (HWND w = AfxGetParentOwner(m_hWnd); w; w = AfxGetParentOwner(w))
    {
        CWnd* wnd = FromHandlePermanent(w);
        if (wnd && wnd->IsFrameWnd())
            return static_cast<CFrameWnd*>(wnd);
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CFrameWnd* frame =
        IsFrameWnd() ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this)) : GetParentFrame();
    // Climbs from frame to frame until one has no frame around it. The result is null when the
    // window is in no frame at all.
    while (frame)
    {
        CFrameWnd* outer = frame->GetParentFrame();
        if (!outer)
            break;
        frame = outer;
    }
    return frame;
}
