// The wind in trees on an Xvfb screen: the page with its two sliders and
// the direction's arrow edit beside the preview window, where a copy of a
// plant sways in the wind. The screenshot is kept as
// build/screenshots/wind-in-trees.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace mrvtest;

namespace
{
struct WindPagesReport
{
    std::map<unsigned, long> sliders;
    std::string azimuth;
    RECT preview{}, window{};
};

bool ParseWindPagesReport(const std::string& said, WindPagesReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        int l, t, rr, b;
        unsigned id = 0;
        long position = 0;
        if (std::sscanf(line.c_str(), "SLIDER %u %ld", &id, &position) == 2)
            r->sliders[id] = position;
        else if (line.rfind("AZIMUTH ", 0) == 0)
            r->azimuth = line.substr(8);
        else if (std::sscanf(line.c_str(), "PREVIEW %d %d %d %d", &l, &t, &rr, &b) == 4)
            r->preview = RECT{l, t, rr, b};
        else if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &l, &t, &rr, &b) == 4)
        {
            r->window = RECT{l, t, rr, b};
            return true;
        }
    }
    return false;
}
} // namespace

TEST(WindPagesDisplay, TheWindPageStandsBesideAPlantSwayingInThePreview)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    ScriptedApp app(stage.x(), {MRV_WIND_PAGES_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, stage.file("screen.xwd"), &screen);
    WindPagesReport r;
    const bool ready = taken && ParseWindPagesReport(app.said(), &r);
    const std::string said = app.said();
    ASSERT_EQ(app.close(), 0u);
    ASSERT_TRUE(ready) << said;
    // Strength 7/3 sits in the middle; the stored azimuth 30 shows as 300.
    EXPECT_EQ(r.sliders[14479], 50);
    EXPECT_EQ(r.sliders.size(), 2u);
    EXPECT_EQ(std::stod(r.azimuth), 300.0);
    ASSERT_GT(r.preview.right - r.preview.left, 50) << said;
    EXPECT_GE(r.preview.left, r.window.right);
    std::set<uint32_t> colours;
    for (int y = r.preview.top + 30; y < r.preview.bottom - 8; y += 2)
        for (int x = r.preview.left + 8; x < r.preview.right - 8; x += 2)
            colours.insert(screen.At(x, y) & 0xFFFFFFu);
    EXPECT_GT(colours.size(), 2u) << "the plant over the background";
    const RECT both{std::min(r.window.left, r.preview.left), std::min(r.window.top, r.preview.top),
                    std::max(r.window.right, r.preview.right),
                    std::max(r.window.bottom, r.preview.bottom)};
    EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "wind-in-trees.png", CropOf(both)));
}
