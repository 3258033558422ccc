// The property editor on a sky, on an Xvfb screen: the cloud colours'
// gradient page shows its three keys over the band, the range marker of a
// brush press in inverse colours, the tool bar and the colour button; the
// sky gradient page shows depth 45 and horizon -10; a drift preview plays
// in the preview window and goes into its movie. The
// screenshots are kept as build/screenshots/gradient-page.png,
// sky-gradient-page.png and cloud-drift-preview.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace mrvtest;

namespace
{
struct SkyPagesReport
{
    RECT view{}, preview{}, window{};
    int mark = -1;
    int key = -1;
    std::string depth, horizon, caption;
};

bool ParseSkyPagesReport(const ReportLines& said, SkyPagesReport* r)
{
    said.rect("VIEW", &r->view);
    said.rect("PREVIEW", &r->preview);
    said.scan("MARK %d", &r->mark);
    said.scan("KEY %d", &r->key);
    said.text("DEPTH", &r->depth);
    said.text("HORIZON", &r->horizon);
    said.text("CAPTION", &r->caption);
    return said.rect("WINDOW", &r->window);
}

/// Runs the program on the page and takes the screen.
bool ShowSkyPage(const char* page, DisplayStage& stage, XwdImage& screen, SkyPagesReport& r,
                 std::string& said)
{
    ShownRun run = ShowAndClose(stage, {MRV_SKY_PAGES_APP, page}, stage.file("screen.xwd"));
    const bool ready = run.taken && ParseSkyPagesReport(run.report, &r);
    screen = std::move(run.screen);
    said = run.said;
    return run.exitCode == 0u && ready;
}

uint32_t SkyRgb(uint32_t pixel)
{
    return pixel & 0xFFFFFFu;
}
} // namespace

TEST(SkyPagesDisplay, TheGradientPageShowsItsKeysAndTheMarkerInInverseColours)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    XwdImage screen;
    SkyPagesReport r;
    std::string said;
    ASSERT_TRUE(ShowSkyPage("gradient", stage, screen, r, said)) << said;
    const int width = r.view.right - r.view.left;
    ASSERT_GT(width, 49);
    // The band: the first key's near white at the left, the middle key's
    // red at the middle column, the last key's dark blue near the right.
    const int band = r.view.top + 4;
    EXPECT_EQ(SkyRgb(screen.At(r.view.left, band + 6)), 0xFAFAFAu);
    ASSERT_GT(r.key, 0);
    EXPECT_EQ(SkyRgb(screen.At(r.view.left + r.key, band + 6)), 0xC82828u);
    // Key markers are black on the strip, under the three keys.
    const int strip = r.view.bottom - 2;
    for (int x : {r.view.left + 1, r.view.left + r.key, r.view.right - 2})
        EXPECT_EQ(SkyRgb(screen.At(x, strip)), 0u) << x;
    // The range marker's line: the inverse of the light band under it.
    ASSERT_GE(r.mark, 0);
    const uint32_t under = SkyRgb(screen.At(r.view.left + r.mark + 1, band));
    const uint32_t line = SkyRgb(screen.At(r.view.left + r.mark, band));
    EXPECT_NE(line, under);
    auto inverse = [](uint32_t c)
    {
        uint32_t out = 0;
        for (int shift : {0, 8, 16})
            out |= (((c >> shift) & 0xFF) <= 128 ? 0xFFu : 0u) << shift;
        return out;
    };
    EXPECT_EQ(line, inverse(under));
    EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "gradient-page.png", CropOf(r.window)));
}

TEST(SkyPagesDisplay, TheSkyGradientPageShowsDepthAndHorizon)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    XwdImage screen;
    SkyPagesReport r;
    std::string said;
    ASSERT_TRUE(ShowSkyPage("sky", stage, screen, r, said)) << said;
    EXPECT_EQ(r.depth, "45");
    EXPECT_EQ(r.horizon, "-10");
    EXPECT_GT(r.view.right - r.view.left, 49);
    EXPECT_TRUE(
        KeepScreenshot(stage.file("screen.xwd"), "sky-gradient-page.png", CropOf(r.window)));
}

TEST(SkyPagesDisplay, ADriftPreviewPlaysInThePreviewWindow)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    XwdImage screen;
    SkyPagesReport r;
    std::string said;
    ASSERT_TRUE(ShowSkyPage("drift", stage, screen, r, said)) << said;
    ASSERT_GT(r.preview.right - r.preview.left, 0) << said;
    // The frames played went into the preview's movie, and the last one
    // shows the sky: several colours under the caption.
    EXPECT_TRUE(std::filesystem::exists(stage.file("preview.avi")));
    std::set<uint32_t> colours;
    for (int y = r.preview.top + 30; y < r.preview.bottom - 8; y += 3)
        for (int x = r.preview.left + 8; x < r.preview.right - 8; x += 3)
            colours.insert(SkyRgb(screen.At(x, y)));
    EXPECT_GT(colours.size(), 2u);
    EXPECT_TRUE(
        KeepScreenshot(stage.file("screen.xwd"), "cloud-drift-preview.png", CropOf(r.preview)));
}
