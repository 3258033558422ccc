// A small library that the tests load at run time.
#include "base/ModuleRegistry.h"
#include "platform/module.h"

extern "C" int MrvTestAdd(int a, int b)
{
    return a + b;
}

extern "C" int MrvTestTimesFourteen(int x)
{
    return 14 * x;
}

MRV_EXPORT_ORDINAL(2, MrvTestAdd)
MRV_EXPORT_ORDINAL(14, MrvTestTimesFourteen)

namespace
{
bool gAttached = false;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    // Thread attach and detach match neither branch and change nothing. TRUE is returned whatever
    // OnDllProcessAttach reports, so a failed attach shows only in gAttached, which
    // MrvTestAttached hands out as 1 or 0.
    if (reason == DLL_PROCESS_ATTACH)
        gAttached = OnDllProcessAttach(module, 0, true);
    else if (reason == DLL_PROCESS_DETACH)
        OnDllProcessDetach(module);
    return TRUE;
}
} // namespace
MRV_DLL_ENTRY(DllMain)

extern "C" int MrvTestAttached()
{
    return gAttached ? 1 : 0;
}
