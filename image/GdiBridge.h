// Internal link between the library and its GDI side. The GDI side
// (PixelMapGDI.cpp) installs these when it is built; until then no handle
// is ever made, so nothing needs deleting.
#pragma once

/// Deletes a GDI object (bitmap, palette or region); null when no GDI side.
extern void (*g_grphDeleteObject)(void* handle);

inline void GrphDeleteGdiObject(void* handle)
{
    if (handle && g_grphDeleteObject)
        g_grphDeleteObject(handle);
}
