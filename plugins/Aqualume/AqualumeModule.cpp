// The module's start-up: the meta-class of each class (its type record
// first) in the order of the module's class table, with the editor bound
// to the shader. Unloading destroys them in reverse.
#include "plugins/Aqualume/AqualumeModule.h"

#include "plugins/Aqualume/WaterPages.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"

#include "app/editor/GEditorHandler.h"
#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hAqualumeModule)

G_IMPLEMENT_META(WaterPhotometryShader, EnvironMapShader, &g_hAqualumeModule)
G_IMPLEMENT_META(FrenselWaterHandler, EnvironmentMapHandler, &g_hAqualumeModule)
static const GEditorRegistrator gFrenselWaterEditor(&FrenselWaterHandler::gMetaClass_,
                                                    &WaterPhotometryShader::gMetaClass_);
G_IMPLEMENT_META(WaterPhotometryHandler, AdjustWaterShadersPreviewHandler, &g_hAqualumeModule)
G_IMPLEMENT_META(WaterColorsHandler, AdjustWaterShadersPreviewHandler, &g_hAqualumeModule)
G_IMPLEMENT_META(ShallowLightingHandler, AdjustWaterShadersPreviewHandler, &g_hAqualumeModule)
