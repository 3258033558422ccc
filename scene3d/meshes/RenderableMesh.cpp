#include "scene3d/meshes/RenderableMesh.h"

#include "scene3d/Scene3DMeta.h"
#include "scene3d/terrain/AreaEditBehaviour.h"

G3D_IMPLEMENT_ANIMATABLE_META(RenderableMesh, RenderableObject, nullptr)

RenderableMesh::~RenderableMesh() = default;

AreaCollection* RenderableMesh::get_areas_list()
{
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this);
    return behaviour ? behaviour->get_areas() : nullptr;
}
