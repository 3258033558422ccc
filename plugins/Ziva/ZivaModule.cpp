/*
 * Registers the plug-in's classes, its scene-tree item and its editor node through global objects,
 * and looks up its texts. The meta-classes are given the address of g_hZivaModule, and ZivaText
 * reads the string table through the same handle.
 */
#include "plugins/Ziva/ZivaModule.h"

#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaAssignRiver.h"
#include "plugins/Ziva/ZivaCreation.h"
#include "plugins/Ziva/ZivaPages.h"
#include "plugins/Ziva/ZivaResource.h"

#include "base/ModuleRegistry.h"
#include "scene3d/selection/ObjectSelector.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hZivaModule)

// The module's classes and scene-tree item, registered in this order.
G_IMPLEMENT_META(ZivaSelectorItem, RenderableObjectSelectorItem, &g_hZivaModule)
namespace
{
const ObjectSelectorItemRegistrator gRainItems(ZivaSelectorItem::gMetaClass_, Ziva::gMetaClass_);
} // namespace
G_IMPLEMENT_META(Ziva, ParametricMesh, &g_hZivaModule)
G_IMPLEMENT_META(CreateZivaContext, CreateObjectContext, &g_hZivaModule)
const GHelpObject CreateZivaContext::m_helpObject(&g_hZivaModule, IDH_ZIVA_CREATE_RAIN);
G_IMPLEMENT_META(ZivaCreator, G3D_Creator, &g_hZivaModule)
G_IMPLEMENT_META(ZivaAssignRiverCommand, GeneralCommand, &g_hZivaModule)
ACTION_IMPLEMENT_INFO(ZivaAssignRiverCommand)
G_IMPLEMENT_META(ZivaAssignRiverContext, SelectionContext, &g_hZivaModule)
ACTION_IMPLEMENT_INFO(ZivaAssignRiverContext)
G_IMPLEMENT_META(ZivaHandler, RenderableColorObjectHandler, &g_hZivaModule)
G_IMPLEMENT_META(ZivaSettingsHandler, GEditorHandler, &g_hZivaModule)
G_IMPLEMENT_META(ZivaVisHandler, GEditorHandler, &g_hZivaModule)
G_IMPLEMENT_META(ZivaPhysHandler, GEditorHandler, &g_hZivaModule)
G_IMPLEMENT_META(ZivaBCObjectsHandler, GSelectObjectHandler, &g_hZivaModule)
G_IMPLEMENT_META(ZivaEmitHandler, GEditorHandler, &g_hZivaModule)
G_IMPLEMENT_META(ZivaWaveHandler, GEditorHandler, &g_hZivaModule)
namespace
{
// Only the rain's own node is registered for Ziva; the pages below it are created by
// ZivaHandler::collect_subnodes.
const GEditorRegistrator gRainEditor(&ZivaHandler::gMetaClass_, &Ziva::gMetaClass_);
} // namespace

// An empty entry counts as missing, so a caption is blank only if the fallback is: without a text
// for IDS_ZIVA_WIND_CURVE the curve is called "Wind".
GString ZivaText(unsigned id, const char* fallback)
{
    GString t;
    if (!t.loadString(g_hZivaModule, id) || t.isEmpty())
        t = fallback;
    return t;
}
