// The haze-speck library's module handle.
//
// Our stand-in for the outside haze-speck element library: `VolumetricHazeSpeckShadik::create(pool,
// near, far, opacity, colour, id)`, a pooled A-buffer sample (heap without a pool) for a slab of
// lit haze between two depths, its colour not premultiplied, the filter's id as its surface id so
// that it never glues into the scene's surfaces; null when near > far, a depth is not finite or the
// opacity lies outside (1e-6, 1]; composited by the resolve like any translucent sample, packed and
// rebuilt by class id as a plain sample.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hVolhazesampleModule;
