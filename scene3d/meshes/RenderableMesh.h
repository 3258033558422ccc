// RenderableMesh: the base of the renderable meshes. What the scene
// objects need of it; geometry, caches, ray tests and the stream join this
// class later.
#pragma once

#include "scene3d/RenderableObject.h"

class AreaCollection;

class RenderableMesh : public RenderableObject
{
public:
    RenderableMesh() = default;
    RenderableMesh(const RenderableMesh& other) : RenderableObject(other) {}
    explicit RenderableMesh(StreamableInit init) : RenderableObject(init) {}
    ~RenderableMesh() override;

    /// The areas of the mesh's area-edit behaviour, null when it has none.
    AreaCollection* get_areas_list();

    G_DECLARE_META()
};
