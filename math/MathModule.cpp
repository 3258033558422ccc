/*
 * Defines the handle g_hMathModule through the registry's library macro.
 */
#include "math/MathModule.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hMathModule);
