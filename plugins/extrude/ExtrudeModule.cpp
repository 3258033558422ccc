// The module's start-up: the meta-classes of the displacement shader and
// of its page's handler, in the order of the module's class table.
#include "ExtrudeModule.h"

#include "ExtrudePages.h"
#include "ExtrudeShader.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hExtrudeModule)

G_IMPLEMENT_META(ExtrudeShader, AdvancedBumpingShader, &g_hExtrudeModule)
G_IMPLEMENT_META(ExtrudeShaderHandler, ShaderPropertyEditorHandler, &g_hExtrudeModule)
