// The entry of the application's link object module: nothing is
// registered yet; at unload the module's pair is closed.
#include "base/ModuleRegistry.h"
#include "hostlink/linkobject/CommMRV.h"

namespace
{
const char LinkObjectModuleAnchor = 0;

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

HINSTANCE g_hHostLinkObject = MrvModuleOfAddress(&LinkObjectModuleAnchor);
MRV_DLL_ENTRY(LinkObjectModuleEntry)
