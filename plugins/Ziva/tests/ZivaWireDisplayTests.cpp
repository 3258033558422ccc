// A selected rain in a wire view on an Xvfb screen: the plane's outline with
// its four short arrows down, and the gravity and wind arrows with their
// heads. The screenshot is kept as build/screenshots/ziva-wire.png.
#include "plugins/Cataract/tests/ArrowPixels.h"

#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace mrvtest;

TEST(ZivaWireDisplay, TheSelectedRainShowsItsPlaneAndArrows)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("wire.xwd");
    ScriptedApp app(stage.x(), {MRV_ZIVA_WIRE_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    XwdImage shown;
    const bool taken = TakeWhenShown(app, stage, dump, &shown, &view);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(taken) << app.said();
    // The selected rain's lines where the grid does not cross them: the
    // outline, some 170 pixels an edge, and its four arrows down.
    constexpr uint32_t kSelectedRainLines = 0xFFF0C0;
    long outline = 0;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x)
            outline += (shown.At(x, y) & 0xFFFFFF) == kSelectedRainLines;
    EXPECT_GT(outline, 350);
    const particletest::ArrowPixels n = particletest::CountArrowPixels(shown, view);
    EXPECT_GT(n.bluish, 120);
    EXPECT_GT(n.reddish, 90);
    EXPECT_TRUE(KeepScreenshot(dump, "ziva-wire.png", CropOf(view)));
}
