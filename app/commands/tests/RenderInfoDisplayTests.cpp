// The rendering-information window on an Xvfb screen, fed as a rendering
// of four frames feeds it: one frame done fills a quarter of the frames'
// bar, a task reported at 40 % by a rendering thread fills 40 % of the
// task's bar and shows its text. The screenshot is kept as
// build/screenshots/render-info.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
RECT ParseBar(const std::string& line)
{
    long l = 0, t = 0, r = 0, b = 0;
    if (std::sscanf(line.c_str(), "BAR %ld %ld %ld %ld", &l, &t, &r, &b) != 4)
        return RECT{};
    return RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
}

/// The filled part of a bar: its fill colour along its middle row, inside
/// its one-pixel frame.
double Filled(const XwdImage& screen, const RECT& bar)
{
    constexpr uint32_t kFill = 0x000080;
    const int y = int(bar.top + bar.bottom) / 2;
    const int inside = int(bar.right - bar.left) - 2;
    int filled = 0;
    for (int x = bar.left + 1; x < bar.right - 1; ++x)
        filled += screen.At(x, y) == kFill;
    return inside > 0 ? double(filled) / inside : 0;
}
} // namespace

TEST(RenderInfoDisplay, ShowsTheFramesDoneAndTheTaskWithItsProgress)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const XServer& x = stage.x();
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(x, {MRV_RENDER_INFO_APP}, stage.env());
    ASSERT_TRUE(app.started());
    const RECT task = ParseBar(app.waitForLine("BAR"));
    const RECT frames = ParseBar(app.waitForLine("BAR"));
    const std::string text = app.waitForLine("TEXT");
    RECT view{};
    const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
    XwdImage screen;
    const bool taken = ready && TakeXScreen(x, dump, &screen);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();
    ASSERT_TRUE(taken);
    EXPECT_EQ(text, "TEXT Rendering Ground");
    // 40 of the task's 99 steps; one of four frames.
    EXPECT_NEAR(Filled(screen, task), 40.0 / 99.0, 0.02);
    EXPECT_NEAR(Filled(screen, frames), 1.0 / 4.0, 0.02);
    char crop[64];
    std::snprintf(crop, sizeof crop, "%ldx%ld+%ld+%ld", long(view.right - view.left),
                  long(view.bottom - view.top), long(view.left), long(view.top));
    EXPECT_TRUE(KeepScreenshot(dump, "render-info.png", crop));
}
