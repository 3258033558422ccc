/*
 * Fits area editing to a mesh by relating the mesh's own grid to the chart of the areas. Each
 * method casts the owner anew. The chart and the preview need a ParametricMesh, the point
 * conversion a ProjectableMesh; with another owner the first and last fall back to the base class
 * or give no preview.
 */
#include "scene3d/meshes/MeshAreaBehaviour.h"

#include "math/Vector3D.h"
#include "scene3d/Scene3DModule.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/MeshAreaPreviewer.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"

G_IMPLEMENT_META(MeshAreaBehaviour, AreaEditBehaviour, &g_h3DModule)

MeshAreaBehaviour::~MeshAreaBehaviour() = default;

void MeshAreaBehaviour::adjust_chart()
{
    auto* mesh = g_cast<ParametricMesh>(get_owner());
    if (!mesh || !get_areas())
    {
        AreaEditBehaviour::adjust_chart();
        return;
    }
    double s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    mesh->get_parametric_coordinats(0, 0, s0, t0);
    mesh->get_parametric_coordinats(long(mesh->get_nu()) - 1, long(mesh->get_nv()) - 1, s1, t1);
    // The chart takes an origin and a size, not two corners: s from 0.25 to 0.75 is passed as 0.25
    // and 0.5.
    get_areas()->adjust_chart(float(s0), float(t0), float(s1 - s0), float(t1 - t0));
}

void MeshAreaBehaviour::transform_to_local(const Vector3D& point, float& u, float& v)
{
    auto* mesh = g_cast<ProjectableMesh>(get_owner());
    // With a single grid line the first and last coordinates are the same, and the divisions below
    // would be by zero.
    if (!mesh || mesh->get_nu() < 2 || mesh->get_nv() < 2)
    {
        AreaEditBehaviour::transform_to_local(point, u, v);
        return;
    }
    const float x = float(point.x), y = float(point.y);
    const float x0 = mesh->get_x(0),
                x1 = mesh->get_x(static_cast<unsigned short>(mesh->get_nu() - 1));
    const float y0 = mesh->get_y(0),
                y1 = mesh->get_y(static_cast<unsigned short>(mesh->get_nv() - 1));
    // Linear between the first and last grid lines, with z unused: for lines from -2 to 2, x = 1
    // gives 3 / 4 = 0.75. Points beyond the mesh give values outside 0 to 1.
    u = (x - x0) / (x1 - x0);
    v = (y - y0) / (y1 - y0);
}

AreaPreviewer* MeshAreaBehaviour::make_preview_object(Polyangle* region, Contents* contents)
{
    auto* mesh = g_cast<ParametricMesh>(get_owner());
    // Callers must expect null when the owner is no ParametricMesh.
    return mesh ? new MeshAreaPreviewer(mesh, get_areas(), region, contents) : nullptr;
}
