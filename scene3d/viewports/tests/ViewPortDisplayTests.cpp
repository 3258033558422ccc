// Three view-port frames of a scene in an MDI frame on an Xvfb screen: a
// screenshot of the X screen equals the screen the program composed, and
// the frame without caption shows its in-view caption and its border.
#include <gtest/gtest.h>

#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <cstdint>
#include <cstdio>
#include <string>

using namespace mrvtest;

TEST(ViewPortDisplay, ThreeViewPortFramesOnXvfbShowTheComposedScreen)
{
    if (!HaveTool("xwd"))
        GTEST_SKIP() << "xwd is not installed";
    XServer x("1280x1024x24");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    ScratchFolder folder("mrv_viewports_");
    const std::string capture = folder.file("screen.bgra"), dump = folder.file("screen.xwd");

    ScriptedApp app(x, {MRV_SCENE3D_TEST_APP});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("READY\n")) << app.said();
    const std::string shot = app.ask("shot " + capture, "SHOT ");
    int px = 0, py = 0, pw = 0, ph = 0;
    const bool shown = std::sscanf(shot.c_str(), "SHOT %d %d %d %d", &px, &py, &pw, &ph) == 4 &&
                       shot.find("NOFILE") == std::string::npos;
    XwdImage screen, ours;
    const bool taken = shown && TakeXScreen(x, dump, &screen);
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
