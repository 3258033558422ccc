// Calls of the meshes into area editing: making a mesh area-editable and
// giving an area a line on its mesh. Defined beside the mesh shader
// (scene3d/meshes/shader/MeshAreaEditing.cpp).
//
// `MeshAreaHooks::convert_into_areaeditable` (also reached through
// `AreaEditBehaviour::convert_into_areaeditable`, a seam the meshes fill; old `BilinearMesh`
// records call it) gives a renderable mesh a "Material" flora contents holding its material, the
// mesh shader "Area Editor" as its material, a first area "Area1" over the whole chart, a
// `Forester` and an `AbstractLineOnMesh` around the area; a mesh with a mesh shader, or another
// object, is left alone. The line on a mesh owns its area (deleting the line takes the area out of
// the collection and deletes it; an area whose behaviour went first is deleted with the
// collection), hides and shows it with itself, draws the gardens of its contents and fills
// `LineOnMeshHooks::MeshOf` and `CorrectPoints`.
#pragma once

#include "scene3d/module/Forward.h"

class MeshAreaHooks
{
public:
    /// Makes a renderable mesh area-editable: a material contents "Material"
    /// takes its material, the mesh shader "Area Editor" becomes its
    /// material, the area "Area1" over the whole chart holds the contents,
    /// and a forest and a line on the mesh around the area become its
    /// children. Nothing for other objects or an area-editable mesh.
    static void convert_into_areaeditable(RenderableObject* object);
    /// Gives an area without boundary object a line on the mesh.
    static void make_area_boundary(RenderableMesh* mesh, Area* area);
};
