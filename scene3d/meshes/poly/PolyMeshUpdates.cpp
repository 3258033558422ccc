/*
 * Holds back new mesh geometry until no drawing is running. Replacements go into one map keyed by
 * mesh, beside a count of running drawings, both behind one lock. The map is emptied whenever that
 * count is zero: on a replacement, at a drawing's start or at the last one's end. A mesh must be
 * forgotten before it is destroyed, since the map keeps its bare address.
 */
#include "scene3d/meshes/poly/PolyMeshUpdates.h"

#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <map>
#include <memory>
#include <mutex>

namespace
{
struct State
{
    // Recursive: what a replacement calls may ask for another one.
    std::recursive_mutex lock;
    // Drawings may overlap, so this is a count: with two running, the first to end brings it to 1
    // and releases nothing.
    long drawings = 0;
    std::map<PolyMesh*, std::unique_ptr<RawMeshBlock>> waiting;
};

State& TheState()
{
    static State* state = new State; // used until the last mesh goes
    return *state;
}

/// Makes every waiting replacement; the lock is held.
void ReplaceWaiting(State& s)
{
    while (!s.waiting.empty())
    {
        // The entry leaves the map before take_geometry runs, because that call may come back here
        // and change the map. The first entry is therefore looked up afresh each round.
        auto first = s.waiting.begin();
        PolyMesh* mesh = first->first;
        std::unique_ptr<RawMeshBlock> block = std::move(first->second);
        s.waiting.erase(first);
        mesh->take_geometry(*block);
    }
}

void Hook(GCallBackReason reason, void*, void*)
{
    if (reason == ViewPortSettings::Reason_DrawObjects)
        PolyMeshUpdates::DrawingBegins();
    else if (reason == ViewPortSettings::Reason_DrawEnded)
        PolyMeshUpdates::DrawingEnds();
}
} // namespace

void PolyMeshUpdates::Replace(PolyMesh& mesh, RawMeshBlock&& block)
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Assigning through the key drops a block that still waits for this mesh.
    s.waiting[&mesh] = std::make_unique<RawMeshBlock>(std::move(block));
    if (s.drawings == 0)
        ReplaceWaiting(s);
}

void PolyMeshUpdates::Forget(PolyMesh& mesh)
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.waiting.erase(&mesh);
}

size_t PolyMeshUpdates::Waiting()
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    return s.waiting.size();
}

void PolyMeshUpdates::FollowDrawings()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                               &Hook, nullptr);
                       ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawEnded,
                                                               &Hook, nullptr);
                   });
}

void PolyMeshUpdates::DrawingBegins()
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.drawings == 0)
        ReplaceWaiting(s);
    ++s.drawings;
}

void PolyMeshUpdates::DrawingEnds()
{
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // A drawing that began before the hooks were followed ends unseen.
    if (s.drawings > 0 && --s.drawings == 0)
        ReplaceWaiting(s);
}
