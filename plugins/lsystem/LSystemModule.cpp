/*
 * On process attach this registers one L-system document template with the running application, if
 * there is one, and on detach it takes the template out again. A process without a CWinApp still
 * loads the module, just without a template.
 */
#include "plugins/lsystem/LSystemModule.h"

#include "plugins/lsystem/LSystemDocTemplate.h"

#include "base/ModuleRegistry.h"
#include "platform/mfc/afxapp.h"

namespace
{
const char LsystemModuleAnchor_ = 0;

/// The template this module added to the application's.
LSystemDocTemplate* gAddedTemplate = nullptr;

BOOL WINAPI LsystemModuleEntry(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (!OnDllProcessAttach(module, 0, true))
            return FALSE;
        if (CWinApp* app = AfxGetApp())
        {
            gAddedTemplate = new LSystemDocTemplate(module);
            app->AddDocTemplate(gAddedTemplate);
        }
        return TRUE;
    }
    if (reason == DLL_PROCESS_DETACH)
    {
        // The template's code leaves with the module.
        CWinApp* app = AfxGetApp();
        // The manager must drop its pointer before the template is deleted; without an application
        // or document manager the template is neither removed nor deleted.
        if (gAddedTemplate && app && app->m_pDocManager)
        {
            app->m_pDocManager->RemoveDocTemplate(gAddedTemplate);
            delete gAddedTemplate;
        }
        gAddedTemplate = nullptr;
        OnDllProcessDetach(module);
    }
    return TRUE;
}
} // namespace

HINSTANCE g_hLsystemModule = MrvModuleOfAddress(&LsystemModuleAnchor_);
MRV_DLL_ENTRY(LsystemModuleEntry)
