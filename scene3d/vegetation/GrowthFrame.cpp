/*
 * Turns, scales and bends a growth frame in place, working on nothing but the arguments. FieldAt
 * already reverses its vector for a negative strength, so BendToward uses only the magnitude.
 */
#include "scene3d/vegetation/GrowthFrame.h"

#include "math/Matrix3D.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <cmath>

namespace
{
/// Beyond it, directions without a cross product are opposite.
constexpr double kGrowthQuarterTurn = 1.5707963267948966;

// A tiny negative value also becomes the positive least scale, while -2 passes unchanged and
// mirrors its vector.
double LeastScaled(double value)
{
    return std::abs(value) < GrowthFrame::kLeastScale ? GrowthFrame::kLeastScale : value;
}
} // namespace

void GrowthFrame::TurnAndScale(Axis& frame, const Vector3D& scale, const Vector3D& turns)
{
    // Drops any earlier scale, so the factors below set the final lengths instead of piling up
    // over repeated turns.
    frame.normalise();
    frame.XRot(turns.x);
    frame.YRot(turns.y);
    frame.ZRot(turns.z);
    frame.x *= LeastScaled(scale.x);
    frame.y *= LeastScaled(scale.y);
    frame.z *= LeastScaled(scale.z);
}

Vector3D GrowthFrame::FieldAt(int field, const Vector3D& d, double strength, const Vector3D& p)
{
    Vector3D f;
    switch (field & 0xFFFF)
    {
    case AboutVerticalAxis:
        // The direction's parts weigh the outward, sideways and vertical units: at p = (2, 0, 5),
        // d = (0, 1, 0) gives (0, 1, 0).
        f = Vector3D(p.x, p.y, 0).normalized() * d.x + Vector3D(-p.y, p.x, 0).normalized() * d.y +
            Vector3D(0, 0, 1) * d.z;
        break;
    case AboutOrigin:
    {
        const Vector3D a = p.normalized(), t = Vector3D(-p.y, p.x, 0).normalized();
        f = a * d.x + t * d.y + (a * t) * d.z;
        break;
    }
    default:
        f = d.normalized();
    }
    return strength < 0 ? -f : f;
}

void GrowthFrame::BendToward(Axis& frame, const Vector3D& f, double strength, int reference)
{
    const Vector3D h = (reference == ReferenceY   ? frame.y
                        : reference == ReferenceZ ? frame.z
                                                  : frame.x)
                           .normalized();
    const double theta = f ^ h;
    // Stays below 1, so the reference never overshoots the field: strength 1 covers half the
    // angle, strength 3 three quarters.
    const double k = std::abs(strength) / (std::abs(strength) + 1);
    Vector3D about = f * h;
    if (about.length() == 0 && theta > kGrowthQuarterTurn)
    {
        // Opposite directions: any axis square to the reference turns it;
        // the frame's next vector is one.
        about = reference == ReferenceY ? frame.z : reference == ReferenceZ ? frame.x : frame.y;
    }
    if (about.length() > 0)
        frame.Rotate(Matrix3D::rot(about, -k * theta));
}
