// A selected waterfall with both arrows shown in a wire view on an Xvfb
// screen: the context layer draws the gravity and the wind arrow from the
// waterfall's position with their heads, each in its own colour.
// The screenshot is kept as build/screenshots/cataract-arrows.png.
#include "plugins/Cataract/tests/ArrowPixels.h"

#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace mrvtest;
using particletest::ArrowPixels;
using particletest::CountArrowPixels;

TEST(WaterfallArrowsDisplay, TheSelectedWaterfallShowsBothArrowsWithTheirHeads)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("arrows.xwd");
    ScriptedApp app(stage.x(), {MRV_CATARACT_ARROWS_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    XwdImage shown;
    const bool taken = TakeWhenShown(app, stage, dump, &shown, &view);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(taken) << app.said();
    // The gravity arrow is some 150 pixels long, the wind arrow 110, each
    // with a head of 15.
    const ArrowPixels n = CountArrowPixels(shown, view);
    EXPECT_GT(n.bluish, 120);
    EXPECT_GT(n.reddish, 90);
    EXPECT_TRUE(KeepScreenshot(dump, "cataract-arrows.png", "720x620+0+0"));
}

// The wire preview of a waterfall that shows its particles: after the
// run-in, the particles of frame 0 are points below the emitter's symbol.
// Kept as build/screenshots/cataract-waterfall-wire.png.
TEST(WaterfallArrowsDisplay, TheWirePreviewShowsTheParticlesAsPoints)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("wire.xwd");
    ScriptedApp app(stage.x(), {MRV_CATARACT_ARROWS_APP, "particles"}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    XwdImage shown;
    const bool taken = TakeWhenShown(app, stage, dump, &shown, &view);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(taken) << app.said();
    // The waterfall's line colour marks its symbol and its points; the
    // points fall from the emitter line a good way down the view.
    constexpr uint32_t kWaterfallLines = 0xFFA080;
    long drawn = 0;
    int top = view.bottom, bottom = view.top;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x)
            if ((shown.At(x, y) & 0xFFFFFF) == kWaterfallLines)
            {
                ++drawn;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(drawn, 2000);
    EXPECT_GT(bottom - top, (view.bottom - view.top) / 3);
    EXPECT_TRUE(KeepScreenshot(dump, "cataract-waterfall-wire.png", CropOf(view)));
}
