// "Select areas to save" on an Xvfb screen: the X screen shows the dialog
// exactly as the program composed it, with the three areas listed and
// checked. The dialog's part of the screen is kept as
// build/screenshots/areas-select-to-save.png.
#include <gtest/gtest.h>

#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
// The screen the program composes, and the X screen made to match it.
constexpr int kWidth = 1280, kHeight = 1024;
} // namespace

TEST(AreasDisplay, SelectAreasToSaveShowsEveryAreaChecked)
{
    DisplayStage stage({.prefix = "mrv_areas_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string capture = stage.file("screen.bgra"), dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_SCENE3D_AREAS_APP});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("READY\n")) << app.said();
    const std::string shot = app.ask("shot " + capture, "SHOT ");
    int px = 0, py = 0, pw = 0, ph = 0, lx = 0, ly = 0, lw = 0, lh = 0;
    const bool shown = std::sscanf(shot.c_str(), "SHOT %d %d %d %d LIST %d %d %d %d", &px, &py, &pw,
                                   &ph, &lx, &ly, &lw, &lh) == 8 &&
                       shot.find("NOFILE") == std::string::npos;
    XwdImage screen, ours;
    const bool taken = shown && TakeXScreen(stage.x(), dump, &screen);
    app.close();
    EXPECT_NE(app.said().find("CLOSED 2"), std::string::npos) << app.said(); // cancelled
    ASSERT_TRUE(shown) << app.said();
    ASSERT_TRUE(taken);
    ASSERT_TRUE(ReadComposedScreen(capture, &ours));
    ASSERT_EQ(screen.width, kWidth);
    ASSERT_EQ(screen.height, kHeight);
    ASSERT_EQ(ours.width, kWidth);
    ASSERT_GT(pw * ph, 20000) << shot;
    ASSERT_TRUE(px >= 0 && py >= 0 && px + pw <= kWidth && py + ph <= kHeight) << shot;
    ASSERT_TRUE(lx >= px && ly >= py && lx + lw <= px + pw && ly + lh <= py + ph) << shot;
    const PixelMatch match = CompareScreens(screen, ours, {RECT{px, py, px + pw, py + ph}});
    EXPECT_EQ(match.same, match.total);

    // The caption bar, and the three checked boxes: rows of the list with
    // dark marks in the column of the boxes (inside the list's border).
    long caption = 0;
    for (int cy = py; cy < py + 24 && cy < kHeight; ++cy)
        for (int cx = px; cx < px + pw && cx < kWidth; ++cx)
            caption += screen.At(cx, cy) == 0x000080u;
    EXPECT_GT(caption, 500);
    int markedRows = 0, lastMarked = -10, groups = 0;
    for (int cy = ly + 2; cy < ly + lh - 2 && cy < kHeight; ++cy)
    {
        int dark = 0;
        for (int cx = lx + 4; cx < lx + 16 && cx < kWidth; ++cx)
            dark += screen.At(cx, cy) == 0x000000u;
        if (dark > 0)
        {
            ++markedRows;
            groups += cy != lastMarked + 1;
            lastMarked = cy;
        }
    }
    EXPECT_EQ(groups, 3); // one mark per area
    EXPECT_GE(markedRows, 3 * 4);

    EXPECT_TRUE(
        KeepScreenshot(dump, "areas-select-to-save.png", CropOf(RECT{px, py, px + pw, py + ph})));
}
