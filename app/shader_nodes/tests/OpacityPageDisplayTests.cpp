// The constant-opacity page on an Xvfb screen: the opacity edit shows 40,
// the ramp fades the black and white checker board from the board itself
// at its left to white at its right, and the sample shows the board at
// 40 %: black cells as 60 % white, white cells white. The screenshot is
// kept as build/screenshots/opacity-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
struct OpacityReport
{
    std::string edit;
    int rampX = 0, rampY = 0, sampleX = 0, sampleY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseOpacityReport(const ReportLines& said, OpacityReport* r)
{
    said.text("EDIT", &r->edit);
    said.scan("RAMP %d %d", &r->rampX, &r->rampY);
    said.scan("SAMPLE %d %d", &r->sampleX, &r->sampleY);
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}

int RedOf(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF);
}
} // namespace

TEST(OpacityPageDisplay, TheRampAndTheSampleShowTheBoardAtFortyPercent)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_OPACITY_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    OpacityReport r;
    const bool ready = run.taken && ParseOpacityReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    EXPECT_EQ(r.edit, "40");
    // Two neighbouring cells (16 pixels apart) of the first row of cells:
    // one black, one white, on the ramp's left and in the sample.
    const int rampA = RedOf(screen.At(r.rampX + 2, r.rampY + 1));
    const int rampB = RedOf(screen.At(r.rampX + 18, r.rampY + 1));
    EXPECT_LE(std::min(rampA, rampB), 8);
    EXPECT_GE(std::max(rampA, rampB), 247);
    // At the ramp's right end every cell is nearly white.
    EXPECT_GE(RedOf(screen.At(r.rampX + 125, r.rampY + 1)), 240);
    EXPECT_GE(RedOf(screen.At(r.rampX + 125, r.rampY + 5)), 240);
    const int sampleA = RedOf(screen.At(r.sampleX + 2, r.sampleY + 1));
    const int sampleB = RedOf(screen.At(r.sampleX + 18, r.sampleY + 1));
    EXPECT_NEAR(std::min(sampleA, sampleB), 153, 3); // 255 x 0.6
    EXPECT_GE(std::max(sampleA, sampleB), 252);
    EXPECT_TRUE(
        KeepScreenshot(dump, "opacity-page.png", CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
