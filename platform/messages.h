// Per-thread message queues, as in Win32, working without windows.
//
// Every thread gets a queue when it first touches one (threads made by
// CreateThread have theirs from the start). A queue holds, in the order in
// which GetMessage/PeekMessage look at them:
//   1. messages sent by other threads: always run first, by every Get/Peek
//      (whatever the filter) and by a thread waiting in a send of its own;
//   2. posted messages (PostThreadMessage, MrvPostMessage);
//   3. WM_QUIT, once PostQuitMessage was called and no posted message is left;
//   4. input messages (keys and mouse, MrvPostInputMessage);
//   5. WM_PAINT, synthesised by the window layer's paint source;
//   6. WM_TIMER, synthesised from due timers.
// Wait functions other than MsgWaitForMultipleObjects never run sent
// messages, as in Win32; MsgWaitForMultipleObjects returns when a sent
// message arrives (QS_SENDMESSAGE) and the following Peek runs it.
//
// Wake bits count only input that arrived since the thread last looked, unless
// `MWMO_INPUTAVAILABLE`. The window layer plugs in here: `SendMessage` is `MrvSendMessageToThread`
// to the window's thread with the window procedure as the handler, `PostMessage` is
// `MrvPostMessageToThread`, input goes in with `MrvPostInputMessage`, `DispatchMessage` hands
// window messages to the dispatcher of `MrvSetWindowDispatcher`, and the retrieval hook of
// `MrvSetGetMessageHook` carries `WH_GETMESSAGE`, `WH_KEYBOARD`, `WH_MOUSE`, key state and mouse
// activation.
#pragma once

#include "platform/userdefs.h"
#include "platform/windef.h"

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_TIMER 0x0113
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_MOUSELAST 0x020E
#define WM_USER 0x0400
#define WM_APP 0x8000

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define PM_QS_INPUT (QS_INPUT << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)
#define PM_QS_PAINT (QS_PAINT << 16)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)

#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
#define MWMO_INPUTAVAILABLE 0x0004

#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008

/// hwnd filter of PeekMessage/GetMessage that takes thread messages only.
#define MRV_HWND_THREAD_ONLY ((HWND)(LONG_PTR)-1)

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
#define PostThreadMessage PostThreadMessageA
void PostQuitMessage(int exitCode);

/// Retrieves the next message in the order above, running incoming sent
/// messages first. hwnd null: any message of the thread; MRV_HWND_THREAD_ONLY:
/// messages without a window; another value: that window's messages. A
/// filter of 0, 0 takes every message; WM_QUIT is taken whatever the filter.
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
/// Waits for a message; returns 0 for WM_QUIT, -1 on error, else non-zero.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
#define PeekMessage PeekMessageA
#define GetMessage GetMessageA

/// Thread messages with a TIMERPROC in lParam (WM_TIMER) call it; window
/// messages go to the dispatcher set by MrvSetWindowDispatcher.
LRESULT DispatchMessageA(const MSG* msg);
#define DispatchMessage DispatchMessageA

/// High word: kinds of messages added since the last Get/Peek/GetQueueStatus
/// (these bits are then cleared); low word: kinds present in the queue.
DWORD GetQueueStatus(UINT flags);

/// Waits for handles or for input of the QS_* mask that arrived since the
/// thread last looked at its queue (any present input with
/// MWMO_INPUTAVAILABLE). WAIT_OBJECT_0 + count means input.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wakeMask, DWORD flags);

/// True while the thread runs a message sent by another thread.
BOOL InSendMessage();
/// Answers the message being run to its sender at once; the sender goes on.
BOOL ReplyMessage(LRESULT result);

// ---- timers --------------------------------------------------------------------
typedef void(CALLBACK* TIMERPROC)(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
/// Timers belong to the calling thread; they post at most one WM_TIMER at a
/// time, of the lowest priority. With a null hwnd an unknown id makes a new
/// timer and returns its id.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- the window layer's connection ----------------------------------------------
/// Runs one message for a window (or a thread message when hwnd is null).
typedef LRESULT (*MrvMessageProc)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/// Sends a message to a thread by the Win32 rules: to the calling thread it
/// calls proc at once; to another thread it is queued there and run by proc
/// on that thread when the thread gets or peeks a message or waits in a send
/// of its own; meanwhile the caller runs messages sent to it (not with
/// SMTO_BLOCK). timeout is INFINITE or milliseconds. Returns FALSE on a time
/// out (ERROR_TIMEOUT), an unknown thread or a thread that ended before it
/// answered; the result is then 0.
BOOL MrvSendMessageToThread(DWORD threadId, MrvMessageProc proc, HWND hwnd, UINT message,
                            WPARAM wParam, LPARAM lParam, UINT smtoFlags, DWORD timeout,
                            LRESULT* result);
/// Posts a message for a window (or the thread when hwnd is null).
BOOL MrvPostMessageToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
/// Queues a key or mouse message as input (after posted messages).
BOOL MrvPostInputMessage(DWORD threadId, const MSG* msg);

/// Where DispatchMessage sends window messages.
void MrvSetWindowDispatcher(MrvMessageProc dispatch);
/// Window-layer source of WM_PAINT: asked only while the thread's paint bit
/// is set; fills msg and returns TRUE when a window of the filter needs
/// painting.
typedef BOOL (*MrvPaintSource)(HWND filter, MSG* msg);
/// Returns the source it replaces.
MrvPaintSource MrvSetPaintSource(MrvPaintSource source);
void MrvSetQueuePaintBit(DWORD threadId, BOOL needsPaint);
/// Called with every message that GetMessage or PeekMessage returns, before
/// it returns (a WH_GETMESSAGE hook); the hook may change the message.
typedef void (*MrvGetMessageHook)(MSG* msg, UINT removeFlags);
void MrvSetGetMessageHook(MrvGetMessageHook hook);
/// Called on a thread about to wait for messages with nothing in its queue
/// (GetMessage without a filter, MsgWaitForMultipleObjects, WaitMessage).
typedef void (*MrvIdleHook)();
void MrvSetIdleHook(MrvIdleHook hook);
/// True when the thread has not looked at its queue for 5 seconds and is
/// not waiting in GetMessage (SMTO_ABORTIFHUNG).
BOOL MrvIsThreadHung(DWORD threadId);
/// The socket of a process's window broker, and the bytes of a request that
/// posts a message to one of its windows (what a peer writes there); 0 when
/// they do not fit.
BOOL MrvBrokerSocketPath(DWORD processId, char* path, size_t size);
size_t MrvBrokerPostRequest(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* bytes,
                            size_t capacity);
/// Removes the timers of a window (the window layer calls it on destroy).
void MrvKillWindowTimers(DWORD threadId, HWND hwnd);
