// Camera3DS: the camera record exchanged with 3DS files. The 3DS reader of
// the meshes makes them; a camera is built from one.
#pragma once

#include "base/GString.h"
#include "math/Vector3D.h"

struct Camera3DS
{
    GString name;
    Vector3D eye;
    Vector3D target;
    float roll = 0;
    float lens = 0;
    bool show_cone = true;
    float near_range = 0;
    float far_range = 0;
};
