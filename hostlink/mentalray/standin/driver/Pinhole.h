// The stand-in renderer's pinhole camera, for its driver library and its
// harness, which makes its rays with the same projection.
#pragma once

#include "hostlink/mentalray/standin/interface/mi_standin.h"

namespace mistandin
{
/// Camera space: the world moved so that the camera is at its origin.
inline miVector ToCamera(const miCamera& camera, const miVector& p)
{
    return {p.x - camera.position.x, p.y - camera.position.y, p.z - camera.position.z};
}

/// The raster position of a point in camera space (z is its distance in
/// front of the camera).
inline miVector ToRaster(const miCamera& camera, const miVector& c)
{
    const float ahead = -c.z;
    return {camera.x_resolution * 0.5f + camera.focal * c.x / ahead,
            camera.y_resolution * 0.5f + camera.focal * c.y / ahead, ahead};
}

/// The direction in camera space (and world space) of the ray through a
/// raster position, reaching z = -1.
inline miVector RayThrough(const miCamera& camera, double rx, double ry)
{
    return {float((rx - camera.x_resolution * 0.5) / camera.focal),
            float((ry - camera.y_resolution * 0.5) / camera.focal), -1.0f};
}
} // namespace mistandin
