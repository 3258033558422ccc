// Scatterer: plants the seedlings of an area's contents at the nodes of
// chosen skeleton lines instead of spreading them by density, and, as an
// option, at the vertices of the area's boundary. It is a placement part:
// a contents class that plants gardens carries it as a second base and
// hands its garden building to it; other plug-ins embed it the same way.
//
// The placement parts `Scatterer` (a seedling at each node of the chosen `ProjectableBrokenLine3D`s
// inside the area, last node first, and optionally at the boundary's vertices wrapped once into the
// unit square; follows commands on its lines) and `ScatteredObjectsClusters` (centres, offsets and
// sizes from three streams of the contents' seed, the rim scale, clipping by the area; a garden
// stops at 1,000,000 objects and says so); the five contents with two bases `TreesArrayInArea`,
// `RenderableScattererInArea`, `GrassArrayInArea`, `TreesClustersInArea`,
// `RenderableObjectsClustersInArea` with their drop tables.
//
// A contents that places its objects its own way (Scatterer) derives from the application's
// contents class first and a placement part (a `GObject`) second, in one allocation; its meta-class
// is built with both bases, so class lookups by derivation find it under either. `cast_to_` answers
// the class, then the contents base, then the placement part: a contents found as a
// `GardenerContents` reaches its placement part and the part reaches its contents
// (`g_cast<GardenerContents>(part)`), which is how the part finds the contents' seed, density and
// out-of-date flag. Objects are built and destroyed through the contents base's `GRTTIObject` part.
// The contents' `build_garden` fills a new garden through the placement part and swaps it in
// (`GardenerContents::swap_in_garden`) whatever the pass gives, so drawers of the old garden keep
// theirs.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/TGVector.h"

class Area;
class Garden;
class ProjectableBrokenLine3D;
class RenderableMesh;
class SeedlingGenerator;
class Vector3D;
class ipstream;
class opstream;

class Scatterer : public GObject
{
public:
    static constexpr uint8_t version = 2;

    /// No lines, both options off; listens to commands on scene objects.
    Scatterer();
    /// The lines (each linked anew) and the options.
    Scatterer(const Scatterer& other);
    Scatterer& operator=(const Scatterer& other);
    ~Scatterer() override;

    /// The nodes of every chosen line in the mesh's local frame, line by
    /// line; entries that are empty or no skeleton line give none.
    virtual void collect_nodes(TGVector<Vector3D>& nodes, RenderableMesh* mesh);
    /// Plants into the garden: the boundary vertices (with the option on),
    /// last to first, then the nodes inside the area, last to first. True
    /// when it planted (even nothing), and the generator is deleted; false
    /// when it did not start (no projectable mesh and the option off, no
    /// mesh at all, no gardener contents around it, no generator or no
    /// area), and the generator stays with the caller.
    bool build_garden(Garden* garden, RenderableMesh* mesh, Area* area,
                      SeedlingGenerator* generator);

    bool isUseHeight() const { return use_height; }
    void setUseHeight(bool on) { use_height = on; }
    bool isSettleInBoundaryNodes() const { return settle_in_boundary_nodes; }
    void setSettleInBoundaryNodes(bool on) { settle_in_boundary_nodes = on; }

    long get_lines_count() const { return lines.getCount(); }
    /// The object of entry i; null once it is gone or for an empty entry.
    GObject* get_line(long i) const { return lines[i].get(); }
    /// Appends an entry (null: an empty one).
    void add_line(GObject* line) { lines.append(GPointer(line)); }
    void clear_lines() { lines = TGVector<GPointer>(kLinesDelta); }

    /// Version 2: the count, a reference per entry (null when empty or no
    /// skeleton line), use_height and settle_in_boundary_nodes as dwords.
    virtual void save(opstream& os);
    /// Versions 0 and 1 leave the options they lack as they were; newer
    /// versions read as 2 and logged; a count beyond the record or a
    /// reference to another class is refused with the stream exception,
    /// the object unchanged.
    virtual void load(ipstream& is);

    G_DECLARE_META()

private:
    static constexpr long kLinesDelta = 4;
    /// A command acted on a scene object: when it is one of the lines, the
    /// garden of the contents around this part is out of date.
    static void line_changed(GCallBackReason reason, void* info, void* data);

    TGVector<GPointer> lines{kLinesDelta};
    bool use_height = false;
    bool settle_in_boundary_nodes = false;
};
