// AreaBorderFractalizer: what a contents that roughens its area's border
// offers the materials that find areas under a sample (the mesh shader):
// it moves a copy of the sample (its texture coordinates) before the area
// is asked whether it holds the sample. The terrain's fractalizer contents
// implement it; this room only names it.
#pragma once

class SurfaceLocalParameters;

class AreaBorderFractalizer
{
public:
    virtual ~AreaBorderFractalizer() = default;
    /// Moves the probe, a copy of the sample being shaded.
    virtual void apply(SurfaceLocalParameters& probe) = 0;
};
