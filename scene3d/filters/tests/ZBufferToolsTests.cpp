// The depth-buffer picture tools: boundaries smoothed by depth, and the
// camera's motion blur.
#include "image/PixelMap.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/filters/Z_Buffer_Tools.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const RGB_Color kBlack(0, 0, 0), kWhite(255, 255, 255);

/// A white pixel at depth 0 amid black ones at depth 1000, smoothed.
Z_Buffer SmoothedEdge(float power, float blurring, float startDepth)
{
    Z_Buffer edge(5, 5);
    edge.FillBuffer(kBlack, 1000.0f);
    edge.SetPixel(2, 2, kWhite);
    edge.SetDepth(2, 2, 0.0f);
    Z_Buffer_Tools::SmoothBoundaries(edge, 1.0f, power, blurring, startDepth);
    return edge;
}
} // namespace

// Over constant depth nothing changes. A near pixel among far ones moves
// towards their mean, the more the stronger the effect and the less the
// greater the start depth; with blurring the far neighbours take some of
// its new colour, without it they stay. The border and the depths stay.
TEST(ZBufferTools, SmoothBoundariesBlendNearPixelsTowardsFarNeighbours)
{
    Z_Buffer flat(5, 5);
    flat.FillBuffer(RGB_Color(10, 20, 30), 40.0f);
    flat.SetPixel(2, 2, RGB_Color(250, 250, 250));
    const Z_Buffer before = flat;
    Z_Buffer_Tools::SmoothBoundaries(flat, 1.0f, 0.5f, 0.1f, 150.0f);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(flat.GetPixel(x, y), before.GetPixel(x, y));

    EXPECT_EQ(SmoothedEdge(0.0f, 0.0f, 1.0f).GetPixel(2, 2), kWhite) << "no effect";
    const Z_Buffer weak = SmoothedEdge(0.5f, 0.0f, 1.0f), strong = SmoothedEdge(1.0f, 0.0f, 1.0f);
    const Z_Buffer deep = SmoothedEdge(0.5f, 0.0f, 150.0f),
                   blurred = SmoothedEdge(0.5f, 0.5f, 1.0f);
    EXPECT_LT(weak.GetPixel(2, 2).red, 255);
    EXPECT_LT(strong.GetPixel(2, 2).red, weak.GetPixel(2, 2).red);
    EXPECT_GT(deep.GetPixel(2, 2).red, weak.GetPixel(2, 2).red);
    // The mean of the white and its 8 black neighbours is the farthest it goes.
    EXPECT_GE(strong.GetPixel(2, 2).red, 255 / 9);
    EXPECT_EQ(weak.GetPixel(1, 1), kBlack);
    EXPECT_GT(blurred.GetPixel(1, 1).red, 0);
    EXPECT_LT(blurred.GetPixel(1, 1).red, blurred.GetPixel(2, 2).red);
    for (const Z_Buffer* z : {&weak, &strong, &blurred})
    {
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(z->GetPixel(i, 0), kBlack);
            EXPECT_EQ(z->GetPixel(0, i), kBlack);
            EXPECT_EQ(z->GetPixel(i, 4), kBlack);
            EXPECT_EQ(z->GetPixel(4, i), kBlack);
        }
        EXPECT_EQ(z->GetDepth(2, 2), 0.0f);
        EXPECT_EQ(z->GetDepth(1, 1), 1000.0f);
    }
}

TEST(ZBufferTools, MotionBlurOfAStillCameraKeepsEveryPixel)
{
    Z_Buffer z(6, 4);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
        {
            z.SetPixel(x, y, RGB_Color((unsigned char)(40 * x), (unsigned char)(60 * y), 9));
            z.SetDepth(x, y, float(5 + x + y));
        }
    const ProjectorInfo still = rendertest::PixelAlignedView(6, 4);
    const CameraParametersSource camera = [&] { return still; };
    EXPECT_EQ(ApplyCameraMotionBlurFilter(z, camera, 0, 0), nullptr);
    std::unique_ptr<PixelMap> blurred(ApplyCameraMotionBlurFilter(z, camera, 0.5, 0.5));
    ASSERT_NE(blurred, nullptr);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(blurred->get_pixel(x, y), z.GetPixel(x, y)) << x << ", " << y;
    const ProjectorInfo other = rendertest::PixelAlignedView(7, 4);
    EXPECT_EQ(ApplyCameraMotionBlurFilter(
                  z, [&] { return other; }, 0.5, 0.5),
              nullptr);
}
