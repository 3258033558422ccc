// Global atoms and the shell's DDE conversation.
//
// Atoms are counted names shared by the whole process (there is no other
// process to share them with): GlobalAddAtomA adds a reference, and the name
// goes with the last GlobalDeleteAtom. Names are compared without regard to
// ASCII case; "#123" is the integer atom 123, which needs no table.
//
// DDE runs between windows of this process only; nothing reaches the
// desktop. WM_DDE_ACK, _DATA, _POKE and _ADVISE carry two values packed into
// lParam (PackDDElParam); the receiver unpacks and frees them. The others
// carry a plain lParam (WM_DDE_INITIATE: application atom in the low word,
// topic atom in the high word; WM_DDE_EXECUTE: a global block with the
// command text).
#pragma once

#include "platform/windef.h"

#include <string>

#define MAXINTATOM 0xC000

ATOM GlobalAddAtomA(LPCSTR name);
/// Drops one reference; returns 0 on success, the atom when it is unknown.
ATOM GlobalDeleteAtom(ATOM atom);
ATOM GlobalFindAtomA(LPCSTR name);
/// Copies the name (cut to size - 1) and returns its length; 0 when the atom
/// is unknown or the buffer is empty.
UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size);

#define WM_DDE_FIRST 0x03E0
#define WM_DDE_INITIATE (WM_DDE_FIRST)
#define WM_DDE_TERMINATE (WM_DDE_FIRST + 1)
#define WM_DDE_ADVISE (WM_DDE_FIRST + 2)
#define WM_DDE_UNADVISE (WM_DDE_FIRST + 3)
#define WM_DDE_ACK (WM_DDE_FIRST + 4)
#define WM_DDE_DATA (WM_DDE_FIRST + 5)
#define WM_DDE_REQUEST (WM_DDE_FIRST + 6)
#define WM_DDE_POKE (WM_DDE_FIRST + 7)
#define WM_DDE_EXECUTE (WM_DDE_FIRST + 8)
#define WM_DDE_LAST (WM_DDE_FIRST + 8)

/// Status word of WM_DDE_ACK.
#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000

/// The lParam of `message` carrying `low` and `high`: a packed record for the
/// messages that pack, `high` alone for WM_DDE_EXECUTE, MAKELPARAM(low, high)
/// for the others.
LPARAM PackDDElParam(UINT message, UINT_PTR low, UINT_PTR high);
/// FALSE (both values 0) for a record that is not a live packed one.
BOOL UnpackDDElParam(UINT message, LPARAM lParam, UINT_PTR* low, UINT_PTR* high);
BOOL FreeDDElParam(UINT message, LPARAM lParam);
/// The values unpacked from `lParam` of `messageIn` packed again for `messageOut`.
LPARAM ReuseDDElParam(LPARAM lParam, UINT messageIn, UINT messageOut, UINT_PTR low, UINT_PTR high);

// The server side of the shell's conversation, shared by every window that
// answers it.
/// Answers WM_DDE_INITIATE for `application` and `topic` (both non-zero)
/// with WM_DDE_ACK from `server`; the client gets one more reference on each
/// atom. FALSE when the request is for another conversation.
BOOL MrvDdeAnswerInitiate(HWND server, HWND client, LPARAM atoms, ATOM application, ATOM topic);
/// The command of WM_DDE_EXECUTE, acknowledged from `server`; the block goes
/// back to the client, or is freed when there is none.
std::string MrvDdeTakeExecute(HWND server, HWND client, LPARAM command);
