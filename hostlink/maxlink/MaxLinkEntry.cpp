// The entry of MaxLinkModule, the application's side of the 3ds Max link:
// the link starts as the module loads and stops as it unloads.
#include "base/ModuleRegistry.h"
#include "hostlink/maxlink/MaxCameraHandler.h"
#include "hostlink/maxlink/MaxComFilter.h"
#include "hostlink/maxlink/MaxExportLights.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkCreation.h"
#include "hostlink/maxlink/MaxLinkItems.h"
#include "hostlink/maxlink/MaxLinkPages.h"
#include "hostlink/maxlink/MaxManipulationHandlers.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxModule.h"

namespace
{
const char MaxLinkModuleAnchor = 0;

/// The link's persistent classes go into the module with its core, so that
/// projects naming them load.
const GMetaClass* const gMaxLinkClasses[] = {
    &MRV_MAX::MaxInterfaceObject::gMetaClass_,
    &MRV_MAX::UniformLightFromMAX::gMetaClass_,
    &MRV_MAX::MeshFromMAX::gMetaClass_,
    &MRV_MAX::GizmoFromMAX::gMetaClass_,
    &MRV_MAX::CameraFromMAX::gMetaClass_,
    &MRV_MAX::ViewTargetFromMAX::gMetaClass_,
    &MaxCameraHandler::gMetaClass_,
    &MaxExportLightsHandler::gMetaClass_,
    &MaxComFilter::gMetaClass_,
    &FilterInsert::gMetaClass_,
    &MaxFilterHandler::gMetaClass_,
    &MaxInterfaceCreator::gMetaClass_,
    &CreateMaxInterfaceObjectCommand::gMetaClass_,
    &CreateMaxMeshCommand::gMetaClass_,
    &CreateMaxGizmoCommand::gMetaClass_,
    &CreateMaxCameraCommand::gMetaClass_,
    &CreateMaxUniformLightCommand::gMetaClass_,
    &MaxInterfaceObjectSelectorItem::gMetaClass_,
    &MaxMeshSelectorItem::gMetaClass_,
    &MaxGizmoSelectorItem::gMetaClass_,
    &MaxViewTargetSelectorItem::gMetaClass_,
    &MaxCameraSelectorItem::gMetaClass_,
    &MaxUniformLightSelectorItem::gMetaClass_,
    &MaxInterfaceObjectHandler::gMetaClass_,
    &MRVRenderingHandler::gMetaClass_,
    &MaxObjectsHandler::gMetaClass_,
    &MaxObjectListHandler::gMetaClass_,
    &MaxMeshHandler::gMetaClass_,
    &MaxMeshManipulatorHandler::gMetaClass_,
    &MaxMeshScaleHandler::gMetaClass_,
    &MaxMeshShiftHandler::gMetaClass_,
    &MaxMeshRotationHandler::gMetaClass_,
    &MaxMeshLandingHandler::gMetaClass_,
    &MaxGizmoHandler::gMetaClass_,
    &MaxGizmoManipulatorHandler::gMetaClass_,
    &MaxGizmoScaleHandler::gMetaClass_,
    &MaxGizmoShiftHandler::gMetaClass_,
    &MaxGizmoRotationHandler::gMetaClass_,
    &MaxGizmoLandingHandler::gMetaClass_,
};

BOOL WINAPI MaxLinkModuleEntry(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (!OnDllProcessAttach(module, 0, true))
            return FALSE;
        return MrvMaxModule::StartModule(module) ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH)
    {
        MrvMaxModule::StopModule();
        OnDllProcessDetach(module);
    }
    return TRUE;
}
} // namespace

HINSTANCE g_hMaxLinkModule = MrvModuleOfAddress(&MaxLinkModuleAnchor);
MRV_DLL_ENTRY(MaxLinkModuleEntry)
