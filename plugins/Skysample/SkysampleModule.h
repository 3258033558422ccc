// The sky geometry library's module handle.
//
// The sky geometries: A-buffer backgrounds (`ABG_SkyLayer` on `ABG_C`, and `ABG_RampLayer`,
// `ABG_Sun`, `ABG_Halo`, `ABG_Moon`, `ABG_RandomStars`) that colour a pixel from its viewing
// direction alone at one depth; packed little-endian without alignment, rebuilt by class id from
// their prototypes, read from packed bytes only through `UnpackChecked` (counts and picture sizes
// checked against the bytes left, nothing changed on refusal); `OnDraw` moves far pixels of
// depth-buffer backgrounds behind a layer; the formulas are public through `shade` for the sky
// layers' own per-pixel drawing.
#pragma once

#include "platform/windef.h"

/// Set when the library loads.
extern HINSTANCE g_hSkysampleModule;
