// What the module makes known when it loads besides its meta-classes: the
// wind offered as a modifier of plant objects, the scene-tree item of
// plant objects and the rendering hook that builds
// missing plants before a rendering's strips start.
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Greenfetch/PlantSelectorItem.h"
#include "plugins/Greenfetch/PlantWind.h"

#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/ViewPortSettings.h"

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

const GModifierRegistrator gPlantWinds(&PyPlantWind::gMetaClass_, &PyPlantObject::gMetaClass_,
                                       false);
const ObjectSelectorItemRegistrator gPlantItems(PyPlantSelectorItem::gMetaClass_,
                                                PyPlantObject::gMetaClass_);
} // namespace
