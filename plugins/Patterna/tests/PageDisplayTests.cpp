// The Patterna pages on an Xvfb screen: the "Ocean Ripples" node with the
// ripples page's defaults beside the lake's water preview, and the planar
// cracks page with its thirteen edits and "Fit to the object!". The
// screenshots are kept as build/screenshots/patterna-ripples-page.png and
// build/screenshots/patterna-cracks-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

using namespace mrvtest;

namespace
{
// Runs a separate page program on a virtual display and compares what it reports about its
// controls with the expected defaults. ShowPatternaPage starts and closes the program,
// ParsePatternaPage turns its report lines into a PatternaPageReport, and each test checks that
// and crops the screen dump to the reported window. The page lives in another process, so edits
// and captions are known here solely through the report.
struct PatternaPageReport
{
    std::string node;
    std::map<int, std::string> edits;
    std::set<std::string> captions;
    RECT preview{}, window{};
    bool hasPreview = false;
};

// Success depends on the WINDOW line alone, which the crop needs. A missing node, edit or caption
// shows up in the tests' own checks.
bool ParsePatternaPage(const ReportLines& said, PatternaPageReport* r)
{
    said.text("NODE", &r->node);
    for (const std::string& edit : said.texts("EDIT"))
    {
        int id = 0, used = 0;
        // %n stores how many characters were read and is not counted in the result, hence the 1.
        // "1025 75213" gives id 1025 and used 5, so the text is "75213"; an edit with nothing
        // after its id is kept as empty.
        if (std::sscanf(edit.c_str(), "%d %n", &id, &used) == 1)
            r->edits[id] = used > 0 ? edit.substr(size_t(used)) : "";
    }
    for (const std::string& caption : said.texts("CAPTION"))
        r->captions.insert(caption);
    r->hasPreview = said.rect("PREVIEW", &r->preview);
    return said.rect("WINDOW", &r->window);
}

bool ShowPatternaPage(const char* which, PatternaPageReport* r, std::string* dump,
                      DisplayStage& stage)
{
    *dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_PATTERNA_PAGE_APP, which}, *dump);
    EXPECT_TRUE(run.started);
    // The report is parsed only if the screen was taken. The exit code is checked separately and
    // does not change the returned value.
    const bool ready = run.taken && ParsePatternaPage(run.report, r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    EXPECT_TRUE(ready) << run.said;
    return ready;
}
} // namespace

TEST(PatternaPageDisplay, TheRipplesPageShowsItsDefaultsBesideTheWaterPreview)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    PatternaPageReport r;
    std::string dump;
    ASSERT_TRUE(ShowPatternaPage("ripples", &r, &dump, stage));
    EXPECT_EQ(r.node, "Ocean Ripples");
    const struct
    {
        int id;
        double shown;
        const char* caption;
    } rows[] = {
        {1025, 75213, "seed"},
        {1034, 10, "super sampling"},
        {1026, 0.5, "amplitude"},
        {1027, 0.2, "sharpness"},
        {1028, 0.1, "turbulence"},
        {1029, 3, "along wind"},
        {1030, 4, "traverse wind"},
        {1031, 0, "Wind azimuth"},
        {1032, 1.5, "speed"},
        {1033, 0.7, "obertones weight"},
        {1035, 1 / 2.3, "relative wave length"},
        {1036, 1.2, "realtive speed"},
    };
    for (const auto& row : rows)
    {
        // Checked first because operator[] would add an empty text for a missing id, and std::stod
        // throws on that.
        ASSERT_EQ(r.edits.count(row.id), 1u) << row.id;
        // Compared as numbers, since a value such as 1 / 2.3 has no short decimal form.
        EXPECT_NEAR(std::stod(r.edits[row.id]), row.shown, 1e-6) << row.id;
        EXPECT_EQ(r.captions.count(row.caption), 1u) << row.caption;
    }
    ASSERT_TRUE(r.hasPreview);
    EXPECT_EQ(r.preview.right - r.preview.left, 240);
    EXPECT_EQ(r.preview.bottom - r.preview.top, 180);
    EXPECT_TRUE(KeepScreenshot(dump, "patterna-ripples-page.png", CropOf(r.window)));
}

TEST(PatternaPageDisplay, TheCracksPageShowsItsThirteenEditsAndTheFitButton)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    PatternaPageReport r;
    std::string dump;
    ASSERT_TRUE(ShowPatternaPage("cracks", &r, &dump, stage));
    EXPECT_EQ(r.node, "Planar Cracks");
    const std::map<int, std::string> edits = {
        {1000, "45"},  {1001, "3"}, {1002, "0.2"}, {1009, "17"}, {1010, "2341324"},
        {1011, "100"}, {1003, "0"}, {1004, "0"},   {1005, "0"},  {1006, "300"},
        {1020, "1"},   {1021, "1"}, {1022, "1"},
    };
    // The whole maps are compared, so an additional edit fails as well as a missing one, and the
    // texts must match exactly: "45", not "45.0".
    EXPECT_EQ(r.edits, edits);
    for (const char* caption :
         {"number of cracks", "bumping amplitude", "brightness fade out", "shader type",
          "random seed", "cracks width", "Domain origin and size", "x", "y", "z", "size",
          "Fractalize", "amplitude", "tiling", "details", "Fit to the object!"})
        EXPECT_EQ(r.captions.count(caption), 1u) << caption;
    EXPECT_TRUE(KeepScreenshot(dump, "patterna-cracks-page.png", CropOf(r.window)));
}
