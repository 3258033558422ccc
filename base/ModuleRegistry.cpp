/*
 * Keeps one process-wide list of modules and one of hooks, and calls the hooks when a module comes
 * or goes. Attach runs them in the order they were added and lists the module once all have
 * accepted; detach unlists the module first and runs them in reverse. The lock stays held while
 * hooks run, so other threads that use the registry wait for them.
 */
#include "base/ModuleRegistry.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace
{
struct Registry
{
    std::recursive_mutex lock; // hooks may ask the registry again
    std::vector<HINSTANCE> modules;
    std::vector<std::pair<GModuleRegistry::Hook, void*>> hooks;
};

Registry& TheRegistry()
{
    // Never deleted: a static object would be destroyed at exit, possibly before the last module
    // detaches.
    static Registry* registry = new Registry; // used until the process ends
    return *registry;
}
} // namespace

bool OnDllProcessAttach(HINSTANCE module, DWORD, bool)
{
    if (!module)
        return false;
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (std::find(r.modules.begin(), r.modules.end(), module) != r.modules.end())
        return true;
    // A copy, because a hook may add or remove hooks and so invalidate the loop; such changes
    // count from the next event on. The module is not listed yet, so IsAttached answers false
    // inside these calls.
    auto hooks = r.hooks;
    for (size_t i = 0; i < hooks.size(); ++i)
        if (!hooks[i].first(module, true, hooks[i].second))
        {
            // Those that accepted it hear that it goes again.
            for (size_t k = 0; k < i; ++k)
                hooks[k].first(module, false, hooks[k].second);
            // The hook that refused gets no detach call itself.
            return false;
        }
    r.modules.push_back(module);
    return true;
}

void OnDllProcessDetach(HINSTANCE module)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = std::find(r.modules.begin(), r.modules.end(), module);
    if (it == r.modules.end())
        return;
    // Erased before the hooks run, so a nested detach of the same module returns early.
    r.modules.erase(it);
    auto hooks = r.hooks;
    for (size_t i = hooks.size(); i-- > 0;)
        hooks[i].first(module, false, hooks[i].second);
}

bool GModuleRegistry::IsAttached(HINSTANCE module)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return std::find(r.modules.begin(), r.modules.end(), module) != r.modules.end();
}

std::vector<HINSTANCE> GModuleRegistry::GetModules()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return r.modules;
}

void GModuleRegistry::AddHook(Hook hook, void* data)
{
    if (!hook)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Duplicates are kept: a pair added twice is called twice, and RemoveHook takes away one of
    // them at a time.
    r.hooks.emplace_back(hook, data);
}

void GModuleRegistry::RemoveHook(Hook hook, void* data)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = std::find(r.hooks.begin(), r.hooks.end(), std::make_pair(hook, data));
    if (it != r.hooks.end())
        r.hooks.erase(it);
}

#include "base/BaseStrings.h"

#include "platform/module.h"

namespace
{
// The base library reports itself like every other.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        return OnDllProcessAttach(module, 0, true) ? TRUE : FALSE;
    if (reason == DLL_PROCESS_DETACH)
        OnDllProcessDetach(module);
    return TRUE;
}
} // namespace
MRV_DLL_ENTRY(DllMain)
