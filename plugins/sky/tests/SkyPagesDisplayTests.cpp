// The sky's pages on an Xvfb screen: the compound sky's page with its depth
// of space objects, the class picker that "Add Layer" opens with the
// concrete layers and the older clouds entry under their names, and the
// sun's "Disk & Halo" page beside its preview, where the sun shows bright
// over the ramp. The screenshots are kept as build/screenshots/sky-page.png,
// add-layer.png and sun-page.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

using namespace mrvtest;

namespace
{
struct SkyPagesSaid
{
    RECT window{}, preview{};
    std::set<std::string> items;
    std::string depth;
};

bool ParseSkyPagesSaid(const std::string& said, SkyPagesSaid* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        int l, t, rr, b;
        if (line.rfind("ITEM ", 0) == 0)
            r->items.insert(line.substr(5));
        if (line.rfind("TEXT 1006 ", 0) == 0)
            r->depth = line.substr(10);
        if (std::sscanf(line.c_str(), "PREVIEW %d %d %d %d", &l, &t, &rr, &b) == 4)
            r->preview = RECT{l, t, rr, b};
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &l, &t, &rr, &b) == 4)
        {
            r->window = RECT{l, t, rr, b};
            return true;
        }
    }
    return false;
}

/// The program on `shown`, the screen taken once it answered.
bool ShowSkyPages(const char* shown, DisplayStage& stage, XwdImage& screen, SkyPagesSaid& r,
                  std::string& said)
{
    ScriptedApp app(stage.x(), {MRV_SKY_PAGES_APP, shown}, stage.env());
    if (!app.started())
        return false;
    const bool taken = TakeWhenShown(app, stage, stage.file("screen.xwd"), &screen);
    const bool ready = taken && ParseSkyPagesSaid(app.said(), &r);
    said = app.said();
    return app.close() == 0u && ready;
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
        GTEST_SKIP() << stage.skip;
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
