// Internal to the framework's sources: the places where the thread and
// application objects reach the window system.
#pragma once

#include "platform/windef.h"

class CCmdUI;
class CRecentFileList;
class CWinApp;
class CWinThread;

/// Makes character messages from key messages.
void AfxTranslateMessage(const MSG* msg);
/// Idle command update of the thread's main window and its descendants.
void AfxIdleUpdateCmdUI(CWinThread* thread);
/// The window part of CWinThread::PreTranslateMessage.
BOOL AfxPreTranslateWindowMessage(CWinThread* thread, MSG* msg);
/// A message box owned by the application's active window.
int AfxShowMessageBox(CWinApp* app, LPCSTR text, LPCSTR caption, UINT type);
void AfxUpdateRecentFileMenu(CRecentFileList* list, CCmdUI* cmdUI);
