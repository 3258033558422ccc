// The curve question of an object file with curves, on an Xvfb screen as a
// person sees it: the message names 'CURV', shows all its lines and offers
// Yes and No; a click on No ends the reading without the object. The
// screenshot is kept as build/screenshots/lwo-curve-question.png.
#include "plugins/Lwexchange/tests/LWTestSupport.h"

#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

using namespace mrvtest;

TEST(LWObjectQuestionDisplay, CurvesAskAndNoStopsTheReading)
{
    DisplayStage stage({.tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const std::string curves = stage.file("curves.lwo");
    mrvtest::WriteText(
        curves,
        lwtest::Form("LWO2",
                     lwtest::Bytes()
                         .chunk("PNTS", lwtest::Bytes().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0))
                         .chunk("POLS", lwtest::Bytes().id("CURV").u2(3).u2s({0, 1, 2}))));
    ScriptedApp app(stage.x(), {MRV_LWO_QUESTION_APP, curves}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    ASSERT_TRUE(TakeWhenShown(app, stage, dump, &screen)) << app.said();
    const ReportLines report(app.said());
    std::string text;
    ASSERT_TRUE(report.text("TEXT", &text)) << app.said();
    EXPECT_NE(text.find("LightWave object contains curves ('CURV')."), std::string::npos) << text;
    EXPECT_NE(text.find("Continue import without curves?"), std::string::npos) << text;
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
    EXPECT_TRUE(KeepScreenshot(dump, "lwo-curve-question.png"));
    ASSERT_TRUE(Click(stage.x(), POINT{(no.left + no.right) / 2, (no.top + no.bottom) / 2}));
    EXPECT_TRUE(app.waitFor("READ 0\n")) << app.said();
    EXPECT_EQ(app.finish(), 0u) << app.said();
}
