// A plug-in that loads cleanly and, when MRV_TEST_FALL_AT_UNLOAD is set,
// brings its process down from a static destructor as it is unloaded.
#include "platform/module.h"

#include <cstdlib>

namespace
{
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

struct Falls
{
    ~Falls()
    {
        if (std::getenv("MRV_TEST_FALL_AT_UNLOAD"))
            std::abort();
    }
} const kFalls;
} // namespace

MRV_DLL_ENTRY(DllMain)

extern "C" __attribute__((visibility("default"))) const char MrvTestTrialText[] = "tried whole";
