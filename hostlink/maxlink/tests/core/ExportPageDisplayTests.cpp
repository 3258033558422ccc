// The page "Lights Export" on the screen, under Xvfb, as the property
// editor shows it.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// The display program's page kept as a screenshot.
void KeepPage(const std::vector<std::string>& arguments, const char* screenshot)
{
    // The stage has to outlive the program started below, which takes its X screen and its
    // environment from it, and the dump is written to a file of the stage.
    mrvtest::DisplayStage stage({mrvtest::kDisplayScreen, {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    std::vector<std::string> command{MRV_MAXLINK_DISPLAY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    mrvtest::ScriptedApp app(stage.x(), command, stage.env({"MRV_SCRIPTED=1"}));
    ASSERT_TRUE(app.started());
    const std::string line = app.waitForLine("PAGE ");
    RECT r{};
    // A failed ASSERT leaves only this function, which is enough because each test does nothing
    // after its call.
    ASSERT_TRUE(mrvtest::ParseSaidRect(line, "PAGE", &r)) << app.said();
    // The picture waits for SHOWN, since the rectangle is announced before the page is up; a dump
    // taken after PAGE alone could miss it.
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = stage.file("page.xwd");
    mrvtest::XwdImage screen;
    ASSERT_TRUE(mrvtest::TakeXScreen(stage.x(), dump, &screen));
    // The dump holds the whole screen, and the rectangle from the PAGE line cuts the page out of
    // it.
    EXPECT_TRUE(mrvtest::KeepScreenshot(dump, screenshot, mrvtest::CropOf(r)));
    EXPECT_EQ(app.close(), 0u) << app.said();
}

TEST(MaxExportPageDisplay, TheLightsExportPageWithOneOfTwoLightsChosen)
{
    KeepPage({}, "maxlink-lights-export.png");
}

TEST(MaxExportPageDisplay, TheCompositionFiltersPageWithCallMaxRendererChecked)
{
    KeepPage({"filter"}, "maxlink-filter-page.png");
}

TEST(MaxExportPageDisplay, TheInterfaceObjectInThePropertyEditorWhileTheHostIsConnected)
{
    KeepPage({"interface"}, "maxlink-interface-pages.png");
}

TEST(MaxExportPageDisplay, TheMaxMeshesPageWithTwoOfTheHostsMeshesTagged)
{
    KeepPage({"offers"}, "maxlink-offer-list.png");
}
} // namespace
