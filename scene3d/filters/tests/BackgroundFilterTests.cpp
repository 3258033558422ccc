// The background filter: a picture behind the scene at its depth, through
// its transparency and key colour, and resized for a pass of another size.
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/filters/SceneFilters.h"

#include <gtest/gtest.h>

namespace
{
/// A picture of 4 x 3 whose pixel (x, y) is (10x + 1, 10y + 1, 7), with a
/// black (key) pixel at (2, 1).
PixelMap* BackgroundPicture()
{
    auto* p = new PixelMap(4, 3, AbstractImage::RGB);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            p->set_pixel(x, y,
                         RGB_Color((unsigned char)(10 * x + 1), (unsigned char)(10 * y + 1), 7));
    p->set_pixel(2, 1, RGB_Color(0, 0, 0));
    return p;
}

/// The depth the tests give the picture.
constexpr double kDepth = 600.0;
} // namespace

// Pixels at or in front of the picture's depth keep their colour; behind
// it the picture shows through as far as it is not transparent (the key
// colour, black, is left out when asked), and takes its depth.
TEST(BackgroundFilter, PictureLiesBehindTheScene)
{
    struct Case
    {
        double trans;
        bool useKey;
    };
    for (const Case c : {Case{0.0, true}, Case{0.0, false}, Case{0.5, true}, Case{1.0, true}})
    {
        rendertest::TestRenderer r(4, 3, true);
        r.set_full_projector_info(r.getProjectorInfo(), GRenderer::PictureViewport);
        auto& sink = r.sink();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                sink.set_color(x, y, RGB_Color(200, 100, 50));
        BackgroundFilter filter;
        filter.set_Depth(kDepth);
        sink.set_depth(0, 0, float(kDepth) - 1.0f); // in front of the picture
        sink.set_depth(1, 0, float(kDepth));        // exactly at its depth
        filter.set_PictureLocation(PixelMapLocation(new MemoryPMSequence(BackgroundPicture())));
        filter.set_TransPower(c.trans);
        filter.set_use_key_color(c.useKey);
        filter.preprocess(r, true);
        EXPECT_EQ(sink.get_color(0, 0), RGB_Color(200, 100, 50));
        EXPECT_EQ(sink.get_color(1, 0), RGB_Color(200, 100, 50));
        const RGB_Color behind = sink.get_color(3, 2);
        if (c.trans == 1.0)
            EXPECT_EQ(behind, RGB_Color(200, 100, 50));
        else if (c.trans == 0.0)
        {
            EXPECT_EQ(behind, RGB_Color(31, 21, 7));
            EXPECT_EQ(sink.get_depth(3, 2), float(kDepth)) << "the picture's own depth";
            EXPECT_EQ(sink.get_color(2, 1),
                      c.useKey ? RGB_Color(200, 100, 50) : RGB_Color(0, 0, 0));
        }
        else
            EXPECT_NEAR(behind.red, (200 + 31) / 2.0, 1.0);
    }
}

TEST(BackgroundFilter, PictureOfAnotherSizeIsResizedForThePass)
{
    rendertest::TestRenderer r(8, 6, true);
    r.set_full_projector_info(r.getProjectorInfo(), GRenderer::PictureViewport);
    BackgroundFilter filter;
    filter.set_PictureLocation(PixelMapLocation(new MemoryPMSequence(BackgroundPicture())));
    filter.set_use_key_color(false);
    filter.preprocess(r, true);
    const PixelMap* stored = filter.get_PictureLocation().get_map();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->get_width(), 4);
    EXPECT_EQ(stored->get_height(), 3);
    EXPECT_EQ(r.sink().get_depth(7, 5), float(filter.get_Depth()));
    EXPECT_EQ(r.sink().get_color(7, 5).blue, 7);
}
