// An extension library of the framework tests: joins the resource chain
// while loaded (a second one).
#include "platform/mfc/afx.h"

namespace
{
AFX_EXTENSION_MODULE extensionModule;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (!AfxInitExtensionModule(extensionModule, module))
            return FALSE;
        new CDynLinkLibrary(extensionModule);
    }
    else if (reason == DLL_PROCESS_DETACH)
        AfxTermExtensionModule(extensionModule);
    return TRUE;
}
} // namespace
MRV_DLL_ENTRY(DllMain)
