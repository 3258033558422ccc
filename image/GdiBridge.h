// Internal link between the library and its GDI side (PixelMapGDI.cpp),
// so that the rest of the library stays free of GDI calls.
#pragma once

#include "platform/windef.h"

/// Deletes a GDI object (bitmap, palette or region).
extern void (*g_grphDeleteObject)(void* handle);

inline void GrphDeleteGdiObject(void* handle)
{
    if (handle && g_grphDeleteObject)
        g_grphDeleteObject(handle);
}

struct GPaletteEntry;

/// The screen's palette use (SYSPAL_NOSTATIC is 2), its number of colours
/// (GetDeviceCaps NUMCOLORS, -1 for more than 256) and its 256 system
/// entries; false when they cannot be had.
extern bool (*g_grphSystemPalette)(int* use, int* numColors, GPaletteEntry* entries);

/// Makes a bottom-up DIB section of 8, 24 or 32 bits per pixel (for 8 bits
/// with the 256-entry colour table) on the screen's device context and
/// gives its pixels; null when it fails.
extern HBITMAP (*g_grphCreateDIBSection)(int width, int height, int bitsPerPixel,
                                         const GPaletteEntry* colorTable, void** bits);
