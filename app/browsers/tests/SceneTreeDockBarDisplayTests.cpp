// The property dock bar on an Xvfb screen: the scene tree of a group of
// three objects, one hidden and not bold, with two marked in the highlight
// colour, beside the property editor whose caption names the first marked
// object. The screenshot is kept as build/screenshots/scene-tree-dock-bar.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct DockBarReport
{
    std::string caption, bold;
    std::vector<POINT> marked, plain;
    unsigned highlight = 0;
    RECT window{};
};

bool ParseDockBarReport(const ReportLines& said, DockBarReport* r)
{
    for (const std::string& line : said.lines())
    {
        int x = 0, y = 0;
        if (line.rfind("BOLD", 0) == 0)
            r->bold = line.substr(4);
        else if (std::sscanf(line.c_str(), "MARKED %d %d", &x, &y) == 2)
            r->marked.push_back(POINT{x, y});
        else if (std::sscanf(line.c_str(), "PLAIN %d %d", &x, &y) == 2)
            r->plain.push_back(POINT{x, y});
    }
    said.text("CAPTION", &r->caption);
    said.colour("HIGHLIGHT", &r->highlight);
    return said.rect("WINDOW", &r->window);
}
} // namespace

TEST(SceneTreeDockBarDisplay, TheTreeShowsMarksAndAHiddenObjectBesideTheEditor)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_SCENE_TREE_DOCK_BAR_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    DockBarReport report;
    const bool ready = run.taken && ParseDockBarReport(run.report, &report);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    EXPECT_EQ(report.caption, "Object: Oak");
    EXPECT_EQ(report.bold, " Pine Oak");
    ASSERT_EQ(report.marked.size(), 2u);
    ASSERT_EQ(report.plain.size(), 1u);
    for (const POINT& p : report.marked)
        EXPECT_EQ(screen.At(p.x, p.y), report.highlight) << p.x << "," << p.y;
    EXPECT_NE(screen.At(report.plain[0].x, report.plain[0].y), report.highlight);
    EXPECT_TRUE(KeepScreenshot(dump, "scene-tree-dock-bar.png", CropOf(report.window)));
}
