// The panel "Comm Utility" on an X screen as a person uses it: lwsim runs
// "Liaison LW", a click on "Connect to Server" connects to the
// application, and the buttons swap. The screenshot is kept as
// build/screenshots/lightwave-panel.png.
#include "LightWaveTestSupport.h"

#include "platform/program/DisplayStage.h"

namespace
{
using namespace mrvtest;

struct Shown
{
    RECT panel{}, buttons[3]{};
    bool enabled[3]{};
    XwdImage screen;
};

bool Show(ScriptedApp& app, const DisplayStage& stage, const std::string& word, Shown& shown)
{
    app.say("show " + word);
    if (!TakeWhenShown(app, stage, stage.file(word + ".xwd"), &shown.screen))
        return false;
    const ReportLines report(app.said(), word);
    if (!report.rect("panel", &shown.panel))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "button" + std::to_string(i);
        std::string enabled;
        if (!report.rect(name, &shown.buttons[i]) || !report.text("ENABLED " + name, &enabled))
            return false;
        shown.enabled[i] = enabled == "1";
    }
    return true;
}

/// Whether the label is drawn in the text colour of an enabled button.
bool LabelInBlack(const XwdImage& screen, RECT button)
{
    InflateRect(&button, -5, -5);
    return CountColour(screen, button, 0x000000) > 0;
}

TEST(LightWaveDisplay, ThePanelConnectsAndSwapsItsButtonsOnTheScreen)
{
    DisplayStage stage({.tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    lwtest::Application application;
    std::ofstream(std::filesystem::path(stage.folder()) / "LightWaveLink.ini")
        << "[connection]\nsession=session\npassword=tamarind\nuid=lw\nserver=127.0.0.1\nport="
        << application.server.Port() << "\n";
    ScriptedApp app(stage.x(), {LWSIM}, stage.env());
    ASSERT_TRUE(app.started());
    app.say(std::string("load ") + LIGHTWAVELINK);
    app.say("generic");
    Shown opened;
    ASSERT_TRUE(Show(app, stage, "opened", opened)) << app.said();
    EXPECT_TRUE(opened.enabled[0]);
    EXPECT_FALSE(opened.enabled[1]);

    application.answer({0});
    const RECT& go = opened.buttons[0];
    ASSERT_TRUE(Click(stage.x(), POINT{(go.left + go.right) / 2, (go.top + go.bottom) / 2}));
    app.say("until 20000 \"Disconnect from Server\" enabled");
    Shown connected;
    ASSERT_TRUE(Show(app, stage, "connected", connected)) << app.said();
    ASSERT_TRUE(application.finish());
    EXPECT_FALSE(connected.enabled[0]);
    EXPECT_TRUE(connected.enabled[1]);
    EXPECT_EQ(connected.enabled[2], lwlink::CheckTempFolder() == lwlink::TempFolderState::HasFiles);
    EXPECT_FALSE(LabelInBlack(connected.screen, connected.buttons[0])); // ghosted
    EXPECT_TRUE(LabelInBlack(connected.screen, connected.buttons[1]));
    EXPECT_EQ(LabelInBlack(connected.screen, connected.buttons[2]), connected.enabled[2]);
    EXPECT_TRUE(KeepScreenshot(stage.file("connected.xwd"), "lightwave-panel.png",
                               CropOf(connected.panel)));

    // Layout's end detaches.
    application.expect();
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, comm::kDetachClient);
}
} // namespace
