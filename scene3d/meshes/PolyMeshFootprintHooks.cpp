/*
 * Keeps two process-wide function pointers and forwards mesh calls through them, doing nothing
 * while they are null.
 */
#include "scene3d/meshes/PolyMeshFootprintHooks.h"

#include <atomic>

namespace
{
std::atomic<PolyMeshFootprintHooks::MeshCall> gUpdate{nullptr};
std::atomic<PolyMeshFootprintHooks::MeshCall> gMarkChanged{nullptr};
} // namespace

void PolyMeshFootprintHooks::Register(MeshCall update, MeshCall mark_changed)
{
    gUpdate.store(update);
    gMarkChanged.store(mark_changed);
}

void PolyMeshFootprintHooks::Update(PolyMesh& mesh)
{
    // One load serves both test and call, so another thread's Register cannot come between.
    if (MeshCall f = gUpdate.load())
        f(mesh);
}

void PolyMeshFootprintHooks::MarkChanged(PolyMesh& mesh)
{
    if (MeshCall f = gMarkChanged.load())
        f(mesh);
}
