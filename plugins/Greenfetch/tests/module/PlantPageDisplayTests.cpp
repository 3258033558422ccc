// The pages of an imported plant on an Xvfb screen: the parameter page with
// its rows and the in-place editor open, the wind page and the variation
// page beside the information dialog. The screenshots are kept as
// build/screenshots/greenfetch-plant-pages.png, greenfetch-wind-page.png
// and greenfetch-variation-info.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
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

bool ParsePlantPageReport(const ReportLines& said, PlantPageReport* r)
{
    said.scan("PAGE %u", &r->page);
    said.scan("ROWS %d", &r->rows);
    said.scan("EDITOR %d", &r->editor);
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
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
            MRV_SKIP_UNLESS_CI(stage.skip);
        const std::string dump = stage.file("screen.xwd");
        const ShownRun run = ShowAndClose(stage, {MRV_GREENFETCH_PAGE_APP, p.shown}, dump);
        ASSERT_TRUE(run.started) << p.shown;
        PlantPageReport r;
        const bool ready = run.taken && ParsePlantPageReport(run.report, &r);
        EXPECT_EQ(run.exitCode, 0u) << run.said;
        ASSERT_TRUE(ready) << p.shown << "\n" << run.said;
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
