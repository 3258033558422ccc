// The program on an Xvfb screen: its maximised main window with the scene's
// menu and the scene window of four view ports, where the X screen shows
// exactly the pixels the program composed (its MRV_CAPTURE picture). The screenshots are kept
// in build/screenshots/ (morvane.png, splitter-frame.png, demo.png).
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

using namespace mrvtest;

TEST(MorvaneDisplay, ShowsItsMaximisedMainWindowAsComposed)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string bmp = stage.file("capture.bmp"), dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_MORVANE}, stage.env({"MRV_CAPTURE=" + bmp}));
    ASSERT_TRUE(app.started());

    // The capture is written once the program first waits with its window
    // shown and its presenter has put it on the X screen.
    const bool captured = app.waitFor("MRV_CAPTURE: wrote");
    XwdImage ours, screen;
    EXPECT_TRUE(app.running()) << app.said();
    ASSERT_TRUE(captured) << app.said();
    ASSERT_TRUE(ReadCaptureBmp(bmp, &ours));
    bool taken = false;
    const PixelMatch match =
        TakeXScreenShowing(stage.x(), dump, ours, {WholeScreen(ours)}, &screen, &taken);
    ASSERT_TRUE(taken);
    ASSERT_EQ(ours.width, 1280);
    ASSERT_EQ(ours.height, 1024);
    EXPECT_EQ(match.total, 1280L * 1024L);
    EXPECT_EQ(match.same, match.total)
        << "differing in " << match.differing.left << " " << match.differing.top << " "
        << match.differing.right << " " << match.differing.bottom;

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
    // Below the menu bar the tool-bar manager's "Main" bar is docked: its
    // first button's text "Create new project".
    long barText = 0;
    for (int px = 20; px < 160; ++px)
        for (int py = 45; py < 70; ++py)
            barText += ours.At(px, py) == 0x000000u;
    EXPECT_GT(barText, 20);
    EXPECT_TRUE(KeepScreenshot(dump, "morvane.png"));

    // The scene window below the docked tool bars: four view ports in the
    // quad layout, parted by one bar across and one down (each in the button face, between the two
    // 1-pixel frames of each pane's border), beside and above the pane
    // of the track bar and the properties bar, which fills its pane. (A view's grid may end on
    // the row next to its frame, so the view's own pixels are not compared.)
    constexpr uint32_t kFrame = 0x000000, kBar = 0xC0C0C0;
    const uint32_t bar[] = {kFrame, kFrame, kBar, kBar, kBar, kFrame, kFrame};
    auto bars = [&](bool across, int at, int from, int to)
    {
        int found = 0;
        for (int i = from; i + 7 <= to; ++i)
        {
            bool same = true;
            for (int k = 0; k < 7 && same; ++k)
                same = (across ? ours.At(i + k, at) : ours.At(at, i + k)) == bar[k];
            found += same;
        }
        return found;
    };
    EXPECT_EQ(bars(true, 300, 0, 1100), 1);
    EXPECT_EQ(bars(false, 450, 40, 900), 1);
    EXPECT_EQ(bars(true, 700, 0, 1100), 1);
    EXPECT_EQ(bars(false, 900, 40, 900), 1);
    // The properties bar stacks its tree over the editor there: the
    // editor's white node tree.
    EXPECT_EQ(ours.At(1220, 500), 0xFFFFFFu);
    // The track bar's pane holds the key-frame bar: its ruler's red
    // current-frame marker at frame 0.
    long marker = 0;
    for (int px = 240; px < 300; ++px)
        for (int py = 878; py < 928; ++py)
            marker += ours.At(px, py) == 0xFF0000u;
    EXPECT_GT(marker, 20);
    // Its Move button shows the key view's mode, checked: its face dithered
    // with white, whichever of the bar's idle updates ran last.
    long moveFace = 0;
    for (int px = 160; px < 184; ++px)
        for (int py = 891; py < 914; ++py)
            moveFace += ours.At(px, py) == 0xFFFFFFu;
    EXPECT_GT(moveFace, 150);
    // Under the scene window, above the frame's border of 4, the bottom
    // bar: 76 pixels and its own one high, its raised edge on top, in the
    // button face: the frame slider's row above the status lines.
    EXPECT_EQ(ours.At(300, 1024 - 4 - 77), 0xFFFFFFu);
    EXPECT_EQ(ours.At(300, 1024 - 76 + 1), kBar);
    EXPECT_TRUE(KeepScreenshot(dump, "splitter-frame.png"));
}

// The program opened on the demo project: its top view shows the terrain's
// height map in many colours, green among them, and the three blocks'
// edges in their own line colours. The screenshot is kept as
// build/screenshots/demo.png.
TEST(MorvaneDisplay, OpensTheDemoWithItsHeightMapAndBlocksShown)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    ASSERT_TRUE(RunCommand(QuoteArgument(MRV_MORVANE_DEMO) + " " + QuoteArgument(stage.folder())));
    const std::string bmp = stage.file("capture.bmp"), dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_MORVANE, stage.file("demo.mrv")},
                    stage.env({"MRV_CAPTURE=" + bmp}));
    ASSERT_TRUE(app.started());
    const bool captured = app.waitFor("MRV_CAPTURE: wrote");
    XwdImage ours, screen;
    EXPECT_TRUE(app.running()) << app.said();
    ASSERT_TRUE(captured) << app.said();
    ASSERT_TRUE(ReadCaptureBmp(bmp, &ours));
    bool taken = false;
    const PixelMatch match =
        TakeXScreenShowing(stage.x(), dump, ours, {WholeScreen(ours)}, &screen, &taken);
    ASSERT_TRUE(taken);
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
