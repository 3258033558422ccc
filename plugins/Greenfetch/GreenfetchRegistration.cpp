// What the module makes known when it loads besides its meta-classes: the
// wind offered as a modifier of plant objects, the scene-tree item of
// plant objects and the rendering hook that builds
// missing plants before a rendering's strips start.
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Greenfetch/PlantSelectorItem.h"
#include "plugins/Greenfetch/PlantWind.h"

#include "gui/application/ScriptConsent.h"
#include "gui/responders/GResponder.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"

namespace
{
void BuildPlantsBeforeStrips(GCallBackReason, void* info, void*)
{
    auto* drawing = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (drawing && drawing->list)
        PyPlantObject::BuildMissing(*drawing->list);
}

struct PlantRenderingHook
{
    PlantRenderingHook()
    {
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                &BuildPlantsBeforeStrips, this);
    }
    ~PlantRenderingHook()
    {
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                  &BuildPlantsBeforeStrips, this);
    }
} gPlantRenderingHook;

// A plant put into the scene or a group (dropped from a library, pasted)
// whose script is not trusted asks then; plants read with a project are
// asked about once with the project instead.
void AskForInsertedPlants(GCallBackReason, void* info, void*)
{
    auto* object = static_cast<G3D_Object*>(info);
    auto* parent = object ? g_cast<G3D_Object>(object->get_owner()) : nullptr;
    if (!parent || parent->reading_children())
        return;
    for (GResponder_Traverser walk(object, true); walk(); ++walk)
        if (auto* plant = g_cast<PyPlantObject>(walk.object()))
            if (!plant->script_allowed() && plant->carries_script())
                plant->set_script_allowed(ScriptConsent::Approve(
                    plant->carrier_label(), plant->carrier_place(), plant->carrier_text()));
}

struct PlantInsertions
{
    PlantInsertions()
    {
        G3D_Object::RegisterCallback(G3D_Object::child_inserted, &AskForInsertedPlants, this);
    }
    ~PlantInsertions()
    {
        G3D_Object::UnRegisterCallback(G3D_Object::child_inserted, &AskForInsertedPlants, this);
    }
} gPlantInsertions;

const GModifierRegistrator gPlantWinds(&PyPlantWind::gMetaClass_, &PyPlantObject::gMetaClass_,
                                       false);
const ObjectSelectorItemRegistrator gPlantItems(PyPlantSelectorItem::gMetaClass_,
                                                PyPlantObject::gMetaClass_);
} // namespace
