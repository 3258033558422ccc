// The module of the GUI framework library.
#pragma once

#include "platform/windef.h"

/// This library's module handle (its string table, dialogs, meta-classes).
extern HINSTANCE g_hGuiModule;
