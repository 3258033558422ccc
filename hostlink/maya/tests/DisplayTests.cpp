// The liaison window on an X screen as a person uses it: mayasim runs the
// window script, a click on "Connect to Server" connects to the
// application, and the buttons swap. The screenshots are kept as
// build/screenshots/maya-comm-window.png and
// maya-comm-window-connected.png.
#include "hostlink/maya/tests/MayaTestSupport.h"

#include "platform/program/DisplayStage.h"

namespace
{
using mayatest::Application;
using namespace mrvtest;

/// The windows' places and states that mayasim said after `word`.
struct Shown
{
    RECT window{}, go{}, logout{};
    std::string title;
    bool goEnabled = false, logoutEnabled = false;
    XwdImage screen;
};

bool Show(ScriptedApp& app, const DisplayStage& stage, const std::string& word, Shown& shown)
{
    app.say("show " + word + " commWindow goBtn logoutBtn");
    const std::string dump = stage.file(word + ".xwd");
    if (!TakeWhenShown(app, stage, dump, &shown.screen))
        return false;
    const ReportLines report(app.said(), word);
    std::string go, logout;
    if (!report.rect("commWindow", &shown.window) || !report.rect("goBtn", &shown.go) ||
        !report.rect("logoutBtn", &shown.logout) ||
        !report.text("TITLE commWindow", &shown.title) || !report.text("ENABLED goBtn", &go) ||
        !report.text("ENABLED logoutBtn", &logout))
        return false;
    shown.goEnabled = go == "1";
    shown.logoutEnabled = logout == "1";
    return true;
}

/// Whether the button's label is drawn in the text colour of an enabled
/// button (black), inside its raised edge and focus mark.
bool LabelInBlack(const XwdImage& screen, RECT button)
{
    InflateRect(&button, -5, -5);
    return CountColour(screen, button, 0x000000) > 0;
}

TEST(MayaLinkDisplay, TheWindowsButtonsConnectAndSwapOnTheScreen)
{
    DisplayStage stage({.tools = {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    // The application's server, on its own port, which Maya is told of.
    Application application;
    ScriptedApp app(stage.x(), {MAYASIM, "--api", "700"},
                    stage.env({"MRV_LINK_PORT=" + std::to_string(application.server.Port())}));
    ASSERT_TRUE(app.started());
    app.say(std::string("load ") + MAYALINK_70);
    app.say("mel \"commObj;\"");
    Shown first;
    ASSERT_TRUE(Show(app, stage, "opened", first)) << app.said();
    EXPECT_EQ(first.title, "Comm Utility");
    EXPECT_EQ(first.window.right - first.window.left, 200);
    EXPECT_EQ(first.window.bottom - first.window.top, 80);
    EXPECT_TRUE(first.goEnabled);
    EXPECT_FALSE(first.logoutEnabled);
    EXPECT_TRUE(LabelInBlack(first.screen, first.go));
    EXPECT_FALSE(LabelInBlack(first.screen, first.logout)); // greyed
    EXPECT_TRUE(
        KeepScreenshot(stage.file("opened.xwd"), "maya-comm-window.png", CropOf(first.window)));

    // A person's click on Connect: the window's own settings reach the
    // application, and the buttons swap.
    application.answer({0});
    ASSERT_TRUE(Click(stage.x(), POINT{(first.go.left + first.go.right) / 2,
                                       (first.go.top + first.go.bottom) / 2}));
    app.say("until 20000 logoutBtn enabled");
    Shown connected;
    ASSERT_TRUE(Show(app, stage, "connected", connected)) << app.said();
    ASSERT_TRUE(application.finish());
    EXPECT_FALSE(connected.goEnabled);
    EXPECT_TRUE(connected.logoutEnabled);
    EXPECT_FALSE(LabelInBlack(connected.screen, connected.go));
    EXPECT_TRUE(LabelInBlack(connected.screen, connected.logout));
    EXPECT_TRUE(KeepScreenshot(stage.file("connected.xwd"), "maya-comm-window-connected.png",
                               CropOf(connected.window)));

    // Maya's end detaches.
    application.expect();
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, 104);
}
} // namespace
