// The module's start-up: the meta-class of each class (its type record
// first) in the order of the module's class table. Unloading destroys them
// in reverse.
#include "UmbrineModule.h"

#include "ShadowOpacity.h"
#include "ShadowShader.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hUmbrineModule)

G_IMPLEMENT_META(ShadowShader, Shader, &g_hUmbrineModule)
G_IMPLEMENT_META(ShadowOpacityShader, ConstantOpacityShader, &g_hUmbrineModule)
G_IMPLEMENT_META(ShadowContents, Contents, &g_hUmbrineModule)
