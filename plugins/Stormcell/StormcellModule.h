// The cumulonimbus shader library's module handle, its strings and the
// status line its long work reports to.
#pragma once

#include "platform/windef.h"

class GString;

extern HINSTANCE g_hStormcellModule;

/// Strings of the library's table.
enum StormcellString : unsigned
{
    IDS_STORMCELL_DRAWN = 2,
    IDS_STORMCELL_BUILT = 4,
    IDS_STORMCELL_LABEL = 5,
    IDS_STORMCELL_FLUX = 6,
    IDS_STORMCELL_SHADOW = 7,
};

/// The library's string `id` (the fallback when the table lacks it).
GString StormcellText(unsigned id, const char* fallback);
/// Shows `text` on the status line (empty clears it): at once on the GUI
/// thread, posted to it from any other.
void StormcellStatus(const GString& text);
