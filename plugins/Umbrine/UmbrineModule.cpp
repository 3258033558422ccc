// The module's start-up: the meta-class of each class (its type record
// first) in the order of the module's class table. Unloading destroys them
// in reverse.
#include "plugins/Umbrine/UmbrineModule.h"

#include "plugins/Umbrine/ShadowOpacity.h"
#include "plugins/Umbrine/ShadowPages.h"
#include "plugins/Umbrine/ShadowShader.h"

#include "app/editor/GEditorHandler.h"
#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hUmbrineModule)

G_IMPLEMENT_META(ShadowShader, Shader, &g_hUmbrineModule)
G_IMPLEMENT_META(ShadowOpacityShader, ConstantOpacityShader, &g_hUmbrineModule)
G_IMPLEMENT_META(ShadowContents, Contents, &g_hUmbrineModule)
G_IMPLEMENT_META(GShadowShaderHandler, ShaderEditorHandler, &g_hUmbrineModule)
static const GEditorRegistrator gShadowShaderEditor(&GShadowShaderHandler::gMetaClass_,
                                                    &ShadowShader::gMetaClass_);
G_IMPLEMENT_META(ShadowOpacityHandler, ConstantOpacityEditorHandler, &g_hUmbrineModule)
static const GEditorRegistrator gShadowOpacityEditor(&ShadowOpacityHandler::gMetaClass_,
                                                     &ShadowOpacityShader::gMetaClass_);
