#include "plugins/Rarazor/RarazorModule.h"

#include "plugins/Rarazor/RarazorEditing.h"
#include "plugins/Rarazor/SimpleCascade.h"
#include "plugins/Rarazor/spraymaker/WaterSprayGenerator.h"

#include "plugins/Cataract/WaterFall2.h"

#include "app/editor/GEditorHandler.h"
#include "base/ModuleRegistry.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hRarazorModule)

// The module's classes, registered in this order.
G_IMPLEMENT_META(AssignRiverCommand, GeneralCommand, &g_hRarazorModule)
ACTION_IMPLEMENT_INFO(AssignRiverCommand)
G_IMPLEMENT_META(AssignRiverContext, SelectionContext, &g_hRarazorModule)
ACTION_IMPLEMENT_INFO(AssignRiverContext)
G_IMPLEMENT_META(SimpleCascade, ExternalObjectModifier, &g_hRarazorModule)
G_IMPLEMENT_META(RiverTail, RiverSurfaceModifier, &g_hRarazorModule)
G_IMPLEMENT_META(SimpleCascadeEditorHandler, AbstractExtModifierHandler, &g_hRarazorModule)
namespace
{
// The cascade is offered for spray generators and waterfalls; the tail is
// added by the cascade's page only.
const GModifierRegistrator gCascadeOnSprays(&SimpleCascade::gMetaClass_,
                                            &Spraymaker::WaterSprayGenerator::gMetaClass_, false);
const GModifierRegistrator gCascadeOnWaterfalls(&SimpleCascade::gMetaClass_,
                                                &WaterFall2::gMetaClass_, false);
const GEditorRegistrator gCascadeEditor(&SimpleCascadeEditorHandler::gMetaClass_,
                                        &SimpleCascade::gMetaClass_);
} // namespace

GString RarazorText(unsigned id, const char* fallback)
{
    GString t;
    if (!t.loadString(g_hRarazorModule, id) || t.isEmpty())
        t = fallback;
    return t;
}
