// The material node on an Xvfb screen: the material "Terracotta" with its
// two child nodes, the title page with the name, the sample box on
// "Sphere" and the rendered sphere in the picture (its centre in the
// material's colour, its corner the background). The screenshot is kept
// as build/screenshots/material-title-page.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct MaterialTitleReport
{
    std::vector<std::string> nodes;
    std::string name, sample;
    RECT picture{}, window{};
};

bool ParseMaterialTitleReport(const std::string& said, MaterialTitleReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("NODE ", 0) == 0)
            r->nodes.push_back(line.substr(5));
        if (line.rfind("NAME ", 0) == 0)
            r->name = line.substr(5);
        if (line.rfind("SAMPLE ", 0) == 0)
            r->sample = line.substr(7);
        RECT& p = r->picture;
        std::sscanf(line.c_str(), "PICTURE %d %d %d %d", &p.left, &p.top, &p.right, &p.bottom);
        RECT& w = r->window;
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &w.left, &w.top, &w.right, &w.bottom) ==
            4)
            return true;
    }
    return false;
}
} // namespace

TEST(MaterialTitlePageDisplay, TheMaterialNodeShowsItsChildrenNameSampleAndRenderedSphere)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_MATERIAL_TITLE_PAGE_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    MaterialTitleReport r;
    const bool ready = taken && ParseMaterialTitleReport(app.said(), &r);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    // The children come in the material's order, by their type.
    ASSERT_EQ(r.nodes.size(), 3u) << app.said();
    EXPECT_EQ(r.nodes[0], "Terracotta");
    std::vector<std::string> children(r.nodes.begin() + 1, r.nodes.end());
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{"Constant Color", "Constant Opacity"}));
    EXPECT_EQ(r.name, "Terracotta");
    EXPECT_EQ(r.sample, "Sphere");
    // The sphere fills the middle of the picture in the material's colour;
    // its corner shows the background.
    const int cx = int(r.picture.left + r.picture.right) / 2;
    const int cy = int(r.picture.top + r.picture.bottom) / 2;
    const uint32_t centre = screen.At(cx, cy);
    const uint32_t corner = screen.At(int(r.picture.left) + 3, int(r.picture.top) + 3);
    EXPECT_NE(centre, corner);
    const int red = int((centre >> 16) & 0xFF), green = int((centre >> 8) & 0xFF),
              blue = int(centre & 0xFF);
    EXPECT_GT(red, green) << std::hex << centre;
    EXPECT_GT(green, blue) << std::hex << centre;
    EXPECT_TRUE(KeepScreenshot(dump, "material-title-page.png", CropOf(r.window)));
}
