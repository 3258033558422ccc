// The module of the scene library.
#pragma once

#include "platform/windef.h"

/// This library's module handle (its string table, meta-classes).
extern HINSTANCE g_h3DModule;
