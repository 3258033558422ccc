// Calls of the meshes into area editing that its own classes answer; until
// then they leave the mesh as it is.
#pragma once

class RenderableMesh;

class MeshAreaHooks
{
public:
    /// Prepares a mesh read from an old record for area editing.
    static void convert_into_areaeditable(RenderableMesh* mesh);
};
