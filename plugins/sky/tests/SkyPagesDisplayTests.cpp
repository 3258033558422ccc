// The sky's pages on an Xvfb screen: the compound sky's page with its depth
// of space objects, the class picker that "Add Layer" opens with the
// concrete layers and the older clouds entry under their names, and the
// sun's "Disk & Halo" page beside its preview, where the sun shows bright
// over the ramp, and a cloud layer's wind page with its wind playing in the
// preview. The screenshots are kept as build/screenshots/sky-page.png,
// add-layer.png, sun-page.png and wind-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

using namespace mrvtest;

namespace
{
struct SkyPagesSaid
{
    RECT window{}, preview{};
    std::set<std::string> items;
    std::string depth;
    int played = 0;
};

bool ParseSkyPagesSaid(const ReportLines& said, SkyPagesSaid* r)
{
    for (const std::string& item : said.texts("ITEM"))
        r->items.insert(item);
    said.text("TEXT 1006", &r->depth);
    said.rect("PREVIEW", &r->preview);
    std::string played;
    if (said.text("PLAYED", &played))
        r->played = std::stoi(played);
    return said.rect("WINDOW", &r->window);
}

/// The program on `shown`, the screen taken once it answered.
bool ShowSkyPages(const char* shown, DisplayStage& stage, XwdImage& screen, SkyPagesSaid& r,
                  std::string& said)
{
    ShownRun run = ShowAndClose(stage, {MRV_SKY_PAGES_APP, shown}, stage.file("screen.xwd"));
    const bool ready = run.taken && ParseSkyPagesSaid(run.report, &r);
    screen = std::move(run.screen);
    said = run.said;
    return run.exitCode == 0u && ready;
}

int SkyShotBrightness(uint32_t pixel)
{
    return int(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
}
} // namespace

TEST(SkyPagesDisplay, TheSkyPageTheLayerPickerAndTheSunWithItsPreview)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    {
        SCOPED_TRACE("sky");
        XwdImage screen;
        SkyPagesSaid r;
        std::string said;
        ASSERT_TRUE(ShowSkyPages("sky", stage, screen, r, said)) << said;
        EXPECT_EQ(r.depth, "100000") << said;
        EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "sky-page.png", CropOf(r.window)));
    }
    {
        SCOPED_TRACE("add-layer");
        XwdImage screen;
        SkyPagesSaid r;
        std::string said;
        ASSERT_TRUE(ShowSkyPages("add-layer", stage, screen, r, said)) << said;
        for (const char* offered : {"Ramp Layer", "Sun as a Disk with Halo", "Bitmap Layer",
                                    "Mrv 2.0 Clouds Layer", "Altostratus Clouds"})
            EXPECT_EQ(r.items.count(offered), 1u) << offered << "\n" << said;
        EXPECT_EQ(r.items.count("SkyLayer"), 0u);
        EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "add-layer.png", CropOf(r.window)));
    }
    {
        SCOPED_TRACE("sun");
        XwdImage screen;
        SkyPagesSaid r;
        std::string said;
        ASSERT_TRUE(ShowSkyPages("sun", stage, screen, r, said)) << said;
        ASSERT_GT(r.preview.right, r.preview.left) << said;
        // The preview holds the sun's bright disk over a darker sky.
        int brightest = 0, darkest = 255;
        for (int y = r.preview.top + 30; y < r.preview.bottom - 8; y += 2)
            for (int x = r.preview.left + 8; x < r.preview.right - 8; x += 2)
            {
                const int b = SkyShotBrightness(screen.At(x, y));
                brightest = std::max(brightest, b);
                darkest = std::min(darkest, b);
            }
        EXPECT_GT(brightest, 200) << said;
        EXPECT_LT(darkest, brightest - 60);
        EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "sun-page.png", CropOf(r.window)));
    }
}

TEST(SkyPagesDisplay, TheWindPageWithTheWindPlayingInThePreview)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    XwdImage screen;
    SkyPagesSaid r;
    std::string said;
    ASSERT_TRUE(ShowSkyPages("wind", stage, screen, r, said)) << said;
    ASSERT_GT(r.preview.right, r.preview.left) << said;
    EXPECT_GE(r.played, 3) << said;
    EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "wind-page.png", CropOf(r.window)));
}
