// Picture operations on a finished depth-buffer picture: softening the hard
// edges where a near surface ends in front of a far one, and the camera
// motion blur of one rendered frame.
#pragma once

#include "math/ViewportRecords.h"

#include <functional>

class PixelMap;
class Z_Buffer;

class Z_Buffer_Tools
{
public:
    /// Depth step that counts as an edge.
    static float SmoothingDeltaDepth;
    /// How strongly an edge pixel takes the mean of its far neighbours.
    static float SmoothingEffectPower;
    /// How strongly the far neighbours take the edge pixel's new colour.
    static float SmoothingBlurring;
    /// Depth scale of the effect: near pixels are smoothed less.
    static float SmoothingStartDepth;

    /// Smooths the colours in place (columns outer, rows inner; later
    /// pixels see earlier changes); the border and the depths stay.
    static void SmoothBoundaries(Z_Buffer& buffer, float delta_depth, float effect_power,
                                 float blurring, float start_depth);
};

/// The camera's view at the movie controller's current frame.
typedef std::function<ProjectorInfo()> CameraParametersSource;

/// A new picture (format 3, the buffer's size, owned by the caller) of the
/// buffer blurred along the camera's motion towards the previous (`before`)
/// and the next (`after`) frame; null when before + after is below 1e-12,
/// when the buffer's size is not the camera's resolution, or when Escape
/// interrupts. The current frame is set back afterwards.
PixelMap* ApplyCameraMotionBlurFilter(Z_Buffer& buffer, const CameraParametersSource& camera,
                                      double before, double after);
