// Pictures the shaders' tests are made of: noise from a seed, grey levels
// from a formula, and a location on a picture the test keeps.
#pragma once

#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>

namespace sheets
{
/// A location on a picture the test keeps.
inline PixelMapLocation Holding(PixelMap* map)
{
    return PixelMapLocation(new MemoryPMSequence(map, false));
}

/// A w x h picture of the format whose every channel is noise from `seed`.
inline PixelMap Seeded(int w, int h, int format, unsigned seed)
{
    std::mt19937 rng(seed);
    PixelMap m(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Alpha drawn first, then blue, green and red, one a statement:
            // arguments have no order of their own.
            const uint8_t alpha = uint8_t(rng()), blue = uint8_t(rng()), green = uint8_t(rng()),
                          red = uint8_t(rng());
            m.set_pixel(x, y, RGBA_Color(red, green, blue, alpha));
        }
    return m;
}

/// A grey picture whose brightness follows f(x, y) in 0..255.
inline PixelMap Grey(int w, int h, const std::function<int(int, int)>& f)
{
    PixelMap m(w, h, AbstractImage::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto g = uint8_t(std::clamp(f(x, y), 0, 255));
            m.set_pixel(x, y, RGB_Color(g, g, g));
        }
    return m;
}
} // namespace sheets
