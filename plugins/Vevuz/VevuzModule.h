// The water plug-in's module handle: its meta-classes and string table
// name it.
//
// The river and its module: the arc-length splines `CommonSpline` (control points), `LinearSpline`
// (cumulative lengths) and `CubicSpline` (a tension-controlled Hermite spline whose parameter is
// found by a Simpson-rule arc-length search), evaluated by arc fraction x in [0, 1] with the
// segment of the last call as a hint, answering the shared no-point value `gNoPoint` outside every
// segment, with their stream records.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hVevuzModule;
