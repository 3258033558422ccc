// Functions of a loaded module by name, header-only, for code that may not
// link the platform library: a shader library that its renderer hands the
// renderer's own module handle (the module's load address, as the
// platform's module handles are) and that binds the renderer's functions
// at run time.
#pragma once

#include <dlfcn.h>

namespace mrv
{
/// The error codes of a failed look-up, as the system's last error gives
/// them.
constexpr int kModuleNotFound = 126;
constexpr int kFunctionNotFound = 127;

/// The address of the function `name` of the module loaded at `module`, or
/// null with `*error` set to kModuleNotFound (no module is loaded there) or
/// kFunctionNotFound.
inline void* FindModuleFunction(const void* module, const char* name, int* error)
{
    Dl_info info{};
    if (!module || !name || !::dladdr(module, &info) || info.dli_fbase != module || !info.dli_fname)
    {
        *error = kModuleNotFound;
        return nullptr;
    }
    void* handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
    {
        *error = kModuleNotFound;
        return nullptr;
    }
    void* function = ::dlsym(handle, name);
    ::dlclose(handle);
    if (!function)
        *error = kFunctionNotFound;
    return function;
}
} // namespace mrv
