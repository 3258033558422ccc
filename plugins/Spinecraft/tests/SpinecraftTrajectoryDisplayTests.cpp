// On an Xvfb screen: the trajectory of an animated box in a top view port,
// its key nodes shown by the key-moving context, and beside it the
// trajectory page of the line with the "Trajectory" tool bar. The view is
// kept as build/screenshots/spinecraft-trajectory.png, the page as
// spinecraft-trajectory-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(SpinecraftTrajectoryDisplay, TheTrajectoryOfABoxAndItsPageAreShown)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const XServer& x = stage.x();
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(x, {MRV_SPINECRAFT_TRAJECTORY_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{}, page{};
    const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view) &&
                       ParseSaidRect(app.said(), "PAGE", &page);
    XwdImage screen;
    const bool taken = ready && TakeXScreen(x, dump, &screen);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();
    ASSERT_TRUE(taken);
    EXPECT_NE(app.said().find("NODES 5\n"), std::string::npos) << app.said();
    EXPECT_TRUE(KeepScreenshot(dump, "spinecraft-trajectory.png", "640x480+0+0"));
    const std::string crop = std::to_string(page.right - page.left) + "x" +
                             std::to_string(page.bottom - page.top) + "+" +
                             std::to_string(page.left) + "+" + std::to_string(page.top);
    EXPECT_TRUE(KeepScreenshot(dump, "spinecraft-trajectory-page.png", crop));
}
