// The module's start-up: the meta-class of the shader (its type record
// first). Unloading destroys it.
#include "AqualumeModule.h"

#include "WaterPhotometryShader.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hAqualumeModule)

G_IMPLEMENT_META(WaterPhotometryShader, EnvironMapShader, &g_hAqualumeModule)
