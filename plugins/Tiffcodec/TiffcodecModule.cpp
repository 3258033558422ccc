#include "plugins/Tiffcodec/TiffcodecModule.h"

#include "base/ModuleRegistry.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hTiffcodecModule)
