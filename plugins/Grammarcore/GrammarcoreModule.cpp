#include "plugins/Grammarcore/GrammarcoreModule.h"

#include "base/ModuleRegistry.h"

// The entry point reports the module to the base library on attach; the
// vocabulary of the language is made while the module loads (Scanning.cpp).
MRV_DEFINE_LIBRARY_MODULE(g_hGrammarcoreModule)
