// The project archive plug-in's module: the entry point reports it to the
// base library on attach.
#include "plugins/Archive/ArchiveModule.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hArchiveModule)

GString ArchiveText(unsigned id)
{
    return GString(g_hArchiveModule, id);
}
