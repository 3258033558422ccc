// The water's colours page on an Xvfb screen beside the water preview: the
// gradient runs from the surface colour in its top row to the deep colour
// in its bottom row, the two colour buttons show their colours, and the
// 240 x 180 water preview stands beside the page. The screenshot is kept as
// build/screenshots/water-colors-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

namespace
{
constexpr uint32_t kSurfaceColour = 0xE6C83C; // 230, 200, 60
constexpr uint32_t kDeepColour = 0x14288C;    // 20, 40, 140
} // namespace

TEST(WaterColorsPageDisplay, TheGradientRunsFromTheSurfaceToTheDeepColourBesideTheWater)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_WATER_COLORS_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    RECT gradient{}, surface{}, deep{}, preview{}, window{};
    const std::string& said = run.said;
    const bool ready = run.taken && run.report.rect("GRADIENT", &gradient) &&
                       run.report.rect("SURFACE", &surface) && run.report.rect("DEEP", &deep) &&
                       run.report.rect("PREVIEW", &preview) && run.report.rect("WINDOW", &window);
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(ready) << said;
    EXPECT_NE(said.find("NODE Colors\n"), std::string::npos) << said;

    // The gradient's first and last rows, inside its frame.
    const int middle = (gradient.left + gradient.right) / 2;
    EXPECT_EQ(screen.At(middle, gradient.top) & 0xFFFFFFu, kSurfaceColour);
    EXPECT_EQ(screen.At(middle, gradient.bottom - 1) & 0xFFFFFFu, kDeepColour);
    EXPECT_GT(CountColour(screen, surface, kSurfaceColour), 0);
    EXPECT_GT(CountColour(screen, deep, kDeepColour), 0);

    // The preview's view port of 240 x 180 beside the page.
    EXPECT_EQ(preview.right - preview.left, 240);
    EXPECT_EQ(preview.bottom - preview.top, 180);
    EXPECT_GE(preview.left, gradient.right);
    EXPECT_TRUE(KeepScreenshot(dump, "water-colors-page.png", CropOf(window)));
}
