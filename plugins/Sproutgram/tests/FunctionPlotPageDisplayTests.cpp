// The "Function Plot" page on an Xvfb screen with a stroke drawn on its plot
// by mouse messages: every column of the plot shows the curve on the
// straight line between the stroke's points, and nowhere else, so the
// skipped grid points were filled and the click that ended the stroke
// changed nothing. The screenshot is kept as
// build/screenshots/sproutgram-function-plot.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// A drawn value lands on a grid point up to this many columns beside the
/// pointer (the grid's spacing, with rounding), so the curve may stand that
/// far aside along a slope.
constexpr double kPlotDisplayColumnSlack = 3.0;
/// And up to this many rows above or below the line, the pen's own rounding.
constexpr double kPlotDisplayRowSlack = 2.0;
/// Around each point of the stroke the curve passes this close.
constexpr int kPlotDisplayPointSlack = 3;

struct PlotDisplayPoint
{
    double x = 0, y = 0;
};

std::vector<PlotDisplayPoint> ParsePlotStroke(const ReportLines& said)
{
    std::vector<PlotDisplayPoint> stroke;
    for (const std::string& point : said.texts("STROKE"))
    {
        long x = 0, y = 0;
        if (std::sscanf(point.c_str(), "%ld %ld", &x, &y) == 2)
            stroke.push_back({double(x), double(y)});
    }
    return stroke;
}

/// The stroke's row at column x, on the straight line between its points.
double PlotStrokeRowAt(const std::vector<PlotDisplayPoint>& stroke, double x)
{
    for (size_t i = 1; i < stroke.size(); ++i)
        if (x <= stroke[i].x)
        {
            const PlotDisplayPoint &a = stroke[i - 1], &b = stroke[i];
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }
    return stroke.back().y;
}
} // namespace

TEST(FunctionPlotPageDisplay, TheCurveDrawnByTheMouseRunsThroughTheStrokeOnTheScreen)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_FUNCTION_PLOT_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    const std::string& said = run.said;
    RECT plot{}, window{};
    unsigned curve = 0, grid = 0, ground = 0;
    const bool ready = run.taken && run.report.rect("PLOT", &plot) &&
                       run.report.rect("WINDOW", &window) && run.report.colour("CURVE", &curve) &&
                       run.report.colour("GRID", &grid) && run.report.colour("GROUND", &ground);
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(ready) << said;
    const std::vector<PlotDisplayPoint> stroke = ParsePlotStroke(run.report);
    ASSERT_GE(stroke.size(), 3u) << said;
    ASSERT_GT(plot.right - plot.left, 50);
    ASSERT_GT(plot.bottom - plot.top, 50);
    ASSERT_NE(curve, grid);
    ASSERT_NE(curve, ground);

    auto isCurve = [&](int x, int y)
    { return (screen.At(plot.left + x, plot.top + y) & 0xFFFFFFu) == curve; };
    const int height = int(plot.bottom - plot.top);
    // Around each point of the stroke.
    for (const PlotDisplayPoint& p : stroke)
    {
        bool near = false;
        for (int dy = -kPlotDisplayPointSlack; dy <= kPlotDisplayPointSlack; ++dy)
            for (int dx = -kPlotDisplayPointSlack; dx <= kPlotDisplayPointSlack; ++dx)
                near = near || isCurve(int(p.x) + dx, int(p.y) + dy);
        EXPECT_TRUE(near) << "no curve at " << p.x << ", " << p.y;
    }
    // In every column, about the line between them and nowhere else.
    double steepest = 0;
    for (size_t i = 1; i < stroke.size(); ++i)
        steepest = std::max(steepest, std::abs(stroke[i].y - stroke[i - 1].y) /
                                          std::max(1.0, stroke[i].x - stroke[i - 1].x));
    const double slack = kPlotDisplayRowSlack + steepest * kPlotDisplayColumnSlack;
    int empty = 0, astray = 0;
    std::string firstWrong;
    for (int x = int(stroke.front().x); x <= int(stroke.back().x); ++x)
    {
        const double row = PlotStrokeRowAt(stroke, double(x));
        int shown = 0, off = 0;
        for (int y = 0; y < height; ++y)
            if (isCurve(x, y))
            {
                ++shown;
                off += std::abs(double(y) - row) > slack;
            }
        empty += shown == 0;
        astray += off > 0;
        if ((shown == 0 || off > 0) && firstWrong.empty())
            firstWrong =
                "column " + std::to_string(x) + " (line at row " + std::to_string(int(row)) + ")";
    }
    EXPECT_EQ(empty, 0) << "columns without the curve, first " << firstWrong;
    EXPECT_EQ(astray, 0) << "columns with the curve off the line, first " << firstWrong;
    EXPECT_TRUE(KeepScreenshot(dump, "sproutgram-function-plot.png", CropOf(window)));
}
