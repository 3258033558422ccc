/*
 * Looks up the module from the address of its own handle variable and runs the process-attach step
 * during static initialisation.
 */
#include "animation/AnimModule.h"

#include "base/ModuleRegistry.h"
#include "platform/module.h"

HINSTANCE g_hAnimModule = nullptr;

namespace
{
bool AttachAnimModule()
{
    g_hAnimModule = MrvModuleOfAddress(&g_hAnimModule);
    return OnDllProcessAttach(g_hAnimModule, 0, true);
}

const bool g_attached = AttachAnimModule();
} // namespace
