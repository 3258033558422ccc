// The sky geometry library's module handle.
#pragma once

#include "platform/windef.h"

/// Set when the library loads.
extern HINSTANCE g_hSkysampleModule;
