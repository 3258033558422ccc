// The image library's module handle.
#pragma once

#include "platform/windef.h"

/// Module handle of MRV_GRPH, set when the library loads; the meta-classes
/// of the library's persistent classes name it.
extern HINSTANCE g_hGrphModule;
