// On an Xvfb screen: a top view port with the test plant in the cell
// selection context after a band selected part of its side branch. The
// unselected starts show in the plant's colour, the selected cell as a red
// point and segment; the tools' layer is ORed onto the view's picture. The
// screen is kept as build/screenshots/cellsmith-selection.png. Then a new
// trunk being drawn beside the plant, white, with the grey line to the
// mouse, and the material choice listing the plant's materials, kept as
// cellsmith-creator.png and cellsmith-material.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace mrvtest;

namespace
{
/// Whether a pixel of that colour lies within a pixel of the point.
bool Near(const XwdImage& screen, int x, int y, uint32_t colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < screen.width && y + dy < screen.height &&
                (screen.At(x + dx, y + dy) & 0xFFFFFFu) == colour)
                return true;
    return false;
}
} // namespace

TEST(CellSelectionDisplay, SelectedCellsShowInRedAndTheOtherStartsInThePlantsColour)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_CELL_SELECTION_APP}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen, &view);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(taken) << app.said();
    const std::string said = app.said();
    const ReportLines report(said, "REPORT");
    std::map<std::string, std::pair<int, int>> points;
    for (const std::string& line : report.texts("POINT"))
    {
        char name[32] = {0};
        int px = 0, py = 0;
        if (std::sscanf(line.c_str(), "%31s %d %d", name, &px, &py) == 3)
            points[name] = {px, py};
    }
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(report.scan("COLOUR %d %d %d", &r, &g, &b)) << said;
    const uint32_t plantColour = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    const uint32_t red = 0xFF0000u;
    ASSERT_NE(plantColour, red);
    for (const char* name : {"S0", "S1", "S3", "B1", "B1-middle", "empty"})
        ASSERT_TRUE(points.count(name)) << name << "\n" << said;
    auto pixel = [&](const char* name)
    {
        const auto& p = points.at(name);
        return std::pair<int, int>(int(view.left) + p.first, int(view.top) + p.second);
    };
    const auto [ex, ey] = pixel("empty");
    const uint32_t background = screen.At(ex, ey) & 0xFFFFFFu;
    ASSERT_NE(background | red, background);
    auto on = [&](const char* name, uint32_t colour)
    {
        const auto [px, py] = pixel(name);
        return Near(screen, px, py, colour | background);
    };
    for (const char* name : {"S0", "S1", "S3"})
    {
        EXPECT_TRUE(on(name, plantColour)) << name;
        EXPECT_FALSE(on(name, red)) << name;
    }
    EXPECT_TRUE(on("B1", red));
    EXPECT_TRUE(on("B1-middle", red));
    EXPECT_TRUE(KeepScreenshot(dump, "cellsmith-selection.png", "640x480+0+0"));
}

TEST(CellSelectionDisplay, ATrunkBeingDrawnAndTheMaterialChoiceShow)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_CELL_SELECTION_APP, "creator"}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen, &view);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(taken) << app.said();
    const std::string said = app.said();
    const ReportLines report(said, "REPORT");
    std::map<std::string, std::pair<int, int>> points;
    for (const std::string& line : report.texts("POINT"))
    {
        char name[32] = {0};
        int px = 0, py = 0;
        if (std::sscanf(line.c_str(), "%31s %d %d", name, &px, &py) == 3)
            points[name] = {int(view.left) + px, int(view.top) + py};
    }
    for (const char* name : {"first", "second", "mouse", "empty"})
        ASSERT_TRUE(points.count(name)) << name << "\n" << said;
    const uint32_t background =
        screen.At(points["empty"].first, points["empty"].second) & 0xFFFFFFu;
    auto on = [&](const char* name, uint32_t colour)
    { return Near(screen, points[name].first, points[name].second, colour | background); };
    EXPECT_TRUE(on("first", 0xFFFFFFu));
    EXPECT_TRUE(on("second", 0xFFFFFFu));
    EXPECT_TRUE(on("mouse", 0x808080u));
    EXPECT_FALSE(on("mouse", 0xFFFFFFu));

    EXPECT_EQ(report.texts("ITEM"), (std::vector<std::string>{"Bark", "Moss", "Fir Needles"}));
    RECT dialog{};
    ASSERT_TRUE(report.rect("DIALOG", &dialog)) << said;
    EXPECT_TRUE(KeepScreenshot(dump, "cellsmith-creator.png", "640x480+0+0"));
    EXPECT_TRUE(KeepScreenshot(dump, "cellsmith-material.png", CropOf(dialog)));
}
