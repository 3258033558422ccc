// The water-sample library's module handle.
//
// Our stand-in for the outside water-sample library: `ABS_Water` (the Fresnel water's surface
// record: colours, deep depth, weights, saturation and value, spot colour; 56-byte packed form,
// `UnpackChecked` refuses short records and numbers that are not finite) and `ABV_Water` (a pooled
// sample carrying the reflectance as its opacity, the diffuse light, the mirrored light with the
// highlight and the spots; at resolve it turns the light of each element behind it through the
// water by their depth difference with `WaterRefraction`, the same function the shader uses, so
// both renderings agree).
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hAquasampleModule;
