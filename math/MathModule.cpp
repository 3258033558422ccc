#include "math/MathModule.h"

#include "base/ModuleRegistry.h"

#include "platform/module.h"

// Set by a static initialiser already: the meta-classes read it lazily, and
// the entry point below comes only after every initialiser has run.
HINSTANCE g_hMathModule = MrvModuleOfAddress(reinterpret_cast<const void*>(&g_hMathModule));

namespace
{
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        g_hMathModule = module;
        return OnDllProcessAttach(module, 0, true) ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH)
        OnDllProcessDetach(module);
    return TRUE;
}
} // namespace
MRV_DLL_ENTRY(DllMain)
