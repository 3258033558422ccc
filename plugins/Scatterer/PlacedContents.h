// Area contents that plant like the application's tree, renderable-object
// and grass contents but place their objects along skeleton lines or in
// clusters. Each has two bases: the contents class, which keeps the
// objects, materials, conditions, generator and drawing, and a placement
// part that replaces only the building of the garden. A cast answers the
// class, then the contents base, then the placement part, so a contents
// found as a GardenerContents is also found as its placement part and the
// other way round.
#pragma once

#include "plugins/Scatterer/ScatteredObjectsClusters.h"
#include "plugins/Scatterer/Scatterer.h"
#include "scene3d/terrain/RenderableObjectContents.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/TreeContents.h"

/// The shared part: the record and the garden building. The contents base
/// comes first in the object, the placement part after it.
template <class ContentsBase, class Placement>
class PlacedContents : public ContentsBase, public Placement
{
public:
    static constexpr uint8_t version = 0;

    PlacedContents() = default;
    explicit PlacedContents(GStreamable::StreamableInit init) : ContentsBase(init) {}

    /// A new garden filled by the placement part and swapped in whatever
    /// the pass gives. False, the garden out of date as it was, when the
    /// part did not start; then the generator is deleted here.
    bool build_garden(RenderableMesh* mesh) override;

    /// Version 0, the contents base's record, the placement part's.
    void write(opstream& os) override;
    /// Newer versions read as 0 and logged.
    void read(ipstream& is) override;
};

class TreesArrayInArea : public PlacedContents<TreeContents, Scatterer>
{
public:
    using PlacedContents::PlacedContents;
    G_DECLARE_META()
};

class RenderableScattererInArea : public PlacedContents<RenderableObjectContents, Scatterer>
{
public:
    using PlacedContents::PlacedContents;
    G_DECLARE_META()
};

class GrassArrayInArea : public PlacedContents<MeadowContents, Scatterer>
{
public:
    using PlacedContents::PlacedContents;
    G_DECLARE_META()
};

class TreesClustersInArea : public PlacedContents<TreeContents, ScatteredObjectsClusters>
{
public:
    using PlacedContents::PlacedContents;
    G_DECLARE_META()
};

class RenderableObjectsClustersInArea
    : public PlacedContents<RenderableObjectContents, ScatteredObjectsClusters>
{
public:
    using PlacedContents::PlacedContents;
    G_DECLARE_META()
};
