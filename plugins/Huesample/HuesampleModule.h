// The colour-correction library's module handle.
//
// Our stand-in for the outside colour-correction element library: `GammaShadik` (gamma, then a
// 256-byte table v^(1/gamma); gamma 0 keeps only white) and `Huesample` (hue turned, saturation and
// value scaled by three coefficients within 0..255; (1, 1, 1) is the identity), both A-buffer
// filter elements.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hHuesampleModule;
