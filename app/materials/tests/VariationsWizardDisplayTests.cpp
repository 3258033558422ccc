// The variations wizard on an Xvfb screen after one step on the test
// variator: Initial, Current and the eight samples each show their picture,
// a disc on grey, in the wizard's window. The screenshot is kept as
// build/screenshots/variations-wizard.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace mrvtest;

TEST(VariationsWizardDisplay, ShowsInitialCurrentAndEightSamplePictures)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_VARIATIONS_WIZARD_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    RECT box{};
    const std::string said = app.said();
    const size_t at = said.find("WIZARD ");
    long l = 0, t = 0, r = 0, b = 0;
    const bool found =
        at != std::string::npos &&
        std::sscanf(said.c_str() + at, "WIZARD %ld %ld %ld %ld", &l, &t, &r, &b) == 4;
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(taken && found) << said;
    box = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};

    // The pictures' grey around their discs, in ten views of about 140
    // by 140 pixels.
    long grey = 0;
    for (int y = std::max(0L, long(box.top)); y < std::min(long(screen.height), long(box.bottom));
         ++y)
        for (int x = std::max(0L, long(box.left));
             x < std::min(long(screen.width), long(box.right)); ++x)
            grey += (screen.At(x, y) & 0xFFFFFFu) == 0x606060u;
    EXPECT_GT(grey, 10L * 4000) << "ten pictures";
    EXPECT_TRUE(KeepScreenshot(dump, "variations-wizard.png", CropOf(box)));
}
