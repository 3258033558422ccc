// The stand-in renderer's pinhole camera, for its driver library and its
// harness, which makes its rays with the same projection.
#pragma once

#include "hostlink/mentalray/standin/interface/mi_standin.h"

namespace mistandin
{
/// Whether the camera's axes are the world's.
inline bool WorldAxes(const miCamera& camera)
{
    for (const miVector& a : camera.axes)
        if (a.x != 0 || a.y != 0 || a.z != 0)
            return false;
    return true;
}

/// Camera space: the world moved so that the camera is at its origin,
/// and turned to the camera's axes.
inline miVector ToCamera(const miCamera& camera, const miVector& p)
{
    const miVector d{p.x - camera.position.x, p.y - camera.position.y, p.z - camera.position.z};
    if (WorldAxes(camera))
        return d;
    const auto along = [&](const miVector& a) { return d.x * a.x + d.y * a.y + d.z * a.z; };
    return {along(camera.axes[0]), along(camera.axes[1]), along(camera.axes[2])};
}

/// A direction in camera space in the world.
inline miVector ToWorldDirection(const miCamera& camera, const miVector& c)
{
    if (WorldAxes(camera))
        return c;
    const miVector* a = camera.axes;
    return {c.x * a[0].x + c.y * a[1].x + c.z * a[2].x, c.x * a[0].y + c.y * a[1].y + c.z * a[2].y,
            c.x * a[0].z + c.y * a[1].z + c.z * a[2].z};
}

/// The raster position of a point in camera space (z is its distance in
/// front of the camera).
inline miVector ToRaster(const miCamera& camera, const miVector& c)
{
    const float ahead = -c.z;
    return {camera.x_resolution * 0.5f + camera.focal * c.x / ahead,
            camera.y_resolution * 0.5f + camera.focal * c.y / ahead, ahead};
}

/// The direction in camera space of the ray through a raster position,
/// reaching z = -1 (in the world: ToWorldDirection).
inline miVector RayThrough(const miCamera& camera, double rx, double ry)
{
    return {float((rx - camera.x_resolution * 0.5) / camera.focal),
            float((ry - camera.y_resolution * 0.5) / camera.focal), -1.0f};
}
} // namespace mistandin
