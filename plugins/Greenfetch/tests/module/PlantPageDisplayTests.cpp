// The pages of an imported plant on an Xvfb screen: the parameter page with
// its rows and the in-place editor open, the wind page and the variation
// page beside the information dialog. The screenshots are kept as
// build/screenshots/greenfetch-plant-pages.png, greenfetch-wind-page.png
// and greenfetch-variation-info.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

using namespace mrvtest;

namespace
{
struct PlantPageReport
{
    unsigned page = 0;
    int rows = -1, editor = -1;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParsePlantPageReport(const std::string& said, PlantPageReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        std::sscanf(line.c_str(), "PAGE %u", &r->page);
        std::sscanf(line.c_str(), "ROWS %d", &r->rows);
        std::sscanf(line.c_str(), "EDITOR %d", &r->editor);
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &r->left, &r->top, &r->right,
                        &r->bottom) == 4)
            return true;
    }
    return false;
}
} // namespace

TEST(PlantPageDisplay, ThePagesOfAnImportedPlantShowOnTheScreen)
{
    const struct
    {
        const char* shown;
        unsigned page;
        const char* kept;
    } pages[] = {{"parameters", 221, "greenfetch-plant-pages.png"},
                 {"wind", 222, "greenfetch-wind-page.png"},
                 {"variations", 223, "greenfetch-variation-info.png"}};
    for (const auto& p : pages)
    {
        DisplayStage stage({.screen = "1024x768x24"});
        if (!stage.skip.empty())
            GTEST_SKIP() << stage.skip;
        const std::string dump = stage.file("screen.xwd");
        ScriptedApp app(stage.x(), {MRV_GREENFETCH_PAGE_APP, p.shown}, stage.env());
        ASSERT_TRUE(app.started()) << p.shown;
        XwdImage screen;
        const bool taken = TakeWhenShown(app, stage, dump, &screen);
        PlantPageReport r;
        const bool ready = taken && ParsePlantPageReport(app.said(), &r);
        EXPECT_EQ(app.close(), 0u) << app.said();
        ASSERT_TRUE(ready) << p.shown << "\n" << app.said();
        EXPECT_EQ(r.page, p.page) << p.shown;
        if (p.page == 221)
        {
            EXPECT_EQ(r.rows, 4);
            EXPECT_EQ(r.editor, 1);
        }
        EXPECT_TRUE(KeepScreenshot(dump, p.kept, CropOf(RECT{r.left, r.top, r.right, r.bottom})))
            << p.kept;
    }
}
