// Calls of the meshes into area editing that its own classes answer; until
// then they leave the mesh as it is.
#pragma once

class Area;
class RenderableMesh;

class MeshAreaHooks
{
public:
    /// Prepares a mesh read from an old record for area editing.
    static void convert_into_areaeditable(RenderableMesh* mesh);
    /// Gives an area without boundary object a line on the mesh.
    static void make_area_boundary(RenderableMesh* mesh, Area* area);
};
