// The turns of a growth frame that plant commands share: the turn and
// scale of `AXIS` and the bend of `FORCE` toward a field.
#pragma once

#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

namespace GrowthFrame
{
/// The least scale a frame vector keeps.
constexpr double kLeastScale = 1e-12;

/// The field a FORCE command names.
enum Field
{
    UniformField = 0,
    AboutVerticalAxis = 1,
    AboutOrigin = 2,
};

/// The frame vector a FORCE command turns.
enum Reference
{
    ReferenceX = 0,
    ReferenceY = 1,
    ReferenceZ = 2,
};

/// Normalises the frame, turns it about its own X, Y and Z in that order
/// and scales the three vectors; a scale below kLeastScale in magnitude
/// becomes kLeastScale.
void TurnAndScale(Axis& frame, const Vector3D& scale, const Vector3D& turns);

/// The field vector at the point: `field` is compared in its low 16 bits,
/// anything but the two named fields is the unit of `direction`; reversed
/// for a negative strength.
Vector3D FieldAt(int field, const Vector3D& direction, double strength, const Vector3D& point);

/// Turns the whole frame so that its reference vector moves toward the
/// field by |strength| / (|strength| + 1) of the angle between them; a
/// reference opposite to the field turns about a vector square to it.
void BendToward(Axis& frame, const Vector3D& field, double strength, int reference);
} // namespace GrowthFrame
