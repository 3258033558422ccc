#include "math/MathModule.h"

#include "base/ModuleRegistry.h"

#include "platform/module.h"

HINSTANCE g_hMathModule = MrvModuleOfAddress(reinterpret_cast<const void*>(&g_hMathModule));

namespace
{
// The library's entry point: reports the module to the base library once
// the handle above is set (same file, so initialised after it).
const bool gMathAttached = OnDllProcessAttach(g_hMathModule, DLL_PROCESS_ATTACH, true);
} // namespace
