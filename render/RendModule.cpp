/*
 * Defines the module handle whose address the render meta-classes take.
 */
#include "render/RendModule.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hRendModule);
