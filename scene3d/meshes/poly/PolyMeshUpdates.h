// New geometry for polygon meshes that rendering threads may be reading.
// Drawings read meshes without locks, and the frame changes that rewrite
// animated meshes may come from any thread (a camera renders on a thread of
// its own). A replacement is therefore made only while no drawing runs: at
// once when none does, else as soon as the last running drawing has ended,
// or before the next one begins. The view ports' rendering hooks tell when
// drawings begin and end.
#pragma once

#include "scene3d/module/Forward.h"

#include <cstddef>

class PolyMeshUpdates
{
public:
    /// Gives the mesh the block's geometry (as PolyMesh::take_geometry)
    /// while no drawing runs. A later replacement of a mesh takes the place
    /// of one that still waits.
    static void Replace(PolyMesh& mesh, RawMeshBlock&& block);
    /// Forgets what waits for a mesh that is being destroyed.
    static void Forget(PolyMesh& mesh);
    /// Replacements that wait for the running drawings.
    static size_t Waiting();

    /// Follows the view ports' drawings from now on (once is enough).
    static void FollowDrawings();
    /// A drawing begins or ends (the rendering hooks; tests call them).
    static void DrawingBegins();
    static void DrawingEnds();
};
