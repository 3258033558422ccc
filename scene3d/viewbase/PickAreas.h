// What a colour-coded picture of a view port fills. Objects picked anywhere
// over their area draw that area in their colour code: a terrain's surface
// before the outlines of all objects, which so stay pickable over it; a
// camera's icon after them, so that no area drawn flat on a surface (a
// forest's, seen from above) covers it. The rooms of those objects add
// their drawers; the view port runs them.
#pragma once

#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

#include <vector>

class GRenderer;

namespace PickAreas
{
/// Fills the object's area in its colour code when the object is of the
/// drawer's kind; does nothing otherwise.
using Drawer = void (*)(G3D_Object& object, GRenderer& renderer, RendererType type);
/// Adds a drawer; drawers run by ascending rank (each over all objects), so
/// the areas of a higher rank lie over those of a lower.
void Add(int rank, Drawer drawer);
/// The drawers under the outlines (ranks below kIconRank), or over them
/// (the others), over the objects by rank.
void Draw(const std::vector<G3D_Object*>& objects, GRenderer& renderer, RendererType type,
          bool overOutlines);

/// The ranks the scene's kinds take.
constexpr int kTerrainRank = 0;
constexpr int kIconRank = 1;
} // namespace PickAreas
