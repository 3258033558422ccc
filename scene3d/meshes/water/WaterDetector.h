// WaterDetector: a surface detector over the scene's water surfaces that
// tells whether a point lies under water, and how deep.
//
// `WaterDetector` (`scene3d/meshes/`) collects the scene's `WaterSurface`s (flat (2^p + 1)² grids
// centred on their origin, named by their count, left out of their own environment maps and of
// shadow masks, record version 4) and tells whether a point lies at or below the level of a surface
// whose box holds it, with the smallest height above those levels.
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
