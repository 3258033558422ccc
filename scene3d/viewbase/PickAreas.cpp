/*
 * Keeps one process-wide list of drawers sorted by rank and runs the part below kIconRank, or the
 * rest, over the caller's objects.
 */
#include "scene3d/viewbase/PickAreas.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace
{
struct Drawers
{
    std::mutex lock;
    std::vector<std::pair<int, PickAreas::Drawer>> list;
};

Drawers& All()
{
    // Built on the first call, so Add also works from static initialisers of other source files.
    static Drawers drawers;
    return drawers;
}
} // namespace

void PickAreas::Add(int rank, Drawer drawer)
{
    Drawers& all = All();
    std::lock_guard<std::mutex> hold(all.lock);
    all.list.emplace_back(rank, drawer);
    // Stable: drawers of equal rank keep the order they were added in.
    std::stable_sort(all.list.begin(), all.list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void PickAreas::Draw(const std::vector<G3D_Object*>& objects, GRenderer& renderer,
                     RendererType type, bool overOutlines)
{
    std::vector<std::pair<int, Drawer>> drawers;
    {
        Drawers& all = All();
        std::lock_guard<std::mutex> hold(all.lock);
        // Copied so that no drawer runs under the lock.
        drawers = all.list;
    }
    for (const auto& [rank, drawer] : drawers)
        if ((rank >= kIconRank) == overOutlines)
            for (G3D_Object* object : objects)
                if (object)
                    drawer(*object, renderer, type);
}
