// The page "Lights Export" on the screen, under Xvfb, as the property
// editor shows it.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

namespace
{
TEST(MaxExportPageDisplay, TheLightsExportPageWithOneOfTwoLightsChosen)
{
    mrvtest::DisplayStage stage({mrvtest::kDisplayScreen, {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    mrvtest::ScriptedApp app(stage.x(), {MRV_MAXLINK_DISPLAY}, stage.env({"MRV_SCRIPTED=1"}));
    ASSERT_TRUE(app.started());
    const std::string line = app.waitForLine("PAGE ");
    RECT r{};
    ASSERT_TRUE(mrvtest::ParseSaidRect(line, "PAGE", &r)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = stage.file("page.xwd");
    mrvtest::XwdImage screen;
    ASSERT_TRUE(mrvtest::TakeXScreen(stage.x(), dump, &screen));
    EXPECT_TRUE(mrvtest::KeepScreenshot(dump, "maxlink-lights-export.png", mrvtest::CropOf(r)));
    EXPECT_EQ(app.close(), 0u) << app.said();
}
} // namespace
