// The material node on an Xvfb screen: the material "Terracotta" with its
// two child nodes, the title page with the name, the sample box on
// "Sphere" and the rendered sphere in the picture (its centre in the
// material's colour, its corner the background). The screenshot is kept
// as build/screenshots/material-title-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

bool ParseMaterialTitleReport(const ReportLines& said, MaterialTitleReport* r)
{
    r->nodes = said.texts("NODE");
    said.text("NAME", &r->name);
    said.text("SAMPLE", &r->sample);
    said.rect("PICTURE", &r->picture);
    return said.rect("WINDOW", &r->window);
}
} // namespace

TEST(MaterialTitlePageDisplay, TheMaterialNodeShowsItsChildrenNameSampleAndRenderedSphere)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_MATERIAL_TITLE_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    MaterialTitleReport r;
    const bool ready = run.taken && ParseMaterialTitleReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    // The children come in the material's order, by their type.
    ASSERT_EQ(r.nodes.size(), 3u) << run.said;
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
