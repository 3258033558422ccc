// Frame windows: a top-level window with a menu, accelerators, a title and
// the help commands.
//
// A frame is a heap object: it deletes itself when its window is gone.
//
//     auto* frame = new CMainFrame;           // derived from CFrameWnd
//     frame->LoadFrame(IDR_MAINFRAME);        // menu, keys, title, icon
//     AfxGetApp()->m_pMainWnd = frame;
//
// Commands go to the frame's map, then to the application object. The help
// commands are entered by the application's map or the frame's:
//
//     ON_COMMAND(ID_HELP, CFrameWnd::OnHelp)               // F1
//     ON_COMMAND(ID_CONTEXT_HELP, CFrameWnd::OnContextHelp) // Shift+F1
//     ON_COMMAND(ID_HELP_INDEX, CFrameWnd::OnHelpIndex)
//     ON_COMMAND(ID_HELP_FINDER, CFrameWnd::OnHelpFinder)
//
// Help contexts: a window answers WM_COMMANDHELP (F1; lParam is the context
// or 0) by calling the application's WinHelp itself and returning `TRUE`, and
// WM_HELPHITTEST (Shift+F1 mode; lParam is the point in its client area) by
// returning the context of that point, 0 when it has none.
//
// `GetMessageBar` is the descendant AFX_IDW_STATUS_BAR (a frame may answer another window);
// `GetMessageString` is the command's string up to its first newline, and may be overridden.
// `WM_SETMESSAGESTRING` puts a command's prompt or a text there; a menu selection (`WM_MENUSELECT`)
// shows the item's prompt at once (system commands their AFX_IDS_SC* strings, MDI children
// "Activate this window", pop-ups and separators nothing) and the menu closing brings back "Ready"
// (AFX_IDS_IDLEMESSAGE). Opening a pop-up updates its items through their `CCmdUI` handlers
// (`m_bAutoMenuEnable` greys items nobody handles). `OnBarCheck` (ON_COMMAND_EX) shows or hides the
// bar whose id is the command and `OnUpdateControlBarMenu` checks it while shown; ID_VIEW_TOOLBAR
// and ID_VIEW_STATUS_BAR are entered in `CFrameWnd`'s map.
#pragma once

#include "platform/mfc/afxids.h"
#include "platform/mfc/afxwnd.h"

#include <vector>

// Help commands of WinHelp (the framework's help calls use them).
#ifndef HELP_CONTEXT
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FINDER 0x000B
#endif

class CControlBar;
class CDockBar;
class CDockState;
class CDocument;
class CView;

class CFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    /// Placed and sized by the window layer.
    static const RECT rectDefault;

    CFrameWnd();
    ~CFrameWnd() override;

    /// `menuName` is found through the framework's resource search; the
    /// class null: the framework's frame class.
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCSTR menuName = nullptr,
                DWORD exStyle = 0, CCreateContext* context = nullptr);
    /// The frame of resource `resourceId`: its menu, accelerator table,
    /// title (the string's text up to the first '\n') and icon, and the
    /// resource id as help id.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    /// Accelerators through the framework's resource search; the frame
    /// destroys the table with its window.
    BOOL LoadAccelTable(LPCSTR name);

    BOOL IsFrameWnd() const override { return TRUE; }
    /// The frame's accelerators for key messages.
    BOOL PreTranslateMessage(MSG* msg) override;
    /// The active view (and its document), the frame's map, then the
    /// application's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    /// Deletes the object.
    void PostNcDestroy() override;
    /// Places the frame's control bars (WM_SIZEPARENT) and gives the rest
    /// of the client area to the view (AFX_IDW_PANE_FIRST).
    virtual void RecalcLayout(BOOL notify = TRUE);

    // Docking (afxext.h).
    /// Dock bars on the CBRS_ALIGN_* sides.
    void EnableDocking(DWORD dockStyle);
    /// Into dock bar `dockBarId`, or the first side the bar may dock at.
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    /// Into a floating mini frame at `point` (screen).
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = 0x2000L);
    CControlBar* GetControlBar(UINT id);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    /// Where every bar is docked or floats, and which are shown.
    void GetDockState(CDockState& state) const;
    /// Puts the bars of `state` that exist back in their rows and places.
    void SetDockState(const CDockState& state);
    /// The dock state in the application's profile, under `profileName`.
    void SaveBarState(LPCSTR profileName) const;
    void LoadBarState(LPCSTR profileName);
    /// The class of floating frames (CMiniDockFrameWnd or derived).
    CRuntimeClass* m_pFloatingFrameClass;

    // Status texts (the message bar) and bar toggles.
    /// The window that shows prompts: the descendant AFX_IDW_STATUS_BAR.
    virtual CWnd* GetMessageBar();
    /// The prompt of a command: its string up to the first '\n' (empty
    /// when there is none).
    virtual void GetMessageString(UINT id, CString& message) const;
    void SetMessageText(LPCSTR text);
    void SetMessageText(UINT id);
    /// Command `id` shows the bar of that id when hidden and hides it when
    /// shown (ON_COMMAND_EX); FALSE when there is no such bar.
    BOOL OnBarCheck(UINT id);
    /// Checked while the bar of the command's id is visible.
    void OnUpdateControlBarMenu(CCmdUI* cmdUI);
    /// Menu items of commands without a handler are greyed.
    BOOL m_bAutoMenuEnable = TRUE;
    UINT m_nIDTracking = 0;    // the command whose prompt should show
    UINT m_nIDLastMessage = 0; // the one whose prompt shows
    /// The frame that has the user's attention: this one, or an MDI frame's
    /// active child.
    virtual CFrameWnd* GetActiveFrame();
    virtual void ActivateFrame(int cmdShow = -1);

    // Views (afxdoc.h).
    /// A view of the context's class for its document, as pane `id`.
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    /// The view that gets commands first; null when none.
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    /// The first view becomes active, every view gets its initial update,
    /// then the frame is shown.
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    /// The caption for a document of that title: "document - program" for
    /// a top-level frame with a title of its own, the document's title for
    /// a child frame.
    void UpdateFrameTitleForDocument(LPCSTR documentTitle);
    /// The accelerators used for the frame's key messages.
    virtual HACCEL GetDefaultAccelerator();

    /// Ends Shift+F1 mode (the frame's and the application's flags, the mouse
    /// capture); nothing when not in it.
    void ExitHelpMode();
    /// The help context of a screen point in Shift+F1 mode: the non-client
    /// part of a window, else the first answer to WM_HELPHITTEST of the
    /// window under the point and its parents (owners); 0 when none.
    static DWORD HelpContextAt(POINT screenPoint);

    // Help commands.
    /// Shift+F1: runs help mode until a click (the help of what was clicked)
    /// or Esc, a right click or the loss of the capture (nothing).
    void OnContextHelp();
    /// F1: the focused window and its parents up to this frame are asked
    /// (WM_COMMANDHELP) until one answers; the frame answers with its own
    /// help id; without one the help finder is shown.
    void OnHelp();
    void OnHelpIndex();
    void OnHelpFinder();
    void OnHelpUsing();
    void OnUpdateContextHelp(CCmdUI* cmdUI);

    // The shell: dropped files and the DDE conversation of EnableShellOpen.
    /// Each dropped file is opened through the application (after the frame
    /// is activated); the drop is freed.
    void OnDropFiles(HDROP drop);
    /// Answers WM_DDE_INITIATE for the application's atom and the system
    /// topic (after CWinApp::EnableShellOpen) with WM_DDE_ACK.
    LRESULT OnDDEInitiate(WPARAM client, LPARAM atoms);
    /// Acknowledges the command and hands it to CWinApp::OnDDECommand.
    LRESULT OnDDEExecute(WPARAM client, LPARAM command);
    LRESULT OnDDETerminate(WPARAM client, LPARAM);

    BOOL m_bHelpMode;
    HACCEL m_hAccelTable;
    HMENU m_hMenuDefault;
    UINT m_nIDHelp;
    CString m_strTitle;
    /// The bars docked or floating for this frame.
    std::vector<CControlBar*> m_listControlBars;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT OnExitHelpModeMsg(WPARAM wParam, LPARAM lParam);
    /// wParam a command (its prompt) or lParam a text for the message bar.
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    /// A tool's tip: the text after the first line end of its command's
    /// string (none without one).
    BOOL OnToolTipText(UINT id, NMHDR* notice, LRESULT* result);
    /// Menu items ask their commands' update handlers.
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    /// One message of the help loop; TRUE ends the loop (with *context the
    /// help context chosen, 0 for none).
    BOOL ProcessHelpMsg(MSG& msg, DWORD* context);
    /// LoadFrame's resources: the help id, the title from the string of
    /// `resourceId`, and a class of the frame's own when an icon of that
    /// id exists (null otherwise).
    LPCSTR LoadFrameResources(UINT resourceId);
    /// The view of `context`, if it names one, and the layout; FALSE (the
    /// window destroyed) when the view cannot be made.
    BOOL CreateContextView(CCreateContext* context);

private:
    friend class CDockBar;
    CDockBar* DockBarFor(CControlBar* bar, UINT dockId);
    std::vector<CDockBar*> m_dockBars; // deleted with their windows
    BOOL m_bInRecalcLayout = FALSE;
    CView* m_pViewActive = nullptr;
    HACCEL m_hOwnedAccel;
};

class CMDIChildWnd;

/// A frame whose client area is an MDI client holding child frames
/// (CMDIChildWnd), one of them active. Commands go to the active child (its
/// view and document first), then to this frame and the application.
class CMDIFrameWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(CMDIFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    CMDIFrameWnd() = default;

    /// The MDI client (made in WM_CREATE), as pane AFX_IDW_PANE_FIRST.
    virtual BOOL CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu);
    /// The active child, null when none; `maximized` tells whether it is.
    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* wnd);
    void MDINext();
    void MDIPrev();
    void MDIMaximize(CWnd* wnd);
    void MDIRestore(CWnd* wnd);
    /// MDITILE_VERTICAL (side by side) or MDITILE_HORIZONTAL (one above the other).
    void MDITile(int type = MDITILE_VERTICAL);
    void MDICascade(int type = 0);
    void MDIIconArrange();

    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    /// Puts `frameMenu` on the frame and lists the children at the end of
    /// `windowMenu` (null leaves either); returns the menu it replaced.
    HMENU MDISetMenu(HMENU frameMenu, HMENU windowMenu);
    /// The pop-up of a menu bar that holds the Window commands (ID_WINDOW_*),
    /// null when none.
    virtual HMENU GetWindowMenuPopup(HMENU menuBar);
    /// The active child puts up `menuAlt` or its shared menu; without an
    /// active child, `menuAlt` or the frame's default menu goes up.
    virtual void OnUpdateFrameMenu(HMENU menuAlt);
    /// The active child first.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    /// The active child's accelerators, then the frame's.
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND m_hWndMDIClient = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    /// Window > New: another frame on the active child's document.
    void OnWindowNew();
    void OnUpdateWindowNew(CCmdUI* cmdUI);
    void OnWindowCascade();
    void OnWindowTileHorz();
    void OnWindowTileVert();
    void OnWindowArrange();
};

/// A document's frame inside an MDI frame. Made through the frame's MDI
/// client (WM_MDICREATE), with or without a caption.
class CMDIChildWnd : public CFrameWnd
{
    DECLARE_DYNCREATE(CMDIChildWnd)
    DECLARE_MESSAGE_MAP()
public:
    CMDIChildWnd() = default;

    /// `parent` null: the application's main window, which must be an MDI frame.
    virtual BOOL Create(LPCSTR className, LPCSTR title,
                        DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CMDIFrameWnd* parent = nullptr,
                        CCreateContext* context = nullptr);
    /// Title, icon and accelerators of the resource id, in the MDI frame
    /// `parent` (null: the main window).
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIDestroy();
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();

    /// Shows and activates the child, and gives its view the focus.
    void ActivateFrame(int cmdShow = -1) override;
    /// The child's active view hears of it (OnActivateView), and the frame's
    /// menu follows (OnUpdateFrameMenu).
    virtual void OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd* deactivateWnd);
    /// Active: the MDI frame shows `menuAlt` or the shared menu; losing
    /// activation to no other child: the frame's default menu.
    virtual void OnUpdateFrameMenu(BOOL active, CWnd* activateWnd, HMENU menuAlt);
    /// Through the MDI client (WM_MDIDESTROY), which destroys the window.
    BOOL DestroyWindow() override;
    /// No accelerators of its own: the MDI frame translates them.
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// The menu the MDI frame shows while this child is active (its
    /// template's, not owned); null: the frame's default menu.
    HMENU m_hMenuShared = nullptr;

protected:
    LRESULT OnMDIActivateMsg(WPARAM wParam, LPARAM lParam);
    void OnSetFocus(CWnd* old);
};
