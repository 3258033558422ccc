// A script's generated pages on an Xvfb screen: the property editor shows
// the header's FLOAT page with its RGB_COLOR page below it and the
// multiple-choice LIST page, which is current with the default's options
// selected. The screenshot is kept as build/screenshots/growscript-pages.png.
// The script handler's own page is kept as growscript-script-page.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct ScriptPagesSaid
{
    std::vector<std::string> nodes, pages, chosen, buttons;
    RECT window{};
};

bool ParseScriptPagesSaid(const ReportLines& said, ScriptPagesSaid* r)
{
    r->nodes = said.texts("NODE");
    r->pages = said.texts("PAGE");
    r->chosen = said.texts("CHOSEN");
    r->buttons = said.texts("BUTTON");
    return said.rect("WINDOW", &r->window);
}
} // namespace

TEST(ScriptPagesDisplay, TheHeadersPagesFormATreeAndTheListShowsItsChoice)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_GROWSCRIPT_PAGES_APP}, dump);
    ASSERT_TRUE(run.started);
    ScriptPagesSaid r;
    const bool ready = run.taken && ParseScriptPagesSaid(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;
    EXPECT_EQ(r.nodes, (std::vector<std::string>{"Height", "Leaves"})) << run.said;
    EXPECT_EQ(r.pages, (std::vector<std::string>{"Bark colour"})) << run.said;
    EXPECT_EQ(r.chosen, (std::vector<std::string>{"Oak", "Birch"})) << run.said;
    EXPECT_TRUE(KeepScreenshot(dump, "growscript-pages.png", CropOf(r.window)));
}

TEST(ScriptPagesDisplay, TheScriptsOwnPageOffersRunAndEdit)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_GROWSCRIPT_PAGES_APP, "script-page"}, dump);
    ASSERT_TRUE(run.started);
    ScriptPagesSaid r;
    const bool ready = run.taken && ParseScriptPagesSaid(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;
    EXPECT_EQ(r.buttons, (std::vector<std::string>{"Run L-System", "Edit L-System"})) << run.said;
    EXPECT_TRUE(KeepScreenshot(dump, "growscript-script-page.png", CropOf(r.window)));
}
