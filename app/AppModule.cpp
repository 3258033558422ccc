/*
 * Provides the library's module handle, found from the address of a static object, and an entry
 * point using one extension-module record.
 */
#include "app/AppModule.h"

#include "gui/GuiModule.h"
#include "platform/mfc/afxmodule.h"

namespace
{
const char moduleAnchor = 0;
AFX_EXTENSION_MODULE extensionModule;

BOOL WINAPI AppEntry(HINSTANCE module, DWORD reason, LPVOID)
{
    return MrvExtensionLibraryEntry(extensionModule, module, reason, &g_hAppModule);
}
} // namespace

HINSTANCE g_hAppModule = MrvModuleOfAddress(&moduleAnchor);

MRV_DLL_ENTRY(AppEntry)
