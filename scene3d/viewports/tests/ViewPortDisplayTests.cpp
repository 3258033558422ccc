// Three view-port frames of a scene in an MDI frame on an Xvfb screen: a
// screenshot of the X screen equals the screen the program composed, and
// the frame without caption shows its in-view caption and its border.
#include <gtest/gtest.h>

#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <string>

using namespace mrvtest;

TEST(ViewPortDisplay, ThreeViewPortFramesOnXvfbShowTheComposedScreen)
{
    DisplayStage stage({.prefix = "mrv_viewports_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string capture = stage.file("screen.bgra"), dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_SCENE3D_TEST_APP});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("READY\n")) << app.said();
    const std::string shot = app.ask("shot " + capture, "SHOT ");
    int px = 0, py = 0, pw = 0, ph = 0;
    const bool shown = std::sscanf(shot.c_str(), "SHOT %d %d %d %d", &px, &py, &pw, &ph) == 4 &&
                       shot.find("NOFILE") == std::string::npos;
    XwdImage screen, ours;
    const bool taken = shown && TakeXScreen(stage.x(), dump, &screen);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(shown) << app.said();
    ASSERT_TRUE(taken);
    ASSERT_TRUE(ReadComposedScreen(capture, &ours));
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 1024);
    ASSERT_EQ(ours.width, 1280);
    ASSERT_EQ(ours.height, 1024);
    const PixelMatch main = CompareScreens(screen, ours, {RECT{px, py, px + pw, py + ph}});
    EXPECT_GT(main.total, 100000);
    EXPECT_EQ(main.same, main.total);

    // The frame without caption (the active one, made last): its in-view
    // caption in the caption colour and its blue border.
    long caption = 0, border = 0;
    for (uint32_t c : ours.pixels)
    {
        caption += c == 0xF5F5F5u;
        border += c == 0x0000FFu;
    }
    EXPECT_GT(caption, 20);
    EXPECT_GT(border, 100);
}
