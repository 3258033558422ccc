/*
 * Derives a projection frame from one direction by cross products, with a fixed x axis where the
 * product with X vanishes.
 */
#include "plugins/mappers/MappingFrame.h"

Vector3D mappers::FrameXAxis(const Vector3D& z)
{
    const Vector3D w = z * Vector3D(1.0, 0.0, 0.0);
    if (w.length() > Tiny)
        return (w.normalized() * z).normalized();
    return z.x > 0.0 ? Vector3D(0.0, 0.0, -1.0) : Vector3D(0.0, 0.0, 1.0);
}

Matrix3D mappers::FrameOf(const Vector3D& z, const Vector3D& origin)
{
    return Matrix3D::hmtr(FrameXAxis(z), z, origin);
}
