/*
 * Finds the library's own module handle from the address of a static byte and publishes it through
 * the extension library's entry routine.
 */
#include "scene3d/module/Scene3DModule.h"

#include "gui/GuiModule.h"
#include "platform/mfc/afxmodule.h"

namespace
{
const char moduleAnchor = 0;
AFX_EXTENSION_MODULE extensionModule;

BOOL WINAPI Scene3DEntry(HINSTANCE module, DWORD reason, LPVOID)
{
    return MrvExtensionLibraryEntry(extensionModule, module, reason, &g_h3DModule);
}
} // namespace

HINSTANCE g_h3DModule = MrvModuleOfAddress(&moduleAnchor);

MRV_DLL_ENTRY(Scene3DEntry)
