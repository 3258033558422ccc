#include "image/GrphModule.h"

#include "base/ModuleRegistry.h"
#include "platform/module.h"

HINSTANCE g_hGrphModule = nullptr;

namespace
{
bool AttachGrphModule()
{
    g_hGrphModule = MrvModuleOfAddress(&g_hGrphModule);
    return OnDllProcessAttach(g_hGrphModule, DLL_PROCESS_ATTACH, true);
}

const bool g_attached = AttachGrphModule();
} // namespace

#include "image/GdiBridge.h"

void (*g_grphDeleteObject)(void* handle) = nullptr;
bool (*g_grphSystemPalette)(int* use, int* numColors, GPaletteEntry* entries) = nullptr;
HBITMAP (*g_grphCreateDIBSection)(int width, int height, int bitsPerPixel,
                                  const GPaletteEntry* colorTable, void** bits) = nullptr;
