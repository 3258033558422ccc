#include "scene3d/Scene3DModule.h"

#include "base/ModuleRegistry.h"
#include "platform/mfc/afxmodule.h"

namespace
{
const char moduleAnchor = 0;
AFX_EXTENSION_MODULE extensionModule;

BOOL WINAPI Scene3DEntry(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (!OnDllProcessAttach(module, 0, true))
            return FALSE;
        if (!AfxInitExtensionModule(extensionModule, module))
            return FALSE;
        // Joins the framework's resource chain: our strings and dialogs are
        // found by the framework's resource search.
        new CDynLinkLibrary(extensionModule);
        g_h3DModule = module;
    }
    else if (reason == DLL_PROCESS_DETACH)
    {
        AfxTermExtensionModule(extensionModule);
        OnDllProcessDetach(module);
    }
    return TRUE;
}
} // namespace

HINSTANCE g_h3DModule = MrvModuleOfAddress(&moduleAnchor);

MRV_DLL_ENTRY(Scene3DEntry)
