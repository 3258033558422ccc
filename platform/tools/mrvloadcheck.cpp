// Loads one library as LoadLibrary does, prints the text its export of the
// given name holds and unloads it again: the loader's trial of a plug-in it
// has not seen, run in a process of its own so that a damaged file takes
// only this process down. The answer follows a line "@mrvloadcheck:" (what
// the library printed comes before it). Exit status 0: loaded (the text is
// the answer); 1: refused (the loader's reason is); 2: wrong arguments.
#include "platform/module.h"

#include <cstdio>

int main(int argc, char** argv)
{
    MrvInitModules();
    if (argc != 3)
        return 2;
    HMODULE module = LoadLibraryA(argv[1]);
    if (!module)
    {
        const char* reason = MrvGetLoadError();
        std::printf("\n@mrvloadcheck:%s", reason && *reason ? reason : "not loaded");
        return 1;
    }
    const auto* text = reinterpret_cast<const char*>(GetProcAddress(module, argv[2]));
    std::printf("\n@mrvloadcheck:%s", text ? text : "");
    FreeLibrary(module);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The trial asks whether the library loads, not what it keeps: the leak
// checker of a sanitized build stays out of the verdict.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
