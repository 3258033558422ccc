// Plane geometry of area outlines, for the geometric contents.
//
// `AreaTools` measures outlines.
#pragma once

#include "scene3d/module/Forward.h"

class Vector2D;

class AreaTools
{
public:
    /// Returned for an outline without vertices.
    static constexpr double NoDistance = 1000000.0;

    static double rdist(float x1, float y1, float x2, float y2);
    /// From p to the nearest point of the segment a b (to a when the
    /// segment has no length).
    static double distance_to_segment(float px, float py, float ax, float ay, float bx, float by);
    /// From the point to the nearest edge of the closed outline.
    static double distance_to_bound(const Vector2D& point, Polyangle* polygon);
    static double distance_to_vertice(const Vector2D& point, Polyangle* polygon);
    /// y1 beyond x1; before it the cubic through (x0, y0) with slope d0 and
    /// (x1, y1) with slope d1 (not clamped below x0). y0 when x0 = x1.
    static float smoothing_polynom(float x0, float x1, float y0, float y1, float d0, float d1,
                                   float x);
};
