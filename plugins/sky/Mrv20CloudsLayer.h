// The entry of the older scene format's clouds layer among the sky's
// layers: a layer class of its own only so that the add-layer list finds
// it; the list puts a scene-library `Clouds` into the sky in its place, and
// the entry itself leaves at once when it is told it was made.
#pragma once

#include "plugins/sky/SkyLayer.h"

class Mrv20CloudsLayer : public SkyLayer
{
public:
    Mrv20CloudsLayer();
    ~Mrv20CloudsLayer() override;

    /// Condemns the entry; the command is not used.
    void on_created(AbstractCommand& collector) override;

    G_DECLARE_META()
};
