#include "plugins/Landshaper/LandshaperModule.h"

#include "base/ModuleRegistry.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hLandshaperModule)

GString LandshaperText(unsigned id, const char* fallback)
{
    GString t;
    if (!t.loadString(g_hLandshaperModule, id) || t.isEmpty())
        t = fallback;
    return t;
}
