// The animator bar and the animation parameters dialog on an Xvfb screen:
// a film 0 to 99 at frame 25 on a key of the bar's current track with
// automatic keys on. The bar shows "25", its Set/Remove key button checked
// and the automatic-key button pressed (its red picture), the manual one
// released; the dialog shows 0, 99 and "None". The screenshots are kept as
// build/screenshots/animator-bar.png and animation-parameters.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace mrvtest;

TEST(AnimatorBarDisplay, ShowsTheFrameTheCheckedKeyAndThePressedAutomaticKeyButton)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ShownRun run;
    ASSERT_TRUE(ShowAndCheck(stage, {MRV_ANIMATOR_BAR_APP}, dump, &run, false));
    const XwdImage& screen = run.screen;
    const std::string& said = run.said;

    EXPECT_NE(said.find("FIELD 25\n"), std::string::npos) << said;
    EXPECT_NE(said.find("KEY 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("AUTO 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("MANUAL 0\n"), std::string::npos) << said;
    EXPECT_NE(said.find("PARAMETERS 0 99 None\n"), std::string::npos) << said;
    RECT bar{}, dialog{};
    ASSERT_TRUE(ParseSaidRect(said, "BAR", &bar)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "DIALOG", &dialog)) << said;

    // The pressed automatic-key picture is a red disc; the released
    // manual-key picture a grey diamond, with no pressed blue.
    constexpr uint32_t kPressedRed = 0xC00000, kReleasedGrey = 0x808080, kPressedBlue = 0x0000C0;
    EXPECT_GT(CountColour(screen, bar, kPressedRed), 400);
    EXPECT_GT(CountColour(screen, bar, kReleasedGrey), 300);
    EXPECT_EQ(CountColour(screen, bar, kPressedBlue), 0);
    // The frame buttons' green play pictures show on the main tool bar.
    EXPECT_GT(CountColour(screen, bar, 0x008000), 40);

    EXPECT_TRUE(KeepScreenshot(dump, "animator-bar.png", CropOf(bar)));
    EXPECT_TRUE(KeepScreenshot(dump, "animation-parameters.png", CropOf(dialog)));
}
