// Loads one library as LoadLibrary does and prints the text its export of the
// given name holds: the loader's trial of a plug-in it has not seen, run in a
// process of its own so that a damaged file takes only this process down.
// The answer follows a line "@mrvloadcheck:" (what the library printed comes
// before it). Exit status 0: loaded (the text is the answer); 1: refused
// (the loader's reason is); 2: wrong arguments.
#include "platform/loadcheck.h"
#include "platform/module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
/// Ends at once: the trial asks whether the library loads, and nothing
/// that runs at exit (a leak checker, destructors) is to change the answer.
[[noreturn]] void End(int status)
{
    std::fflush(stdout);
    std::_Exit(status);
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    if (argc != 3)
        End(2);
    HMODULE module = LoadLibraryA(argv[1]);
    if (!module)
    {
        const char* reason = MrvGetLoadError();
        std::printf("\n@mrvloadcheck:%s", reason && *reason ? reason : "not loaded");
        End(1);
    }
    const auto* text = reinterpret_cast<const char*>(GetProcAddress(module, argv[2]));
    const std::string answer = text ? text : "";
    // The program unloads its plug-ins as it ends: a library whose own
    // clean-up brings the process down is refused as well.
    std::printf("%s", MRV_LOADCHECK_UNLOADING);
    std::fflush(stdout);
    FreeLibrary(module);
    std::printf("\n@mrvloadcheck:%s", answer.c_str());
    End(0);
}
