// How a polygon mesh reaches its footprint, the landscape modificator that
// lets it shape the terrain. The footprint is the terrain's class: the
// terrain registers these calls when the library loads. Without them a
// mesh has no footprint and the calls do nothing.
#pragma once

class PolyMesh;

class PolyMeshFootprintHooks
{
public:
    typedef void (*MeshCall)(PolyMesh& mesh);

    /// `update`: finds the mesh's footprint (attaching a new one when it
    /// has none) and brings it in line with the mesh's terrain
    /// modification. `mark_changed`: finds or attaches it and marks it
    /// changed, so that the terrain is computed again.
    static void Register(MeshCall update, MeshCall mark_changed);

    static void Update(PolyMesh& mesh);
    static void MarkChanged(PolyMesh& mesh);
};
