// The clouds layer a new sky gets: the noise clouds on their shell, each
// pixel's cloud faded where it nears the scene in front of it, and a fog of
// the cloud's colour over the whole picture while the camera flies within
// the opacity depth of the cloud height.
#pragma once

#include "plugins/sky/GenericCloudsLayer.h"

class AltostratusClouds : public GenericCloudsLayer
{
public:
    AltostratusClouds();
    ~AltostratusClouds() override;

    /// Version 0, then the clouds layer's record.
    void write(opstream& os) override;
    /// Also the older record of the layer before it showed clouds (the sky
    /// layer's part alone), which leaves the clouds at their defaults.
    void read(ipstream& is) override;
    /// Flushes the A-buffer's caches of the renderer's span first.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The cloud where the sample's view meets the shell.
    void compute_sample(GRenderer& renderer, SurfaceLocalParameters& sample) override;
    void in_cloud_pass(GRenderer& renderer, RendererType type) override;

    /// The in-cloud fog's weight for a camera at height `z`: 1 at the cloud
    /// height, 0 from the opacity depth away on.
    double in_cloud_weight(double z) const;

    G_DECLARE_META()
};
