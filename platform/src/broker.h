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
//
// The session folder is "morvane/" in `XDG_RUNTIME_DIR`, else "windows/" in the private temporary
// folder, or what `MRV_WINDOW_SESSION` names; "private" there makes a new one for the process and
// the programs it starts, removed when it ends (every test suite runs in one). A window handle
// carries its process id and a mark of the process's run in its high bits, so another process's
// handle is known as such and stays valid while its window lives. Each request on the socket is
// served on a thread of its own; the peer's credentials (`SO_PEERCRED`) are checked both ways and
// another user's process is closed unserved.
//
// A send to another process's window runs it there and brings the answer back; while the sender
// waits it runs the messages sent to it (unless `SMTO_BLOCK`). `HWND_BROADCAST` reaches every
// process of the session. `WM_COPYDATA` carries its block (up to 64 MiB; never posted); other
// messages cross only when their values are numbers (from `WM_USER` on, `WM_NULL`, `WM_CLOSE`): an
// address of one process is never handed to another. Registered ids are the lines of "messages"
// under `flock`. A named mutex's ownership is an open-file lock of byte 0 of its file (the byte is
// 1 while owned, so the next owner after a process that ended holding it gets `WAIT_ABANDONED`;
// shared locks of byte 1 tell whether it still exists); a waiter looks again every 2 ms. Named
// events stay within the process. Named shared memory (`filemap.h`) belongs to the session too
// (`platform/standalone/SharedMemory.h`), so the suites of a test run never meet in a mapping of
// one name.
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
