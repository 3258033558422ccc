// A cloud layer of the scene: so far its height above the ground and its
// rendering-queue element, which orders higher layers first; the layer's
// noise, colours and drawing come with the rest of the sky.
#pragma once

#include "base/GSUSInfo.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_RQElement.h"

class Clouds : public G3D_Object
{
public:
    Clouds();
    ~Clouds() override;

    uint16_t Priority() override { return 0x3FFF; }
    /// One GCloudLayer_RQElement of kind 4.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;

    TGSNumber<float, 1> getCloudsHeight() const { return clouds_height; }
    void setCloudsHeight(float h) { clouds_height = h; }
    void setCloudsDefaultHeight() { clouds_height = 1000.0f; }

    /// The distance from p along the unit direction d to the spheroid
    /// e²·(x² + y²) + z² = r² (p relative to the earth's centre), where it
    /// meets the spheroid at the larger z.
    static double get_ellipse(const Vector3D& d, const Vector3D& p, double r, double e);

    G_DECLARE_META()

private:
    float clouds_height = 1000.0f;
};

/// A cloud layer's element: higher layers are drawn first.
class GCloudLayer_RQElement : public G3D_RQElement
{
public:
    using G3D_RQElement::G3D_RQElement;
    /// Minus the layer's height when the object is a cloud layer; the
    /// distance stays as it was otherwise.
    void calculate_params(GRenderer& renderer) override;
};
