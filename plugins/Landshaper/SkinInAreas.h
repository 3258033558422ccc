// SkinInAreas: a landscape modifier that recomputes the terrain's skin
// inside its area on the finer grid of its working matrix: the scene's
// skeleton lines are burnt into a copy as fixed cells, together with the
// copy's border, a diffusion relaxes the rest for 20 steps, slope noise is
// added and the result is blended in with the area's weight.
#pragma once

#include "plugins/Landshaper/SmoothingInAreas.h"

class SkinInAreas : public SmoothingInAreas
{
public:
    /// Evolution 1, roughness 0.73, priority 10.
    SkinInAreas();
    SkinInAreas(const SkinInAreas& other) = default;
    ~SkinInAreas() override;

    /// Nothing without a mesh owner, an area or a mesh factor of 2 or more
    /// (the changed flag stays). Esc leaves the matrix as it was and the
    /// modifier changed. Two computations run one after the other.
    void apply() override;

    double get_evolution() const { return m_evolution; }
    double get_skin_roughness() const { return m_skin_roughness; }
    /// Each marks the modifier changed when the value differs.
    void set_evolution(double value);
    void set_skin_roughness(double value);

    /// Version 0: the smoothing record, evolution, roughness.
    void write(opstream& os) override;
    /// A newer version is read as 0 and logged; values that are not finite
    /// are refused with the stream error.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    double m_evolution = 1.0;
    double m_skin_roughness = 0.73;
};
