// The shader example's module: the entry point reports it to the base
// library on attach.
#include "plugins/tests/examples/shader/ExampleShaderModule.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hExampleShaderModule)
