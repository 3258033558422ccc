#include "math/MathModule.h"

#include "platform/module.h"

HINSTANCE g_hMathModule = nullptr;

namespace
{
// Stands in for the entry point's process attach: keeps the handle.
struct MathModuleInit
{
    MathModuleInit() { g_hMathModule = MrvModuleOfAddress(&g_hMathModule); }
} gMathModuleInit;
} // namespace
