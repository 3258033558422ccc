// The property editor on a meadow on an Xvfb screen: the tree shows the
// meadow's nine nodes and the blades page its picture and its six fields
// with the values of the grass. The screenshot is kept as
// build/screenshots/grass-blades-page.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct GrassPagesReport
{
    std::vector<std::string> nodes;
    std::map<unsigned, std::string> fields;
    RECT picture{}, window{};
};

bool ParseGrassPagesReport(const std::string& said, GrassPagesReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        int l, t, rr, b;
        unsigned id = 0;
        int used = 0;
        if (line.rfind("NODE ", 0) == 0)
            r->nodes.push_back(line.substr(5));
        else if (std::sscanf(line.c_str(), "FIELD %u %n", &id, &used) == 1)
            r->fields[id] = line.substr(size_t(used));
        else if (std::sscanf(line.c_str(), "PICTURE %d %d %d %d", &l, &t, &rr, &b) == 4)
            r->picture = RECT{l, t, rr, b};
        else if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &l, &t, &rr, &b) == 4)
        {
            r->window = RECT{l, t, rr, b};
            return true;
        }
    }
    return false;
}
} // namespace

TEST(GrassPagesDisplay, TheMeadowShowsItsNineNodesAndTheBladesPageItsPictureAndFields)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    ScriptedApp app(stage.x(), {MRV_GRASS_PAGES_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, stage.file("screen.xwd"), &screen);
    GrassPagesReport r;
    const bool ready = taken && ParseGrassPagesReport(app.said(), &r);
    const std::string said = app.said();
    ASSERT_EQ(app.close(), 0u);
    ASSERT_TRUE(ready) << said;
    EXPECT_EQ(r.nodes,
              (std::vector<std::string>{"Blades", "Clumps", "Patches", "Colors", "Grass Photometry",
                                        "Placing Conditions", "Distribution Conditions", "Shadow",
                                        "Blowing grass"}));
    // Average height, variance, lengths, angle and width as the grass holds them.
    const std::map<unsigned, double> expected = {
        {10025, 50.0}, {14127, 30.0}, {14122, 10.0}, {14118, 45.0}, {14123, 40.0}};
    ASSERT_EQ(r.fields.size(), 6u);
    for (const auto& [id, value] : expected)
        EXPECT_NEAR(std::stod(r.fields[id]), value, 1e-3) << id;
    // The blade of the picture is drawn in its green.
    int green = 0;
    for (int y = r.picture.top; y < r.picture.bottom; ++y)
        for (int x = r.picture.left; x < r.picture.right; ++x)
            green += (screen.At(x, y) & 0xFFFFFFu) == 0x3C8C28u;
    EXPECT_GT(green, 200) << "the blade";
    EXPECT_TRUE(
        KeepScreenshot(stage.file("screen.xwd"), "grass-blades-page.png", CropOf(r.window)));
}
