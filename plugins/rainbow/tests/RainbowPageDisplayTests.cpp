// The rainbow's gradient page beside its preview on an Xvfb screen: the
// band runs from the gradient's first colour at its left to its last at
// its right, and the preview shows the rendered rainbow before the sky in
// many colours. The screenshot is kept as build/screenshots/rainbow-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

using namespace mrvtest;

namespace
{
/// The gradient view's frame, in pixels.
constexpr int kRainbowBandInset = 2;

/// The band shows each slot's colour of the gradient: near a stop at the
/// ends, by at most this much in each channel.
constexpr int kRainbowSlotTolerance = 8;

bool NearColour(uint32_t pixel, uint32_t wanted)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) >
            kRainbowSlotTolerance)
            return false;
    return true;
}
} // namespace

TEST(RainbowPageDisplay, TheBandRunsThroughTheGradientBesideTheRenderedPreview)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_RAINBOW_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    const std::string& said = run.said;
    RECT view{}, preview{}, window{};
    unsigned first = 0, last = 0;
    const bool ready = run.taken && run.report.rect("BAND", &view) &&
                       run.report.rect("PREVIEW", &preview) && run.report.rect("WINDOW", &window) &&
                       run.report.colour("FIRST", &first) && run.report.colour("LAST", &last);
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(ready) << said;

    // The band, inside the view's frame and above its strip of key markers.
    ASSERT_GT(view.right - view.left, 49);
    const int band = view.top + 10;
    EXPECT_TRUE(NearColour(screen.At(view.left + kRainbowBandInset, band), first));
    EXPECT_TRUE(NearColour(screen.At(view.right - 1 - kRainbowBandInset, band), last));
    // The preview rendered the bow before the sky: many colours.
    ASSERT_GT(preview.right - preview.left, 16);
    std::set<uint32_t> colours;
    for (int y = preview.top + 4; y < preview.bottom - 4; y += 3)
        for (int x = preview.left + 4; x < preview.right - 4; x += 3)
            colours.insert(screen.At(x, y) & 0xFFFFFFu);
    EXPECT_GT(colours.size(), 16u);
    EXPECT_TRUE(KeepScreenshot(dump, "rainbow-page.png", CropOf(window)));
}
