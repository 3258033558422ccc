// The patch question of an object file with patches, on an Xvfb screen as a
// person sees it: the message names 'PTCH', shows all its lines and offers
// Yes and No; a click on No ends the reading without the object. The
// screenshot is kept as build/screenshots/lwo-patch-question.png.
#include "LWTestSupport.h"

#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

using namespace mrvtest;

TEST(LWObjectQuestionDisplay, PatchesAskAndNoStopsTheReading)
{
    LW_REQUIRE_MODELS();
    DisplayStage stage({.tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_LWO_QUESTION_APP, lwtest::Model("LWO/LWO2/Subdivision.lwo")},
                    stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    ASSERT_TRUE(TakeWhenShown(app, stage, dump, &screen)) << app.said();
    const ReportLines report(app.said());
    std::string text;
    ASSERT_TRUE(report.text("TEXT", &text)) << app.said();
    EXPECT_NE(text.find("LightWave object contains patches ('PTCH')."), std::string::npos) << text;
    EXPECT_NE(text.find("Continue import without patches?"), std::string::npos) << text;
    // The box is tall enough for the text as it wraps there.
    EXPECT_TRUE(report.text("FITS", &text) && text == "1") << app.said();
    RECT yes{}, no{};
    ASSERT_TRUE(report.rect("YES", &yes)) << app.said();
    ASSERT_TRUE(report.rect("NO", &no)) << app.said();
    EXPECT_GT(yes.right - yes.left, 0);
    EXPECT_LE(yes.right, no.left);
    // The box is drawn: its caption bar and its buttons' faces differ from
    // the empty screen around it.
    EXPECT_GT(CountColour(screen, no, 0xC0C0C0) + CountColour(screen, no, 0xD4D0C8), 0);
    EXPECT_TRUE(KeepScreenshot(dump, "lwo-patch-question.png"));
    ASSERT_TRUE(Click(stage.x(), POINT{(no.left + no.right) / 2, (no.top + no.bottom) / 2}));
    EXPECT_TRUE(app.waitFor("READ 0\n")) << app.said();
    EXPECT_EQ(app.finish(), 0u) << app.said();
}
