#include "plugins/Sproutgram/SproutgramModule.h"

#include "base/ModuleRegistry.h"

// The entry point reports the module to the base library on attach; the
// meta-classes and command registrations are static objects of the module.
MRV_DEFINE_LIBRARY_MODULE(g_hSproutgramModule)
