// The noise shadow shader's page on an Xvfb screen: the seven edits show
// the defaults beside their captions, and each shows its text in dark
// pixels on the edit's light ground. The screenshot is kept as
// build/screenshots/umbrine-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

using namespace mrvtest;

namespace
{
// The reported text of one edit and the screen point around which its glyphs are looked for.
struct ShadowPageEdit
{
    std::string text;
    int x = 0, y = 0;
};

// Edits are keyed by control id, so a second report of an id replaces the first. A missing WINDOW
// line makes the parse fail, while a missing edit shows only when its id is counted.
struct ShadowPageReport
{
    std::map<int, ShadowPageEdit> edits;
    std::set<std::string> captions;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseShadowPageReport(const ReportLines& said, ShadowPageReport* r)
{
    for (const std::string& edit : said.texts("EDIT"))
    {
        int id = 0, x = 0, y = 0;
        char text[64] = {0};
        // The width 63 leaves room for the terminator in text. A text that is empty or holds a
        // space breaks the four conversions, so the line is dropped: "1447 310 95" reads 310 as
        // the text and stops after three.
        if (std::sscanf(edit.c_str(), "%d %63s %d %d", &id, text, &x, &y) == 4)
            r->edits[id] = {text, x, y};
    }
    for (const std::string& caption : said.texts("CAPTION"))
        r->captions.insert(caption);
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}

// Takes the least middle byte (bits 8 to 15) in a box 33 pixels wide and 9 high, so one dark glyph
// pixel is enough and the point need not lie on a stroke.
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
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_SHADOW_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    ShadowPageReport r;
    // The report is parsed only when the screen was taken.
    const bool ready = run.taken && ParseShadowPageReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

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
        // This must stop the test first, because operator[] below would insert an empty edit for a
        // missing id.
        ASSERT_EQ(r.edits.count(row.id), 1u);
        EXPECT_EQ(r.edits[row.id].text, row.shown);
        EXPECT_EQ(r.captions.count(row.caption), 1u);
        EXPECT_LT(DarkestAround(screen, r.edits[row.id].x, r.edits[row.id].y), 96);
    }
    EXPECT_TRUE(
        KeepScreenshot(dump, "umbrine-page.png", CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
