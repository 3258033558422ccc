// The water's modifier pages on an Xvfb screen in one program: the wake's
// page, where a spacing and a speed typed with the keyboard reach the wake
// and show their period, the floating object's, the foam's, "External
// Perturbations", "Surf on Sea" and "Breakers". The screenshots are kept as
// build/screenshots/vevuz-page-wake.png, vevuz-page-swimming.png,
// vevuz-page-foam.png, vevuz-page-perturbations.png, vevuz-page-sea-surf.png
// and vevuz-page-breakers.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

using namespace mrvtest;

namespace
{
struct PageSaid
{
    RECT window{};
    std::map<int, std::string> edits;
    std::map<int, RECT> places;
    std::string nodes;
};

/// Asks for page n and takes the screen once it is shown.
bool ShowPage(ScriptedApp& app, const DisplayStage& stage, int n, PageSaid& r)
{
    app.say("show " + std::to_string(n));
    XwdImage screen;
    if (!TakeWhenShown(app, stage, stage.file("screen.xwd"), &screen))
        return false;
    const std::string all = app.said();
    const ReportLines report(all.substr(all.rfind("READY\n")));
    for (const std::string& edit : report.texts("EDIT"))
    {
        int id = 0, used = 0;
        if (std::sscanf(edit.c_str(), "%d %n", &id, &used) == 1 && used > 0)
            r.edits[id] = edit.substr(size_t(used));
    }
    for (const std::string& place : report.texts("EDITRECT"))
    {
        int id = 0;
        long a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(place.c_str(), "%d %ld %ld %ld %ld", &id, &a, &b, &c, &d) == 5)
            r.places[id] = RECT{LONG(a), LONG(b), LONG(c), LONG(d)};
    }
    for (const std::string& node : report.texts("NODE"))
        r.nodes += node + "\n";
    return report.rect("WINDOW", &r.window);
}

POINT Middle(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
} // namespace

TEST(WaterPagesDisplay, TheModifierPagesAreShownAndTheWakeTakesTypedValues)
{
    DisplayStage stage({.screen = "1024x768x24", .tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    ScriptedApp app(stage.x(), {MRV_WATER_PAGES_APP}, stage.env());
    ASSERT_TRUE(app.started());

    PageSaid wake;
    ASSERT_TRUE(ShowPage(app, stage, 0, wake)) << app.said();
    EXPECT_EQ(wake.edits[1107], "Boat");
    ASSERT_TRUE(wake.places.count(1100) && wake.places.count(1102)) << app.said();
    // Typed as a person types: a click into each edit, the number, Return.
    // Each value is seen taken before the next edit is clicked.
    PageSaid typed;
    for (const auto& [id, text] : {std::pair<int, std::string>{1100, "10"}, {1102, "4"}})
    {
        ASSERT_TRUE(Click(stage.x(), Middle(wake.places[id])));
        ASSERT_TRUE(PressKeys(stage.x(), TypedName(text)));
        typed = PageSaid();
        ASSERT_TRUE(ShowPage(app, stage, 0, typed)) << app.said();
        ASSERT_EQ(typed.edits[id], text) << "the typed value was not taken";
    }
    EXPECT_EQ(typed.edits[1100], "10");
    EXPECT_EQ(typed.edits[1101], "2.5");
    EXPECT_TRUE(
        KeepScreenshot(stage.file("screen.xwd"), "vevuz-page-wake.png", CropOf(typed.window)));

    const struct
    {
        const char* screenshot;
        const char* node;
    } pages[] = {
        {"vevuz-page-swimming.png", "Extra Animations"},
        {"vevuz-page-foam.png", "Constant Color"},
        {"vevuz-page-perturbations.png", "Circular Waves for Dropped"},
        {"vevuz-page-sea-surf.png", "Wave Bunching"},
        {"vevuz-page-breakers.png", "Velocity Controls"},
    };
    for (int n = 1; n <= 5; ++n)
    {
        SCOPED_TRACE(pages[n - 1].screenshot);
        PageSaid r;
        ASSERT_TRUE(ShowPage(app, stage, n, r)) << app.said();
        EXPECT_NE(r.nodes.find(pages[n - 1].node), std::string::npos) << r.nodes;
        EXPECT_TRUE(
            KeepScreenshot(stage.file("screen.xwd"), pages[n - 1].screenshot, CropOf(r.window)));
    }
    EXPECT_EQ(app.close(), 0u) << app.said();
}
