// The altostratus clouds of a new sky, for now a layer that shows nothing:
// it stands under the clouds' registered name so that skies made and saved
// now read back, and its record is the sky layer's behind a version byte.
#pragma once

#include "plugins/sky/SkyLayer.h"

class AltostratusClouds : public SkyLayer
{
public:
    AltostratusClouds();
    ~AltostratusClouds() override;

    /// Version 0, then the layer's part.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};
