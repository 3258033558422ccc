// The module: its descriptor with the five servers, its start-up and
// shutdown, the generic's activation and the module-wide objects.
#include "hostlink/comm/UnitSupport.h"
#include "hostlink/lightwave/LightWaveLink.h"
#include "hostlink/lightwave/Rendering.h"

#include "platform/kernel.h"
#include "platform/messages.h"

#include <cstdio>
#include <exception>

#define LIGHTWAVELINK_EXPORT extern "C" __attribute__((visibility("default")))

namespace lwlink
{
namespace
{
constexpr std::uintptr_t kModuleData = 4;
constexpr const char* kPanelTitle = "Comm Utility";
constexpr int kButtonWidth = 128;
/// How long the shutdown serves a request that is under way.
constexpr DWORD kShutdownServeBound = 10000;

// Constructed in this order when the module loads.
ModuleState g_module;
comm::SUSSupport g_units;
PendingRequest g_pending;
LightWaveClient g_client;

void* Startup()
{
    g_client.settings = ReadConnectionSettings();
    return reinterpret_cast<void*>(kModuleData);
}

/// A reader inside the trigger waits for this thread: serve what it sent.
void ServeRequestUnderWay()
{
    const DWORD start = GetTickCount();
    while (g_module.triggering && GetTickCount() - start < kShutdownServeBound)
    {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    }
}

void Shutdown(void*)
{
    if (!g_module.started)
        return StopRenderWatch();
    g_module.started = false;
    g_module.refusing = true;
    ServeRequestUnderWay();
    StopRenderWatch();
    DisconnectHandler(nullptr, nullptr);
    hostlink::CleanupSockets();
}

/// The panel goes with its controls: the module forgets them.
void PanelClosed(LWPanel* panel, void*)
{
    if (g_module.panel != panel)
        return;
    g_module.panel = nullptr;
    g_module.connectButton = g_module.disconnectButton = g_module.deleteButton = nullptr;
}

LWControl* AddButton(LWPanel* panel, const char* label, LWPanelEventFunc event)
{
    const LWControlDescription button{kLWButtonKind, kButtonWidth, 0};
    LWControl* control = g_module.panels->addControl(panel, kLWButtonControl, &button, label);
    if (control)
    {
        g_module.panels->control->setUserData(control, nullptr);
        g_module.panels->control->setEvent(control, event);
    }
    return control;
}

int StartupBranch(int version, LWGlobalFunc global, LWLayoutGeneric* generic)
{
    if (version != kLWLayoutGenericVersion)
        return kLWActivateBadVersion;
    const auto product = std::uint32_t(reinterpret_cast<std::uintptr_t>(global(kLWProductInfo, 0)));
    std::snprintf(g_module.clientName, sizeof g_module.clientName, "LightWave 3D v%d.%d",
                  int(product >> 20 & 0xF), int(product >> 16 & 0xF));
    g_module.messages = static_cast<const LWMessageFuncs*>(global(kLWMessageFuncs, 0));
    g_module.panels = static_cast<LWPanelFuncs*>(global(kLWPanelServices, 0));
    if (!g_module.messages || !g_module.panels)
        return kLWActivateBadGlobal;
    g_client.FillTypeTables();
    hostlink::StartupSockets();
    g_module.started = true;
    g_module.panels->globalFun = global;
    LWPanel* panel = g_module.panels->create(kPanelTitle, nullptr);
    if (!panel)
        return kLWActivateBadGlobal;
    g_module.panel = panel;
    if (g_module.panels->setUserClose)
        g_module.panels->setUserClose(panel, PanelClosed, nullptr);
    g_module.connectButton = AddButton(panel, "Connect to Server", ConnectHandler);
    g_module.disconnectButton = AddButton(panel, "Disconnect from Server", DisconnectHandler);
    g_module.deleteButton = AddButton(panel, "Delete temp files", DeleteTempFilesHandler);
    const bool tempFiles = CheckTempFolder() == TempFolderState::HasFiles;
    DrawButton(g_module.connectButton, !g_module.panelConnected ? kLWDrawNormal : kLWDrawGhosted);
    DrawButton(g_module.disconnectButton, g_module.panelConnected ? kLWDrawNormal : kLWDrawGhosted);
    DrawButton(g_module.deleteButton, tempFiles ? kLWDrawNormal : kLWDrawGhosted);
    g_module.panels->open(panel, 0);
    if (generic && generic->evaluate)
        generic->evaluate(generic->data, "AutoConfirm 1");
    return kLWActivateOk;
}

const LWServerRecord kServers[] = {
    {kLWLayoutGenericClass, "Liaison LW", GenericActivate, nullptr},
    {kLWImageFilterHandlerClass, "CommImageBufferAccess", ImageFilterActivate, nullptr},
    {kLWPixelFilterHandlerClass, "CommABufferAccess", PixelFilterActivate, nullptr},
    {kLWCustomObjHandlerClass, "CommBoundingBox", BoundingBoxActivate, nullptr},
    {kLWVolumetricHandlerClass, "CommShadowVolume", VolumetricActivate, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
} // namespace

ModuleState& Module()
{
    return g_module;
}

PendingRequest& Pending()
{
    return g_pending;
}

LightWaveClient& Client()
{
    return g_client;
}

void ShowError(const char* text)
{
    if (g_module.messages)
        g_module.messages->error(text, nullptr);
}

/// Runs the pending code's worker; false when the code has none. A worker
/// that throws ends its request as failed.
bool RunPendingWorker(PendingRequest& p, LWGlobalFunc global, LWLayoutGeneric* generic)
{
    try
    {
        if (!RunWorker(p, global, generic))
            return false;
        p.ran = true;
        return true;
    }
    catch (const std::exception& e)
    {
        g_client.WriteLog(std::string("a request of the link failed: ") + e.what());
    }
    catch (...)
    {
        // Nothing may leave the activation for LightWave's own frames.
        g_client.WriteLog("a request of the link failed");
    }
    p.ran = p.failed = true;
    p.code = kIdle;
    return true;
}

int GenericActivate(int version, LWGlobalFunc global, void* local, void*)
{
    auto* generic = static_cast<LWLayoutGeneric*>(local);
    PendingRequest& p = g_pending;
    if (p.code != kIdle && p.code != kStartupCode)
    {
        if (g_module.refusing || RunPendingWorker(p, global, generic))
            return kLWActivateOk;
    }
    return StartupBranch(version, global, generic);
}
} // namespace lwlink

LIGHTWAVELINK_EXPORT const LWModuleDescriptor _mod_descrip = {
    kLWModuleSynchronisation, kLWModuleSystemVersion, kLWModuleMachine,
    lwlink::Startup,          lwlink::Shutdown,       lwlink::kServers,
};
