// The terrain's rendering-queue element.
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/terrain/ZMatrix_RQElement.h"

#include <gtest/gtest.h>

// An element draws only when its queue type is set, the renderer is not interrupted and the
// terrain still lives; the test takes these conditions away one at a time.
TEST(ZMatrixElement, DrawsALivingTerrainOfAQueuedKindOnly)
{
    rendertest::TestRenderer r(64, 64);
    auto* terrain = new ZMatrix(5, 1, 1, 1, 1);
    ZMatrix_RQElement none(terrain, RendererType::Wireframe, 2, 0);
    none.perform_draw(r);
    EXPECT_TRUE(r.sink().records.empty()) << "queue type 0";
    ZMatrix_RQElement element(terrain, RendererType::Wireframe, 2, 2);
    element.perform_draw(r);
    EXPECT_FALSE(r.sink().records.empty());
    r.sink().forget();
    r.interrupt_rendering(true);
    element.perform_draw(r);
    EXPECT_TRUE(r.sink().records.empty()) << "interrupted";
    r.interrupt_rendering(false);
    // The element outlives its terrain here: its pointer turns null, and the last draw must do
    // nothing.
    terrain->shut_down();
    delete terrain;
    EXPECT_EQ(element.terrain(), nullptr);
    element.perform_draw(r);
    EXPECT_TRUE(r.sink().records.empty()) << "the terrain is gone";
}
