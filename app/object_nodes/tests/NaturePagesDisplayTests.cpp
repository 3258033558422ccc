// The rotation and blowing-grass pages on an Xvfb screen, each over the
// picture that labels its edits: the rotation page shows the red and blue
// labels of its X and Z limits, the grass page its green blades. The
// screenshot is kept as build/screenshots/nature-pages.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct NaturePagesReport
{
    std::vector<RECT> pages;
    RECT window{};
};

bool ParseNaturePagesReport(const ReportLines& said, NaturePagesReport* r)
{
    for (const std::string& page : said.texts("PAGE"))
    {
        long l = 0, t = 0, rr = 0, b = 0;
        if (std::sscanf(page.c_str(), "%ld %ld %ld %ld", &l, &t, &rr, &b) == 4)
            r->pages.push_back(RECT{LONG(l), LONG(t), LONG(rr), LONG(b)});
    }
    return said.rect("WINDOW", &r->window) && r->pages.size() == 2;
}

/// The pixels within the rectangle near the colour 0xRRGGBB.
int PixelsNear(const XwdImage& screen, const RECT& r, uint32_t colour)
{
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(screen.height, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(screen.width, int(r.right)); ++x)
        {
            const uint32_t p = screen.At(x, y);
            bool near = true;
            for (int shift : {16, 8, 0})
                near =
                    near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 8;
            n += near ? 1 : 0;
        }
    return n;
}
} // namespace

TEST(NaturePagesDisplay, ThePagesShowTheirPicturesUnderTheirEdits)
{
    DisplayStage stage({.screen = "800x600x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_NATURE_PAGES_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    NaturePagesReport r;
    const bool ready = run.taken && ParseNaturePagesReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    const uint32_t labelRed = 0xC04040, labelBlue = 0x4060C0, bladeGreen = 0x5A9A48,
                   trunkBrown = 0x8A5A30;
    EXPECT_GT(PixelsNear(screen, r.pages[0], labelRed), 20);
    EXPECT_GT(PixelsNear(screen, r.pages[0], labelBlue), 20);
    EXPECT_GT(PixelsNear(screen, r.pages[1], bladeGreen), 50);
    // Each picture is its page's own: the tree stands on the rotation page.
    EXPECT_GT(PixelsNear(screen, r.pages[0], trunkBrown), 20);
    EXPECT_EQ(PixelsNear(screen, r.pages[1], trunkBrown), 0);
    EXPECT_TRUE(KeepScreenshot(dump, "nature-pages.png", CropOf(r.window)));
}
