// The post-filter plug-in's module handle: its meta-classes and string
// table name it.
//
// The post filters on the `GRenderingFilter` pattern: `BoxFilter` (abstract n x n convolution,
// zeros outside the picture) and `ReducingVideoFlickeringFilter` (1/4, 1/2, 1/4 of the rows),
// `GammaCorrectionFilter`, `HSVFilter` (each owning a Huesample element that the A-buffer applies,
// and applying it to depth-buffer pictures themselves), `RGBLevelsFilter` (automatic levels stored
// under a lock once per picture), `HazeFilter` (depth-buffer pass by depth, its `Hazesample` in the
// A-buffer) and `HazeShader` (a `FogShader` whose element is in the atmosphere only while it is
// enabled in the scene's list).
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hPostfilterModule;
