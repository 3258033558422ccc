// The pixel walk of the renderer's lines, shared by the output sinks and
// the depth buffer. It draws the pixels the image library's line drawing
// draws: both ends, one pixel per step of the longer axis, the shorter
// coordinate stepping once the error passes half a pixel, the ends ordered
// by x first. The depth changes linearly per step of the longer axis.
#pragma once

#include <cstdint>
#include <utility>

namespace mrv_raster
{
/// Calls plot(x, y, depth) for every pixel of the line from (x1, y1) to
/// (x2, y2). With a clip rectangle (left, top, right and bottom exclusive)
/// only pixels inside it are visited, and the walk skips straight to them,
/// so long lines cost what their visible part costs.
template <class Plot>
void WalkLine(int64_t x1, int64_t y1, float z1, int64_t x2, int64_t y2, float z2,
              const int64_t* clip, Plot&& plot)
{
    if (x2 < x1)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(z1, z2);
    }
    const int64_t dx = x2 - x1;
    const int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
    const int64_t sy = y2 >= y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t n = xMajor ? dx : dy; // steps along the major axis
    const int64_t m = xMajor ? dy : dx; // steps along the minor axis
    const double dz = n ? (double(z2) - double(z1)) / double(n) : 0.0;

    // Range of major steps whose major coordinate lies in the clip.
    int64_t k0 = 0, k1 = n;
    if (clip)
    {
        if (xMajor)
        {
            k0 = std::max<int64_t>(k0, clip[0] - x1);
            k1 = std::min<int64_t>(k1, clip[2] - 1 - x1);
        }
        else if (sy > 0)
        {
            k0 = std::max<int64_t>(k0, clip[1] - y1);
            k1 = std::min<int64_t>(k1, clip[3] - 1 - y1);
        }
        else
        {
            k0 = std::max<int64_t>(k0, y1 - (clip[3] - 1));
            k1 = std::min<int64_t>(k1, y1 - clip[1]);
        }
        if (k0 > k1)
            return;
    }

    // Minor steps taken after k major steps: the walk adds 2m to the error
    // per step and steps the minor axis when it exceeds n (subtracting 2n),
    // so after k steps it has stepped floor((2km + n - 1) / 2n) times.
    int64_t minorSteps = 0;
    int64_t error = 0;
    if (n > 0 && k0 > 0)
    {
        const __int128 twice = __int128(2) * k0 * m;
        minorSteps = int64_t((twice + n - 1) / (__int128(2) * n));
        error = int64_t(twice - __int128(2) * n * minorSteps);
    }
    for (int64_t k = k0; k <= k1; ++k)
    {
        if (k > k0)
        {
            error += 2 * m;
            if (error > n)
            {
                ++minorSteps;
                error -= 2 * n;
            }
        }
        const int64_t x = xMajor ? x1 + k : x1 + minorSteps;
        const int64_t y = xMajor ? y1 + sy * minorSteps : y1 + sy * k;
        if (clip && (x < clip[0] || x >= clip[2] || y < clip[1] || y >= clip[3]))
            continue;
        plot(x, y, float(double(z1) + dz * double(k)));
    }
}
} // namespace mrv_raster
