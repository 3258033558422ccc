// The program on an Xvfb screen: its maximised main window with the scene's
// menu and the scene's frame, where the X screen shows exactly the pixels
// the program composed (its MRV_CAPTURE picture). The screenshots are kept
// in build/screenshots/.
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

using namespace mrvtest;

TEST(MorvaneDisplay, ShowsItsMaximisedMainWindowAsComposed)
{
    if (!HaveTool("xwd"))
        GTEST_SKIP() << "xwd is not installed";
    XServer x("1280x1024x24");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string bmp = folder.file("capture.bmp"), dump = folder.file("screen.xwd");
    ScriptedApp app(x, {MRV_MORVANE},
                    {"MRV_CAPTURE=" + bmp, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());

    // The capture is written once the program first waits with its window
    // shown and its presenter has put it on the X screen.
    const bool captured = app.waitFor("MRV_CAPTURE: wrote");
    XwdImage ours, screen;
    const bool taken = captured && TakeXScreen(x, dump, &screen);
    EXPECT_TRUE(app.running()) << app.said();
    ASSERT_TRUE(captured) << app.said();
    ASSERT_TRUE(ReadCaptureBmp(bmp, &ours));
    ASSERT_TRUE(taken);
    ASSERT_EQ(ours.width, 1280);
    ASSERT_EQ(ours.height, 1024);
    const PixelMatch match = CompareScreens(screen, ours, {WholeScreen(ours)});
    EXPECT_EQ(match.total, 1280L * 1024L);
    EXPECT_EQ(match.same, match.total);

    // Maximised: the caption runs across the top of the screen in the
    // active caption colour; below it the menu bar and the MDI client.
    EXPECT_EQ(ours.At(400, 8), 0x000080u);
    EXPECT_EQ(ours.At(1200, 8), 0x000080u);
    // The menu bar is longer than menu 14006's two items: menu 14007 is up.
    long menuText = 0;
    for (int px = 250; px < 600; ++px)
        for (int py = 20; py < 40; ++py)
            menuText += ours.At(px, py) == 0x000000u;
    EXPECT_GT(menuText, 20);
    EXPECT_TRUE(KeepScreenshot(dump, "morvane.png"));
}

// The program opened on the demo project: its top view shows the terrain's
// height map in many colours, green among them, and the three blocks'
// edges in their own line colours. The screenshot is kept as
// build/screenshots/demo.png.
TEST(MorvaneDisplay, OpensTheDemoWithItsHeightMapAndBlocksShown)
{
    if (!HaveTool("xwd"))
        GTEST_SKIP() << "xwd is not installed";
    XServer x("1280x1024x24");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(RunCommand(QuoteArgument(MRV_MORVANE_DEMO) + " " + QuoteArgument(folder.path())));
    const std::string bmp = folder.file("capture.bmp"), dump = folder.file("screen.xwd");
    ScriptedApp app(x, {MRV_MORVANE, folder.file("demo.mrv")},
                    {"MRV_CAPTURE=" + bmp, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    const bool captured = app.waitFor("MRV_CAPTURE: wrote");
    XwdImage ours, screen;
    const bool taken = captured && TakeXScreen(x, dump, &screen);
    EXPECT_TRUE(app.running()) << app.said();
    ASSERT_TRUE(captured) << app.said();
    ASSERT_TRUE(ReadCaptureBmp(bmp, &ours));
    ASSERT_TRUE(taken);
    const PixelMatch match = CompareScreens(screen, ours, {WholeScreen(ours)});
    EXPECT_EQ(match.same, match.total);

    std::map<uint32_t, long> colours;
    long green = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int px = 0; px < ours.width; ++px)
        {
            const uint32_t c = ours.At(px, y);
            ++colours[c];
            const int r = int(c >> 16), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            green += g > r + 16 && g > b + 16;
        }
    // The menus, frames and grid have a few dozen colours; the height map's
    // shades make thousands.
    EXPECT_GT(colours.size(), 1000u);
    EXPECT_GT(green, 10000);
    // The blocks' line colours as the demo sets them.
    for (uint32_t line : {0xFF4838u, 0xFFE840u, 0xA0B0FFu})
        EXPECT_GT(colours[line], 8) << std::hex << line;
    EXPECT_TRUE(KeepScreenshot(dump, "demo.png"));
}
