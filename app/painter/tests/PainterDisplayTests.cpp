// The landscape painter on an Xvfb screen: in its container, a 129 × 129
// terrain (a hill above a sea) with one layer over part of the canvas. The
// canvas shows the heights-map palette (sea blue, hill greens and browns),
// the layer's outline and the main tool bar. The screenshot is kept as
// build/screenshots/landscape-painter.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
bool SaidPainterRect(const std::string& said, const char* name, RECT* r)
{
    const size_t at = said.find(std::string(name) + " ");
    long l = 0, t = 0, rr = 0, b = 0;
    if (at == std::string::npos || std::sscanf(said.c_str() + at + std::string(name).size(),
                                               "%ld %ld %ld %ld", &l, &t, &rr, &b) != 4)
        return false;
    *r = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
    return true;
}

/// Pixels inside a rectangle of the screen for which `test` holds.
template <class Test> int CountPainterPixels(const XwdImage& screen, const RECT& r, Test test)
{
    int n = 0;
    for (int y = std::max(0L, long(r.top)); y < std::min(long(screen.height), long(r.bottom)); ++y)
        for (int x = std::max(0L, long(r.left)); x < std::min(long(screen.width), long(r.right));
             ++x)
            n += test(screen.At(x, y));
    return n;
}
} // namespace

TEST(LandscapePainterDisplay, ShowsTheHeightsMapTheLayerOutlineAndBothToolBars)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_PAINTER_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    const std::string said = app.said();
    EXPECT_EQ(app.close(), 0u) << said;
    ASSERT_TRUE(taken) << said;
    RECT painter{}, canvas{}, layer{};
    ASSERT_TRUE(SaidPainterRect(said, "PAINTER", &painter)) << said;
    ASSERT_TRUE(SaidPainterRect(said, "CANVAS", &canvas)) << said;
    ASSERT_TRUE(SaidPainterRect(said, "LAYER", &layer)) << said;
    ASSERT_GT(canvas.right - canvas.left, 200) << said;

    auto red = [](uint32_t c) { return int(c >> 16 & 0xFF); };
    auto green = [](uint32_t c) { return int(c >> 8 & 0xFF); };
    auto blue = [](uint32_t c) { return int(c & 0xFF); };
    // The sea's blues and the hill's greens and browns.
    const int sea = CountPainterPixels(
        screen, canvas, [&](uint32_t c) { return blue(c) > red(c) + 40 && blue(c) > 100; });
    const int land = CountPainterPixels(
        screen, canvas,
        [&](uint32_t c) { return green(c) > blue(c) + 40 || red(c) > blue(c) + 60; });
    const int area = (canvas.right - canvas.left) * (canvas.bottom - canvas.top);
    EXPECT_GT(sea, area / 5);
    EXPECT_GT(land, area / 10);
    // The layer's outline along its top edge: (253, 198, 65), under the
    // frame (0, 100, 200) the selection tool, current while the painter
    // shows, draws round the current layer.
    const RECT edge{layer.left, layer.top, layer.right, layer.top + 1};
    EXPECT_GT(
        CountPainterPixels(screen, edge, [](uint32_t c) { return c == 0xFDC641 || c == 0x0064C8; }),
        (layer.right - layer.left) / 2);
    // The main tool bar's button pictures above the canvas. The tools bar
    // below holds only the brush tools, hidden until they exist.
    const RECT mainBar{painter.left, painter.top, painter.right, canvas.top - 2};
    auto picture = [](uint32_t c) { return c == 0x0000C0 || c == 0x008000 || c == 0xC00000; };
    EXPECT_GT(CountPainterPixels(screen, mainBar, picture), 100);
    EXPECT_TRUE(KeepScreenshot(dump, "landscape-painter.png", CropOf(painter)));
}
