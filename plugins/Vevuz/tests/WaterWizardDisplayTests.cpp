// The water wizards on an Xvfb screen: the start dialog, the frame with
// the river's channel step, the lake's landscape step, the sea's shores
// step, the water-surface step, and the preview window of a finished river.
// The screens are kept as
// build/screenshots/vevuz-wizard-start.png, vevuz-wizard-channel.png,
// vevuz-wizard-lake.png, vevuz-wizard-sea.png, vevuz-wizard-surface.png and
// vevuz-wizard-preview.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(WaterWizardDisplay, TheWizardsDialogsAndTheRiversPreviewAreShown)
{
    const struct
    {
        const char* mode;
        const char* screenshot;
    } views[] = {
        {"start", "vevuz-wizard-start.png"},     {"channel", "vevuz-wizard-channel.png"},
        {"lake", "vevuz-wizard-lake.png"},       {"sea", "vevuz-wizard-sea.png"},
        {"surface", "vevuz-wizard-surface.png"}, {"preview", "vevuz-wizard-preview.png"},
    };
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    for (const auto& v : views)
    {
        SCOPED_TRACE(v.mode);
        const std::string dump = stage.file("screen.xwd");
        ScriptedApp app(stage.x(), {MRV_WATER_WIZARD_APP, v.mode}, stage.env());
        ASSERT_TRUE(app.started());
        RECT view{};
        XwdImage screen;
        const bool taken = TakeWhenShown(app, stage, dump, &screen, &view);
        EXPECT_EQ(app.close(), 0u) << app.said();
        ASSERT_TRUE(taken) << app.said();
        EXPECT_GT(view.right - view.left, 100) << app.said();
        EXPECT_TRUE(KeepScreenshot(dump, v.screenshot, CropOf(view)));
    }
}
