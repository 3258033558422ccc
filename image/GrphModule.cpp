#include "image/GrphModule.h"

#include "base/ModuleRegistry.h"
#include "platform/module.h"

// Known from the start, so that the library's classes and strings find their
// module even in programs that attach their libraries late.
HINSTANCE g_hGrphModule = MrvModuleOfAddress(&g_hGrphModule);

namespace
{
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        g_hGrphModule = module;
        return OnDllProcessAttach(module, 0, true) ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH)
        OnDllProcessDetach(module);
    return TRUE;
}
} // namespace
MRV_DLL_ENTRY(DllMain)
