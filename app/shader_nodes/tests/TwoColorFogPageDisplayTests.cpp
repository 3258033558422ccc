// The two-colour fog page on an Xvfb screen: its picture shows the column of
// air turning from the top colour, blue, down to the bottom colour, warm
// grey, behind the page's edits. The screenshot is kept as
// build/screenshots/two-color-fog-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

namespace
{
struct FogPageReport
{
    RECT picture{}, window{};
};

bool ParseFogPageReport(const ReportLines& said, FogPageReport* r)
{
    said.rect("PICTURE", &r->picture);
    return said.rect("WINDOW", &r->window);
}

int Channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}
} // namespace

TEST(TwoColorFogPageDisplay, ThePictureShowsTheFogFromTheTopColourDownToTheBottomOne)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_TWO_COLOR_FOG_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    FogPageReport r;
    const bool ready = run.taken && ParseFogPageReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;
    const int width = r.picture.right - r.picture.left;
    const int height = r.picture.bottom - r.picture.top;
    ASSERT_GT(width, 100) << run.said;
    // The picture is drawn 234 x 244: its column of air runs from y 40 to 200
    // at x 106 to 150.
    const auto at = [&](int x, int y)
    { return run.screen.At(r.picture.left + x * width / 234, r.picture.top + y * height / 244); };
    const uint32_t high = at(128, 44), low = at(128, 196);
    EXPECT_GT(Channel(high, 0), Channel(high, 16)) << "the top colour, blue";
    EXPECT_GT(Channel(low, 16), Channel(low, 0)) << "the bottom colour, warm grey";
    EXPECT_TRUE(KeepScreenshot(dump, "two-color-fog-page.png", CropOf(r.window)));
}
