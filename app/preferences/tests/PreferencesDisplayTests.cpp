// The program on an Xvfb screen: "Preferences..." in the File menu opens the
// Preferences sheet centred over the main window, on its first page
// ("Compatibility") with a new registry, its tabs in as many rows as their
// labels need. The screenshot is kept as build/screenshots/preferences.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace mrvtest;

namespace
{
// Where the maximised window's File menu and its "Preferences..." item lie
// on a 1280 x 1024 screen.
const POINT kFileMenu{20, 31};
const POINT kPreferencesItem{63, 276};
// The item's row over the view ports, right of the frame's left bar (whose
// face is the menu's).
const RECT kPreferencesRow{60, 268, 200, 284};
constexpr uint32_t kActiveCaption = 0x000080;
constexpr uint32_t kText = 0x000000;

/// Takes the screen until `seen` holds, at most a bound's worth of tries
/// that only a broken program uses up.
bool WaitForScreen(const XServer& x, const std::string& dump, XwdImage* screen,
                   const std::function<bool(const XwdImage&)>& seen)
{
    for (int i = 0; i < 400; ++i)
        if (TakeXScreen(x, dump, screen) && seen(*screen))
            return true;
    return false;
}
} // namespace

TEST(MorvaneDisplay, PreferencesOpensTheSheetOnItsFirstPage)
{
    DisplayStage stage({.tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const XServer& x = stage.x();
    const std::string bmp = stage.file("capture.bmp"), dump = stage.file("screen.xwd");
    ScriptedApp app(x, {MRV_MORVANE}, stage.env({"MRV_CAPTURE=" + bmp}));
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("MRV_CAPTURE: wrote")) << app.said();

    XwdImage before, screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &before));
    ASSERT_TRUE(Click(x, kFileMenu));
    // The menu is open once the item's row is drawn over the window.
    ASSERT_TRUE(WaitForScreen(x, dump, &screen,
                              [&](const XwdImage& s)
                              { return CompareScreens(s, before, {kPreferencesRow}).same == 0; }));
    ASSERT_TRUE(Click(x, kPreferencesItem));
    // The sheet's caption is the active one, the main window's no more: its
    // top row on the screen's middle column.
    const auto captionTop = [](const XwdImage& s)
    {
        for (int py = 20; py < s.height; ++py)
            if (s.At(s.width / 2, py) == kActiveCaption)
                return py;
        return -1;
    };
    // The page's texts: the tab rows, the group boxes and the check boxes
    // hold dark text below the caption.
    const auto text = [&](const XwdImage& s)
    {
        const int top = captionTop(s);
        long n = 0;
        for (int px = s.width / 2 - 300; top >= 0 && px < s.width / 2 + 300; ++px)
            for (int py = top; py < std::min(top + 420, s.height); ++py)
                n += s.At(px, py) == kText;
        return n;
    };
    // The page has been drawn (after its caption, on a busy machine), the
    // sheet in the middle of the window, not at its corner.
    const bool shown = WaitForScreen(x, dump, &screen,
                                     [&](const XwdImage& s) {
                                         return captionTop(s) > 100 &&
                                                s.At(800, 8) != kActiveCaption && text(s) > 1000;
                                     });
    EXPECT_TRUE(app.running()) << app.said();
    ASSERT_TRUE(shown) << "caption at " << captionTop(screen) << ", text pixels " << text(screen);
    // Kept once the whole sheet, its buttons too, is drawn: two takes alike.
    long drawn = -1;
    EXPECT_TRUE(WaitForScreen(x, dump, &screen,
                              [&](const XwdImage& s)
                              { return std::exchange(drawn, text(s)) == text(s); }));
    EXPECT_TRUE(KeepScreenshot(dump, "preferences.png"));
}
