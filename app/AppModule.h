// The module of the application library.
#pragma once

#include "platform/windef.h"

/// This library's module handle (its string table, menus, dialogs).
extern HINSTANCE g_hAppModule;
