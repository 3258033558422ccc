// The rainbow's gradient page beside its preview on an Xvfb screen: the
// band runs from the gradient's first colour at its left to its last at
// its right, and the preview shows the rendered rainbow before the sky in
// many colours. The screenshot is kept as build/screenshots/rainbow-page.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

using namespace mrvtest;

namespace
{
/// The gradient view's frame, in pixels.
constexpr int kRainbowBandInset = 2;

/// The band shows each slot's colour of the gradient: near a stop at the
/// ends, by at most this much in each channel.
constexpr int kRainbowSlotTolerance = 8;

bool NearColour(uint32_t pixel, uint32_t wanted)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) >
            kRainbowSlotTolerance)
            return false;
    return true;
}

struct RainbowPageReport
{
    RECT view{}, preview{}, window{};
    unsigned first = 0, last = 0;
};

bool ParseRainbowPageReport(const std::string& said, RainbowPageReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    auto rect = [&line](const char* format, RECT& out)
    {
        int l, t, rr, b;
        if (std::sscanf(line.c_str(), format, &l, &t, &rr, &b) == 4)
            out = RECT{l, t, rr, b};
    };
    while (std::getline(lines, line))
    {
        rect("VIEW %d %d %d %d", r->view);
        rect("PREVIEW %d %d %d %d", r->preview);
        std::sscanf(line.c_str(), "FIRST %x", &r->first);
        std::sscanf(line.c_str(), "LAST %x", &r->last);
        int l, t, rr, b;
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &l, &t, &rr, &b) == 4)
        {
            r->window = RECT{l, t, rr, b};
            return true;
        }
    }
    return false;
}
} // namespace

TEST(RainbowPageDisplay, TheBandRunsThroughTheGradientBesideTheRenderedPreview)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_RAINBOW_PAGE_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    RainbowPageReport r;
    const bool ready = taken && ParseRainbowPageReport(app.said(), &r);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    // The band, inside the view's frame and above its strip of key markers.
    ASSERT_GT(r.view.right - r.view.left, 49);
    const int band = r.view.top + 10;
    EXPECT_TRUE(NearColour(screen.At(r.view.left + kRainbowBandInset, band), r.first));
    EXPECT_TRUE(NearColour(screen.At(r.view.right - 1 - kRainbowBandInset, band), r.last));
    // The preview rendered the bow before the sky: many colours.
    ASSERT_GT(r.preview.right - r.preview.left, 16);
    std::set<uint32_t> colours;
    for (int y = r.preview.top + 4; y < r.preview.bottom - 4; y += 3)
        for (int x = r.preview.left + 4; x < r.preview.right - 4; x += 3)
            colours.insert(screen.At(x, y) & 0xFFFFFFu);
    EXPECT_GT(colours.size(), 16u);
    EXPECT_TRUE(KeepScreenshot(dump, "rainbow-page.png", CropOf(r.window)));
}
