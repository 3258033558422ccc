// The module handle of MRV_MATH, used by its meta-classes and string look-ups.
#pragma once

#include "platform/windef.h"

/// The load address of MRV_MATH; set by a static initialiser when the
/// library is loaded. Meta-classes take its address and read it lazily.
extern HINSTANCE g_hMathModule;
