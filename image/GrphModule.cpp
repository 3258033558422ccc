#include "image/GrphModule.h"

#include "base/ModuleRegistry.h"

// The module handle, known from the library's load on, and the entry point
// that reports the module to the base library.
MRV_DEFINE_LIBRARY_MODULE(g_hGrphModule)
