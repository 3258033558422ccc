// WaterDetector: a surface detector over the scene's water surfaces that
// tells whether a point lies under water, and how deep.
#pragma once

#include "scene3d/meshes/water/SurfaceDetector.h"

class WaterDetector : public SurfaceDetector
{
public:
    WaterDetector() = default;
    /// collect_meshes() when collect is true.
    explicit WaterDetector(bool collect);
    ~WaterDetector() override = default;

    /// Every water surface of the current scene, in walking order.
    void collect_meshes() override;
    /// Non-zero when p lies at or below the level of a surface whose box
    /// holds it; depth receives the smallest height of p above the levels
    /// of the surfaces that hold it (0 when none does).
    virtual int under_water(const Vector3D& p, double& depth);
};
