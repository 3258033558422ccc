// The wind in trees on an Xvfb screen: the page with its two sliders and
// the direction's arrow edit beside the preview window, where a copy of a
// plant sways in the wind. The screenshot is kept as
// build/screenshots/wind-in-trees.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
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

bool ParseWindPagesReport(const ReportLines& said, WindPagesReport* r)
{
    for (const std::string& slider : said.texts("SLIDER"))
    {
        unsigned id = 0;
        long position = 0;
        if (std::sscanf(slider.c_str(), "%u %ld", &id, &position) == 2)
            r->sliders[id] = position;
    }
    said.text("AZIMUTH", &r->azimuth);
    said.rect("PREVIEW", &r->preview);
    return said.rect("WINDOW", &r->window);
}
} // namespace

TEST(WindPagesDisplay, TheWindPageStandsBesideAPlantSwayingInThePreview)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const ShownRun run = ShowAndClose(stage, {MRV_WIND_PAGES_APP}, stage.file("screen.xwd"));
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    WindPagesReport r;
    const bool ready = run.taken && ParseWindPagesReport(run.report, &r);
    const std::string said = run.said;
    ASSERT_EQ(run.exitCode, 0u);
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
