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
    const XServer& x = stage.x();
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(x, {MRV_SPINECRAFT_LINES_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
    XwdImage screen;
    const bool taken = ready && TakeXScreen(x, dump, &screen);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();
    ASSERT_TRUE(taken);
    const std::string said = app.said();
    const size_t free = said.find("ITEM New Free Skeleton\n");
    const size_t surface = said.find("ITEM New Surface Skeleton\n");
    const size_t road = said.find("ITEM New Road Template\n");
    ASSERT_NE(free, std::string::npos) << said;
    EXPECT_LT(free, surface) << said;
    EXPECT_LT(surface, road) << said;
    EXPECT_NE(road, std::string::npos) << said;
    EXPECT_TRUE(KeepScreenshot(dump, "spinecraft-lines.png", "640x480+0+0"));
}
