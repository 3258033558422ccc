// A river's pages on an Xvfb screen: the tree of the river's nodes with
// every node open, and the page of the node chosen. The screenshots are kept as
// build/screenshots/vevuz-page-shores.png, vevuz-page-settings.png,
// vevuz-page-flow.png and vevuz-page-speed-profile.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace mrvtest;

namespace
{
// What one run of the page program reported, parsed from its NODE, EDIT and WINDOW lines.
struct RiverPageReport
{
    // Depth and caption, in the order reported; the root has depth 0.
    std::vector<std::pair<int, std::string>> nodes;
    // Keyed by control id; if an id is reported twice, the later text wins.
    std::map<int, std::string> edits;
    RECT window{};
};

// Runs the page program for one handler and parses its report. The checks are EXPECTs because
// ASSERT cannot be used in a function that returns a value, so after a failed run callers may get
// empty lists and must check before they read.
RiverPageReport ShowRiverPage(const DisplayStage& stage, const char* handler,
                              const char* screenshot)
{
    RiverPageReport r;
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_RIVER_PAGE_APP, handler}, dump);
    EXPECT_TRUE(run.started);
    // The window rectangle is looked up only once the screen was taken; both are needed for the
    // crop below.
    const bool ready = run.taken && run.report.rect("WINDOW", &r.window);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    EXPECT_TRUE(ready) << run.said;
    for (const std::string& node : run.report.texts("NODE"))
    {
        int depth = 0, used = 0;
        // %n stores the characters consumed and is not counted in the result, so 1 means the depth
        // was read. "2 Speed Profile" gives depth 2 and used 2, leaving "Speed Profile".
        if (std::sscanf(node.c_str(), "%d %n", &depth, &used) == 1 && used > 0)
            r.nodes.emplace_back(depth, node.substr(size_t(used)));
    }
    for (const std::string& edit : run.report.texts("EDIT"))
    {
        int id = 0, used = 0;
        if (std::sscanf(edit.c_str(), "%d %n", &id, &used) == 1 && used > 0)
            r.edits[id] = edit.substr(size_t(used));
    }
    if (ready)
        EXPECT_TRUE(KeepScreenshot(dump, screenshot, CropOf(r.window)));
    return r;
}

// The nodes of the river's own pages, in the tree's order.
std::vector<std::pair<int, std::string>> PageNodes(const RiverPageReport& r)
{
    std::vector<std::pair<int, std::string>> out;
    // Drops the root, anything deeper than 2 and captions containing "Color".
    for (const auto& node : r.nodes)
        if (node.first > 0 && node.first <= 2 && node.second.find("Color") == std::string::npos)
            out.push_back(node);
    return out;
}
} // namespace

TEST(RiverPageDisplay, TheShoresPageShowsBothShoresUnderTheRiversNodes)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const RiverPageReport r = ShowRiverPage(stage, "StreamcourseHandler", "vevuz-page-shores.png");
    ASSERT_FALSE(r.nodes.empty());
    const std::vector<std::pair<int, std::string>> pages = {
        {1, "Height Above Surface"}, {1, "Select Shores"},   {1, "Settings"},
        {1, "Frame Rate Control"},   {1, "Flow Parameters"}, {2, "Speed Profile"},
    };
    std::vector<std::pair<int, std::string>> shown = PageNodes(r);
    // Only the leading nodes are compared, so further ones may follow. The min keeps a short list
    // from being padded with empty pairs.
    shown.resize(std::min(shown.size(), pages.size()));
    EXPECT_EQ(shown, pages);
    // at() throws for an id that was not reported, which fails the test.
    EXPECT_EQ(r.edits.at(1077), "Left Shore");
    EXPECT_EQ(r.edits.at(1079), "Left bank");
    EXPECT_EQ(r.edits.at(1080), "Right bank");
}

TEST(RiverPageDisplay, TheSettingsFlowAndSpeedProfilePagesShowTheRiversValues)
{
    const struct
    {
        const char* handler;
        const char* screenshot;
        int id;
        const char* shown;
    } pages[] = {
        {"RiverSettingsHandler", "vevuz-page-settings.png", 1043, "15"},
        {"FlowParametersHandler", "vevuz-page-flow.png", 1481, "0.8"},
        {"SpeedProfileHandler", "vevuz-page-speed-profile.png", 1047, "1.5"},
    };
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    // Each page is a new run on the same stage, and its dump reuses the same file name.
    for (const auto& page : pages)
    {
        SCOPED_TRACE(page.handler);
        const RiverPageReport r = ShowRiverPage(stage, page.handler, page.screenshot);
        // A missing edit ends the whole test, so later pages are not shown.
        ASSERT_TRUE(r.edits.count(page.id));
        EXPECT_EQ(r.edits.at(page.id), page.shown);
    }
}
