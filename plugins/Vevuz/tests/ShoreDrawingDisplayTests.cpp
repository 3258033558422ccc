// On an Xvfb screen: a top view port of a river with its left shore, in
// which scripted mouse events draw the right shore with the river's shore
// context, three nodes placed and the rubber band on to the mouse. The
// screen is kept as build/screenshots/vevuz-shore-drawing.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(ShoreDrawingDisplay, AShoreBeingDrawnForARiverIsShown)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_SHORE_DRAWING_APP}, dump);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(run.taken) << run.said;
    EXPECT_NE(run.said.find("VERTICES 3\n"), std::string::npos) << run.said;
    EXPECT_TRUE(KeepScreenshot(dump, "vevuz-shore-drawing.png", "640x480+0+0"));
}
