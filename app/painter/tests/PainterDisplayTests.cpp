// The landscape painter on an Xvfb screen: in its container, a 129 × 129
// terrain (a hill above a sea) with one layer over part of the canvas. The
// canvas shows the heights-map palette (sea blue, hill greens and browns),
// the layer's outline and both tool bars. The screenshot is kept as
// build/screenshots/landscape-painter.png. After a stroke of the circle
// brush across the layer the band it raised shows in the heights-map
// colours, with the layer's outline and the brush's outline at the last
// point (build/screenshots/painter-stroke.png). The effects dialog with
// Blur chosen previews the layer's stripes blurred into a run of greys
// (build/screenshots/painter-effects.png). The brush properties dialog
// shows its library of the fifteen built-in shapes and a picture from a
// "BrushLib" folder, each cell framed with its drawing, the first framed in
// green, and previews the brush's stamp
// (build/screenshots/painter-brush-dialog.png). Escape typed to each of the
// six floating dialogs, each given the keyboard by a click on its caption,
// hides it, and typed to the painter leaves the brush bar, with no new
// undo step.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// The largest difference of one channel between two pixels.
int PainterPixelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return most;
}
} // namespace

TEST(LandscapePainterDisplay, ShowsTheHeightsMapTheLayerOutlineAndBothToolBars)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_PAINTER_APP}, dump);
    ASSERT_TRUE(run.started);
    const std::string& said = run.said;
    const XwdImage& screen = run.screen;
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(run.taken) << said;
    RECT painter{}, canvas{}, layer{};
    ASSERT_TRUE(ParseSaidRect(said, "PAINTER", &painter)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "CANVAS", &canvas)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "LAYER", &layer)) << said;
    ASSERT_GT(canvas.right - canvas.left, 200) << said;

    auto red = [](uint32_t c) { return int(c >> 16 & 0xFF); };
    auto green = [](uint32_t c) { return int(c >> 8 & 0xFF); };
    auto blue = [](uint32_t c) { return int(c & 0xFF); };
    // The sea's blues and the hill's greens and browns.
    const int sea = CountPixelsWhere(
        screen, canvas, [&](uint32_t c) { return blue(c) > red(c) + 40 && blue(c) > 100; });
    const int land = CountPixelsWhere(screen, canvas,
                                      [&](uint32_t c)
                                      { return green(c) > blue(c) + 40 || red(c) > blue(c) + 60; });
    const int area = (canvas.right - canvas.left) * (canvas.bottom - canvas.top);
    EXPECT_GT(sea, area / 5);
    EXPECT_GT(land, area / 10);
    // The layer's outline along its top edge: (253, 198, 65), under the
    // frame (0, 100, 200) the selection tool, current while the painter
    // shows, draws round the current layer.
    const RECT edge{layer.left, layer.top, layer.right, layer.top + 1};
    EXPECT_GT(
        CountPixelsWhere(screen, edge, [](uint32_t c) { return c == 0xFDC641 || c == 0x0064C8; }),
        (layer.right - layer.left) / 2);
    // The main tool bar's button pictures above the canvas, and the tools
    // bar's (the brush and the height picker) below it.
    const RECT mainBar{painter.left, painter.top, painter.right, canvas.top - 2};
    const RECT toolsBar{painter.left, canvas.bottom + 1, painter.right, painter.bottom};
    auto picture = [](uint32_t c) { return c == 0x0000C0 || c == 0x008000 || c == 0xC00000; };
    EXPECT_GT(CountPixelsWhere(screen, mainBar, picture), 100);
    EXPECT_GT(CountPixelsWhere(screen, toolsBar, picture), 40);
    EXPECT_TRUE(KeepScreenshot(dump, "landscape-painter.png", CropOf(painter)));
}

TEST(LandscapePainterDisplay, AStrokeShowsItsRaisedBandTheLayerOutlineAndTheBrushOutline)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_PAINTER_APP, "stroke"}, dump);
    ASSERT_TRUE(run.started);
    const std::string& said = run.said;
    const XwdImage& screen = run.screen;
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(run.taken) << said;
    RECT painter{}, layer{}, stroke{};
    ASSERT_TRUE(ParseSaidRect(said, "PAINTER", &painter)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "LAYER", &layer)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "STROKE", &stroke)) << said;
    int brush = 0;
    const size_t at = said.find("BRUSH ");
    ASSERT_NE(at, std::string::npos) << said;
    brush = std::atoi(said.c_str() + at + 6);
    ASSERT_GT(brush, 8) << said;

    // The band: along the stroke's middle the colours differ from those a
    // brush's side above and below it, off the stroke.
    const int y = stroke.top, off = brush + 2;
    const int x0 = stroke.left + (stroke.right - stroke.left) / 5;
    const int x1 = stroke.right - (stroke.right - stroke.left) / 5;
    int raised = 0;
    for (int x = x0; x < x1; ++x)
    {
        const uint32_t band = screen.At(x, y), above = screen.At(x, y - off),
                       below = screen.At(x, y + off);
        raised += PainterPixelDistance(band, above) > 30 && PainterPixelDistance(band, below) > 30;
    }
    EXPECT_GT(raised, (x1 - x0) * 9 / 10) << said;
    // The current layer's outline along its top edge, in (253, 198, 65).
    const RECT edge{layer.left, layer.top, layer.right, layer.top + 1};
    EXPECT_GT(CountPixelsWhere(screen, edge, [](uint32_t c) { return c == 0xFDC641; }),
              (layer.right - layer.left) / 2);
    // The brush's outline in (10, 100, 150) round the last point, and
    // nowhere near the stroke's start.
    auto outline = [](uint32_t c) { return c == 0x0A6496; };
    const RECT end{stroke.right - brush, y - brush, stroke.right + brush, y + brush};
    const RECT start{stroke.left - brush, y - brush, stroke.left + brush, y + brush};
    EXPECT_GT(CountPixelsWhere(screen, end, outline), brush * 2);
    EXPECT_EQ(CountPixelsWhere(screen, start, outline), 0);
    EXPECT_TRUE(KeepScreenshot(dump, "painter-stroke.png", CropOf(painter)));
}

TEST(LandscapePainterDisplay, TheEffectsDialogPreviewsTheStripesBlurred)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_PAINTER_APP, "effects"}, dump);
    ASSERT_TRUE(run.started);
    const std::string& said = run.said;
    const XwdImage& screen = run.screen;
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(run.taken) << said;
    RECT dialog{}, preview{};
    ASSERT_TRUE(ParseSaidRect(said, "EFFECTS", &dialog)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "PREVIEW", &preview)) << said;
    ASSERT_GT(preview.right - preview.left, 60) << said;
    // Framed in black; inside, stripes of two greys blurred into many
    // along the middle row.
    const RECT top{preview.left, preview.top, preview.right, preview.top + 1};
    EXPECT_EQ(CountPixelsWhere(screen, top, [](uint32_t c) { return c == 0; }),
              preview.right - preview.left);
    std::vector<uint32_t> greys;
    const int y = (preview.top + preview.bottom) / 2;
    for (int x = preview.left + 2; x < preview.right - 2; ++x)
    {
        const uint32_t c = screen.At(x, y);
        EXPECT_LE(PainterPixelDistance(c, (c & 0xFF) * 0x010101), 1) << "grey at " << x;
        if (std::find(greys.begin(), greys.end(), c) == greys.end())
            greys.push_back(c);
    }
    // Two greys stretched would give a few more at the edges, not a ramp.
    EXPECT_GT(greys.size(), 16u) << said;
    EXPECT_TRUE(KeepScreenshot(dump, "painter-effects.png", CropOf(dialog)));
}

TEST(LandscapePainterDisplay, TheBrushDialogShowsTheLibraryAndPreviewsTheStamp)
{
    DisplayStage stage(DisplayNeeds{.tools = {"xwd", "convert"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    // A picture ImageMagick writes, white in its left half and black in
    // its right, the one brush of the folder.
    const std::string folder = stage.file("BrushLib");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_TRUE(RunCommand("convert -size 32x32 xc:black -fill white -draw " +
                           QuoteArgument("rectangle 0,0 15,31") +
                           " -type TrueColor BMP3:" + QuoteArgument(folder + "/halves.bmp")));
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_PAINTER_APP, "brush", folder}, dump);
    ASSERT_TRUE(run.started);
    const std::string& said = run.said;
    const XwdImage& screen = run.screen;
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(run.taken) << said;
    RECT dialog{}, view{};
    ASSERT_TRUE(ParseSaidRect(said, "BRUSHDIALOG", &dialog)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "BRUSHVIEW", &view)) << said;
    // Without its size text the whole view is the stamp's, on named
    // colour 1 (black): full effect (black) in the middle, a soft edge of
    // greys, then no effect (white) up to the stamp's square.
    const int cx = (view.left + view.right) / 2, cy = (view.top + view.bottom) / 2;
    EXPECT_EQ(screen.At(cx, cy), 0u) << said;
    EXPECT_EQ(screen.At(view.left + 3, view.top + 3), 0u) << said;
    int soft = 0, none = 0;
    for (int x = cx; x < view.right - 2; ++x)
    {
        const uint32_t c = screen.At(x, cy);
        soft += c != 0 && c != 0xFFFFFF && PainterPixelDistance(c, (c & 0xFF) * 0x010101) <= 1;
        none += c == 0xFFFFFF;
    }
    EXPECT_GT(soft, 5) << said;
    EXPECT_GT(none, 2) << said;

    RECT library{};
    ASSERT_TRUE(ParseSaidRect(said, "LIBRARY", &library)) << said;
    int columns = 0, cell = 0, shapes = 0, selected = -1;
    ASSERT_EQ(std::sscanf(said.c_str() + said.find("LIBRARY "),
                          "LIBRARY %*d %*d %*d %*d %d %d %d %d", &columns, &cell, &shapes,
                          &selected),
              4)
        << said;
    ASSERT_EQ(shapes, 16) << "the built-in shapes and the folder's picture";
    ASSERT_EQ(selected, 0);
    ASSERT_GE(columns, 4) << said;
    const int rows = (shapes + columns - 1) / columns;
    ASSERT_LE(rows * cell + 2, library.bottom - library.top) << "every row in sight: " << said;
    // The grid is drawn one pixel in from the library's frame.
    const long gridX = library.left + 1, gridY = library.top + 1;
    auto dark = [](uint32_t c)
    { return (c >> 16 & 0xFF) < 64 && (c >> 8 & 0xFF) < 64 && (c & 0xFF) < 64; };
    auto light = [](uint32_t c)
    { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200; };
    for (int i = 0; i < shapes; ++i)
    {
        SCOPED_TRACE("cell " + std::to_string(i));
        const long left = gridX + i % columns * cell, top = gridY + i / columns * cell;
        // Its black outline (under the green frame beside the first) and
        // its size written under the drawing.
        const uint32_t edge = screen.At(int(left), int(top + cell / 2));
        EXPECT_TRUE(dark(edge) || (i < 2 && edge == 0x00FF00)) << edge;
        const RECT label{LONG(left + 2), LONG(top + cell - 9), LONG(left + cell - 2),
                         LONG(top + cell)};
        EXPECT_GT(CountPixelsWhere(screen, label, dark), 4);
        // The built-in shapes come in fives, sized 5, 5, 10, 25 and 35 or
        // 50: all but those of 5 show at a glance.
        const RECT drawing{LONG(left + 5), LONG(top + 1), LONG(left + cell - 5),
                           LONG(top + cell - 10)};
        if (i + 1 < shapes)
        {
            EXPECT_TRUE(i % 5 < 2 || CountPixelsWhere(screen, drawing, dark) > 2);
            continue;
        }
        // The picture: light in its left half, dark in its right.
        const long middle = (drawing.left + drawing.right) / 2;
        const RECT leftHalf{drawing.left + 1, drawing.top + 2, LONG(middle - 2),
                            drawing.bottom - 2};
        const RECT rightHalf{LONG(middle + 2), drawing.top + 2, drawing.right - 1,
                             drawing.bottom - 2};
        const int halfArea = (leftHalf.right - leftHalf.left) * (leftHalf.bottom - leftHalf.top);
        EXPECT_GT(CountPixelsWhere(screen, leftHalf, light), halfArea * 9 / 10);
        EXPECT_GT(CountPixelsWhere(screen, rightHalf, dark), halfArea * 9 / 10);
    }
    // The first cell framed in green; the last row's room after the last
    // shape in the painter's background.
    const RECT first{LONG(gridX), LONG(gridY), LONG(gridX + cell + 3), LONG(gridY + cell + 3)};
    EXPECT_GT(CountPixelsWhere(screen, first, [](uint32_t c) { return c == 0x00FF00; }), 3 * cell);
    const RECT room{LONG(gridX + shapes % columns * cell + 2), LONG(gridY + (rows - 1) * cell + 2),
                    LONG(gridX + columns * cell), LONG(gridY + rows * cell)};
    if (shapes % columns)
    {
        EXPECT_EQ(CountPixelsWhere(screen, room, [](uint32_t c) { return c != 0x242424; }), 0);
    }
    EXPECT_TRUE(KeepScreenshot(dump, "painter-brush-dialog.png", CropOf(dialog)));
}

TEST(LandscapePainterDisplay, EscapeHidesEachFloatingDialogAndLeavesTheBrushBar)
{
    DisplayStage stage(DisplayNeeds{.tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_PAINTER_APP, "escape"}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage before;
    ASSERT_TRUE(TakeWhenShown(app, stage, dump, &before)) << app.said();
    const std::string said = app.said();
    std::vector<std::string> dialogs;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("DIALOG ", 0) == 0)
            dialogs.push_back(line.substr(7));
    ASSERT_EQ(dialogs.size(), 6u) << said;
    RECT bar{};
    ASSERT_TRUE(ParseSaidRect(said, "BAR", &bar)) << said;
    const std::string first = app.ask("shown", "VISIBLE ");
    const std::string steps = first.substr(first.find(" steps "));
    ASSERT_EQ(first, "VISIBLE 1 1 1 1 1 1 bar 1" + steps);
    for (const std::string& dialog : dialogs)
    {
        SCOPED_TRACE(dialog);
        unsigned id = 0;
        long l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(std::sscanf(dialog.c_str(), "%u %ld %ld %ld %ld", &id, &l, &t, &r, &b), 5);
        const RECT shown{LONG(l), LONG(t), LONG(r), LONG(b)};
        // The caption's middle: no control lies there.
        const POINT caption{LONG((l + r) / 2), LONG(t + 8)};
        ASSERT_TRUE(Click(stage.x(), caption));
        ASSERT_TRUE(PressKeys(stage.x(), {"Escape"}));
        XwdImage now;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                const PixelMatch m = TakeXScreen(stage.x(), dump, &now)
                                         ? CompareScreens(now, before, {shown})
                                         : PixelMatch();
                return m.total > 0 && m.total - m.same > m.total / 2;
            }))
            << "still shown";
    }
    // The keyboard is the painter's again: Escape leaves its bar.
    ASSERT_TRUE(PressKeys(stage.x(), {"Escape"}));
    EXPECT_EQ(app.ask("shown", "VISIBLE "), "VISIBLE 0 0 0 0 0 0 bar 1" + steps);
    XwdImage after;
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &after));
    const PixelMatch kept = CompareScreens(after, before, {bar});
    EXPECT_GT(kept.total, 0);
    EXPECT_EQ(kept.same, kept.total) << "the brush bar changed";
    EXPECT_EQ(app.close(), 0u) << app.said();
}
