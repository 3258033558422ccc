// A small application on the framework, started on an Xvfb screen through
// the SDL2 backend: it shows its main window, answers a worker's question on
// its main thread while idle, and ends cleanly on a close request.
#include <gtest/gtest.h>

#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace mrvtest;

TEST(GuiApplication, StartsOnXvfbShowsItsWindowAndClosesCleanlyEveryTime)
{
    XServer x("800x600x24");
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);

    // Twenty runs: ending a program that showed windows must never crash,
    // however its presenter and its exit meet.
    for (int run = 0; run < 20; ++run)
    {
        ScriptedApp app(x, {MRV_GUI_TEST_APP});
        ASSERT_TRUE(app.started());
        const bool ready = app.waitFor("READY\n");
        // A question from a worker of the idle application reaches the main
        // window's thread.
        if (ready && run == 0)
        {
            EXPECT_EQ(app.ask("ask", "ANSWER "), "ANSWER 7 ON MAIN");
        }
        const DWORD code = app.close();
        EXPECT_TRUE(ready) << "run " << run << ": " << app.said();
        EXPECT_NE(app.said().find("CLOSED\n"), std::string::npos)
            << "run " << run << ": " << app.said();
        EXPECT_EQ(code, 0u) << "run " << run << ": " << app.said();
        if (!ready || code != 0)
            break;
    }
}

namespace
{
// A dialog of the test application over its main window (the command
// `command` opens it, "cancel" ends it): a screenshot of the X screen shows
// exactly the pixels the program composed over the dialog and the main
// window. `ended` is the application's answer to "cancel".
void ShowDialogOnXvfb(const std::string& command, const std::string& ended,
                      const std::vector<RECT>& more = {})
{
    DisplayStage stage({.prefix = "mrv_picker_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string capture = stage.file("screen.bgra"), dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_GUI_TEST_APP});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("READY\n")) << app.said();
    const std::string picker = app.ask(command + " " + capture + " " + stage.folder(), "PICKER ");
    int px = 0, py = 0, pw = 0, ph = 0;
    const bool shown = std::sscanf(picker.c_str(), "PICKER %d %d %d %d", &px, &py, &pw, &ph) == 4 &&
                       picker.find("NOFILE") == std::string::npos;
    XwdImage screen, ours;
    const bool taken = shown && TakeXScreen(stage.x(), dump, &screen);
    if (shown)
    {
        EXPECT_EQ(app.ask("cancel", "PICKED ") + "\n", ended);
    }
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(shown) << app.said();
    ASSERT_TRUE(taken);
    ASSERT_TRUE(ReadComposedScreen(capture, &ours));
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 1024);
    ASSERT_EQ(ours.width, 1280);
    ASSERT_EQ(ours.height, 1024);

    // Every pixel of the dialog and of the main window (40, 40, 320 x 200)
    // on the X screen is the one the program composed.
    ASSERT_GT(pw, 100);
    ASSERT_GT(ph, 100);
    std::vector<RECT> compared{RECT{px, py, px + pw, py + ph}, RECT{40, 40, 360, 240}};
    compared.insert(compared.end(), more.begin(), more.end());
    const PixelMatch match = CompareScreens(screen, ours, compared);
    EXPECT_GT(match.total, 100000);
    EXPECT_EQ(match.same, match.total);
    // A dialog, not an empty area: at least four colours in it.
    std::vector<uint32_t> colours;
    for (int cy = std::max(py, 0); cy < std::min(py + ph, ours.height) && colours.size() < 4; ++cy)
        for (int cx = std::max(px, 0); cx < std::min(px + pw, ours.width); ++cx)
            if (colours.size() < 4 &&
                std::find(colours.begin(), colours.end(), ours.At(cx, cy)) == colours.end())
                colours.push_back(ours.At(cx, cy));
    EXPECT_EQ(colours.size(), 4u);
    // The dialog's caption is the active one.
    ASSERT_GE(px, 0);
    ASSERT_GE(py, 0);
    EXPECT_EQ(screen.At(px + pw / 2, py + 8), 0x000080u);
}
} // namespace

// The class picker keeps the classes offered on Cancel.
TEST(GuiApplication, TheClassPickerOnXvfbShowsTheComposedScreen)
{
    ShowDialogOnXvfb("picker", "PICKED 2 4\n");
}

// The image file dialog previews the picture selected in its list.
TEST(GuiApplication, TheImageFileDialogOnXvfbShowsItsPreview)
{
    ShowDialogOnXvfb("image", "PICKED 2 96\n");
}

// A frame with a docked tool bar filled by its loader, and the colour picker.
TEST(GuiApplication, TheColourPickerAndAToolBarOnXvfbShowTheComposedScreen)
{
    ShowDialogOnXvfb("colors", "PICKED 2 3\n", {RECT{660, 40, 980, 160}});
}
