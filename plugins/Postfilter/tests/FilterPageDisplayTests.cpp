// The haze and RGB levels pages on an Xvfb screen: the haze filter's
// defaults, and the ranges an autolevels rendering measured. The
// screenshots are kept as build/screenshots/haze-page.png and
// build/screenshots/levels-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

using namespace mrvtest;

namespace
{
// What ShowFilterPage brings back from one run: the numeric edit fields by control id, and the
// window's rectangle, by which the tests crop the screen dump.
struct FilterPageReport
{
    std::map<int, double> edits;
    RECT window{};
};

/// The page of the program run with `which`, and its screen.
bool ShowFilterPage(const char* which, FilterPageReport* r, std::string* dump, DisplayStage& stage)
{
    *dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_FILTER_PAGE_APP, which}, *dump);
    // These two checks record a failure and go on; it is the returned false that makes the
    // caller's ASSERT_TRUE stop before an empty report is compared.
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    if (!run.taken || !run.report.rect("WINDOW", &r->window))
        return false;
    // An edit text is an id followed by its value, so "1008 250" becomes edits[1008] = 250. A text
    // without two numbers is passed over and leaves no entry.
    for (const std::string& edit : run.report.texts("EDIT"))
    {
        int id = 0;
        double value = 0;
        if (std::sscanf(edit.c_str(), "%d %lf", &id, &value) == 2)
            r->edits[id] = value;
    }
    return true;
}
} // namespace

TEST(FilterPageDisplay, TheHazePageShowsTheHazesDefaults)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    FilterPageReport r;
    std::string dump;
    ASSERT_TRUE(ShowFilterPage("haze", &r, &dump, stage));
    const std::map<int, double> edits = {{1007, 1},   {1008, 250}, {1009, 200}, {1010, 150},
                                         {1011, 1e4}, {1012, -10}, {1013, 70}};
    // The maps are compared whole, so an extra numeric edit on the page fails the test just as a
    // missing one does.
    EXPECT_EQ(r.edits, edits);
    EXPECT_TRUE(KeepScreenshot(dump, "haze-page.png", CropOf(r.window)));
}

TEST(FilterPageDisplay, TheLevelsPageShowsTheRangesTheRenderingMeasured)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    FilterPageReport r;
    std::string dump;
    ASSERT_TRUE(ShowFilterPage("levels", &r, &dump, stage));
    const std::map<int, double> measured = {{1014, 64},  {14225, 192}, {14226, 10},
                                            {14227, 20}, {14228, 0},   {14229, 255}};
    for (const auto& [id, value] : measured)
    {
        // The count is asserted first because operator[] would insert a missing id with the value
        // 0, which is just what 14228 expects.
        ASSERT_EQ(r.edits.count(id), 1u) << id;
        EXPECT_EQ(r.edits[id], value) << id;
    }
    EXPECT_TRUE(KeepScreenshot(dump, "levels-page.png", CropOf(r.window)));
}
