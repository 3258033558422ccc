// The module of the LightWave exchange plug-in: its entry reports the
// module; the file layer's messages are in its string table.
#include "plugins/Lwexchange/LwexchangeModule.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hLwexchangeModule)
