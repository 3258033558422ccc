// What a polygon mesh asks of its footprint, the landscape modificator that
// lets it shape the terrain: a class of the terrain, a room above the
// meshes. The terrain installs its answers when the library loads; until
// then a mesh has no footprint.
#pragma once

#include "base/InstalledHook.h"
#include "scene3d/module/Forward.h"

class PolyMeshFootprintHooks : public GInstalledHook<PolyMeshFootprintHooks>
{
public:
    /// Finds the mesh's footprint (attaching a new one when it has none)
    /// and brings it in line with the mesh's terrain modification.
    virtual void update(PolyMesh& mesh) = 0;
    /// Finds or attaches it and marks it changed: the terrain is computed
    /// again.
    virtual void mark_changed(PolyMesh& mesh) = 0;

protected:
    ~PolyMeshFootprintHooks() = default;
};
