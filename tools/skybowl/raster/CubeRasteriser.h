// CubeRasteriser: the view from the centre of a cube environment for a
// viewing direction and a vertical field of view, one ray per pixel.
//
// Each screen row is walked in homogeneous integer coordinates: the ray's
// components, scaled by 1024 and truncated, give a numerator for the texel
// column, one for the row and a denominator along the face's axis, each
// with its increment per column. A pixel then costs two divisions and three
// additions; the trigonometry and the choice of face happen once a row and
// again only where the texel leaves the face.
#pragma once

#include "math/Vector3D.h"

class CubeFrame;
class PixelMap;

class CubeRasteriser
{
public:
    /// Fixed-point scale of the ray components.
    static constexpr int kScale = 1024;

    /// dir(a, b) = (cos a cos b, sin a cos b, sin b) in single precision:
    /// yaw 0 and pitch 0 look along +x, z is up.
    static Vector3D direction(float yaw, float pitch);
    /// The face a direction leaves the cube through: the axis of the largest
    /// absolute component (ties to z before y before x), 0 for z, 2 for y,
    /// 4 for x, plus 1 when that component is negative.
    static int face_of(const Vector3D& d);
    /// The focal distance in pixels of a view `height` high: half the height
    /// over the tangent of half the single-precision angle, truncated.
    static int focal_distance(int height, double fov);

    /// Draws the frame into the 24-bit target with yaw, pitch and the
    /// vertical field of view (radians): columns -W/2 .. W/2 - 1 and rows
    /// 1 - H/2 .. H/2 of the target's W x H, so that an odd size leaves its
    /// last column or row untouched. Nothing is drawn for a frame that is not
    /// complete or a target that is not 24-bit.
    static void render(const CubeFrame& frame, PixelMap& target, double yaw, double pitch,
                       double fov);
};
