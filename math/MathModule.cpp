#include "math/MathModule.h"

#include "platform/module.h"

HINSTANCE g_hMathModule = MrvModuleOfAddress(reinterpret_cast<const void*>(&g_hMathModule));
