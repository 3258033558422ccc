// The entry of the application's link object module: it registers the
// link object's class "CommObject"; at unload the module's pair is closed.
#include "base/ModuleRegistry.h"
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkCreation.h"
#include "hostlink/linkobject/LinkPage.h"

namespace
{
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

/// Keeps the link object's class, registered by its static initialiser,
/// in the module.
const GMetaClass* const g_linkObjectClass = &CommObject::gMetaClass_;
/// And the creation, the editor and the scene-tree item of the link
/// object, registered by theirs.
const GMetaClass* const g_linkObjectCreator = &CommObjectCreator::gMetaClass_;
const GMetaClass* const g_linkObjectHandler = &CommObjectHandler::gMetaClass_;
MRV_DLL_ENTRY(LinkObjectModuleEntry)
