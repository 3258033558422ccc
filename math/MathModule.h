// The module handle of MRV_MATH, for its meta-classes and string table.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hMathModule;
