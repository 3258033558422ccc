// Windows as objects: CWnd and the handlers of window messages.
//
// A CWnd owns a window from Create/CreateEx (or takes one over with
// Attach, SubclassWindow, SubclassDlgItem) until WM_NCDESTROY, which
// detaches it and calls PostNcDestroy. Messages of windows the framework
// made or subclassed arrive at WindowProc, then OnWndMsg, which searches the
// message maps (WM_COMMAND goes to OnCommand, WM_NOTIFY to OnNotify, both
// routed through OnCmdMsg); what no map takes goes to DefWindowProc, the
// window's previous procedure.
//
// Handle maps are per thread, as window procedures run on the thread that
// owns the window. FromHandle gives the CWnd of a window made or subclassed
// on this thread, or a temporary object that lives until the thread's next
// idle time; never keep a temporary pointer across messages.
//
// Typed handlers: ON_WM_xxx() maps a message to the member of the usual
// name and signature (ON_WM_CREATE() -> int OnCreate(`LPCREATESTRUCT`)), see
// the list below. A control can take its own notifications with
// ON_CONTROL_REFLECT / ON_NOTIFY_REFLECT and the ON_WM_xxx_REFLECT entries;
// the parent then sees them only when the control does not handle them (or
// its _EX handler returns `FALSE`).
#pragma once

#include "platform/controls.h"
#include "platform/gdi_draw.h"
#include "platform/menus.h"
#include "platform/mfc/afx.h"
#include "platform/shellapi.h"
#include "platform/windows_ui.h"

class CDC;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;
class CDataExchange;
class CFrameWnd;
struct CCreateContext;

#ifndef WM_CTLCOLOR
/// The WM_CTLCOLORxxx messages as one map entry (OnCtlColor).
#define WM_CTLCOLOR 0x0019
#endif
#ifndef CTLCOLOR_MSGBOX
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#endif

typedef COMPAREITEMSTRUCT* LPCOMPAREITEMSTRUCT;
typedef DELETEITEMSTRUCT* LPDELETEITEMSTRUCT;

/// Flags of RunModalLoop.
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

/// Reflected WM_CTLCOLORxxx data.
struct AFX_CTLCOLOR
{
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};

/// The window procedure of every window a CWnd owns.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// Runs a message through a CWnd's WindowProc; a CException* that escapes is
/// handed to the thread's ProcessWndProcException.
LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// A window class of the framework with these attributes (registered on
/// first use); its name is valid for the process.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
/// Sets the text only when it differs (no flicker, no change notification).
void AfxSetWindowText(HWND hwnd, LPCSTR text);
/// The parent of a child window, the owner of any other.
HWND AfxGetParentOwner(HWND hwnd);
/// The window of a message handle: null-safe.
inline HWND AfxGetSafeHwnd(const CWnd* wnd);

class CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
    DECLARE_MESSAGE_MAP()
public:
    CWnd();
    explicit CWnd(HWND hwnd); // a temporary wrapper without ownership
    /// Destroys a window still attached (its PostNcDestroy then runs as
    /// CWnd's, not a derived class's).
    ~CWnd() override;

    HWND m_hWnd;
    operator HWND() const { return m_hWnd; }
    /// m_hWnd, or null for a null object.
    HWND GetSafeHwnd() const;
    bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }
    bool operator!=(const CWnd& other) const { return m_hWnd != other.m_hWnd; }

    // ---- objects and handles ----
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    /// The object of the window when it is a T, else a temporary T.
    template <class T> static T* FromHandleAs(HWND hwnd);
    static void DeleteTempMap();
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // ---- creation ----
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, CCreateContext* context = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    /// After WM_NCDESTROY, with the window detached; windows that delete
    /// themselves do it here.
    virtual void PostNcDestroy();

    // ---- message processing ----
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    /// WM_COMMAND: reflects control notifications to the control first, then
    /// routes through OnCmdMsg. A command that its update handler disabled
    /// is dropped.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    /// A notification of this control reached its parent; TRUE when the
    /// control handled it (the parent then does nothing more).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    /// Offers the message being processed to the control `child`.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    virtual BOOL PreTranslateMessage(MSG* msg);
    /// PreTranslateMessage of the message's window and its parents (owners),
    /// up to and including `stop`.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    /// DefWindowProc of the message being processed.
    LRESULT Default();
    static const MSG* GetCurrentMessage();
    BOOL IsDialogMessage(LPMSG msg);

    // ---- dialog data ----
    /// Exchanges data with the controls; FALSE when a check failed (the user
    /// has been told, the control has the focus).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL ExecuteDlgInit(LPCSTR templateName);
    BOOL ExecuteDlgInit(LPVOID dialogInit);
    /// Command states of the child controls from `target`.
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

    // ---- modal loops ----
    int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);

    // ---- operations ----
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* hwnd) const;
    template <class T> T* GetDlgItemAs(int id) const
    {
        return FromHandleAs<T>(::GetDlgItem(m_hWnd, id));
    }
    CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;
    void SetWindowText(LPCSTR text);
    int GetWindowText(LPSTR buffer, int size) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, LPSTR buffer, int size) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL deep = TRUE, BOOL onlyPermanent = FALSE);

    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsChild(const CWnd* wnd) const;
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);

    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    /// TRUE for frame windows (CFrameWnd).
    virtual BOOL IsFrameWnd() const { return FALSE; }
    /// Files dropped on the window come as WM_DROPFILES (OnDropFiles).
    void DragAcceptFiles(BOOL accept = TRUE);
    /// The nearest frame among the parents (owners, for a pop-up); null when
    /// none.
    CFrameWnd* GetParentFrame() const;
    /// The outermost frame of this window's frames (this window when it is
    /// a frame without frames around it); null when none.
    CFrameWnd* GetTopLevelFrame() const;
    /// The child control under `point` (client coordinates; visible,
    /// enabled or not): its id, with `info` (when not null) made a tool of
    /// this window for that control whose text is asked for when shown.
    /// -1 when there is none.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const;
    /// Tips for this window's tools (OnToolHitTest) through the thread's
    /// tool-tip control; the texts are asked for with TTN_NEEDTEXT.
    void EnableToolTips(BOOL enable = TRUE);
    enum RepositionFlags
    {
        reposDefault = 0,
        reposQuery = 1,
        reposExtra = 2
    };
    /// Sends WM_SIZEPARENT to the children with ids first..last, each taking
    /// its strip of the client area, and gives the rest to `leftOver`.
    /// reposQuery only measures (into `param`); reposExtra keeps the margins
    /// of `param` free.
    void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = reposDefault,
                        LPRECT param = nullptr, LPCRECT client = nullptr, BOOL stretch = TRUE);
    /// Hides a tip that is showing.
    static void CancelToolTips(BOOL keys = FALSE);
    CWnd* GetWindow(UINT command) const;
    CWnd* GetNextWindow(UINT command = GW_HWNDNEXT) const;
    CWnd* GetTopWindow() const;
    static CWnd* GetFocus();
    CWnd* SetFocus();
    static CWnd* GetCapture();
    CWnd* SetCapture();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL SetForegroundWindow();
    void BringWindowToTop();
    static CWnd* GetDesktopWindow();
    static CWnd* WindowFromPoint(POINT point);
    CWnd* ChildWindowFromPoint(POINT point) const;

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    /// Caption null: the application's name.
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
    void WinHelp(DWORD_PTR data, UINT command = 1);

    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    CDC* BeginPaint(LPPAINTSTRUCT paint);
    void EndPaint(LPPAINTSTRUCT paint);

    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    CMenu* GetSystemMenu(BOOL revert) const;

    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int min, int max, BOOL redraw = TRUE);
    void GetScrollRange(int bar, LPINT min, LPINT max) const;
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    void ScrollWindow(int dx, int dy, LPCRECT rect = nullptr, LPCRECT clip = nullptr);
    /// The scroll-bar control standing in for the window's own bar; null here.
    virtual CScrollBar* GetScrollBarCtrl(int bar) const;
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;

    // ---- handlers of the base (they run the default processing) ----
    int OnCreate(LPCREATESTRUCT cs);
    BOOL OnNcCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnNcDestroy();
    void OnPaint();
    void OnNcPaint();
    /// WM_DROPFILES; the base frees the drop.
    void OnDropFiles(HDROP drop);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnSizing(UINT side, LPRECT rect);
    void OnMove(int x, int y);
    void OnMoving(UINT side, LPRECT rect);
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnContextMenu(CWnd* wnd, CPoint point);
    /// F1 help: a top-level window sends ID_HELP to the main window (no
    /// Shift, Ctrl or Alt down) and counts as handled; otherwise the request
    /// goes on to the parent or owner.
    BOOL OnHelpInfo(HELPINFO* info);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    void OnMButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    void OnNcLButtonDown(UINT hitTest, CPoint point);
    void OnNcLButtonUp(UINT hitTest, CPoint point);
    void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    void OnNcRButtonDown(UINT hitTest, CPoint point);
    void OnNcRButtonUp(UINT hitTest, CPoint point);
    void OnNcMButtonDown(UINT hitTest, CPoint point);
    void OnNcMButtonUp(UINT hitTest, CPoint point);
    void OnNcMouseMove(UINT hitTest, CPoint point);
    LRESULT OnNcHitTest(CPoint point);
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    BOOL OnNcActivate(BOOL active);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnSysKeyUp(UINT ch, UINT repeat, UINT flags);
    void OnSysChar(UINT ch, UINT repeat, UINT flags);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnInitMenu(CMenu* menu);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    void OnEnterMenuLoop(BOOL trackPopup);
    void OnExitMenuLoop(BOOL trackPopup);
    void OnEnterIdle(UINT why, CWnd* who);
    void OnCancelMode();
    void OnEnable(BOOL enable);
    void OnShowWindow(BOOL show, UINT status);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnCaptureChanged(CWnd* wnd);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnActivateApp(BOOL active, DWORD threadId);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    int OnCompareItem(int id, LPCOMPAREITEMSTRUCT item);
    void OnDeleteItem(int id, LPDELETEITEMSTRUCT item);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    UINT OnGetDlgCode();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnWindowPosChanged(WINDOWPOS* pos);
    void OnParentNotify(UINT message, LPARAM lParam);
    void OnSysColorChange();
    void OnChildActivate();

    UINT m_nFlags;
    WNDPROC m_pfnSuper;
    int m_nModalResult;

protected:
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

/// A tool of the framework that is not a button (its tip is centred below
/// it and shows no status text on a click).
#define TTF_NOTBUTTON 0x80000000U

/// Flags of CWnd::m_nFlags.
#define WF_TOOLTIPS 0x0001
#define WF_TEMPHIDE 0x0002
#define WF_STAYDISABLED 0x0004
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010
#define WF_OLECTLCONTAINER 0x0100

inline HWND AfxGetSafeHwnd(const CWnd* wnd)
{
    return wnd ? wnd->m_hWnd : nullptr;
}

/// A temporary object of class T for the window (internal).
CWnd* AfxTemporaryWnd(HWND hwnd, CRuntimeClass* type, CWnd* (*make)());

template <class T> T* CWnd::FromHandleAs(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->IsKindOf(RUNTIME_CLASS_T(T)))
        return static_cast<T*>(wnd);
    return static_cast<T*>(
        AfxTemporaryWnd(hwnd, RUNTIME_CLASS_T(T), []() -> CWnd* { return new T; }));
}

/// A menu; destroying the object destroys the menu it holds.
class CMenu : public CObject
{
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu();
    ~CMenu() override;

    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }
    /// m_hMenu, or null for a null object.
    HMENU GetSafeHmenu() const;
    bool operator==(const CMenu& other) const { return m_hMenu == other.m_hMenu; }
    bool operator!=(const CMenu& other) const { return m_hMenu != other.m_hMenu; }

    static CMenu* FromHandle(HMENU menu);
    static CMenu* FromHandlePermanent(HMENU menu);
    static void DeleteTempMap();
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    /// Through the framework's resource search.
    BOOL LoadMenu(LPCSTR name);
    BOOL LoadMenu(UINT id);
    BOOL LoadMenuIndirect(const void* menuTemplate);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT CheckMenuItem(UINT item, UINT check);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuString(UINT id, LPSTR buffer, int size, UINT flags) const;
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE);
    BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE);
    BOOL InsertMenuItem(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE);
    /// With TPM_RETURNCMD the chosen id, else non-zero when shown.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
};

// ---- message map entries of window messages -------------------------------------------------

// Thunks of the cracked messages (afxwnd.cpp).
#define AFX_DECLARE_THUNK(name) BOOL name(CCmdTarget*, AFX_PMSG, AFX_CALL&);
AFX_DECLARE_THUNK(AfxThunk_i_CREATE)
AFX_DECLARE_THUNK(AfxThunk_b_CREATE)
AFX_DECLARE_THUNK(AfxThunk_v_v_msg)
AFX_DECLARE_THUNK(AfxThunk_b_DC)
AFX_DECLARE_THUNK(AfxThunk_v_u_ii)
AFX_DECLARE_THUNK(AfxThunk_v_u_pRECT)
AFX_DECLARE_THUNK(AfxThunk_v_ii_signed)
AFX_DECLARE_THUNK(AfxThunk_v_timer)
AFX_DECLARE_THUNK(AfxThunk_v_W_POINT)
AFX_DECLARE_THUNK(AfxThunk_v_u_POINT)
AFX_DECLARE_THUNK(AfxThunk_b_wheel)
AFX_DECLARE_THUNK(AfxThunk_i_W_u_u)
AFX_DECLARE_THUNK(AfxThunk_l_POINT)
AFX_DECLARE_THUNK(AfxThunk_v_b_NCCALC)
AFX_DECLARE_THUNK(AfxThunk_b_b)
AFX_DECLARE_THUNK(AfxThunk_v_key)
AFX_DECLARE_THUNK(AfxThunk_v_scroll)
AFX_DECLARE_THUNK(AfxThunk_v_M)
AFX_DECLARE_THUNK(AfxThunk_v_M_u_b)
AFX_DECLARE_THUNK(AfxThunk_v_menuselect)
AFX_DECLARE_THUNK(AfxThunk_v_b)
AFX_DECLARE_THUNK(AfxThunk_v_u_W)
AFX_DECLARE_THUNK(AfxThunk_v_b_u)
AFX_DECLARE_THUNK(AfxThunk_v_W)
AFX_DECLARE_THUNK(AfxThunk_b_W_u_u)
AFX_DECLARE_THUNK(AfxThunk_v_activate)
AFX_DECLARE_THUNK(AfxThunk_v_b_dw)
AFX_DECLARE_THUNK(AfxThunk_v_u_l)
AFX_DECLARE_THUNK(AfxThunk_v_i_DRAW)
AFX_DECLARE_THUNK(AfxThunk_v_i_MEASURE)
AFX_DECLARE_THUNK(AfxThunk_i_i_COMPARE)
AFX_DECLARE_THUNK(AfxThunk_v_i_DELETE)
AFX_DECLARE_THUNK(AfxThunk_h_CTLCOLOR)
AFX_DECLARE_THUNK(AfxThunk_u_v)
AFX_DECLARE_THUNK(AfxThunk_v_MINMAX)
AFX_DECLARE_THUNK(AfxThunk_v_WINDOWPOS)
AFX_DECLARE_THUNK(AfxThunk_b_HELPINFO)
AFX_DECLARE_THUNK(AfxThunk_h_CTLCOLOR_REFLECT)
AFX_DECLARE_THUNK(AfxThunk_v_DRAW_REFLECT)
AFX_DECLARE_THUNK(AfxThunk_v_MEASURE_REFLECT)
AFX_DECLARE_THUNK(AfxThunk_i_COMPARE_REFLECT)
AFX_DECLARE_THUNK(AfxThunk_v_DELETE_REFLECT)
AFX_DECLARE_THUNK(AfxThunk_v_scroll_REFLECT)
AFX_DECLARE_THUNK(AfxThunk_v_u_l_REFLECT)
#undef AFX_DECLARE_THUNK

#define AFX_WM(message, thunk, Sig, memberFxn) AFX_ENTRY(message, 0, 0, 0, thunk, Sig, memberFxn)

#define ON_WM_CREATE() AFX_WM(WM_CREATE, AfxThunk_i_CREATE, int(LPCREATESTRUCT), OnCreate)
#define ON_WM_NCCREATE() AFX_WM(WM_NCCREATE, AfxThunk_b_CREATE, BOOL(LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY() AFX_WM(WM_DESTROY, AfxThunk_v_v_msg, void(), OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM(WM_NCDESTROY, AfxThunk_v_v_msg, void(), OnNcDestroy)
#define ON_WM_PAINT() AFX_WM(WM_PAINT, AfxThunk_v_v_msg, void(), OnPaint)
#define ON_WM_NCPAINT() AFX_WM(WM_NCPAINT, AfxThunk_v_v_msg, void(), OnNcPaint)
BOOL AfxThunk_v_HDROP(CCmdTarget*, AFX_PMSG, AFX_CALL&);
#define ON_WM_DROPFILES() AFX_WM(WM_DROPFILES, AfxThunk_v_HDROP, void(HDROP), OnDropFiles)
#define ON_WM_ERASEBKGND() AFX_WM(WM_ERASEBKGND, AfxThunk_b_DC, BOOL(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() AFX_WM(WM_SIZE, AfxThunk_v_u_ii, void(UINT, int, int), OnSize)
#define ON_WM_SIZING() AFX_WM(WM_SIZING, AfxThunk_v_u_pRECT, void(UINT, LPRECT), OnSizing)
#define ON_WM_MOVE() AFX_WM(WM_MOVE, AfxThunk_v_ii_signed, void(int, int), OnMove)
#define ON_WM_MOVING() AFX_WM(WM_MOVING, AfxThunk_v_u_pRECT, void(UINT, LPRECT), OnMoving)
#define ON_WM_TIMER() AFX_WM(WM_TIMER, AfxThunk_v_timer, void(UINT_PTR), OnTimer)
#define ON_WM_CLOSE() AFX_WM(WM_CLOSE, AfxThunk_v_v_msg, void(), OnClose)
#define ON_WM_CONTEXTMENU()                                                                        \
    AFX_WM(WM_CONTEXTMENU, AfxThunk_v_W_POINT, void(CWnd*, CPoint), OnContextMenu)
#define ON_WM_HELPINFO() AFX_WM(WM_HELP, AfxThunk_b_HELPINFO, BOOL(HELPINFO*), OnHelpInfo)
#define ON_WM_LBUTTONDOWN()                                                                        \
    AFX_WM(WM_LBUTTONDOWN, AfxThunk_v_u_POINT, void(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM(WM_LBUTTONUP, AfxThunk_v_u_POINT, void(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK()                                                                      \
    AFX_WM(WM_LBUTTONDBLCLK, AfxThunk_v_u_POINT, void(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()                                                                        \
    AFX_WM(WM_RBUTTONDOWN, AfxThunk_v_u_POINT, void(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM(WM_RBUTTONUP, AfxThunk_v_u_POINT, void(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK()                                                                      \
    AFX_WM(WM_RBUTTONDBLCLK, AfxThunk_v_u_POINT, void(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()                                                                        \
    AFX_WM(WM_MBUTTONDOWN, AfxThunk_v_u_POINT, void(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM(WM_MBUTTONUP, AfxThunk_v_u_POINT, void(UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK()                                                                      \
    AFX_WM(WM_MBUTTONDBLCLK, AfxThunk_v_u_POINT, void(UINT, CPoint), OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() AFX_WM(WM_MOUSEMOVE, AfxThunk_v_u_POINT, void(UINT, CPoint), OnMouseMove)
#define ON_WM_MOUSEWHEEL()                                                                         \
    AFX_WM(WM_MOUSEWHEEL, AfxThunk_b_wheel, BOOL(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_MOUSEACTIVATE()                                                                      \
    AFX_WM(WM_MOUSEACTIVATE, AfxThunk_i_W_u_u, int(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_NCLBUTTONDOWN()                                                                      \
    AFX_WM(WM_NCLBUTTONDOWN, AfxThunk_v_u_POINT, void(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP()                                                                        \
    AFX_WM(WM_NCLBUTTONUP, AfxThunk_v_u_POINT, void(UINT, CPoint), OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK()                                                                    \
    AFX_WM(WM_NCLBUTTONDBLCLK, AfxThunk_v_u_POINT, void(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN()                                                                      \
    AFX_WM(WM_NCRBUTTONDOWN, AfxThunk_v_u_POINT, void(UINT, CPoint), OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP()                                                                        \
    AFX_WM(WM_NCRBUTTONUP, AfxThunk_v_u_POINT, void(UINT, CPoint), OnNcRButtonUp)
#define ON_WM_NCMBUTTONDOWN()                                                                      \
    AFX_WM(WM_NCMBUTTONDOWN, AfxThunk_v_u_POINT, void(UINT, CPoint), OnNcMButtonDown)
#define ON_WM_NCMBUTTONUP()                                                                        \
    AFX_WM(WM_NCMBUTTONUP, AfxThunk_v_u_POINT, void(UINT, CPoint), OnNcMButtonUp)
#define ON_WM_NCMOUSEMOVE()                                                                        \
    AFX_WM(WM_NCMOUSEMOVE, AfxThunk_v_u_POINT, void(UINT, CPoint), OnNcMouseMove)
#define ON_WM_NCHITTEST() AFX_WM(WM_NCHITTEST, AfxThunk_l_POINT, LRESULT(CPoint), OnNcHitTest)
#define ON_WM_NCCALCSIZE()                                                                         \
    AFX_WM(WM_NCCALCSIZE, AfxThunk_v_b_NCCALC, void(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
#define ON_WM_NCACTIVATE() AFX_WM(WM_NCACTIVATE, AfxThunk_b_b, BOOL(BOOL), OnNcActivate)
#define ON_WM_KEYDOWN() AFX_WM(WM_KEYDOWN, AfxThunk_v_key, void(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WM(WM_KEYUP, AfxThunk_v_key, void(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() AFX_WM(WM_CHAR, AfxThunk_v_key, void(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN()                                                                         \
    AFX_WM(WM_SYSKEYDOWN, AfxThunk_v_key, void(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WM(WM_SYSKEYUP, AfxThunk_v_key, void(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_WM(WM_SYSCHAR, AfxThunk_v_key, void(UINT, UINT, UINT), OnSysChar)
#define ON_WM_HSCROLL()                                                                            \
    AFX_WM(WM_HSCROLL, AfxThunk_v_scroll, void(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL()                                                                            \
    AFX_WM(WM_VSCROLL, AfxThunk_v_scroll, void(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_INITMENU() AFX_WM(WM_INITMENU, AfxThunk_v_M, void(CMenu*), OnInitMenu)
#define ON_WM_INITMENUPOPUP()                                                                      \
    AFX_WM(WM_INITMENUPOPUP, AfxThunk_v_M_u_b, void(CMenu*, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_MENUSELECT()                                                                         \
    AFX_WM(WM_MENUSELECT, AfxThunk_v_menuselect, void(UINT, UINT, HMENU), OnMenuSelect)
#define ON_WM_ENTERMENULOOP() AFX_WM(WM_ENTERMENULOOP, AfxThunk_v_b, void(BOOL), OnEnterMenuLoop)
#define ON_WM_EXITMENULOOP() AFX_WM(WM_EXITMENULOOP, AfxThunk_v_b, void(BOOL), OnExitMenuLoop)
#define ON_WM_ENTERIDLE() AFX_WM(WM_ENTERIDLE, AfxThunk_v_u_W, void(UINT, CWnd*), OnEnterIdle)
#define ON_WM_CANCELMODE() AFX_WM(WM_CANCELMODE, AfxThunk_v_v_msg, void(), OnCancelMode)
#define ON_WM_ENABLE() AFX_WM(WM_ENABLE, AfxThunk_v_b, void(BOOL), OnEnable)
#define ON_WM_SHOWWINDOW() AFX_WM(WM_SHOWWINDOW, AfxThunk_v_b_u, void(BOOL, UINT), OnShowWindow)
#define ON_WM_SETFOCUS() AFX_WM(WM_SETFOCUS, AfxThunk_v_W, void(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM(WM_KILLFOCUS, AfxThunk_v_W, void(CWnd*), OnKillFocus)
#define ON_WM_SETCURSOR()                                                                          \
    AFX_WM(WM_SETCURSOR, AfxThunk_b_W_u_u, BOOL(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_CAPTURECHANGED()                                                                     \
    AFX_WM(WM_CAPTURECHANGED, AfxThunk_v_W, void(CWnd*), OnCaptureChanged)
#define ON_WM_ACTIVATE()                                                                           \
    AFX_WM(WM_ACTIVATE, AfxThunk_v_activate, void(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP()                                                                        \
    AFX_WM(WM_ACTIVATEAPP, AfxThunk_v_b_dw, void(BOOL, DWORD), OnActivateApp)
#define ON_WM_SYSCOMMAND() AFX_WM(WM_SYSCOMMAND, AfxThunk_v_u_l, void(UINT, LPARAM), OnSysCommand)
#define ON_WM_DRAWITEM()                                                                           \
    AFX_WM(WM_DRAWITEM, AfxThunk_v_i_DRAW, void(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM()                                                                        \
    AFX_WM(WM_MEASUREITEM, AfxThunk_v_i_MEASURE, void(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_COMPAREITEM()                                                                        \
    AFX_WM(WM_COMPAREITEM, AfxThunk_i_i_COMPARE, int(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_DELETEITEM()                                                                         \
    AFX_WM(WM_DELETEITEM, AfxThunk_v_i_DELETE, void(int, LPDELETEITEMSTRUCT), OnDeleteItem)
#define ON_WM_CTLCOLOR()                                                                           \
    AFX_WM(WM_CTLCOLOR, AfxThunk_h_CTLCOLOR, HBRUSH(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_GETDLGCODE() AFX_WM(WM_GETDLGCODE, AfxThunk_u_v, UINT(), OnGetDlgCode)
#define ON_WM_GETMINMAXINFO()                                                                      \
    AFX_WM(WM_GETMINMAXINFO, AfxThunk_v_MINMAX, void(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGING()                                                                  \
    AFX_WM(WM_WINDOWPOSCHANGING, AfxThunk_v_WINDOWPOS, void(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED()                                                                   \
    AFX_WM(WM_WINDOWPOSCHANGED, AfxThunk_v_WINDOWPOS, void(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_PARENTNOTIFY()                                                                       \
    AFX_WM(WM_PARENTNOTIFY, AfxThunk_v_u_l, void(UINT, LPARAM), OnParentNotify)
#define ON_WM_SYSCOLORCHANGE() AFX_WM(WM_SYSCOLORCHANGE, AfxThunk_v_v_msg, void(), OnSysColorChange)
#define ON_WM_CHILDACTIVATE() AFX_WM(WM_CHILDACTIVATE, AfxThunk_v_v_msg, void(), OnChildActivate)

// Messages a control takes back from its parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
    AFX_WM(WM_REFLECT_BASE + WM_CTLCOLOR, AfxThunk_h_CTLCOLOR_REFLECT, HBRUSH(CDC*, UINT), CtlColor)
#define ON_WM_DRAWITEM_REFLECT()                                                                   \
    AFX_WM(WM_REFLECT_BASE + WM_DRAWITEM, AfxThunk_v_DRAW_REFLECT, void(LPDRAWITEMSTRUCT), DrawItem)
#define ON_WM_MEASUREITEM_REFLECT()                                                                \
    AFX_WM(WM_REFLECT_BASE + WM_MEASUREITEM, AfxThunk_v_MEASURE_REFLECT,                           \
           void(LPMEASUREITEMSTRUCT), MeasureItem)
#define ON_WM_COMPAREITEM_REFLECT()                                                                \
    AFX_WM(WM_REFLECT_BASE + WM_COMPAREITEM, AfxThunk_i_COMPARE_REFLECT, int(LPCOMPAREITEMSTRUCT), \
           CompareItem)
#define ON_WM_DELETEITEM_REFLECT()                                                                 \
    AFX_WM(WM_REFLECT_BASE + WM_DELETEITEM, AfxThunk_v_DELETE_REFLECT, void(LPDELETEITEMSTRUCT),   \
           DeleteItem)
#define ON_WM_HSCROLL_REFLECT()                                                                    \
    AFX_WM(WM_REFLECT_BASE + WM_HSCROLL, AfxThunk_v_scroll_REFLECT, void(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT()                                                                    \
    AFX_WM(WM_REFLECT_BASE + WM_VSCROLL, AfxThunk_v_scroll_REFLECT, void(UINT, UINT), VScroll)
#define ON_WM_PARENTNOTIFY_REFLECT()                                                               \
    AFX_WM(WM_REFLECT_BASE + WM_PARENTNOTIFY, AfxThunk_v_u_l_REFLECT, void(UINT, LPARAM),          \
           ParentNotify)

// Control notifications by control kind.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
