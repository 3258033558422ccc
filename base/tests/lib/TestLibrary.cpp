// A small library that the tests load at run time.
#include "base/GDynamicLinkLibrary.h"
#include "base/ModuleRegistry.h"
#include "platform/module.h"

extern "C" int MrvTestAdd(int a, int b)
{
    return a + b;
}

extern "C" int MrvTestTimesFourteen(int x)
{
    return 14 * x;
}

extern "C" const MrvOrdinalExport MrvOrdinalExports[] = {
    {2, "MrvTestAdd"},
    {14, "MrvTestTimesFourteen"},
    {15, "MrvTestMissing"},
    {0, nullptr},
};

namespace
{
bool gAttached = false;

struct Entry
{
    Entry()
    {
        gAttached = OnDllProcessAttach(
            MrvModuleOfAddress(reinterpret_cast<const void*>(&MrvTestAdd)), 0, true);
    }
    ~Entry() { OnDllProcessDetach(MrvModuleOfAddress(reinterpret_cast<const void*>(&MrvTestAdd))); }
} gEntry;
} // namespace

extern "C" int MrvTestAttached()
{
    return gAttached ? 1 : 0;
}
