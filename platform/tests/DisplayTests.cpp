// The presenter on a real X display: the demo program shows a window and a
// dialog under Xvfb through SDL2, and a screenshot of the X display (xwd)
// shows the same pixels as the program's own virtual screen. Skips where
// Xvfb or xwd is missing.
#include <gtest/gtest.h>

#include "platform/program/DisplayStage.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// What a demo program run on a fresh Xvfb display gave: its READY line, the
/// X screen (xwd) taken after it, and the program's own capture of its
/// virtual screen. `skip` says why it could not run.
struct XvfbRun
{
    std::string skip;
    std::string line;
    mrvtest::XwdImage screen, ours;
    /// Pixels of the rectangle that differ between the X screen and ours.
    long Differences(int left, int top, int right, int bottom) const
    {
        const mrvtest::PixelMatch m =
            mrvtest::CompareScreens(screen, ours, {RECT{left, top, right, bottom}});
        return m.total - m.same;
    }
};

/// `platformCapture`: the program names no capture file; the platform
/// writes its BMP through MRV_CAPTURE instead. The demo prints its READY
/// line once its presenter has shown the screen, and ends with its input.
void RunOnXvfb(const char* program, XvfbRun* run, bool platformCapture = false)
{
    mrvtest::DisplayStage stage({.prefix = "mrv_demo_"});
    run->skip = stage.skip;
    if (!run->skip.empty())
        return;
    const mrvtest::XServer& x = stage.x();
    const std::string capture = stage.file("screen.bgra"), dump = stage.file("screen.xwd"),
                      bmp = stage.file("screen.bmp");
    std::vector<std::string> args{program, capture}, env;
    if (platformCapture)
    {
        args.pop_back();
        env.push_back("MRV_CAPTURE=" + bmp);
    }
    mrvtest::ScriptedApp demo(x, args, env);
    ASSERT_TRUE(demo.started());
    run->line = demo.waitForLine("READY ");
    const bool taken = !run->line.empty() && mrvtest::TakeXScreen(x, dump, &run->screen);
    demo.close();
    ASSERT_FALSE(run->line.empty()) << "the demo said: " << demo.said();
    ASSERT_TRUE(taken);
    ASSERT_TRUE(platformCapture ? mrvtest::ReadCaptureBmp(bmp, &run->ours)
                                : mrvtest::ReadComposedScreen(capture, &run->ours));
    ASSERT_EQ(run->ours.width, run->screen.width);
    ASSERT_EQ(run->ours.height, run->screen.height);
}
} // namespace

TEST(Display, TheDemoShowsItsWindowsOnAnXvfbScreen)
{
    XvfbRun run;
    RunOnXvfb(MRV_WINDOW_DEMO, &run);
    if (!run.skip.empty())
        MRV_SKIP_UNLESS_CI(run.skip);
    if (HasFatalFailure())
        return;
    int x = 0, y = 0, w = 0, h = 0, tx = 0, ty = 0, tw = 0, th = 0;
    ASSERT_EQ(8, std::sscanf(run.line.c_str(), "READY %d %d %d %d %d %d %d %d", &x, &y, &w, &h, &tx,
                             &ty, &tw, &th));
    // Every pixel of the frame (40, 40, 640 x 420), of the dialog and of the
    // tip on the X screen is the one the program composed.
    ASSERT_GT(tw, 0) << "no tip was shown";
    EXPECT_EQ(0, run.Differences(40, 40, 680, 460));
    EXPECT_EQ(0, run.Differences(x, y, x + w, y + h));
    EXPECT_EQ(0, run.Differences(tx, ty, tx + tw, ty + th));
    // The tip is drawn in the tip colour, below the tool bar's buttons.
    EXPECT_EQ(run.screen.At(tx + tw - 3, ty + th / 2), 0xFFFFE1u);
    EXPECT_GT(ty, 40);
    // The dialog's caption is there, in the active caption colour.
    EXPECT_EQ(run.screen.At(x + 10, y + 8), 0x000080u);
    // The main window's caption is inactive grey.
    EXPECT_EQ(run.screen.At(60, 48), 0x808080u);
}

TEST(Display, TheMdiDemoShowsTwoChildrenOneWithoutACaption)
{
    XvfbRun run;
    RunOnXvfb(MRV_MDI_DEMO, &run);
    if (!run.skip.empty())
        MRV_SKIP_UNLESS_CI(run.skip);
    if (HasFatalFailure())
        return;
    int a[4], b[4];
    ASSERT_EQ(8, std::sscanf(run.line.c_str(), "READY %d %d %d %d %d %d %d %d", &a[0], &a[1], &a[2],
                             &a[3], &b[0], &b[1], &b[2], &b[3]));
    // The whole frame (40, 40, 640 x 480) is on the X screen as composed.
    EXPECT_EQ(0, run.Differences(40, 40, 680, 520));
    // The frame is active and so is its captioned child, on the left.
    EXPECT_EQ(run.screen.At(60, 48), 0x000080u);
    EXPECT_LT(b[0], a[0]);
    EXPECT_EQ(run.screen.At(b[0] + b[2] / 2, b[1] + 8), 0x000080u);
    // The other child shows its view (red) right below its border.
    EXPECT_EQ(run.screen.At(a[0] + a[2] / 2, a[1] + 8), 0xC82828u);
}

TEST(Display, TheSplitMdiDemoMatchesThePlatformsOwnCapture)
{
    XvfbRun run;
    RunOnXvfb(MRV_WINDOW_DEMO, &run, true);
    if (!run.skip.empty())
        MRV_SKIP_UNLESS_CI(run.skip);
    if (HasFatalFailure())
        return;
    int v[16];
    ASSERT_EQ(16,
              std::sscanf(run.line.c_str(), "READY %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d",
                          &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                          &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]));
    // The BMP the platform wrote when the program first waited shows what
    // the X screen shows: the MDI frame with its split child, status strip
    // and track bar, and the dialog.
    EXPECT_EQ(0, run.Differences(40, 40, 680, 460));
    EXPECT_EQ(0, run.Differences(v[0], v[1], v[0] + v[2], v[1] + v[3]));
    // No tip was asked for.
    EXPECT_EQ(v[6], 0);
    // The scene pane (the lower pane of the right split) shows sky over
    // ground, inside the frame.
    int sx = v[8], sy = v[9], sw = v[10], sh = v[11];
    ASSERT_GT(sw, 100);
    ASSERT_GT(sh, 60);
    EXPECT_GT(sx, 40 + 170);
    EXPECT_LT(sy + sh, 460);
    EXPECT_EQ(run.screen.At(sx + sw - 5, sy + 5), 0x78AAE6u);
    EXPECT_EQ(run.screen.At(sx + sw - 5, sy + sh - 5), 0x3C8C32u);
    // The splitter's bar left of it is the button face.
    EXPECT_EQ(run.screen.At(sx - 5, sy + sh / 2), 0xC0C0C0u);
    // The track bar's thumb (position 12 of 0 to 24) is in the middle: the
    // column with the most shadow pixels is its edge.
    int tx = v[12], ty = v[13], tw = v[14], th = v[15];
    ASSERT_GT(tw, 20);
    int best = -1, bestCount = 0;
    for (int x = tx; x < tx + tw; ++x)
    {
        int dark = 0;
        for (int y = ty; y < ty + th; ++y)
        {
            uint32_t p = run.screen.At(x, y);
            dark += p == 0x000000u || p == 0x808080u || p == 0x404040u;
        }
        if (dark > bestCount)
            best = x, bestCount = dark;
    }
    EXPECT_NEAR(best, tx + tw / 2, 10);
    EXPECT_GT(bestCount, th / 3);
}

// A program's report is what it said between its ready line and "SHOWN":
// the same names said before or after it are not read.
// A protocol error of the display, such as a request on a window that has
// just gone, is passed over: Xlib's own handler ended the program from the
// thread that read the error while the others ran on into freed statics.
// So is one read after the presenter closed its display at exit.
TEST(Display, AProtocolErrorIsPassedOverAndTheProgramRunsOn)
{
    mrvtest::DisplayStage stage({.prefix = "mrv_display_error_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    mrvtest::ScriptedApp peer(stage.x(), {MRV_DISPLAY_ERROR_PEER});
    ASSERT_TRUE(peer.started());
    EXPECT_EQ(peer.waitForLine("PASSED OVER"), "PASSED OVER 1") << peer.said();
    EXPECT_EQ(peer.finish(), 0u) << peer.said();
    EXPECT_NE(peer.said().find("PASSED OVER 2\n"), std::string::npos) << peer.said();
}

// A program that started a helper of its own and ended leaves that helper
// holding its output open (the link's companion program does): the
// driver still ends, and the helper's output is read until it goes.
TEST(Display, ADriverEndsThoughAHelperOfItsEndedProgramHoldsTheOutput)
{
    mrvtest::DisplayStage stage({.prefix = "mrv_left_helper_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string fifo = stage.file("held");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The helper waits for a writer of the fifo with the output inherited.
    auto app = std::make_unique<mrvtest::ScriptedApp>(
        stage.x(), std::vector<std::string>{"/bin/sh", "-c", "cat \"$0\" & echo STARTED", fifo});
    ASSERT_TRUE(app->started());
    EXPECT_TRUE(app->waitFor("STARTED")) << app->said();
    EXPECT_EQ(app->finish(), 0u);
    auto ended = std::async(std::launch::async, [&] { app.reset(); });
    const bool driverEnded = ended.wait_for(mrvtest::kDrainBound + std::chrono::seconds(30)) ==
                             std::future_status::ready;
    // The helper ends with what it is given.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        close(writer);
    EXPECT_TRUE(driverEnded);
    ended.wait();
}

// What a program says last, as it ends, is read by the time the driver
// tells its end: the driver's reading thread may be behind the end (on a
// busy machine it was, for a third of such programs), so the end waits for
// the output's own end.
TEST(Display, AProgramsLastLinesAreReadByTheTimeItsEndIsTold)
{
    mrvtest::DisplayStage stage({.prefix = "mrv_last_lines_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    constexpr int kPrograms = 100;
    int missed = 0;
    for (int i = 0; i < kPrograms; ++i)
    {
        mrvtest::ScriptedApp app(stage.x(), {"/bin/sh", "-c", "echo first; echo last"});
        ASSERT_TRUE(app.started());
        EXPECT_EQ(app.finish(), 0u);
        missed += app.said() == "first\nlast\n" ? 0 : 1;
    }
    EXPECT_EQ(missed, 0);
}

// A person opens a menu with Alt and a letter and lets Alt go only once it
// shows: its pop-up took the display's keyboard meanwhile, which tells the
// program's windows that Alt went up and down again. The program's windows
// share one keyboard, so the keys typed next walk that menu.
TEST(Display, AMenuOpenedWithAltHeldTakesTheKeysTypedAfterIt)
{
    mrvtest::DisplayStage stage({.tools = {"xwd", "xdotool"}, .prefix = "mrv_menu_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    mrvtest::ScriptedApp peer(stage.x(), {MRV_MENU_PEER}, stage.env());
    ASSERT_TRUE(peer.started());
    ASSERT_FALSE(peer.waitForLine("READY").empty()) << peer.said();
    ASSERT_TRUE(mrvtest::RunXdotool(stage.x(), {"keydown", "alt", "key", "c"}));
    ASSERT_FALSE(peer.waitForLine("IDLE").empty()) << peer.said();
    ASSERT_TRUE(mrvtest::RunXdotool(stage.x(), {"keyup", "alt", "key", "Down", "Return"}));
    EXPECT_EQ(peer.waitForLine("CHOSEN "), "CHOSEN 201") << peer.said();
    EXPECT_EQ(peer.close(), 0u) << peer.said();
}

// A click that comes at once after the window took the keyboard (a window
// just shown is given it; on a loaded machine the program reads both
// together) reaches the program: here it opens the "File" menu.
TEST(Display, AClickRightAfterTheWindowTookTheKeyboardReachesIt)
{
    mrvtest::DisplayStage stage({.tools = {"xdotool"}, .prefix = "mrv_focus_click_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    mrvtest::ScriptedApp peer(stage.x(), {MRV_MENU_PEER}, stage.env());
    ASSERT_TRUE(peer.started());
    ASSERT_FALSE(peer.waitForLine("READY").empty()) << peer.said();
    // The keyboard to the screen's root, back to the window, then the click
    // on "File" in its menu bar, in one run of xdotool.
    ASSERT_TRUE(
        mrvtest::RunXdotool(stage.x(), {"mousemove", "60", "70", "search", "--maxdepth", "0",
                                        "--all", "--name", ".*", "windowfocus", "%1", "search",
                                        "--name", "^Menus$", "windowfocus", "%1", "click", "1"}));
    EXPECT_FALSE(peer.waitForLine("IDLE").empty()) << peer.said();
    EXPECT_EQ(peer.close(), 0u) << peer.said();
}

TEST(ReportLines, ReadsOnlyTheLinesBetweenTheReadyLineAndShown)
{
    const mrvtest::ReportLines report("WINDOW 9 9 9 9\nNODE early\nREADY\nNODE one\nNODE two\n"
                                      "EDIT 12\nWINDOW 1 2 30 40\nHIGHLIGHT 00ff80\nSHOWN\n"
                                      "WINDOW 7 7 7 7\nNODE late\n");
    EXPECT_TRUE(report.ready());
    EXPECT_EQ(report.texts("NODE"), (std::vector<std::string>{"one", "two"}));
    std::string edit;
    EXPECT_TRUE(report.text("EDIT", &edit));
    EXPECT_EQ(edit, "12");
    RECT window{};
    ASSERT_TRUE(report.rect("WINDOW", &window));
    EXPECT_EQ(window.left, 1);
    EXPECT_EQ(window.bottom, 40);
    unsigned colour = 0;
    EXPECT_TRUE(report.colour("HIGHLIGHT", &colour));
    EXPECT_EQ(colour, 0x00FF80u);
    int x = 0, y = 0;
    EXPECT_FALSE(report.scan("EDIT %d %d", &x, &y)); // a line read in part is not one
    EXPECT_FALSE(report.text("NOTHING", &edit));

    // Without its ready line a program has reported nothing.
    const mrvtest::ReportLines silent("NODE one\nWINDOW 1 2 3 4\nSHOWN\n");
    EXPECT_FALSE(silent.ready());
    EXPECT_FALSE(silent.rect("WINDOW", &window));
    EXPECT_TRUE(silent.texts("NODE").empty());
}
