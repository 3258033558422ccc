// A camera's follow-road path page on an Xvfb screen: the camera's nodes
// down to the modifier's "Path" and "Keyframes", the path node current and
// its page showing the drawing that labels its fields. The screenshot is
// kept as build/screenshots/follow-road-path.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mrvtest;

TEST(FollowRoadPathDisplay, ThePathNodeOfAFollowRoadModifierShowsItsPageWithItsPicture)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_FOLLOW_ROAD_PATH_APP}, dump);
    ASSERT_TRUE(run.started);
    int left = 0, top = 0, right = 0, bottom = 0, picture = 0;
    const bool ready = run.taken &&
                       run.report.scan("WINDOW %d %d %d %d", &left, &top, &right, &bottom) &&
                       run.report.scan("PICTURE %d", &picture);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    // "depth text"; a modifier's node ends in its switch, " :ON".
    const std::vector<std::string> nodes = run.report.texts("NODE");
    const auto at = [&](const std::string& node)
    {
        return std::find_if(nodes.begin(), nodes.end(),
                            [&](const std::string& line) { return line.rfind(node, 0) == 0; }) -
               nodes.begin();
    };
    const long modifiers = at("1 External Modifiers"), follow = at("2 Follow Road"),
               path = at("3 Path"), keys = at("3 Keyframes");
    ASSERT_LT(follow, long(nodes.size())) << run.said;
    EXPECT_EQ(follow, modifiers + 1) << run.said;
    EXPECT_EQ(path, follow + 1) << run.said;
    EXPECT_EQ(keys, path + 1) << run.said;
    EXPECT_EQ(run.report.texts("CURRENT"), std::vector<std::string>{"Path"});
    EXPECT_EQ(picture, 1);
    EXPECT_TRUE(
        KeepScreenshot(dump, "follow-road-path.png", CropOf(RECT{left, top, right, bottom})));
}
