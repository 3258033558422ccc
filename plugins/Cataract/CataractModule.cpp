/*
 * Connects the waterfall plug-in's classes to the base library through objects at namespace scope,
 * so the work is done while the library loads and no function has to be called for it. The
 * meta-class lines each name a class, its base and the module handle; the registrators pair
 * scene-tree items and an editor with the classes they serve. CataractText is the part used later,
 * when a text is wanted.
 */
#include "plugins/Cataract/CataractModule.h"

#include "plugins/Cataract/CataractResource.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/RiverAssignment.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/WaterFall2Pages.h"
#include "plugins/Cataract/WaterfallCreation.h"

#include "base/ModuleRegistry.h"
#include "scene3d/selection/ObjectSelector.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hCataractModule)

// The module's classes and scene-tree items, registered in this order.
G_IMPLEMENT_META(DirArrow, G3D_Object, &g_hCataractModule)
namespace
{
// Initialisation within one file runs from top to bottom, so the place of this object among the
// macros decides when the pair is registered. Moving it changes the order of registration.
const ObjectSelectorItemRegistrator gDirArrowItems(DirArrowSelectorItem::gMetaClass_,
                                                   DirArrow::gMetaClass_);
} // namespace
G_IMPLEMENT_META(DirArrowSelectorItem, G3DObjectSelectorItem, &g_hCataractModule)
G_IMPLEMENT_META(Waterfall2SelectorItem, RenderableObjectSelectorItem, &g_hCataractModule)
namespace
{
const ObjectSelectorItemRegistrator gWaterfallItems(Waterfall2SelectorItem::gMetaClass_,
                                                    WaterFall2::gMetaClass_);
} // namespace
G_IMPLEMENT_META(WaterFall2, RenderableObject, &g_hCataractModule)
G_IMPLEMENT_META(CreateWaterfall2Context, CreateObjectContext, &g_hCataractModule)
const GHelpObject CreateWaterfall2Context::m_helpObject(&g_hCataractModule,
                                                        IDH_CATARACT_CREATE_WATERFALL);
G_IMPLEMENT_META(WaterFall2Creator, G3D_Creator, &g_hCataractModule)
G_IMPLEMENT_META(WF2AssignRiverCommand, GeneralCommand, &g_hCataractModule)
ACTION_IMPLEMENT_INFO(WF2AssignRiverCommand)
G_IMPLEMENT_META(WF2AssignRiverContext, SelectionContext, &g_hCataractModule)
ACTION_IMPLEMENT_INFO(WF2AssignRiverContext)
G_IMPLEMENT_META(WaterFall2Handler, RenderableColorObjectHandler, &g_hCataractModule)
G_IMPLEMENT_META(WaterFall2SettingsHandler, GEditorHandler, &g_hCataractModule)
G_IMPLEMENT_META(WaterFall2VisHandler, GEditorHandler, &g_hCataractModule)
G_IMPLEMENT_META(WaterFall2PhysHandler, GEditorHandler, &g_hCataractModule)
G_IMPLEMENT_META(WaterFall2BCObjectsHandler, GSelectObjectHandler, &g_hCataractModule)
G_IMPLEMENT_META(WaterFall2EmitHandler, GEditorHandler, &g_hCataractModule)
G_IMPLEMENT_META(WaterFall2SplshHandler, GEditorHandler, &g_hCataractModule)
G_IMPLEMENT_META(WaterFall2WaveHandler, GEditorHandler, &g_hCataractModule)
namespace
{
const GEditorRegistrator gWaterfallEditor(&WaterFall2Handler::gMetaClass_,
                                          &WaterFall2::gMetaClass_);
} // namespace

// An entry that loads but is empty counts as missing too, so a blank string in the table yields
// the fallback.
GString CataractText(unsigned id, const char* fallback)
{
    GString t;
    if (!t.loadString(g_hCataractModule, id) || t.isEmpty())
        t = fallback;
    return t;
}
