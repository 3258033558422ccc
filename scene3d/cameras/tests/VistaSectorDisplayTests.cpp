// The view port a vista point opens for its active sector, on an Xvfb
// screen: the X screen shows the view as the program composed it, the red
// box straight ahead is drawn about the view's centre, the blue box 15
// degrees to the left in the column that angle gives at the sector's
// window, and the green box behind the point not at all. The view is kept
// as build/screenshots/vista-sector.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>

using namespace mrvtest;

namespace
{
// Where a colour's pixels lie in a rectangle of a screen.
struct VistaColourSpread
{
    long count = 0;
    double mean_x = 0, mean_y = 0;
};

// Pixels of one clear primary: the channel is high and the other two low.
VistaColourSpread VistaSpreadOf(const XwdImage& screen, const RECT& view, int channel)
{
    VistaColourSpread s;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x)
        {
            const uint32_t c = screen.At(x, y);
            const int v[3] = {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
            if (v[channel] < 150 || v[(channel + 1) % 3] > 90 || v[(channel + 2) % 3] > 90)
                continue;
            ++s.count;
            s.mean_x += x - view.left;
            s.mean_y += y - view.top;
        }
    if (s.count)
    {
        s.mean_x /= double(s.count);
        s.mean_y /= double(s.count);
    }
    return s;
}
} // namespace

TEST(VistaSectorDisplay, TheActiveSectorsViewShowsWhatLiesInItsAngle)
{
    DisplayStage stage({.prefix = "mrv_vista_sector_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string capture = stage.file("screen.bgra"), dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_SCENE3D_VISTA_APP}, stage.env());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("READY\n")) << app.said();
    const std::string shot = app.ask("shot " + capture, "SHOT ");
    long l = 0, t = 0, r = 0, b = 0;
    const bool shown = std::sscanf(shot.c_str(), "SHOT %ld %ld %ld %ld", &l, &t, &r, &b) == 4 &&
                       shot.find("NOFILE") == std::string::npos;
    XwdImage ours, screen;
    ASSERT_TRUE(shown) << app.said();
    ASSERT_TRUE(ReadComposedScreen(capture, &ours));
    const RECT view{LONG(l), LONG(t), LONG(r), LONG(b)};
    bool taken = false;
    const PixelMatch match = TakeXScreenShowing(stage.x(), dump, ours, {view}, &screen, &taken);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(taken);
    ASSERT_GT(match.total, 10000) << shot;
    EXPECT_EQ(match.same, match.total)
        << "differing in " << match.differing.left << " " << match.differing.top << " "
        << match.differing.right << " " << match.differing.bottom;

    // Looking along +x with z up, +y is on the left; the sector's window
    // spans tan(pi/8) on either side of its centre, at any focal distance.
    const double w = double(r - l), h = double(b - t);
    auto column = [&](double degrees)
    {
        const double a = degrees * std::numbers::pi / 180;
        return w / 2 * (1 - std::tan(a) / std::tan(std::numbers::pi / 8));
    };
    const VistaColourSpread red = VistaSpreadOf(ours, view, 0),
                            green = VistaSpreadOf(ours, view, 1),
                            blue = VistaSpreadOf(ours, view, 2);
    EXPECT_GT(red.count, 40);
    EXPECT_NEAR(red.mean_x, column(0), 4);
    EXPECT_NEAR(red.mean_y, h / 2, 4);
    EXPECT_GT(blue.count, 40);
    EXPECT_NEAR(blue.mean_x, column(15), 0.05 * w);
    EXPECT_NEAR(blue.mean_y, h / 2, 4);
    EXPECT_EQ(green.count, 0);
    EXPECT_TRUE(KeepScreenshot(dump, "vista-sector.png", CropOf(view)));
}
