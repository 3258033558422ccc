// The DXF exchange plug-in's module: the entry point reports it to the base
// library on attach.
#include "plugins/Dxfexchange/DxfexchangeModule.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hDxfexchangeModule)
