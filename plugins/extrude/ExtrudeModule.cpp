// The module's start-up: the meta-classes of the displacement shader, of
// its page's handler and of its node, and the node's registration for the
// shader, in the order of the module's class table.
#include "plugins/extrude/ExtrudeModule.h"

#include "plugins/extrude/ExtrudePages.h"
#include "plugins/extrude/ExtrudeShader.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hExtrudeModule)

G_IMPLEMENT_META(ExtrudeShader, AdvancedBumpingShader, &g_hExtrudeModule)
G_IMPLEMENT_META(ExtrudeShaderHandler, ShaderPropertyEditorHandler, &g_hExtrudeModule)
G_IMPLEMENT_META(ExtrudeMainHandler, TextureEditorHandler, &g_hExtrudeModule)

static const GEditorRegistrator gExtrudeShaderEditor(&ExtrudeMainHandler::gMetaClass_,
                                                     &ExtrudeShader::gMetaClass_);
