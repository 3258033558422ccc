// The module's start-up: the meta-class of the displacement shader.
#include "ExtrudeModule.h"

#include "ExtrudeShader.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hExtrudeModule)

G_IMPLEMENT_META(ExtrudeShader, AdvancedBumpingShader, &g_hExtrudeModule)
