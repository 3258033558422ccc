// A camera's output page on an Xvfb screen: the camera's node with its five
// page nodes, and the writers' check list with BMP and JPEG checked, as the
// camera writes them, each name whole beside its box. The screenshot is kept as
// build/screenshots/camera-output-page.png.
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
struct CameraOutputReport
{
    std::vector<std::string> nodes;
    std::vector<std::string> checked;
    int lines = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseCameraOutputReport(const ReportLines& said, CameraOutputReport* r)
{
    r->nodes = said.texts("NODE");
    const std::vector<std::string> formats = said.texts("FORMAT");
    r->lines = int(formats.size());
    for (const std::string& format : formats)
        if (format.rfind("1 ", 0) == 0)
            r->checked.push_back(format.substr(2));
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}
} // namespace

TEST(CameraOutputPageDisplay, TheOutputPageChecksTheWritersTheCameraUsesUnderItsFiveNodes)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_CAMERA_OUTPUT_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    CameraOutputReport r;
    const bool ready = run.taken && ParseCameraOutputReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    ASSERT_GE(r.nodes.size(), 5u);
    r.nodes.resize(5);
    EXPECT_EQ(r.nodes, (std::vector<std::string>{"Rendering", "Output", "Image Composer",
                                                 "Location & Direction", "Projection"}));
    EXPECT_GE(r.lines, 2);
    std::sort(r.checked.begin(), r.checked.end());
    EXPECT_EQ(r.checked,
              (std::vector<std::string>{"JPEG (*.jpg;*.jpeg)", "Windows bitmap (*.bmp;*.dib)"}));
    EXPECT_EQ(run.report.texts("CUT"), std::vector<std::string>()) << "a writer's name is cut";
    EXPECT_TRUE(KeepScreenshot(dump, "camera-output-page.png",
                               CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
