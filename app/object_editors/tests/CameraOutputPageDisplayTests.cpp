// A camera's output page on an Xvfb screen: the camera's node with its five
// page nodes, and the writers' check list with BMP and JPEG checked, as the
// camera writes them. The screenshot is kept as
// build/screenshots/camera-output-page.png.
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
// What the program answered; the rectangle stays all zero until a WINDOW line is read.
struct CameraOutputReport
{
    std::vector<std::string> nodes;
    std::vector<std::string> checked;
    int lines = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Reads the answer from READY up to the WINDOW line, which ends it. Without either of them the
// result is false, and the report may then be partly filled.
bool ParseCameraOutputReport(const std::string& said, CameraOutputReport* r)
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
        if (line.rfind("FORMAT ", 0) == 0)
        {
            // Every FORMAT line is counted, but only a checked one gives its name: "FORMAT 1 JPEG
            // (*.jpg;*.jpeg)" adds one to lines and, past the nine characters of the prefix, "JPEG
            // (*.jpg;*.jpeg)" to checked.
            ++r->lines;
            if (line.rfind("FORMAT 1 ", 0) == 0)
                r->checked.push_back(line.substr(9));
        }
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &r->left, &r->top, &r->right,
                        &r->bottom) == 4)
            return true;
    }
    return false;
}
} // namespace

TEST(CameraOutputPageDisplay, TheOutputPageChecksTheWritersTheCameraUsesUnderItsFiveNodes)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_CAMERA_OUTPUT_PAGE_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    CameraOutputReport r;
    const bool ready = taken && ParseCameraOutputReport(app.said(), &r);
    // The program is closed before the assertion on ready, which would leave the test at once.
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    // Checked before the resize, which would otherwise fill a short list with empty names. Nodes
    // after the fifth are dropped and not compared.
    ASSERT_GE(r.nodes.size(), 5u);
    r.nodes.resize(5);
    EXPECT_EQ(r.nodes, (std::vector<std::string>{"Rendering", "Output", "Image Composer",
                                                 "Location & Direction", "Projection"}));
    EXPECT_GE(r.lines, 2);
    // Sorting makes the comparison independent of the order in which the formats were listed.
    std::sort(r.checked.begin(), r.checked.end());
    EXPECT_EQ(r.checked,
              (std::vector<std::string>{"JPEG (*.jpg;*.jpeg)", "Windows bitmap (*.bmp;*.dib)"}));
    EXPECT_TRUE(KeepScreenshot(dump, "camera-output-page.png",
                               CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
