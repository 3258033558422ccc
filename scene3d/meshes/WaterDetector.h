// WaterDetector: a surface detector over water surfaces that tells whether
// a point lies under water. What the route finder needs of it.
#pragma once

#include "scene3d/meshes/SurfaceDetector.h"

class WaterDetector : public SurfaceDetector
{
public:
    WaterDetector() = default;
    ~WaterDetector() override = default;

    /// Non-zero when p lies under water; depth receives how deep. None here.
    virtual int under_water(const Vector3D&, double& depth)
    {
        depth = 0;
        return 0;
    }
};
