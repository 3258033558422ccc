// The demo scene recorded through its camera as a render job records it,
// with a depth of field focused 60 units ahead, where the ground meets the
// foot of the picture: the far hills and the clouds lose their detail, the
// near ground keeps it. The picture is kept as
// build/screenshots/depth-of-field.png.
#include "plugins/Focusblur/DOF2Filter.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/document/CScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
/// The mean difference of each pixel's green from its left and upper
/// neighbours' over rows [y0, y1): the detail the rows show.
double Detail(const PixelMap& p, int y0, int y1)
{
    double sum = 0;
    long n = 0;
    for (int y = std::max(y0, 1); y < y1; ++y)
        for (int x = 1; x < p.get_width(); ++x)
        {
            const int g = p.get_pixel(x, y).green;
            sum += std::abs(g - p.get_pixel(x - 1, y).green) +
                   std::abs(g - p.get_pixel(x, y - 1).green);
            ++n;
        }
    return n ? sum / double(n) : 0.0;
}
} // namespace

TEST(FocusblurDemoPictures, TheFarHillsAndCloudsAreBlurredAndTheNearGroundKeepsItsDetail)
{
    demotest::DemoProject demo;
    ASSERT_EQ(demo.failure(), "");
    const PixelMap plain = demo.record();
    ASSERT_GT(plain.get_width(), 0);
    // A wide aperture, the depths within some 400 units drawn toward the
    // focus as they come closer to it.
    auto* f = new DOF2Filter;
    f->set_FocusDistance(60.0);
    f->set_FocusRange(3000.0);
    f->set_ApertureSize(600.0);
    f->set_Accuracy(4);
    demo.document().get_filters().insert(f);
    const PixelMap blurred = demo.record();
    ASSERT_EQ(blurred.get_width(), plain.get_width());
    ASSERT_EQ(blurred.get_height(), plain.get_height());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(blurred, "depth-of-field"));

    // The clouds and the far hills fill the upper third of the picture; the
    // ground some 60 to 70 units away the rows above its last twelfth.
    const int h = plain.get_height();
    const double far = Detail(plain, 0, h / 3), nearby = Detail(plain, h * 3 / 4, h * 11 / 12);
    ASSERT_GT(far, 2.0);
    ASSERT_GT(nearby, 1.0);
    EXPECT_LT(Detail(blurred, 0, h / 3), 0.7 * far) << "the far detail is blurred";
    EXPECT_GT(Detail(blurred, h * 3 / 4, h * 11 / 12), 0.85 * nearby) << "the near detail stays";
}
