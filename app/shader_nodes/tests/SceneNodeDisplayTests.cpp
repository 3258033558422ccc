// The scene node on an Xvfb screen: its four children in order, and the
// Ambient node's colour page showing the scene's ambient light (0.2, 0.4,
// 0.6) in its three numbers and on its colour button. The screenshot is
// kept as build/screenshots/scene-node.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct SceneNodeReport
{
    std::vector<std::string> nodes;
    std::string edits;
    int buttonX = 0, buttonY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseSceneNodeReport(const ReportLines& said, SceneNodeReport* r)
{
    r->nodes = said.texts("NODE");
    said.text("EDITS", &r->edits);
    said.scan("BUTTON %d %d", &r->buttonX, &r->buttonY);
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}
} // namespace

TEST(SceneNodeDisplay, TheAmbientPageShowsTheScenesAmbientLightUnderTheFourNodes)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_SCENE_NODE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    SceneNodeReport r;
    const bool ready = run.taken && ParseSceneNodeReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    EXPECT_EQ(r.nodes, (std::vector<std::string>{"Ambient", "Background", "Aerial perspective",
                                                 "Post-process filters"}));
    // 0.2, 0.4 and 0.6 of 255, truncated.
    EXPECT_EQ(r.edits, "51 102 153");
    const uint32_t pixel = screen.At(r.buttonX, r.buttonY);
    EXPECT_EQ(int((pixel >> 16) & 0xFF), 51);
    EXPECT_EQ(int((pixel >> 8) & 0xFF), 102);
    EXPECT_EQ(int(pixel & 0xFF), 153);
    EXPECT_TRUE(
        KeepScreenshot(dump, "scene-node.png", CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
