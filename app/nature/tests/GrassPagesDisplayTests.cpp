// The property editor on a meadow on an Xvfb screen: the tree shows the
// meadow's nine nodes and the blades page its picture and its six fields
// with the values of the grass. The screenshot is kept as
// build/screenshots/grass-blades-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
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

bool ParseGrassPagesReport(const ReportLines& said, GrassPagesReport* r)
{
    r->nodes = said.texts("NODE");
    for (const std::string& field : said.texts("FIELD"))
    {
        unsigned id = 0;
        int used = 0;
        if (std::sscanf(field.c_str(), "%u %n", &id, &used) == 1)
            r->fields[id] = field.substr(size_t(used));
    }
    said.rect("PICTURE", &r->picture);
    return said.rect("WINDOW", &r->window);
}
} // namespace

TEST(GrassPagesDisplay, TheMeadowShowsItsNineNodesAndTheBladesPageItsPictureAndFields)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const ShownRun run = ShowAndClose(stage, {MRV_GRASS_PAGES_APP}, stage.file("screen.xwd"));
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    GrassPagesReport r;
    const bool ready = run.taken && ParseGrassPagesReport(run.report, &r);
    const std::string said = run.said;
    ASSERT_EQ(run.exitCode, 0u);
    ASSERT_TRUE(ready) << said;
    EXPECT_EQ(r.nodes,
              (std::vector<std::string>{"Blades", "Clumps", "Patches", "Colors", "Grass Photometry",
                                        "Placing Conditions", "Distribution Conditions",
                                        "Shadows & Reflections", "Blowing grass"}));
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
