// The broker of window messages between the processes of one user.
//
// The processes of a window session share a folder of mode 0700 (the
// session folder). Each process that has a window listens on a local
// socket "w<pid>.sock" in it; a message for a window of another process,
// a broadcast and a question about a window go to that process's socket,
// whose other end must hold the same user's credentials, and the process
// runs the message for its window by the rules of one process. Registered
// message ids are kept in the folder's file "messages" and named mutexes
// in its files "mutex-<name>", so they agree across the session.
#pragma once

#include "platform/windows_ui.h"

#include <string>

namespace mrv
{
/// The session folder with a '/' at its end, made when missing; empty when
/// there is none to be had (the broker then stays within the process).
///
/// MRV_WINDOW_SESSION names it; "private" makes a new folder for this
/// process and its children (the tests), which the process removes as it
/// ends. Without it: "morvane/" in XDG_RUNTIME_DIR, else "windows/" in the
/// user's private temporary folder. Whatever is used must be a folder of
/// this user closed to everybody else.
const std::string& WindowSessionFolder();

/// A new window handle: the process id and a mark of this process's run in
/// its high bits, so that handles of other processes never meet ours.
HWND NewProcessWindowHandle();
/// True for a handle another process made.
bool IsRemoteWindow(HWND hwnd);
/// The process that made a handle.
DWORD WindowProcess(HWND hwnd);

/// Starts this process's listener, once; the window layer calls it for the
/// first window.
void StartWindowBroker();

/// A message sent to a window of another process, by the rules of
/// SendMessageTimeoutA (INFINITE for SendMessageA); WM_COPYDATA carries its
/// bytes. False when the window, its process or the answer in time is not
/// to be had.
bool BrokerSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout,
                LRESULT* result);
bool BrokerPost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// A broadcast to the top-level windows of the session's other processes.
void BrokerBroadcast(UINT message, WPARAM wParam, LPARAM lParam, bool post, UINT flags,
                     DWORD timeout);
/// The thread of a live window of another process (0 when it is gone).
DWORD BrokerWindowThread(HWND hwnd);

/// The session's id of a registered message name (lower case); 0 when the
/// session has no file for them (the caller then counts within the process).
UINT BrokerMessageId(const std::string& name);

/// The file of a named mutex in the session, opened for reading and
/// writing, mode 0600; -1 without a session or for a name too long.
/// create: made when missing.
int BrokerMutexFile(const std::string& name, bool create);
} // namespace mrv
