// The sky as the shadow maps see it. A map of translucent casters keeps the
// colour of the sky behind them, drawn without its clouds; the sky objects
// (a room above the lights) implement this and the maps ask through it.
#pragma once

class GRenderer;

class SkyBehindShadows
{
public:
    /// Draws the sky into the renderer as the hidden drawing does, its
    /// clouds left out; the sky's own switches are as before afterwards.
    virtual void draw_without_clouds(GRenderer& renderer) = 0;

protected:
    ~SkyBehindShadows() = default;
};
