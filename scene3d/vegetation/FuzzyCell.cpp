#include "scene3d/vegetation/FuzzyCell.h"

#include "scene3d/meshes/SoftSphere.h"

// The soft spheres below the plants ask the needle settings through this.
bool SoftSphere::PointsWithoutTransparency()
{
    return FuzzyCell::NoTransparency != 0;
}
