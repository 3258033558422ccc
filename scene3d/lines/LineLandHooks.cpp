/*
 * Keeps one global pointer to the hooks, null until Install sets it.
 */
#include "scene3d/lines/LineLandHooks.h"

namespace
{
LineLandHooks* gInstalled = nullptr;
}

LineLandHooks* LineLandHooks::Get()
{
    return gInstalled;
}

void LineLandHooks::Install(LineLandHooks* hooks)
{
    gInstalled = hooks;
}
