// A layer of noise clouds: a shell high over the scene (the mapping) with
// a pattern of fractal value noise (the noise) lit by the scene's lights
// (the photometry). It queues after the rest of the sky at the distance of
// the shell along the view, casts the clouds' shadows into the depth maps
// of parallel projections, and runs an in-cloud pass after its drawing.
// The base shows nothing per pixel and so casts no shadow; the
// altostratus clouds supply the sample and the pass.
#pragma once

#include "plugins/sky/CloudsPhotometry.h"
#include "plugins/sky/CloudsVNoise.h"
#include "plugins/sky/SkyLayer.h"
#include "plugins/sky/SkyMapping.h"

class GenericCloudsLayer : public SkyLayer
{
public:
    /// Where a shadow sample placed on the shell still takes the near
    /// root, in parts of the shell's radius.
    static constexpr double ShellTolerance = 1e-9;

    GenericCloudsLayer();
    ~GenericCloudsLayer() override;

    /// Version 0, the layer's part, the mapping, the photometry, the noise.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// The layer's drawing and then the in-cloud pass, inside the object's
    /// rendering for shaded types.
    void draw(GRenderer& renderer, RendererType type) override;
    /// One element of kind 4 at minus the distance to the shell.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;
    /// From (-H, -H, 0) to (H, H, H), H the cloud height.
    GBox bounding_box() override;
    /// A parallel view (a light's depth map): the clouds' shadow depths.
    void draw_uniform(GRenderer& renderer, RendererType type) override;
    /// After the drawing; nothing here.
    virtual void in_cloud_pass(GRenderer& renderer, RendererType type);

    /// The distance from the world origin along the renderer's view to the
    /// shell, -1 when the view never meets it.
    double shell_distance(const GRenderer& renderer) const;

    SkyMapping m_mapping;
    CloudsPhotometry m_photometry;
    CloudsVNoise m_noise;

    G_DECLARE_META()
};

/// The element of a clouds layer: after every element of kind 1, the
/// farthest shell first.
class CloudsLayerQueueElement : public G3D_RQElement
{
public:
    using G3D_RQElement::G3D_RQElement;
    void calculate_params(GRenderer& renderer) override;
};
