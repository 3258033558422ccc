// A plug-in whose static initialiser throws, after its entry was registered.
#include "platform/module.h"

#include <stdexcept>

namespace
{
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
} // namespace

MRV_DLL_ENTRY(DllMain)

namespace
{
struct Refuses
{
    Refuses() { throw std::runtime_error("no soil for these trees"); }
} const kRefuses;
} // namespace
