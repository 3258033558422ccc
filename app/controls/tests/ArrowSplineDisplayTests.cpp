// On an Xvfb screen: a top view shows the arrow at 315 degrees, up and to
// the right of its centre, while the azimuth field of a placing conditions
// page has the focus and shows 315; a spline editor shows its grid on the
// quarters and its four markers on the curve. The screenshots are kept as
// build/screenshots/arrow-edit.png and spline-editor.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
struct ArrowSplineReport
{
    RECT view{}, page{}, spline{};
    std::string field;
};

bool ParseArrowSplineReport(const ReportLines& said, ArrowSplineReport* r)
{
    said.text("FIELD", &r->field);
    return said.rect("VIEW", &r->view) && said.rect("PAGE", &r->page) &&
           said.rect("SPLINE", &r->spline);
}

/// The arrow's colour laid over the view: blue and green strong, red weak.
bool IsArrow(uint32_t c)
{
    return (c & 0xFF) >= 240 && ((c >> 8) & 0xFF) >= 180 && ((c >> 16) & 0xFF) < 120;
}

/// Steps along the ray from the point with a pixel of the arrow's colour
/// within one pixel,
/// between 15 and 60 pixels out, at `degrees` clockwise from up.
int ArrowPixelsAlong(const XwdImage& screen, long cx, long cy, double degrees)
{
    const double a = degrees * 3.14159265358979 / 180;
    int n = 0;
    for (int r = 15; r <= 60; ++r)
    {
        const int x = int(cx + std::lround(std::sin(a) * r));
        const int y = int(cy - std::lround(std::cos(a) * r));
        bool hit = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                hit = hit || IsArrow(screen.At(x + dx, y + dy));
        n += hit;
    }
    return n;
}
} // namespace

TEST(ArrowSplineDisplay, TheTopViewShowsTheArrowAndTheSplineEditorItsGridAndCurve)
{
    DisplayStage stage({.screen = "1280x1024x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_ARROW_SPLINE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    ArrowSplineReport r;
    const bool ready = run.taken && ParseArrowSplineReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    EXPECT_EQ(r.field, "315");
    // 315 degrees of azimuth point up and to the right in a top view.
    const long cx = (r.view.left + r.view.right) / 2, cy = (r.view.top + r.view.bottom) / 2;
    EXPECT_GE(ArrowPixelsAlong(screen, cx, cy, 45), 40);
    for (double other : {135.0, 225.0, 315.0})
        EXPECT_LE(ArrowPixelsAlong(screen, cx, cy, other), 2) << other;

    // The spline editor: grid lines on the quarters, background between,
    // the marker of the point (0.3, 0.7) in the curve's colour, which the
    // axis at x = 0 shows as well.
    const long sl = r.spline.left, st = r.spline.top;
    const long w = r.spline.right - sl, h = r.spline.bottom - st;
    const uint32_t grid = screen.At(int(sl + w / 4), int(st + 5));
    EXPECT_EQ(screen.At(int(sl + w / 2), int(st + 5)), grid);
    EXPECT_EQ(screen.At(int(sl + 3 * w / 4), int(st + 5)), grid);
    EXPECT_EQ(screen.At(int(sl + 7), int(st + h / 4)), grid);
    EXPECT_NE(screen.At(int(sl + w / 8), int(st + 5)), grid);
    const uint32_t curve = screen.At(int(sl), int(st + 5));
    EXPECT_NE(curve, grid);
    const long px = sl + long(0.3 * w), py = st + long(0.3 * h);
    EXPECT_EQ(screen.At(int(px - 3), int(py - 3)), curve);
    EXPECT_EQ(screen.At(int(px + 3), int(py + 1)), curve);

    const RECT arrowShot{r.view.left, r.view.top, r.page.right, r.page.bottom};
    EXPECT_TRUE(KeepScreenshot(dump, "arrow-edit.png", CropOf(arrowShot)));
    EXPECT_TRUE(KeepScreenshot(dump, "spline-editor.png", CropOf(r.spline)));
}
