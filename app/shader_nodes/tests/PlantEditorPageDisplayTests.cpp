// The plant on an Xvfb screen: the property editor shows the plant's nodes
// in order, and beside it the plant-editor page shows its three radio
// buttons, six buttons and the fork check. The screenshot is kept as
// build/screenshots/plant-editor-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

bool ParsePlantEditorReport(const ReportLines& said, PlantEditorReport* r)
{
    r->nodes = said.texts("NODE");
    said.scan("CONTROLS %d %d %d", &r->radios, &r->buttons, &r->checks);
    said.rect("PAGE", &r->page);
    return said.rect("WINDOW", &r->window);
}
} // namespace

TEST(PlantEditorPageDisplay, ThePlantsNodesShowInOrderBesideTheEditorPage)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_PLANT_EDITOR_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    PlantEditorReport r;
    const bool ready = run.taken && ParsePlantEditorReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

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
