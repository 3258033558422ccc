// The "Poser Animation" node of a Poser mesh in the property editor on an
// Xvfb screen, its track looping by spline: the page shows "Spline" and
// the loop checked. The screenshot is kept as
// build/screenshots/poser-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(PoserPageDisplay, TheAnimationNodeShowsTheTracksChoices)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_POSER_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    std::string node, chosen;
    int loop = -1, left = 0, top = 0, right = 0, bottom = 0;
    run.report.text("NODE", &node);
    run.report.text("CHOSEN", &chosen);
    run.report.scan("LOOP %d", &loop);
    const bool ready =
        run.taken && run.report.scan("WINDOW %d %d %d %d", &left, &top, &right, &bottom);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;
    EXPECT_EQ(node, "Poser Animation");
    EXPECT_EQ(chosen, "Spline");
    EXPECT_EQ(loop, 1);
    EXPECT_TRUE(KeepScreenshot(dump, "poser-page.png", CropOf(RECT{left, top, right, bottom})));
}
