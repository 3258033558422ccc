// The "Contents Viewer" on an Xvfb screen: a terrain of three areas, the
// second current, shows that area's name in its combo box and its four
// contents in the list, the object set and the meadow with their own
// pictures. The screenshot is kept as build/screenshots/contents-viewer.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct ContentsViewerReport
{
    std::string combo, current;
    std::vector<std::string> items;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseContentsViewerReport(const ReportLines& said, ContentsViewerReport* r)
{
    said.text("COMBO", &r->combo);
    said.text("CURRENT", &r->current);
    r->items = said.texts("ITEM");
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}
} // namespace

TEST(ContentsViewerDisplay, TheSecondAreaIsShownWithItsContentsAndTheirPictures)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_CONTENTS_VIEWER_APP}, dump);
    ASSERT_TRUE(run.started);
    ContentsViewerReport r;
    const bool ready = run.taken && ParseContentsViewerReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    EXPECT_EQ(r.combo, "Forest");
    EXPECT_EQ(r.current, "Forest");
    EXPECT_EQ(r.items, (std::vector<std::string>{"Pines", "Ferns", "Stones", "Lawn"}));
    EXPECT_GT(r.right - r.left, 0);
    EXPECT_TRUE(KeepScreenshot(dump, "contents-viewer.png",
                               CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
