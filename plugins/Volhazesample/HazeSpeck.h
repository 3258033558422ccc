// A speck of lit haze as an A-buffer sample: a slab between a near and a
// far depth with one colour (not premultiplied) and opacity, composited by
// the resolve like any translucent sample. The id of the filter that made
// it is its surface id, so specks never glue into the scene's surfaces.
#pragma once

#include "render/ABE.h"

#include <cstdint>

class VolumetricHazeSpeckShadik : public ABV_Kind<VolumetricHazeSpeckShadik>
{
public:
    static constexpr GClassID ClassID{0x566F6C68, 0x5370636B};
    /// Opacities at or below this make no speck.
    static constexpr float MinOpacity = 1e-6f;

    using ABV_Kind::ABV_Kind;
    VolumetricHazeSpeckShadik() = default;
    VolumetricHazeSpeckShadik(float zNear, float zFar, float opacity, const GFColor& color,
                              int32_t id);

    /// A speck from `pool` (the heap when null); null when zNear > zFar,
    /// a depth is not finite, the opacity lies outside (MinOpacity, 1], or
    /// memory runs out.
    static ABV_C* create(FixedAlloc::PoolManagerRegistry* pool, float zNear, float zFar,
                         float opacity, const GFColor& color, int32_t id);
};
