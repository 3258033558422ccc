// The Fresnel water shader's components mixing page on an Xvfb screen: the
// six edits show the defaults beside their captions, and the tree shows
// "Fresnel Water" with the environment map's nodes, then "Components
// Mixing" with "Lighting at Shallows" under it, then "Colors/Depth". The
// screenshot is kept as build/screenshots/aqualume-components-mixing.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace mrvtest;

namespace
{
// What the running application printed about its window: tree nodes as depth and text in printed
// order, edit texts by control id, the captions, and the window's rectangle on the screen.
struct WaterPageReport
{
    std::vector<std::pair<int, std::string>> nodes;
    std::map<int, std::string> edits;
    std::set<std::string> captions;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The result tells only whether the WINDOW line could be read. Missing or malformed NODE and EDIT
// lines are passed over, and show up later as differences in the test's comparisons.
bool ParseWaterPageReport(const ReportLines& said, WaterPageReport* r)
{
    for (const std::string& node : said.texts("NODE"))
    {
        int depth = 0, used = 0;
        // %n stores how many characters were consumed and is not counted in the result, so success
        // is 1. "1 Components Mixing" gives depth 1 and used 2, and the rest is kept with its
        // spaces.
        if (std::sscanf(node.c_str(), "%d %n", &depth, &used) == 1 && used > 0)
            r->nodes.emplace_back(depth, node.substr(size_t(used)));
    }
    for (const std::string& edit : said.texts("EDIT"))
    {
        int id = 0;
        char text[64] = {0};
        // %63s leaves room for the terminator in 64 characters. An edit with no text converts only
        // the id and gets no entry.
        if (std::sscanf(edit.c_str(), "%d %63s", &id, text) == 2)
            r->edits[id] = text;
    }
    for (const std::string& caption : said.texts("CAPTION"))
        r->captions.insert(caption);
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}
} // namespace

TEST(WaterPageDisplay, TheMixingPageShowsTheWeightsUnderTheWaterNodes)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_WATER_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    WaterPageReport r;
    // The report is parsed only if the screenshot was taken. The exit code is checked before the
    // assertion on ready, so a failed run reports both.
    const bool ready = run.taken && ParseWaterPageReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    // Order and depth together describe the tree: "Lighting at Shallows" at depth 2 right after
    // "Components Mixing" at depth 1 makes it that node's child.
    const std::vector<std::pair<int, std::string>> nodes = {
        {0, "Fresnel Water"},     {1, "Environment Photometry"}, {1, "Excluded Objects"},
        {1, "Components Mixing"}, {2, "Lighting at Shallows"},   {1, "Colors/Depth"},
    };
    EXPECT_EQ(r.nodes, nodes);
    const struct
    {
        int id;
        const char* shown;
        const char* caption;
    } rows[] = {
        {1116, "0.4", "Phong Component Intensity"},
        {1113, "1", "Intensity"},
        {1114, "0.8", "Polarization"},
        {1118, "0.8", "Saturation"},
        {1117, "0.7", "Value"},
        {1115, "1.33", "Refraction Index"},
    };
    for (const auto& row : rows)
    {
        // Indexing the map gives an empty string for an id that was not reported, so a missing
        // edit fails as a mismatch. The comparison is textual: "1" would not match "1.0".
        EXPECT_EQ(r.edits[row.id], row.shown) << row.id;
        EXPECT_EQ(r.captions.count(row.caption), 1u) << row.caption;
    }
    for (const char* group : {"Reflected Light", "Refracted Light", "(except specular component)"})
        EXPECT_EQ(r.captions.count(group), 1u) << group;
    // The dump holds the whole screen; the reported rectangle cuts the window out of it.
    EXPECT_TRUE(KeepScreenshot(dump, "aqualume-components-mixing.png",
                               CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
