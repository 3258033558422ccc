#include "plugins/erosion/ErosionModule.h"

#include "base/ModuleRegistry.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hErosionModule)

GString ErosionText(unsigned id, const char* fallback)
{
    GString t;
    if (!t.loadString(g_hErosionModule, id) || t.isEmpty())
        t = fallback;
    return t;
}
