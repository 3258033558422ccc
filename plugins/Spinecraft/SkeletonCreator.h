// The companion of the contexts that draw skeleton lines, exported for the
// plug-ins that build their own: the two creation cursors, loaded from this
// module whichever module builds it, the last point picked, the pen-depth
// step and the one-pixel nudge of the screen cursor by the arrow keys.
#pragma once

#include "math/Vector3D.h"
#include "platform/windef.h"

class SkeletonCreator
{
public:
    /// Loads the cursors; the current point is the origin.
    SkeletonCreator();

    /// Moves the screen cursor one pixel: 0 left, 1 up, 2 right, 3 down.
    /// Any other direction does nothing and answers false; else what
    /// setting the cursor position answers.
    bool adjust_mouse_pos(int direction);

    HCURSOR plane_cursor;
    HCURSOR surface_cursor;
    /// The last point picked under the mouse, in world coordinates.
    Vector3D current_point;

    /// The step of the pen depth.
    static double PenPressureIncrement;
};
