// Internal to the framework's sources: the places where the thread and
// application objects reach the window system.
#pragma once

#include "platform/windef.h"

class CCmdUI;
class CWnd;
class CRecentFileList;
class CWinApp;
class CWinThread;

/// Makes character messages from key messages.
void AfxTranslateMessage(const MSG* msg);
/// Idle command update of the thread's main window and its descendants.
void AfxIdleUpdateCmdUI(CWinThread* thread);
/// Hands mouse messages over windows with WF_TOOLTIPS to the thread's tips.
void AfxFilterToolTipMessage(MSG* msg);
/// The window part of CWinThread::PreTranslateMessage.
BOOL AfxPreTranslateWindowMessage(CWinThread* thread, MSG* msg);
/// A message box owned by the application's active window.
int AfxShowMessageBox(CWinApp* app, LPCSTR text, LPCSTR caption, UINT type);
void AfxUpdateRecentFileMenu(CRecentFileList* list, CCmdUI* cmdUI);
/// Frees the thread's temporary window, menu, DC and GDI objects.
void AfxDeleteTempMaps();
/// One message through the thread's PumpMessage (or the same steps when the
/// thread has no thread object); FALSE on WM_QUIT.
BOOL AfxPumpMessage(MSG* msg);
/// Control notifications to this window are dropped while it is set;
/// returns the previous one.
HWND AfxSetNotifyLockout(HWND hwnd);

/// The window of the innermost modal loop that runs on this thread
/// (`CWnd::RunModalLoop`); none outside one.
HWND AfxInnermostModalWindow();

/// While it lives, the first message of a window made on this thread
/// attaches the window to `wnd` and subclasses it (CreateEx, dialogs).
struct AfxWindowCreation
{
    explicit AfxWindowCreation(CWnd* wnd);
    ~AfxWindowCreation();
    AfxWindowCreation(const AfxWindowCreation&) = delete;
    AfxWindowCreation& operator=(const AfxWindowCreation&) = delete;
    /// TRUE once the window has been attached to `wnd`.
    bool Attached(CWnd* wnd) const;
    CWnd* previous;
    HHOOK hook;
    HHOOK savedHook = nullptr;
};
