#include "gui/GuiModule.h"

#include "base/ModuleRegistry.h"
#include "platform/mfc/afxmodule.h"

BOOL MrvExtensionLibraryEntry(AFX_EXTENSION_MODULE& state, HINSTANCE module, DWORD reason,
                              HINSTANCE* handle)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (!OnDllProcessAttach(module, 0, true))
            return FALSE;
        if (!AfxInitExtensionModule(state, module))
            return FALSE;
        // Joins the framework's resource chain.
        new CDynLinkLibrary(state);
        *handle = module;
    }
    else if (reason == DLL_PROCESS_DETACH)
    {
        AfxTermExtensionModule(state);
        OnDllProcessDetach(module);
    }
    return TRUE;
}

namespace
{
const char moduleAnchor = 0;
AFX_EXTENSION_MODULE extensionModule;

BOOL WINAPI GuiEntry(HINSTANCE module, DWORD reason, LPVOID)
{
    return MrvExtensionLibraryEntry(extensionModule, module, reason, &g_hGuiModule);
}
} // namespace

HINSTANCE g_hGuiModule = MrvModuleOfAddress(&moduleAnchor);

MRV_DLL_ENTRY(GuiEntry)
