// A library scene merged into the project by a drop on its scene tree, on an
// Xvfb screen: the tree lists the project's objects and the dropped ones,
// the dropped Meadow renamed beside the project's own. The screenshot is
// kept as build/screenshots/scene-tree-merged-drop.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mrvtest;

TEST(SceneDropDisplay, AMergedSceneListsBothScenesObjectsInTheTree)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_SCENE_DROP_APP}, dump);
    ASSERT_TRUE(run.started);
    RECT window{};
    const bool ready = run.taken && run.report.rect("WINDOW", &window);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;
    EXPECT_EQ(run.report.texts("ITEM"),
              (std::vector<std::string>{"Project", "Rock", "Meadow0", "Pond", "Meadow"}));
    EXPECT_TRUE(KeepScreenshot(dump, "scene-tree-merged-drop.png", CropOf(window)));
}
