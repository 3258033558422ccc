// The mesh side of the line point creator (lines/LinePointCreator.h): the
// creator names its mesh by the mesh class, which lives in this room.
#include "scene3d/lines/LinePointCreator.h"

#include "scene3d/lines/Abstract_BrokenLine3D.h"
#include "scene3d/meshes/RenderableMesh.h"

LinePointCreator::LinePointCreator(RenderableMesh* mesh, Abstract_BrokenLine3D* line)
    : m_mesh(static_cast<G3D_Object*>(mesh)), m_line(static_cast<G3D_Object*>(line))
{
}

RenderableMesh* LinePointCreator::get_mesh() const
{
    return g_cast<RenderableMesh>(static_cast<G3D_Object*>(m_mesh.get()));
}
