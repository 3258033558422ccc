// Internal link between the library and its GDI side. The GDI side
// (PixelMapGDI.cpp) installs these when it is built; until then no handle
// is ever made, so nothing needs deleting.
#pragma once

#include "platform/windef.h"

/// Deletes a GDI object (bitmap, palette or region); null when no GDI side.
extern void (*g_grphDeleteObject)(void* handle);

inline void GrphDeleteGdiObject(void* handle)
{
    if (handle && g_grphDeleteObject)
        g_grphDeleteObject(handle);
}

struct GPaletteEntry;

/// The screen's palette use (SYSPAL_NOSTATIC is 2), its number of colours
/// (GetDeviceCaps NUMCOLORS, -1 for more than 256) and its 256 system
/// entries; false when there is no GDI side.
extern bool (*g_grphSystemPalette)(int* use, int* numColors, GPaletteEntry* entries);

/// Makes a bottom-up DIB section of 8, 24 or 32 bits per pixel (for 8 bits
/// with the 256-entry colour table) on the screen's device context and
/// gives its pixels; null when there is no GDI side or it fails.
extern HBITMAP (*g_grphCreateDIBSection)(int width, int height, int bitsPerPixel,
                                         const GPaletteEntry* colorTable, void** bits);
