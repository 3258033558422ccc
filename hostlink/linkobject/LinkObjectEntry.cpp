// The entry of the application's link object module, whose classes
// register themselves as it loads; at unload the module's pair is closed.
#include "base/ModuleRegistry.h"
#include "hostlink/linkobject/CommObject.h"

namespace
{
BOOL WINAPI LinkObjectModuleEntry(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        return OnDllProcessAttach(module, 0, true) ? TRUE : FALSE;
    if (reason == DLL_PROCESS_DETACH)
    {
        CCommMRV::Disconnect();
        CCommMRV::ReleaseDefault();
        OnDllProcessDetach(module);
    }
    return TRUE;
}
} // namespace

MRV_DLL_ENTRY(LinkObjectModuleEntry)
