// The creation menu on an Xvfb screen with the sky's pop-up open: "Create"
// opened from the bar, its "&Sky" pop-up beside it holding "Compound Sky".
// The screenshot is kept as build/screenshots/sky-menu.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
std::vector<RECT> Menus(const std::string& said)
{
    std::vector<RECT> menus;
    std::istringstream lines(said);
    std::string line;
    while (std::getline(lines, line))
    {
        long l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(line.c_str(), "MENU %ld %ld %ld %ld", &l, &t, &r, &b) == 4)
            menus.push_back(RECT{LONG(l), LONG(t), LONG(r), LONG(b)});
    }
    return menus;
}
} // namespace

TEST(SkyMenuDisplay, TheCreateMenuOpensTheSkyPopUpWithTheCompoundSky)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const XServer& x = stage.x();
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(x, {MRV_SKY_MENU_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
    XwdImage screen;
    const bool taken = ready && TakeXScreen(x, dump, &screen);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();
    ASSERT_TRUE(taken);
    EXPECT_NE(app.said().find("ITEM Compound Sky\n"), std::string::npos) << app.said();
    // Two menus open, the sky's to the right of the creation menu, each
    // showing the menus' face on the screen.
    const std::vector<RECT> menus = Menus(app.said());
    ASSERT_EQ(menus.size(), 2u) << app.said();
    EXPECT_GE(menus[1].left, menus[0].right - 4);
    // The menus' face and the highlight of their chosen entries cover
    // them, where the frame alone shows its grey.
    auto rgb = [](int index)
    {
        const uint32_t c = uint32_t(GetSysColor(index));
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    };
    const uint32_t face = rgb(COLOR_MENU), highlight = rgb(COLOR_HIGHLIGHT);
    for (const RECT& m : menus)
    {
        long covered = 0, area = 0;
        for (int y = m.top + 2; y < m.bottom - 2; ++y)
            for (int x0 = m.left + 2; x0 < m.right - 2; ++x0, ++area)
            {
                const uint32_t c = screen.At(x0, y);
                covered += c == face || c == highlight ? 1 : 0;
            }
        EXPECT_GT(covered, area * 3 / 4) << m.left << "," << m.top;
    }
    EXPECT_TRUE(KeepScreenshot(dump, "sky-menu.png", "640x420+0+0"));
}
