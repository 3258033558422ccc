// The plug-in's entry: Maya finds initializePlugin, uninitializePlugin and
// MApiVersion, the API version of the build.
#include "hostlink/client/SocketTransport.h"
#include "hostlink/maya/CommMaya.h"
#include "hostlink/maya/CommObjCommand.h"
#include "hostlink/maya/ShaderNodes.h"
#include "hostsdk/maya/include/MEventMessage.h"
#include "hostsdk/maya/include/MFnPlugin.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "platform/module.h"

#define MAYALINK_EXPORT extern "C" __attribute__((visibility("default")))
// Maya calls its entries by their C names and passes its own types.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

MAYALINK_EXPORT const char MApiVersion[] = MAYALINK_API_VERSION;

namespace
{
HMODULE g_module = nullptr;
MCallbackId g_quitCallback = 0;
bool g_quitRegistered = false;

constexpr const char* kVendor = "Velmark";
constexpr const char* kVersion = "4.0";
constexpr const char* kAnyApi = "Any";
constexpr const char* kCloseWindow =
    "if( `window -exists commWindow` ) { deleteUI -window commWindow; }";
constexpr const char* kSurfaceClass = "shader/surface";
constexpr const char* kVolumeClass = "shader/volume";

/// Refreshes the create-render-node window for the classification.
void RefreshRenderNodeWindow(const char* classification)
{
    const std::string line =
        std::string(
            "if( `window -exists createRenderNodeWindow` )  {refreshCreateRenderNodeWindow(\"") +
        classification + "\");}\n";
    MGlobal::executeCommand(line.c_str());
}

/// Starts the sockets while the library is loaded.
struct WinsockGuard
{
    WinsockGuard() { hostlink::StartupSockets(); }
    ~WinsockGuard() { hostlink::CleanupSockets(); }
} g_sockets;

enum Reason
{
    kDetach = 0,
    kAttach = 1,
};

void detachFromMaya();

void QuitCallback(void*)
{
    detachFromMaya();
}

/// Attach: the module and the quit call-back. Detach: the liaison and
/// the call-back go.
bool ToMaya(Reason reason)
{
    if (reason == kAttach)
    {
        g_module = MrvModuleOfAddress(reinterpret_cast<const void*>(&ToMaya));
        MStatus status;
        g_quitCallback =
            MEventMessage::addEventCallback("quitApplication", QuitCallback, nullptr, &status);
        g_quitRegistered = static_cast<bool>(status);
        return true;
    }
    CCommMaya::destroy();
    if (g_quitRegistered)
        MMessage::removeCallback(g_quitCallback);
    g_quitRegistered = false;
    return true;
}

void attachToMaya()
{
    ToMaya(kAttach);
}

void detachFromMaya()
{
    ToMaya(kDetach);
}

BOOL WINAPI MayaLinkMain(HINSTANCE module, DWORD, LPVOID)
{
    g_module = module;
    return TRUE;
}
} // namespace
MRV_DLL_ENTRY(MayaLinkMain)

HMODULE MayaLinkModule()
{
    return g_module;
}

namespace
{
/// Registers the shading node types; `shadow` the ShadowShader too.
void RegisterNodes(MFnPlugin& plugin, bool surface, bool shadow)
{
    const MString classification(kSurfaceClass);
    if (surface)
        plugin.registerNode(maya::CommSurfaceShader::typeName().c_str(),
                            maya::CommSurfaceShader::id, maya::CommSurfaceShader::creator,
                            maya::CommSurfaceShader::initialize, MPxNode::kDependNode,
                            &classification);
    if (shadow)
        plugin.registerNode(maya::ShadowShader::typeName().c_str(), maya::ShadowShader::id,
                            maya::ShadowShader::creator, maya::ShadowShader::initialize,
                            MPxNode::kDependNode, &classification);
}

MStatus Failed(const char* prefix)
{
    MStatus status = MStatus::kFailure;
    status.perror(prefix);
    return status;
}
} // namespace

MAYALINK_EXPORT MStatus initializePlugin(MObject object)
{
    attachToMaya();
    MFnPlugin plugin(object, kVendor, kVersion, kAnyApi);
    MStatus status = plugin.registerCommand(CommObjCommand::kName, CommObjCommand::creator,
                                            CommObjCommand::newSyntax);
    if (!status)
    {
        // The library goes again: no call-back may be left pointing into it.
        detachFromMaya();
        return Failed("registerCommand");
    }
    RegisterNodes(plugin, true, true);
    RefreshRenderNodeWindow(kSurfaceClass);
    return MStatus::kSuccess;
}

MAYALINK_EXPORT MStatus uninitializePlugin(MObject object)
{
    MFnPlugin plugin(object, "Unknown", "Unknown", kAnyApi);
    // Maya keeps a node type whose nodes are in use, and their code goes
    // with the library: then the plug-in stays, all of it.
    if (!plugin.deregisterNode(maya::CommSurfaceShader::id))
        return Failed("deregisterNode");
    if (!plugin.deregisterNode(maya::ShadowShader::id))
    {
        RegisterNodes(plugin, true, false);
        return Failed("deregisterNode");
    }
    MGlobal::executeCommand(kCloseWindow);
    if (!plugin.deregisterCommand(CommObjCommand::kName))
    {
        RegisterNodes(plugin, true, true);
        return Failed("deregisterCommand");
    }
    RefreshRenderNodeWindow(kVolumeClass);
    detachFromMaya();
    return MStatus::kSuccess;
}
