// On an Xvfb screen: a top view port with a free skeleton line, a line
// stuck to a small terrain and a road template, drawn by scripted mouse
// events, with the right-button menu of the creation context open and its
// three creation entries in it. The screen is kept as
// build/screenshots/spinecraft-lines.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(SpinecraftLinesDisplay, ThreeDrawnLinesAndTheCreationMenuAreShown)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_SPINECRAFT_LINES_APP}, dump);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(run.taken) << run.said;
    const std::string said = run.said;
    const size_t free = said.find("ITEM New Free Skeleton\n");
    const size_t surface = said.find("ITEM New Surface Skeleton\n");
    const size_t road = said.find("ITEM New Road Template\n");
    ASSERT_NE(free, std::string::npos) << said;
    EXPECT_LT(free, surface) << said;
    EXPECT_LT(surface, road) << said;
    EXPECT_NE(road, std::string::npos) << said;
    EXPECT_TRUE(KeepScreenshot(dump, "spinecraft-lines.png", "640x480+0+0"));
}
