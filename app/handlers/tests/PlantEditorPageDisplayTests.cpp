// The plant on an Xvfb screen: the property editor shows the plant's nodes
// in order, and beside it the plant-editor page shows its three radio
// buttons, six buttons and the fork check. The screenshot is kept as
// build/screenshots/plant-editor-page.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct PlantEditorReport
{
    std::vector<std::string> nodes;
    int radios = 0, buttons = 0, checks = 0;
    RECT page{}, window{};
};

bool ParsePlantEditorReport(const std::string& said, PlantEditorReport* r)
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
        std::sscanf(line.c_str(), "CONTROLS %d %d %d", &r->radios, &r->buttons, &r->checks);
        long l, t, rr, b;
        if (std::sscanf(line.c_str(), "PAGE %ld %ld %ld %ld", &l, &t, &rr, &b) == 4)
            r->page = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
        if (std::sscanf(line.c_str(), "WINDOW %ld %ld %ld %ld", &l, &t, &rr, &b) == 4)
        {
            r->window = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
            return true;
        }
    }
    return false;
}
} // namespace

TEST(PlantEditorPageDisplay, ThePlantsNodesShowInOrderBesideTheEditorPage)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_PLANT_EDITOR_PAGE_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    PlantEditorReport r;
    const bool ready = taken && ParsePlantEditorReport(app.said(), &r);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    // The common nodes, the materials table, the air-brush shadow and the
    // cells selection filter, which is on.
    ASSERT_GE(r.nodes.size(), 4u);
    EXPECT_EQ(r.nodes[r.nodes.size() - 3], "Materials Table");
    EXPECT_EQ(r.nodes[r.nodes.size() - 2], "Air Brush Shadow");
    EXPECT_EQ(r.nodes.back(), "Cells Selection Filter  :ON");
    EXPECT_EQ(r.radios, 3);
    EXPECT_EQ(r.buttons, 6);
    EXPECT_EQ(r.checks, 1);
    const RECT both{std::min(r.window.left, r.page.left), std::min(r.window.top, r.page.top),
                    std::max(r.window.right, r.page.right),
                    std::max(r.window.bottom, r.page.bottom)};
    EXPECT_TRUE(KeepScreenshot(dump, "plant-editor-page.png", CropOf(both)));
}
