// The module handle of MRV_REND, used by its meta-classes.
#pragma once

#include "platform/windef.h"

/// The load address of MRV_REND; set by a static initialiser when the
/// library is loaded. Meta-classes take its address and read it lazily.
extern HINSTANCE g_hRendModule;
