// The landscape's node on an Xvfb screen: its children with "Settings" and
// "Skin", "Modifiers Priorities" below the skin, and the skin page with the
// rebuild options and "Make Skin  now" (disabled: the landscape has no
// skeleton line). The screenshot is kept as
// build/screenshots/landscape-skin-page.png.
#include "platform/program/DisplayStage.h"

#include "app/AppResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
// The tree's nodes, those below the skin, the current one and the page's controls, gathered from
// the program's lines.
struct LandscapeSkinReport
{
    std::vector<std::string> nodes, skin;
    std::string current;
    /// Text and enabled state by control id.
    std::map<unsigned, std::string> controls;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// True once the WINDOW line is reached, so the lines for nodes and controls must come between
// READY and it to be seen.
bool ParseLandscapeSkinReport(const std::string& said, LandscapeSkinReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("NODE ", 0) == 0)
            r->nodes.push_back(line.substr(5));
        if (line.rfind("SKIN ", 0) == 0)
            r->skin.push_back(line.substr(5));
        if (line.rfind("CURRENT ", 0) == 0)
            r->current = line.substr(8);
        unsigned id = 0;
        int used = 0;
        // %n stores how many characters were read and does not count in sscanf's result, hence the
        // 1. For "CONTROL 12 Never|1" id is 12 and used is 11, so the text kept is "Never|1".
        if (std::sscanf(line.c_str(), "CONTROL %u %n", &id, &used) == 1 && used > 0)
            r->controls[id] = line.substr(size_t(used));
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &r->left, &r->top, &r->right,
                        &r->bottom) == 4)
            return true;
    }
    return false;
}
} // namespace

TEST(LandscapeSkinDisplay, TheSkinPageShowsUnderTheLandscapesNodes)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_LANDSCAPE_SKIN_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    LandscapeSkinReport r;
    const bool ready = taken && ParseLandscapeSkinReport(app.said(), &r);
    // Closing comes first, so the program has ended even when the next assertion leaves the test.
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    // The iterator two before the end is valid only with at least two nodes. Only the last two are
    // compared, so other children may stand before them.
    ASSERT_GE(r.nodes.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(r.nodes.end() - 2, r.nodes.end()),
              (std::vector<std::string>{"Settings", "Skin"}));
    EXPECT_EQ(r.skin, (std::vector<std::string>{"Modifiers Priorities"}));
    EXPECT_EQ(r.current, "Skin");
    // The digit after the bar is the enabled state. A control that was not reported gives an empty
    // string through operator[], and the comparison fails.
    EXPECT_EQ(r.controls[IDC_SKIN_NEVER], "Never|1");
    EXPECT_EQ(r.controls[IDC_SKIN_SMART], "Smart|1");
    EXPECT_EQ(r.controls[IDC_SKIN_REQUEST], "Request|1");
    // The two spaces belong to the button's text, and the 0 means that it is disabled.
    EXPECT_EQ(r.controls[IDC_SKIN_MAKE_NOW], "Make Skin  now|0");
    EXPECT_TRUE(KeepScreenshot(dump, "landscape-skin-page.png",
                               CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
