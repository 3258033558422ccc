// The main frame's bars on an Xvfb screen, as its program composed them
// (its MRV_CAPTURE picture): the docked "Main" and "Object" bars with their
// buttons' texts below the menu, the bottom bar's status lines with the
// information line's text, and the frame slider; then the "Object" bar
// floating in a frame of its own, and the Toolbars dialog. The screenshots
// are kept as build/screenshots/main-bars.png, floating-bar.png and
// toolbar-manager.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
/// Pixels of the colour inside the rectangle.
long Count(const XwdImage& image, const RECT& r, uint32_t colour)
{
    long n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += image.At(x, y) == colour;
    return n;
}

/// The rectangle of a "VIEW l t r b" line.
bool Announced(const std::string& line, RECT* r)
{
    long l = 0, t = 0, rr = 0, b = 0;
    if (std::sscanf(line.c_str(), "VIEW %ld %ld %ld %ld", &l, &t, &rr, &b) != 4)
        return false;
    *r = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
    return true;
}
} // namespace

TEST(ToolBarsDisplay, TheBarsDockedFloatingAndTheirDialogAreShownAsComposed)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const XServer& x = stage.x();
    const std::string bmp = stage.file("capture.bmp"), dump = stage.file("screen.xwd");
    ScriptedApp app(x, {MRV_TOOLBARS_APP}, stage.env({"MRV_CAPTURE=" + bmp}));
    ASSERT_TRUE(app.started());
    RECT view{};
    const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
    const bool captured = ready && app.waitFor("MRV_CAPTURE: wrote");
    XwdImage ours, screen;
    ASSERT_TRUE(ready) << app.said();
    ASSERT_TRUE(captured) << app.said();
    ASSERT_TRUE(ReadCaptureBmp(bmp, &ours));
    // A loaded server may show the last of the picture a little later.
    PixelMatch match;
    bool taken = false;
    WaitUntil(
        [&]
        {
            taken = TakeXScreen(x, dump, &screen);
            match = taken ? CompareScreens(screen, ours, {view}) : PixelMatch();
            return taken && match.same == match.total;
        });
    ASSERT_TRUE(taken);
    EXPECT_GT(match.total, 0);
    EXPECT_EQ(match.same, match.total)
        << "differing in " << match.differing.left << " " << match.differing.top << " "
        << match.differing.right << " " << match.differing.bottom;
    constexpr uint32_t kText = 0x000000, kFace = 0xC0C0C0;
    // The docked bars' button texts run below the menu bar.
    const RECT bars{view.left, view.top, view.left + 600, view.top + 60};
    EXPECT_GT(Count(ours, bars, kText), 200);
    // The bottom bar: the information line says "Ready", the slider's
    // channel runs across its first row.
    const RECT bottom{view.left, view.bottom - 76, view.right, view.bottom};
    EXPECT_GT(Count(ours, bottom, kFace), 10000);
    EXPECT_GT(Count(ours, bottom, kText), 100);
    EXPECT_TRUE(KeepScreenshot(dump, "main-bars.png"));

    RECT floating{};
    ASSERT_TRUE(Announced(app.ask("float", "VIEW "), &floating)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_GT(floating.right - floating.left, 40);
    // Its button's text, disabled without a properties editor: drawn, not
    // in the button face.
    const long area = long(floating.right - floating.left) * (floating.bottom - floating.top);
    EXPECT_GT(area - Count(screen, floating, kFace), 30) << "the floating bar's button text";
    EXPECT_TRUE(KeepScreenshot(dump, "floating-bar.png"));

    RECT dialog{};
    ASSERT_TRUE(Announced(app.ask("dialog", "VIEW "), &dialog)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_GT(dialog.right - dialog.left, 300);
    EXPECT_GT(Count(screen, dialog, kText), 500) << "the lists' rows and the buttons' texts";
    EXPECT_TRUE(KeepScreenshot(dump, "toolbar-manager.png"));
    EXPECT_EQ(app.close(), 0u) << app.said();
}
