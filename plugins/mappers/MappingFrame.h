// The projection frame the mapping modifier and the UV modifier shader
// share: its z axis is a direction, its x axis the one the direction picks
// (the unit x axis turned about it), its origin a point.
#pragma once

#include "math/Matrix3D.h"
#include "math/Vector3D.h"

namespace mappers
{
inline constexpr double Pi = 3.141592653589793;
inline constexpr double TwoPi = 6.283185307179586;
/// Lengths, extents and coordinates at or below this count as zero.
inline constexpr double Tiny = 1e-12;
/// Each component of a direction typed in a dialog or a page lies in
/// [−DirectionLimit, DirectionLimit].
inline constexpr double DirectionLimit = 1.0;

/// normalise(normalise(z × X) × z); along the x axis (0, 0, −1) when z
/// points to +x, else (0, 0, 1).
Vector3D FrameXAxis(const Vector3D& z);
/// The frame with x axis FrameXAxis(z), y axis z × x, z axis z and the
/// origin: frame coordinates to the parent's.
Matrix3D FrameOf(const Vector3D& z, const Vector3D& origin);
} // namespace mappers
