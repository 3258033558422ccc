// The entry of the link server module: the log is rotated, the server
// starts as the module loads and stops when the application exits.
#include "app/shell/CMrv20App.h"
#include "base/ModuleRegistry.h"
#include "hostlink/server/CommServerModule.h"
#include "hostlink/server/ServerLog.h"

namespace
{
const char ServerModuleAnchor = 0;

void OnApplicationCallback(GCallBackReason reason, void*, void*)
{
    if (reason == GCallBackReason(CMrv20App::app_exiting))
        CommServerModule::StopModule();
}

BOOL WINAPI ServerModuleEntry(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (!OnDllProcessAttach(module, 0, true))
            return FALSE;
        const std::string log = hostlink::CServerLog::DefaultPath();
        hostlink::CServerLog::Rotate(log);
        hostlink::CServerLog::Open(log);
        CommServerModule::SetSettings(CommServerModule::SettingsFromProfile());
        CMrv20App::RegisterCallback(GCallBackReason(CMrv20App::app_exiting), OnApplicationCallback,
                                    nullptr);
        return CommServerModule::StartModule() ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH)
    {
        CMrv20App::UnRegisterCallback(GCallBackReason(CMrv20App::app_exiting),
                                      OnApplicationCallback, nullptr);
        CommServerModule::StopModule();
        hostlink::CServerLog::Close();
        OnDllProcessDetach(module);
    }
    return TRUE;
}
} // namespace

HINSTANCE g_hHostLinkServer = MrvModuleOfAddress(&ServerModuleAnchor);
MRV_DLL_ENTRY(ServerModuleEntry)
