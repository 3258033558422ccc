// SeaBedModifier: a behaviour of the landscape under a sea that carves a
// smooth trough between the sea's two shores: height 0 at the shores and
// minus the depth in the middle of the channel, 16 depth t^2 (1 - t)^2
// below 0 at t across. Heights outside the sea's region or its channel
// stay as they are.
//
// Its record is version 0: the byte, the MeshModifierBehaviour part, the
// sea as a pointer and the depth.
#pragma once

#include "base/GObject.h"
#include "math/Vector2D.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <vector>

class RiverSurface;
class ZMatrix;

class SeaBedModifier : public MeshModifierBehaviour
{
public:
    /// Enabled and changed.
    SeaBedModifier();
    ~SeaBedModifier() override;

    /// Carves the trough into the landscape and clears the changed flag;
    /// nothing without a valid sea or with an empty region.
    void apply() override;
    /// A bound sea with both shore lines, on a landscape.
    bool sea_bed_valid();
    /// The sea's sampled shores, the left one then the right one back, in
    /// the landscape's normalised grid coordinates.
    std::vector<Vector2D> sea_region();

    RiverSurface* get_sea() const;
    void set_sea(RiverSurface* sea);
    double get_depth() const { return m_depth; }
    /// Marks the behaviour changed.
    void set_depth(double depth);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    TGPointer<RiverSurface> m_sea;
    TGPointer<ZMatrix> m_landscape;
    double m_depth = 0.0;
};
