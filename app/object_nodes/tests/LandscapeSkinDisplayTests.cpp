// The landscape's node on an Xvfb screen: its children with "Settings" and
// "Skin", "Modifiers Priorities" below the skin, and the skin page with the
// rebuild options and "Make Skin  now" (disabled: the landscape has no
// skeleton line). The screenshot is kept as
// build/screenshots/landscape-skin-page.png.
#include "platform/program/DisplayStage.h"

#include "app/AppResource.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct LandscapeSkinReport
{
    std::vector<std::string> nodes, skin;
    std::string current;
    /// Text and enabled state by control id.
    std::map<unsigned, std::string> controls;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseLandscapeSkinReport(const ReportLines& said, LandscapeSkinReport* r)
{
    r->nodes = said.texts("NODE");
    r->skin = said.texts("SKIN");
    said.text("CURRENT", &r->current);
    for (const std::string& control : said.texts("CONTROL"))
    {
        unsigned id = 0;
        int used = 0;
        if (std::sscanf(control.c_str(), "%u %n", &id, &used) == 1 && used > 0)
            r->controls[id] = control.substr(size_t(used));
    }
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}
} // namespace

TEST(LandscapeSkinDisplay, TheSkinPageShowsUnderTheLandscapesNodes)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_LANDSCAPE_SKIN_APP}, dump);
    ASSERT_TRUE(run.started);
    LandscapeSkinReport r;
    const bool ready = run.taken && ParseLandscapeSkinReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    ASSERT_GE(r.nodes.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(r.nodes.end() - 2, r.nodes.end()),
              (std::vector<std::string>{"Settings", "Skin"}));
    EXPECT_EQ(r.skin, (std::vector<std::string>{"Modifiers Priorities"}));
    EXPECT_EQ(r.current, "Skin");
    EXPECT_EQ(r.controls[IDC_SKIN_NEVER], "Never|1");
    EXPECT_EQ(r.controls[IDC_SKIN_SMART], "Smart|1");
    EXPECT_EQ(r.controls[IDC_SKIN_REQUEST], "Request|1");
    EXPECT_EQ(r.controls[IDC_SKIN_MAKE_NOW], "Make Skin  now|0");
    EXPECT_TRUE(KeepScreenshot(dump, "landscape-skin-page.png",
                               CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
