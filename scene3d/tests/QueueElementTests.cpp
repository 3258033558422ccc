// The rendering-queue elements of scene objects and of the sky: what they
// draw, and where they go in the queue.
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_RQElement.h"

#include <gtest/gtest.h>

namespace
{
class DrawCounter : public G3D_Object
{
public:
    void draw(GRenderer&, RendererType) override { ++drawn; }
    int drawn = 0;
};
} // namespace

// An element draws its object while it lives, never for queue kind 0; once
// the object is gone it draws nothing and goes behind every element of a
// living object of its kind. The sky's element goes behind them too.
TEST(SceneQueueElements, ElementOfADeletedObjectDrawsNothingAndGoesLast)
{
    rendertest::TestRenderer r(8, 8);
    auto* object = new DrawCounter;
    G3D_RQElement live(object, RendererType::SoftwarePixel, 0, 2);
    live.calculate_params(r);
    live.perform_draw(r);
    EXPECT_EQ(object->drawn, 1);
    G3D_RQElement none(object, RendererType::SoftwarePixel, 0, 0);
    none.perform_draw(r);
    EXPECT_EQ(object->drawn, 1) << "queue type 0 draws nothing";
    DrawCounter still;
    G3D_RQElement living(&still, RendererType::SoftwarePixel, 0, 2);
    living.calculate_params(r);
    GStreamable::destroy(object);
    live.calculate_params(r);
    EXPECT_GT(live.compare(&living), 0);
    live.perform_draw(r); // nothing to draw, nothing touched

    GSky_RQElement sky(nullptr, RendererType::SoftwarePixel, 0, 2);
    sky.calculate_params(r);
    EXPECT_GT(sky.compare(&living), 0);
}
