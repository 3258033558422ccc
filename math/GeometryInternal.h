// Thresholds and helpers shared by the geometric classes of MRV_MATH.
// Not part of the public interface.
#pragma once

#include "math/Vector3D.h"

#include <cmath>
#include <cstdint>

class ipstream;
class opstream;
class Vector2D;

namespace mrv_geometry
{
/// Lengths of this size or less count as zero.
constexpr double kZeroLength = Vector3D::ZeroLength;
/// The smallest normal float: the guard against a vanishing product.
constexpr double kFloatMin = 1.1754943508222875e-38;
/// The largest float, as a double.
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr double kPi = 3.14159265358979323846;
/// Pivots, steps and divisors of this size or less count as zero.
constexpr double kTiny = 1e-12;
/// The word that opens the current persistent form of a vector (a float NaN).
constexpr uint32_t kVectorMarker = 0x7F810000u;

/// The arc cosine clamped to its domain: pi for x <= -1 or NaN, 0 for x >= 1.
inline double ClampedAcos(double x)
{
    if (x <= -1.0 || std::isnan(x))
        return kPi;
    if (x >= 1.0)
        return 0.0;
    return std::acos(x);
}

/// The unit factor for lengths read from streams.
double InputScale();

/// A vector in its persistent form, without the unit factor: the current
/// layout (marker and doubles) or the older one of floats.
void ReadVectorUnscaled(ipstream& is, Vector3D& v);
void ReadVectorUnscaled(ipstream& is, Vector2D& v);
} // namespace mrv_geometry
