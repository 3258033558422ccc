#include "scene3d/meshes/RenderableMesh.h"

#include "base/TGVector.h"
#include "scene3d/Scene3DMeta.h"
#include "scene3d/terrain/AreaEditBehaviour.h"

G3D_IMPLEMENT_ANIMATABLE_META(RenderableMesh, RenderableObject, nullptr)

RenderableMesh::~RenderableMesh() = default;

AreaCollection* RenderableMesh::get_areas_list()
{
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this);
    return behaviour ? behaviour->get_areas() : nullptr;
}

Vector3D RenderableMesh::get_vertex(long)
{
    return Vector3D();
}

Vector3D RenderableMesh::get_normal(long)
{
    return Vector3D(0, 0, 1);
}

long RenderableMesh::nearest_vertex(const Vector3D&)
{
    return 0;
}

bool RenderableMesh::get_face(long, long*, int)
{
    return false;
}

void RenderableMesh::neighbouring_vertices(long, TGSortedVector<long>& set)
{
    set.clear();
}

bool RenderableMesh::ray_intersects_mesh(const Vector3D&, const Vector3D&, Vector3D&, float&,
                                         float&)
{
    return false;
}

void RenderableMesh::get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal, bool)
{
    point = Vector3D(s, t, 0);
    normal = Vector3D(0, 0, 1);
}
