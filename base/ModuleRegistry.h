// The modules (shared libraries, plug-ins and the program) that have
// reported themselves to the base library.
//
// Every library reports its module from its entry point, which the platform
// calls after the library's static initialisers have run:
//
//   static BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
//   {
//       if (reason == DLL_PROCESS_ATTACH)
//           return OnDllProcessAttach(module, 0, true);
//       if (reason == DLL_PROCESS_DETACH)
//           OnDllProcessDetach(module);
//       return TRUE;
//   }
//   MRV_DLL_ENTRY(DllMain)
//
// Hooks let other
// parts of the base library act on each module as it arrives or leaves
// (e.g. run its module constructors).
#pragma once

#include "platform/module.h"
#include "platform/windef.h"

#include <vector>

/// Records the module and runs the attach hooks; false (the load fails)
/// when the module is null or a hook refuses it. `reason` and the flag are
/// kept for the callers' sake and not used.
bool OnDllProcessAttach(HINSTANCE module, DWORD reason, bool flag);
/// Runs the detach hooks and forgets the module.
void OnDllProcessDetach(HINSTANCE module);

class GModuleRegistry
{
public:
    /// Called for each module that attaches (true: accepted) or detaches.
    typedef bool (*Hook)(HINSTANCE module, bool attach, void* data);

    static bool IsAttached(HINSTANCE module);
    /// The attached modules in the order they came.
    static std::vector<HINSTANCE> GetModules();
    /// Adds a hook; it is not called for modules that attached before.
    static void AddHook(Hook hook, void* data);
    static void RemoveHook(Hook hook, void* data);
};

/// Defines a library's module handle variable and its entry point, which
/// reports the module to the base library. The handle is known from the
/// library's load on; meta-classes read it through its address. The module
/// is found from a variable of internal linkage: a program that uses an
/// exported variable gets its own copy of it, at an address of the program.
#define MRV_DEFINE_LIBRARY_MODULE(variable)                                                        \
    namespace                                                                                      \
    {                                                                                              \
    const char MrvModuleAnchor_ = 0;                                                               \
    }                                                                                              \
    HINSTANCE variable = MrvModuleOfAddress(&MrvModuleAnchor_);                                    \
    namespace                                                                                      \
    {                                                                                              \
    BOOL WINAPI MrvLibraryEntry_(HINSTANCE module, DWORD reason, LPVOID)                           \
    {                                                                                              \
        if (reason == DLL_PROCESS_ATTACH)                                                          \
            return OnDllProcessAttach(module, 0, true) ? TRUE : FALSE;                             \
        if (reason == DLL_PROCESS_DETACH)                                                          \
            OnDllProcessDetach(module);                                                            \
        return TRUE;                                                                               \
    }                                                                                              \
    }                                                                                              \
    MRV_DLL_ENTRY(MrvLibraryEntry_)
