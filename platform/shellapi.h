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
