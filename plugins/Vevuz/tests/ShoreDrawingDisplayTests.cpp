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
    const XServer& x = stage.x();
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(x, {MRV_SHORE_DRAWING_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
    XwdImage screen;
    const bool taken = ready && TakeXScreen(x, dump, &screen);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();
    ASSERT_TRUE(taken);
    EXPECT_NE(app.said().find("VERTICES 3\n"), std::string::npos) << app.said();
    EXPECT_TRUE(KeepScreenshot(dump, "vevuz-shore-drawing.png", "640x480+0+0"));
}
