// Counting the force arrows of a particle object in a screenshot of its
// wire view.
#pragma once

#include "platform/program/DisplayStage.h"

#include <cstdint>
#include <cstdlib>

namespace particletest
{
/// The pixels of the view, the axes' corner left out, that are strongly
/// coloured with more blue than red (the cyan gravity arrow) or more red
/// than blue (the yellow wind arrow); the grid and the background are grey.
struct ArrowPixels
{
    long bluish = 0, reddish = 0;
};

inline ArrowPixels CountArrowPixels(const mrvtest::XwdImage& screen, const RECT& v)
{
    constexpr int kAxesCorner = 90;
    ArrowPixels n;
    for (int y = v.top; y < v.bottom; ++y)
        for (int x = v.left; x < v.right; ++x)
        {
            if (x < v.left + kAxesCorner && y > v.bottom - kAxesCorner)
                continue;
            const uint32_t c = screen.At(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (g < 120 || std::abs(r - b) < 60)
                continue;
            (b > r ? n.bluish : n.reddish) += 1;
        }
    return n;
}
} // namespace particletest
