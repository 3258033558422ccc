// The noise shadow shader's page on an Xvfb screen: the seven edits show
// the defaults beside their captions, and each shows its text in dark
// pixels on the edit's light ground. The screenshot is kept as
// build/screenshots/umbrine-page.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace mrvtest;

namespace
{
struct ShadowPageEdit
{
    std::string text;
    int x = 0, y = 0;
};

struct ShadowPageReport
{
    std::map<int, ShadowPageEdit> edits;
    std::set<std::string> captions;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseShadowPageReport(const std::string& said, ShadowPageReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        int id = 0, x = 0, y = 0;
        char text[64] = {0};
        if (std::sscanf(line.c_str(), "EDIT %d %63s %d %d", &id, text, &x, &y) == 4)
            r->edits[id] = {text, x, y};
        if (line.rfind("CAPTION ", 0) == 0)
            r->captions.insert(line.substr(8));
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &r->left, &r->top, &r->right,
                        &r->bottom) == 4)
            return true;
    }
    return false;
}

int DarkestAround(const XwdImage& screen, int x, int y)
{
    int darkest = 255;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -16; dx <= 16; ++dx)
            darkest = std::min(darkest, int((screen.At(x + dx, y + dy) >> 8) & 0xFF));
    return darkest;
}
} // namespace

TEST(ShadowPageDisplay, TheSevenEditsShowTheDefaultsBesideTheirCaptions)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_SHADOW_PAGE_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    ShadowPageReport r;
    const bool ready = taken && ParseShadowPageReport(app.said(), &r);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    const struct
    {
        int id;
        const char* shown;
        const char* caption;
    } rows[] = {
        {1449, "24", "Scale [-50,50]"},
        {1443, "3", "Details [1,7]"},
        {1450, "6", "Density [-50,50]"},
        {1445, "19", "Shadowness [-50,50]"},
        {1446, "-19", "Contrast [-50,50]"},
        {1447, "0", "Average height (m)"},
        {1448, "45", "Angle between Light Direction and X-axis"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.caption);
        ASSERT_EQ(r.edits.count(row.id), 1u);
        EXPECT_EQ(r.edits[row.id].text, row.shown);
        EXPECT_EQ(r.captions.count(row.caption), 1u);
        EXPECT_LT(DarkestAround(screen, r.edits[row.id].x, r.edits[row.id].y), 96);
    }
    EXPECT_TRUE(
        KeepScreenshot(dump, "umbrine-page.png", CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
