/*
 * Turns checked depths, opacity and colour into a slab-shaped A-buffer sample covering the full
 * pixel mask, using the shared sample base for construction and pooling.
 */
#include "plugins/Volhazesample/HazeSpeck.h"

#include <cmath>

VolumetricHazeSpeckShadik::VolumetricHazeSpeckShadik(float zNear, float zFar, float opacity,
                                                     const GFColor& color, int32_t id)
    : ABV_Kind(zNear, zFar, opacity, color, id, ABV_C::FullMask, 1.0f, zNear)
{
}

ABV_C* VolumetricHazeSpeckShadik::create(FixedAlloc::PoolManagerRegistry* pool, float zNear,
                                         float zFar, float opacity, const GFColor& color,
                                         int32_t id)
{
    // Written as negated comparisons so that a NaN opacity, for which every comparison is false,
    // is refused too.
    if (!std::isfinite(zNear) || !std::isfinite(zFar) || !(zNear <= zFar) ||
        !(opacity > MinOpacity && opacity <= 1.0f))
        return nullptr;
    return ABV_Kind::create(pool, zNear, zFar, opacity, color, id);
}
