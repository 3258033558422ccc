// The rain's Settings page on an Xvfb screen; the screenshot is kept as
// build/screenshots/ziva-page-settings.png.
#include "plugins/Cataract/tests/ParticlePageDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(ZivaPageDisplay, TheSettingsPageShowsTheRainsValues)
{
    mrvtest::DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::map<int, std::string> edits = particlepagedisplay::ShowPage(
        stage, MRV_ZIVA_PAGE_APP, "ZivaSettingsHandler", "ziva-page-settings.png");
    ASSERT_TRUE(edits.count(1084));
    EXPECT_EQ(edits.at(1084), "100");
}
