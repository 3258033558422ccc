// A vector's value along an axis by its number: 0 x, 1 y, 2 (or any other) z.
#pragma once

#include "math/Vector3D.h"

inline double& AxisValue(Vector3D& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

inline double AxisValue(const Vector3D& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
