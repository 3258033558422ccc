// The 3DS exchange plug-in's module: the entry point reports it to the base
// library on attach.
#include "plugins/3dsexchange/ExchangeModule.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_h3DSExchangeModule)
