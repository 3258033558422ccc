// The property dock bar on an Xvfb screen: the scene tree of a group of
// three objects, one hidden and not bold, with two marked in the highlight
// colour, beside the property editor whose caption names the first marked
// object. The screenshot is kept as build/screenshots/scene-tree-dock-bar.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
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

bool ParseDockBarReport(const std::string& said, DockBarReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        int x = 0, y = 0, right = 0, bottom = 0;
        if (line.rfind("CAPTION ", 0) == 0)
            r->caption = line.substr(8);
        else if (line.rfind("BOLD", 0) == 0)
            r->bold = line.substr(4);
        else if (std::sscanf(line.c_str(), "MARKED %d %d", &x, &y) == 2)
            r->marked.push_back(POINT{x, y});
        else if (std::sscanf(line.c_str(), "PLAIN %d %d", &x, &y) == 2)
            r->plain.push_back(POINT{x, y});
        else if (std::sscanf(line.c_str(), "HIGHLIGHT %x", &r->highlight) == 1)
            continue;
        else if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &x, &y, &right, &bottom) == 4)
        {
            r->window = RECT{x, y, right, bottom};
            return true;
        }
    }
    return false;
}
} // namespace

TEST(SceneTreeDockBarDisplay, TheTreeShowsMarksAndAHiddenObjectBesideTheEditor)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_SCENE_TREE_DOCK_BAR_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    DockBarReport report;
    const bool ready = taken && ParseDockBarReport(app.said(), &report);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    EXPECT_EQ(report.caption, "Object: Oak");
    EXPECT_EQ(report.bold, " Pine Oak");
    ASSERT_EQ(report.marked.size(), 2u);
    ASSERT_EQ(report.plain.size(), 1u);
    for (const POINT& p : report.marked)
        EXPECT_EQ(screen.At(p.x, p.y), report.highlight) << p.x << "," << p.y;
    EXPECT_NE(screen.At(report.plain[0].x, report.plain[0].y), report.highlight);
    EXPECT_TRUE(KeepScreenshot(dump, "scene-tree-dock-bar.png", CropOf(report.window)));
}
