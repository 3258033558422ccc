// Where the user's settings live.
#pragma once

#include "platform/windef.h"

/// The folder of the registry file (see platform/registry.h), where the
/// user's settings live, without a trailing '/'; its length, or 0 when the
/// buffer is too small.
DWORD MrvGetSettingsFolder(LPSTR buffer, DWORD size);
