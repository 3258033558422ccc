// xsisim on an X screen: a script registers XsiLink, creates its server
// and calls Go against the application, which makes the session; the box
// "Client has been successfully attached" shows and is kept as
// build/screenshots/xsi-attached.png, and its OK button ends it.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "platform/program/DisplayStage.h"

namespace
{
using namespace mrvtest;

TEST(XsiLinkDisplay, GoShowsTheAttachedBoxOnTheScreen)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    xsitest::Application application;
    application.answer({10, 0, 0});
    ScriptedApp app(stage.x(), {XSISIM},
                    stage.env({"MRV_LINK_PORT=" + std::to_string(application.server.Port())}));
    ASSERT_TRUE(app.started());
    app.say(std::string("register ") + XSILINK);
    app.say("create server XsiLink.XsiLinkServer");
    app.say("shot attached XsiLink");
    app.say("call server Go garden secret xsi1 \"\"");
    const std::string dump = stage.file("attached.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeWhenShown(app, stage, dump, &screen)) << app.said();
    const ReportLines report(app.said(), "attached");
    RECT box{};
    ASSERT_TRUE(report.rect("attached", &box)) << app.said();
    EXPECT_GT(box.right - box.left, 100);
    EXPECT_GT(CountColour(screen, box, 0x000000), 0); // its text
    EXPECT_TRUE(KeepScreenshot(dump, "xsi-attached.png", CropOf(box)));
    app.say("ok");
    ASSERT_TRUE(app.waitFor("Go 0\n")) << app.said();
    ASSERT_TRUE(application.finish());
    app.say("boxes");
    ASSERT_TRUE(app.waitFor("box \"XsiLink\" 64 Client has been successfully attached\n"))
        << app.said();
    application.expect();
    app.say("call server Logout");
    EXPECT_EQ(app.close(), 0u) << app.said();
    EXPECT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, 104);
}
} // namespace
