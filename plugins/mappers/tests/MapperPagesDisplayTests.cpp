// The mappers' dialog and pages and the displacement shader's page on an
// Xvfb screen, each in a program of its own: what each control shows and
// whether it is enabled, the window drawn (its face with text on it), and
// the screenshots build/screenshots/mappers-parametric-dialog.png,
// mappers-uv-page.png and extrude-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

using namespace mrvtest;

namespace
{
struct ShownControl
{
    bool checked = false, enabled = false;
    std::string text;
};

std::map<int, ShownControl> ShownControls(const std::string& said)
{
    std::map<int, ShownControl> controls;
    std::istringstream lines(said);
    std::string line;
    while (std::getline(lines, line))
    {
        int id = 0, checked = 0, enabled = 0, used = 0;
        if (std::sscanf(line.c_str(), "STATE %d %d %d %n", &id, &checked, &enabled, &used) >= 3)
            controls[id] = {checked != 0, enabled != 0, used ? line.substr(size_t(used)) : ""};
    }
    return controls;
}

/// Shows the window the program names, checks it is drawn, keeps its
/// screenshot and gives what its controls showed.
std::map<int, ShownControl> ShowMapperWindow(const char* which, const char* screenshot)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        return {};
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_MAPPER_PAGES_APP, which}, stage.env());
    EXPECT_TRUE(app.started());
    XwdImage screen;
    RECT view{};
    const bool taken = TakeWhenShown(app, stage, dump, &screen, &view);
    EXPECT_EQ(app.close(), 0u) << app.said();
    EXPECT_TRUE(taken) << app.said();
    if (!taken)
        return {};
    // The dialog's face covers most of the window, with dark text on it.
    const uint32_t c = uint32_t(GetSysColor(COLOR_BTNFACE));
    const uint32_t face = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    long faced = 0, dark = 0, area = 0;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x, ++area)
        {
            const uint32_t p = screen.At(x, y);
            faced += p == face;
            dark += ((p >> 16) & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 && (p & 0xFF) < 64;
        }
    EXPECT_GT(faced, area / 2) << which;
    EXPECT_GT(dark, area / 200) << which;
    // A program that shows a whole window says so.
    RECT window = view;
    ParseSaidRect(app.said(), "WINDOW", &window);
    EXPECT_TRUE(KeepScreenshot(dump, screenshot, CropOf(window)));
    return ShownControls(app.said());
}
} // namespace

TEST(MapperPagesDisplay, TheParametricDialogStartsPlanarAlongZ)
{
    if (!DisplayStage({.screen = "1024x768x24"}).skip.empty())
        MRV_SKIP_UNLESS_CI("no display stage");
    std::map<int, ShownControl> shown =
        ShowMapperWindow("parametric", "mappers-parametric-dialog.png");
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[1040].checked);
    EXPECT_FALSE(shown[1041].checked);
    EXPECT_FALSE(shown[1042].checked);
    const char* const texts[] = {"0", "0", "1", "0", "0", "0"};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(std::atof(shown[1034 + i].text.c_str()), std::atof(texts[i])) << 1034 + i;
    EXPECT_FALSE(shown[1044].checked);
}

TEST(MapperPagesDisplay, TheUVPageOnItsOwnCoordinatesDisablesTheProjection)
{
    if (!DisplayStage({.screen = "1024x768x24"}).skip.empty())
        MRV_SKIP_UNLESS_CI("no display stage");
    std::map<int, ShownControl> shown = ShowMapperWindow("uv", "mappers-uv-page.png");
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[1023].checked);
    EXPECT_TRUE(shown[1023].enabled);
    for (int id : {1019, 1033, 1020, 1021, 1024, 1025, 1032})
        EXPECT_FALSE(shown[id].enabled) << id;
    for (int id = 1026; id <= 1031; ++id)
        EXPECT_FALSE(shown[id].enabled) << id;
}

TEST(MapperPagesDisplay, TheDisplacementNodeShowsTheAmplitudeUnderTheTexturePages)
{
    if (!DisplayStage({.screen = "1024x768x24"}).skip.empty())
        MRV_SKIP_UNLESS_CI("no display stage");
    std::map<int, ShownControl> shown = ShowMapperWindow("extrude", "extrude-page.png");
    ASSERT_FALSE(shown.empty());
    EXPECT_DOUBLE_EQ(std::atof(shown[1000].text.c_str()), 0.04);
    EXPECT_DOUBLE_EQ(std::atof(shown[1001].text.c_str()), 0);
    EXPECT_TRUE(shown[1002].checked);
    EXPECT_FALSE(shown[1003].checked);
}
