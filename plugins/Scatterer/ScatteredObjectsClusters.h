// ScatteredObjectsClusters: plants the seedlings of an area's contents in
// round clusters. Centres are drawn over the area's rectangle, each
// cluster's size and object count come from one random value, and the
// objects near a cluster's rim can be drawn smaller or larger than those
// at its centre. A placement part, carried as a second base by contents
// that plant gardens, as Scatterer is.
#pragma once

#include "base/GObject.h"

#include <cstdint>

class Area;
class Garden;
class RenderableMesh;
class SeedlingGenerator;
class ipstream;
class opstream;

class ScatteredObjectsClusters : public GObject
{
public:
    static constexpr uint8_t version = 0;
    /// A garden stops growing at this many objects: clusters are drawn
    /// from the contents' density, up to 100000 objects each.
    static constexpr long MaxGardenObjects = 1000000;

    ScatteredObjectsClusters() = default;
    ScatteredObjectsClusters(const ScatteredObjectsClusters&) = default;
    ScatteredObjectsClusters& operator=(const ScatteredObjectsClusters&) = default;
    ~ScatteredObjectsClusters() override;

    /// Each stores the value and answers whether it differs from the old
    /// one; no range is enforced here.
    bool set_n_obj_min(long n);
    bool set_n_obj_max(long n);
    bool set_diam_min(double d);
    bool set_diam_max(double d);
    bool set_respect_area(unsigned char on);
    bool set_boundary_scale(double k);
    long get_n_obj_min() const { return n_obj_min; }
    long get_n_obj_max() const { return n_obj_max; }
    double get_diam_min() const { return diam_min; }
    double get_diam_max() const { return diam_max; }
    bool get_respect_area() const { return respect_area; }
    double get_boundary_scale() const { return boundary_scale; }

    /// Plants the clusters into the garden. True when it planted (even
    /// nothing: a mesh without x extent gets no clusters), the generator
    /// deleted; a garden that reaches MaxGardenObjects keeps what it has,
    /// and the status line and the log say so. False when it did not
    /// start (no mesh, no gardener contents around it, no generator or no
    /// area), the generator left with the caller.
    bool build_garden(Garden* garden, RenderableMesh* mesh, Area* area,
                      SeedlingGenerator* generator);

    /// Version 0: the counts (dwords), the diameters, respect_area (a
    /// byte), boundary_scale.
    virtual void save(opstream& os);
    /// The diameters are multiplied by the input scale. Newer versions
    /// read as 0 and logged; numbers that are not finite are refused with
    /// the stream exception, the object unchanged.
    virtual void load(ipstream& is);

    G_DECLARE_META()

private:
    int32_t n_obj_min = 10;
    int32_t n_obj_max = 20;
    double diam_min = 10.0;
    double diam_max = 20.0;
    bool respect_area = false;
    double boundary_scale = 1.0;
};
