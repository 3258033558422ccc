// What a road template line asks of the vista points at its ends. Vista
// points live in a higher room (cameras/): these are declared here and
// defined beside them (cameras/TessinVistaPoint.cpp).
#pragma once

#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

class GObject;

namespace VistaPointEnds
{
/// The object is a vista point.
bool IsVistaPoint(GObject* object);
/// Where the vista point stands in the world.
Vector3D Location(G3D_Object& vista);
/// p projected onto the ray of the vista point's sector nearest it.
Vector3D SnapToBestDirection(G3D_Object& vista, const Vector3D& p);
} // namespace VistaPointEnds
