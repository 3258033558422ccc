// Opening documents with the desktop's own programs.
#pragma once

#include "platform/windef.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

/// Opens a document (a file or a URL) with the program the desktop chooses
/// for it, through xdg-open: the document goes to that program as one
/// argument, never through a shell, so no name can become a command. Only
/// the verb "open" (or null) is known; parameters and folder are not used.
/// Returns a value greater than 32 once the desktop has taken the document;
/// SE_ERR_FNF when it does not exist, SE_ERR_NOASSOC when there is no desktop
/// session or no program for it.
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);

// ---- dropped files ---------------------------------------------------------------
// A window that accepts files (DragAcceptFiles, WS_EX_ACCEPTFILES) gets
// WM_DROPFILES with an HDROP in wParam when files are dropped on it: a
// global block holding a DROPFILES record followed by the names, each ended
// by a NUL, the list by a second one. The receiver reads it with
// DragQueryFileA and frees it with DragFinish.
MRV_DECLARE_HANDLE(HDROP);

#ifndef WM_DROPFILES
#define WM_DROPFILES 0x0233
#endif

typedef struct _DROPFILES
{
    DWORD pFiles; // offset of the name list from the record's start
    POINT pt;     // the drop point in the window's client coordinates
    BOOL fNC;     // the point lies outside the client area
    BOOL fWide;   // always FALSE: names are 8-bit (UTF-8)
} DROPFILES, *LPDROPFILES;

void DragAcceptFiles(HWND hwnd, BOOL accept);
/// index 0xFFFFFFFF: the number of names. Otherwise name `index` copied (cut
/// to size - 1) and its length returned; a null buffer asks for the length
/// without the NUL. 0 for a bad handle or index.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
/// The drop point (client coordinates); TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);
#define DragQueryFile DragQueryFileA

/// Drops files at a screen point, as the desktop would (the presenter calls
/// this for files dropped on a window; tests call it directly): the window
/// under the point, or its nearest parent, that accepts files is posted
/// WM_DROPFILES. FALSE, and nothing posted, when no window there accepts them
/// or the list is empty.
BOOL MrvInjectDropFiles(int x, int y, const char* const* paths, int count);
