// The haze shader library's module handle.
#pragma once

#include "platform/windef.h"

/// Set when the library loads; its meta-classes name it.
extern HINSTANCE g_hHazesampleModule;
