// Where the user's settings live.
#pragma once

#include "platform/windef.h"

/// The folder of the registry file (see platform/registry.h), where the
/// user's settings live, without a trailing '/'; its length, or 0 when the
/// buffer is too small.
DWORD MrvGetSettingsFolder(LPSTR buffer, DWORD size);

/// The user's own folder of what the program keeps between its runs beside
/// its settings (its logs): $XDG_STATE_HOME/morvane, else
/// ~/.local/state/morvane, made (mode 0700) when missing. Without a '/' at
/// its end; its length, or 0 when the buffer is too small, or when what
/// stands there is not a folder of this user closed to everybody else.
DWORD MrvGetStateFolder(LPSTR buffer, DWORD size);
/// The file of the registry (see platform/registry.h); its length, or 0
/// when the buffer is too small.
DWORD MrvGetSettingsFile(LPSTR buffer, DWORD size);
/// Opens a file of the user's own for appending, without following a link
/// at its name; made (mode 0600) when missing. INVALID_HANDLE_VALUE when it
/// cannot be, or when anything but a file of this user stands there (a
/// link among them). Written with WriteFile, closed with CloseHandle.
HANDLE MrvOpenForAppending(LPCSTR path);
