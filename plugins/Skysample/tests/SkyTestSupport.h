// What the sky geometry tests share: views, one geometry of each class with
// telling parameters, and samples of a direction.
#pragma once

#include "plugins/Skysample/MoonGeometry.h"
#include "plugins/Skysample/RampGeometry.h"
#include "plugins/Skysample/StarsGeometry.h"
#include "plugins/Skysample/SunGeometries.h"

#include "math/Projector.h"
#include "render/SurfaceParameters.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace skytest
{
/// A perspective view of width x height pixels from the origin, looking
/// along `look` with +Z up, focal length `focal` pixels.
Projector View(int width, int height, const Vector3D& look, double focal);
/// The same view with its local system turned about +Z by `turn`: the
/// local-to-world matrix is `localToWorld`.
Projector TurnedView(Matrix3D& localToWorld);

/// The sample of a ray of sight given in the projector's local coordinates.
SurfaceLocalParameters Shade(ABG_SkyLayer& g, const Projector& p, const Vector3D& localRay);

/// Unit directions: `n` over the whole sphere, then `n` within `spread` of
/// `near` (when given).
std::vector<Vector3D> Directions(unsigned seed, int n, const Vector3D& near = Vector3D(),
                                 double spread = 0.0);

const Vector3D kSunDir = Vector3D(0.3, 1.0, 0.4).normalized();

struct GeometryCase
{
    std::string name;
    GClassID id;
    std::function<std::unique_ptr<ABG_SkyLayer>()> make;
    /// Where its shape is (zero: everywhere).
    Vector3D centre;
};

/// One case per class, and variants whose packed form differs (spikes,
/// a picture).
std::vector<GeometryCase> Cases();

/// A small picture of the moon: a bright disk with dark seas.
PixelMap MoonPicture(int size);

/// Packed bytes of an element.
std::vector<char> Packed(const ABE& e);
} // namespace skytest
