// A library that the test plug-in links: its entry must be attached first.
#include "platform/module.h"

namespace
{
void Record(const char* event)
{
    using RecordFunc = void (*)(const char*);
    if (auto f = reinterpret_cast<RecordFunc>(
            GetProcAddress(GetModuleHandleA(nullptr), "MrvTestRecord")))
        f(event);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        Record("dep attach");
    else if (reason == DLL_PROCESS_DETACH)
        Record("dep detach");
    return TRUE;
}
} // namespace

MRV_DLL_ENTRY(DllMain)

extern "C" int DepValue()
{
    return 7;
}
