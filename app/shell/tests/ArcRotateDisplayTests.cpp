// The scene window in four panes on an Xvfb screen with the arc-rotate tool
// current: every pane shows the tool's guide in its colour (the view
// ports' back-axis green), a circle of 96 segments with four crossed
// boxes; with the first pane's caption menu open, the menu covers a tall
// column below its caption. The screenshots are kept as
// build/screenshots/arc-rotate.png and viewport-caption.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// The pixels of a green that dominates its red and blue (the guide's
/// named colour; the box is red, the background grey).
long Greens(const XwdImage& screen, const RECT& r)
{
    long n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const uint32_t c = screen.At(x, y);
            const int red = int(c >> 16) & 0xFF, green = int(c >> 8) & 0xFF, blue = int(c) & 0xFF;
            n += green > 100 && green > red + 60 && green > blue + 60 ? 1 : 0;
        }
    return n;
}

/// The panes the program reports, in order.
std::vector<RECT> Panes(const std::string& said)
{
    std::vector<RECT> panes;
    std::istringstream lines(said);
    std::string line;
    while (std::getline(lines, line))
    {
        long l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(line.c_str(), "PANE %ld %ld %ld %ld", &l, &t, &r, &b) == 4)
            panes.push_back(RECT{LONG(l), LONG(t), LONG(r), LONG(b)});
    }
    return panes;
}
} // namespace

TEST(ArcRotateDisplay, EveryPaneShowsTheGuide)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    ShownRun run;
    ASSERT_TRUE(ShowAndCheck(stage, {MRV_ARC_ROTATE_APP}, dump, &run));
    const XwdImage& screen = run.screen;
    EXPECT_NE(run.said.find("CONTEXT ViewportRotateContext"), std::string::npos) << run.said;
    // Each pane shows a circle of some 5/13 of its smaller side with its
    // boxes: well over a pixel per degree of green.
    const std::vector<RECT> panes = Panes(run.said);
    ASSERT_EQ(panes.size(), 4u) << run.said;
    for (const RECT& pane : panes)
        EXPECT_GT(Greens(screen, pane), 360) << pane.left << "," << pane.top;
    EXPECT_TRUE(KeepScreenshot(dump, "arc-rotate.png", "900x700+0+0"));
}

TEST(ArcRotateDisplay, TheCaptionMenuOpensBelowTheFirstPanesCaption)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    ShownRun run;
    ASSERT_TRUE(ShowAndCheck(stage, {MRV_ARC_ROTATE_APP, "menu"}, dump, &run));
    const XwdImage& screen = run.screen;
    const std::vector<RECT> panes = Panes(run.said);
    ASSERT_EQ(panes.size(), 4u) << run.said;
    // The menu's face: its colour fills a column below the caption, over
    // the first pane's guide, where the pane alone shows grey and green.
    const uint32_t face = uint32_t(GetSysColor(COLOR_MENU));
    const uint32_t rgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    long covered = 0;
    for (int y = panes[0].top + 10; y < panes[0].top + 200; ++y)
        for (int x0 = panes[0].left + 10; x0 < panes[0].left + 90; ++x0)
            covered += screen.At(x0, y) == rgb ? 1 : 0;
    EXPECT_GT(covered, 80 * 190 / 2) << std::hex << rgb;
    EXPECT_TRUE(KeepScreenshot(dump, "viewport-caption.png", "900x700+0+0"));
}
