// SceneIteratorRenderer: a renderer that rasterises nothing; the contents
// of a river's areas draw their objects into it as boxes, and each box
// becomes an item of one perturbation set.
#pragma once

#include "render/GRenderer.h"

class GBox;
class RiverPerturbations;
class RiverSurface;

class SceneIteratorRenderer : public GRenderer
{
public:
    /// A parallel view from above over the whole scene box.
    SceneIteratorRenderer(RiverSurface* river, RiverPerturbations* set, const GBox& scene);

    /// Every box is seen.
    bool isBoxVisible(const GBox& box) const override;
    /// The box, in the current local system, goes to the set.
    void putBox(const GBox& box) override;
    void putBox(const GBox& box, const RGB_Color& c) override;
    using GRenderer::putBox;

private:
    RiverSurface* m_river;
    RiverPerturbations* m_set;
};
