/*
 * Tests a point against the scene's water surfaces in each mesh's own coordinates, where the water
 * level is z = 0; the inherited list must be filled first, as an empty one reports dry.
 */
#include "scene3d/meshes/water/WaterDetector.h"

#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/water/WaterSurface.h"

WaterDetector::WaterDetector(bool collect)
{
    if (collect)
        collect_meshes();
}

void WaterDetector::collect_meshes()
{
    m_meshes.clear();
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* water = g_cast<WaterSurface>(it.object()))
            m_meshes.emplace_back(water);
}

int WaterDetector::under_water(const Vector3D& p, double& depth)
{
    bool under = false, held = false;
    double smallest = 0;
    for (const auto& entry : m_meshes)
    {
        ProjectableMesh* mesh = entry.get();
        if (!mesh)
            continue;
        const Vector3D local = mesh->make_global().inversed() * p;
        // Tested at z 0, so the point's height does not decide whether the box holds it.
        if (!mesh->bounding_box().contains(Vector3D(local.x, local.y, 0)))
            continue;
        // held lets the first height replace the initial 0. Heights 3 and -2 give depth -2,
        // negative meaning below the level.
        if (!held || local.z < smallest)
            smallest = local.z;
        held = true;
        under = under || local.z <= 0;
    }
    depth = held ? smallest : 0;
    return under ? 1 : 0;
}
