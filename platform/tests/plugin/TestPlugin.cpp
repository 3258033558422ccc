// A plug-in with an entry, exports by name and ordinal, and resources.
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <cstdlib>
#include <string>

extern "C" int DepValue();

namespace
{
void Record(const std::string& event)
{
    using RecordFunc = void (*)(const char*);
    if (auto f = reinterpret_cast<RecordFunc>(
            GetProcAddress(GetModuleHandleA(nullptr), "MrvTestRecord")))
        f(event.c_str());
}

struct StaticObject
{
    StaticObject() { Record("plugin static"); }
} const kStaticObject;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    bool mine = module == MrvModuleOfAddress(&kStaticObject);
    if (reason == DLL_PROCESS_ATTACH)
    {
        // The string table was registered before the entry runs.
        char text[64];
        LoadStringA(module, 64500, text, sizeof text);
        Record(std::string("plugin attach ") + (mine ? "mine " : "other ") + text);
        return std::getenv("MRV_TEST_PLUGIN_REFUSE") ? FALSE : TRUE;
    }
    if (reason == DLL_PROCESS_DETACH)
    {
        // As a link module stops: a thread of its own ends while this one
        // serves its messages, also when the process exits.
        HANDLE worker = CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
        while (worker &&
               MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        {
        }
        if (worker)
            CloseHandle(worker);
        Record(std::string("plugin detach ") + (mine ? "mine" : "other"));
    }
    return TRUE;
}

INT_PTR WINAPI Fourteen()
{
    return 14 + DepValue();
}
} // namespace

MRV_DLL_ENTRY(DllMain)
MRV_EXPORT_ORDINAL(14, Fourteen)

extern "C" int PluginAdd(int a, int b)
{
    return a + b;
}
