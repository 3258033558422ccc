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

/// One run of the display program: the screen, its report and the points
/// it named, on the screen.
struct Shown
{
    DisplayStage stage{DisplayNeeds{.screen = "1024x768x24"}};
    std::string dump = stage.file("screen.xwd");
    XwdImage screen;
    std::string said;
    ReportLines report{"", "REPORT"};
    std::map<std::string, std::pair<int, int>> points;

    /// False, with the reason in `said`, when the program did not show.
    bool run(std::vector<std::string> program)
    {
        ScriptedApp app(stage.x(), program, stage.env());
        if (!app.started())
            return false;
        RECT view{};
        const bool taken = TakeWhenShown(app, stage, dump, &screen, &view);
        const DWORD code = app.close();
        said = app.said();
        if (!taken || code != 0)
            return false;
        report = ReportLines(said, "REPORT");
        for (const std::string& line : report.texts("POINT"))
        {
            char name[32] = {0};
            int px = 0, py = 0;
            if (std::sscanf(line.c_str(), "%31s %d %d", name, &px, &py) == 3)
                points[name] = {int(view.left) + px, int(view.top) + py};
        }
        return true;
    }
    bool named(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
            if (!points.count(name))
                return false;
        return true;
    }
    /// Whether the colour, ORed onto the background at "empty", lies
    /// within a pixel of the named point.
    bool on(const char* name, uint32_t colour) const
    {
        const auto [ex, ey] = points.at("empty");
        const uint32_t background = screen.At(ex, ey) & 0xFFFFFFu;
        const auto [x, y] = points.at(name);
        return Near(screen, x, y, colour | background);
    }
};
} // namespace

TEST(CellSelectionDisplay, SelectedCellsShowInRedAndTheOtherStartsInThePlantsColour)
{
    Shown shown;
    if (!shown.stage.skip.empty())
        MRV_SKIP_UNLESS_CI(shown.stage.skip);
    ASSERT_TRUE(shown.run({MRV_CELL_SELECTION_APP})) << shown.said;
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(shown.report.scan("COLOUR %d %d %d", &r, &g, &b)) << shown.said;
    const uint32_t plantColour = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    const uint32_t red = 0xFF0000u;
    ASSERT_NE(plantColour, red);
    ASSERT_TRUE(shown.named({"S0", "S1", "S3", "B1", "B1-middle", "empty"})) << shown.said;
    const auto [ex, ey] = shown.points.at("empty");
    const uint32_t background = shown.screen.At(ex, ey) & 0xFFFFFFu;
    ASSERT_NE(background | red, background);
    for (const char* name : {"S0", "S1", "S3"})
    {
        EXPECT_TRUE(shown.on(name, plantColour)) << name;
        EXPECT_FALSE(shown.on(name, red)) << name;
    }
    EXPECT_TRUE(shown.on("B1", red));
    EXPECT_TRUE(shown.on("B1-middle", red));
    EXPECT_TRUE(KeepScreenshot(shown.dump, "cellsmith-selection.png", "640x480+0+0"));
}

TEST(CellSelectionDisplay, ATrunkBeingDrawnAndTheMaterialChoiceShow)
{
    Shown shown;
    if (!shown.stage.skip.empty())
        MRV_SKIP_UNLESS_CI(shown.stage.skip);
    ASSERT_TRUE(shown.run({MRV_CELL_SELECTION_APP, "creator"})) << shown.said;
    ASSERT_TRUE(shown.named({"first", "second", "mouse", "empty"})) << shown.said;
    EXPECT_TRUE(shown.on("first", 0xFFFFFFu));
    EXPECT_TRUE(shown.on("second", 0xFFFFFFu));
    EXPECT_TRUE(shown.on("mouse", 0x808080u));
    EXPECT_FALSE(shown.on("mouse", 0xFFFFFFu));
    EXPECT_EQ(shown.report.texts("ITEM"),
              (std::vector<std::string>{"Bark", "Moss", "Fir Needles"}));
    RECT dialog{};
    ASSERT_TRUE(shown.report.rect("DIALOG", &dialog)) << shown.said;
    EXPECT_TRUE(KeepScreenshot(shown.dump, "cellsmith-creator.png", "640x480+0+0"));
    EXPECT_TRUE(KeepScreenshot(shown.dump, "cellsmith-material.png", CropOf(dialog)));
}
