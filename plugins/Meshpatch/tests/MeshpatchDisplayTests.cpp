// On an Xvfb screen, as a person draws an area: a UV sphere in a
// perspective view port, selected and in "Create Area"; three clicks
// (xdotool) add three nodes and the pointer moved on draws the line to it.
// The segments through the nodes show white and the one to the pointer
// grey: build/screenshots/meshpatch-create-area.png. The right button ends
// the line, and the area line's right-button menu ends with the node tools
// of menu 108: meshpatch-area-menu.png. The property editor on the line
// then shows its nodes, the line-on-mesh page and the "Area" tool bar:
// meshpatch-page.png.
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
/// Whether a pixel of that colour lies within two pixels of the point.
bool Near(const XwdImage& screen, POINT at, uint32_t colour)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const int x = int(at.x) + dx, y = int(at.y) + dy;
            if (x >= 0 && y >= 0 && x < screen.width && y < screen.height &&
                (screen.At(x, y) & 0xFFFFFFu) == colour)
                return true;
        }
    return false;
}

POINT Middle(POINT a, POINT b)
{
    return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
}
} // namespace

TEST(MeshpatchDisplay, AnAreaBeingDrawnOnASphereShowsItsSegmentsAndTheLineToThePointer)
{
    DisplayStage stage({.screen = "1024x768x24", .tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_MESHPATCH_AREA_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    ASSERT_TRUE(app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view)) << app.said();
    const ReportLines report(app.said(), "REPORT");
    std::map<std::string, POINT> at;
    for (const std::string& line : report.texts("POINT"))
    {
        char name[32] = {0};
        long x = 0, y = 0;
        if (std::sscanf(line.c_str(), "%31s %ld %ld", name, &x, &y) == 3)
            at[name] = POINT{LONG(view.left + x), LONG(view.top + y)};
    }
    ASSERT_EQ(at.size(), 5u) << app.said();
    for (int n = 1; n <= 3; ++n)
    {
        ASSERT_TRUE(Click(stage.x(), at["node" + std::to_string(n)]));
        ASSERT_TRUE(app.waitFor("NODES " + std::to_string(n) + "\n")) << app.said();
    }
    ASSERT_TRUE(RunXdotool(stage.x(), {"mousemove", std::to_string(at["pointer"].x),
                                       std::to_string(at["pointer"].y)}));
    // The tools' layer is ORed onto the view's picture.
    XwdImage screen;
    uint32_t background = 0;
    const POINT toPointer = Middle(at["node3"], at["pointer"]);
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            if (!TakeXScreen(stage.x(), dump, &screen))
                return false;
            background = screen.At(int(at["empty"].x), int(at["empty"].y)) & 0xFFFFFFu;
            return Near(screen, toPointer, 0x808080u | background);
        }))
        << "the grey line to the pointer";
    EXPECT_TRUE(Near(screen, Middle(at["node1"], at["node2"]), 0xFFFFFFu));
    EXPECT_TRUE(Near(screen, Middle(at["node2"], at["node3"]), 0xFFFFFFu));
    EXPECT_FALSE(Near(screen, toPointer, 0xFFFFFFu));
    EXPECT_TRUE(KeepScreenshot(dump, "meshpatch-create-area.png", "640x480+0+0"));

    // The right button ends the line; the selected area line's menu ends
    // with the node tools of the area boundary.
    ASSERT_TRUE(RunXdotool(stage.x(), {"click", "3"}));
    ASSERT_TRUE(app.waitFor("COMMITTED\n")) << app.said();
    const POINT onLine = Middle(at["node1"], at["node2"]);
    ASSERT_TRUE(RunXdotool(stage.x(), {"mousemove", std::to_string(onLine.x),
                                       std::to_string(onLine.y), "click", "3"}));
    const std::string items = app.waitForLine("ITEMS ");
    ASSERT_FALSE(items.empty()) << app.said();
    const std::string tail = "|Move Nodes|Add Nodes To Area Boundary|Delete Nodes From Area "
                             "Boundary|-|Fractalize Area Boundary|Defractalize Area Boundary";
    ASSERT_GT(items.size(), tail.size()) << items;
    EXPECT_EQ(items.substr(items.size() - tail.size()), tail) << items;
    const std::string place = app.waitForLine("MENU ");
    RECT menu{};
    ASSERT_EQ(std::sscanf(place.c_str(), "MENU %d %d %d %d", &menu.left, &menu.top, &menu.right,
                          &menu.bottom),
              4)
        << place;
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
    // The main window with the whole menu.
    const RECT kept{0, 0, std::max(LONG(640), menu.right), std::max(LONG(480), menu.bottom)};
    EXPECT_TRUE(KeepScreenshot(dump, "meshpatch-area-menu.png", CropOf(kept)));
    ASSERT_TRUE(PressKeys(stage.x(), {"Escape"}));

    // The property editor on the line: its nodes, the line-on-mesh page
    // and the "Area" tool bar's five buttons.
    const std::string editor = app.waitForLine("EDITOR ");
    RECT shownEditor{};
    ASSERT_EQ(std::sscanf(editor.c_str(), "EDITOR %d %d %d %d", &shownEditor.left, &shownEditor.top,
                          &shownEditor.right, &shownEditor.bottom),
              4)
        << app.said();
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
    EXPECT_TRUE(KeepScreenshot(dump, "meshpatch-page.png", CropOf(shownEditor)));
    const std::string said = app.said();
    std::vector<std::string> nodes;
    std::map<int, std::pair<int, std::string>> controls;
    for (size_t from = said.find("NODE "); from != std::string::npos;
         from = said.find("\n", from) + 1)
    {
        const std::string line = said.substr(from, said.find('\n', from) - from);
        int id = 0, enabled = 0, used = 0;
        if (line.rfind("NODE ", 0) == 0)
            nodes.push_back(line.substr(5));
        else if (std::sscanf(line.c_str(), "STATE %d %d %n", &id, &enabled, &used) >= 2)
            controls[id] = {enabled, line.substr(size_t(used))};
        if (said.find('\n', from) == std::string::npos)
            break;
    }
    ASSERT_EQ(nodes.size(), 4u) << said;
    EXPECT_EQ(nodes[0], "Skeleton Line");
    EXPECT_EQ(nodes[2], "Skeleton Line On Mesh");
    EXPECT_EQ(controls[1001].second, "Influence On Landscape");
    EXPECT_EQ(controls[1004].second, "0.15");
    EXPECT_EQ(controls[1006], std::make_pair(1, std::string("Fractal")));
    EXPECT_EQ(controls[1007], std::make_pair(1, std::string("Unfractal")));
    EXPECT_EQ(controls[1008], std::make_pair(1, std::string("Snap to Mesh Points")));
    EXPECT_NE(said.find("BUTTONS 5\n"), std::string::npos) << said;
    EXPECT_EQ(app.close(), 0u) << app.said();
}
