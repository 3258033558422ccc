// The frame-range question on the screen: a program holding the link object
// runs under Xvfb, a stand-in host sends it an object over another frame
// range, and a person's Return on the question takes the host's range.
#include "hostlink/server/tests/LinkTestSupport.h"

#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/// A link server with the session "session" (password "pw") and its UI.
struct SessionServer
{
    hostlink::CCommServer server{linktest::TestSettings(), linktest::LogToStandardError};
    std::unique_ptr<linktest::Peer> ui;
    bool Open()
    {
        if (!server.Open())
            return false;
        ui = std::make_unique<linktest::Peer>(server.Port());
        return ui->link.CreateSession(comm::kApplicationSessionName, "pw") &&
               ui->link.AttachUI(comm::kApplicationSessionName, "pw");
    }
};

TEST(CommObjectDisplay, ASetObjectOverAnotherRangeAsksAndYesTakesTheHostsRange)
{
    mrvtest::DisplayStage stage({mrvtest::kDisplayScreen, {"xwd", "xdotool"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    SessionServer session;
    ASSERT_TRUE(session.Open());
    hostlink::CCommServer& server = session.server;

    mrvtest::ScriptedApp app(stage.x(), {MRV_LINKOBJECT_DISPLAY, std::to_string(server.Port())},
                             stage.env({"MRV_SCRIPTED=1"}));
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("attached\n")) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();

    linktest::ChildProgram standin(MRV_STANDIN_HOST);
    ASSERT_TRUE(standin.Started());
    standin.Write("port " + std::to_string(server.Port()) +
                  "\nsession session\npassword pw\nuid lw\ndescribed 10 Null 1 100\ngo\n");
    ASSERT_TRUE(
        mrvtest::WaitUntil([&] { return server.ClientCount(comm::kApplicationSessionName) == 2; }));
    standin.Write("copy mv4 Null create\n");

    // The question, with the host's range and its two buttons.
    const std::string box = app.waitForLine("DIALOG ");
    ASSERT_FALSE(box.empty()) << app.said();
    RECT r{};
    ASSERT_TRUE(mrvtest::ParseSaidRect(box, "DIALOG", &r)) << box;
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string said = app.said();
    EXPECT_NE(said.find("(1 - 100)?"), std::string::npos) << said;
    EXPECT_NE(said.find("TEXT 6 "), std::string::npos) << said; // Yes
    EXPECT_NE(said.find("TEXT 7 "), std::string::npos) << said; // No
    const std::string dump = stage.file("question.xwd");
    mrvtest::XwdImage screen;
    ASSERT_TRUE(mrvtest::TakeXScreen(stage.x(), dump, &screen));
    EXPECT_TRUE(mrvtest::KeepScreenshot(dump, "hostlink-frame-range.png", mrvtest::CropOf(r)));

    // Return presses Yes, the default: the range is the host's, and the
    // object is in the scene.
    ASSERT_TRUE(mrvtest::PressKeys(stage.x(), {"Return"}));
    std::string state;
    EXPECT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            state = app.ask("state", "STATE");
            return state == "STATE range 1 100 objects 1";
        }))
        << state;
    const std::string hostSaid = standin.Finish();
    EXPECT_EQ(linktest::LinesOf(hostSaid, "copied 0").size(), 1u) << hostSaid;
    EXPECT_EQ(app.close(), 0u) << app.said();
}
TEST(CommObjectDisplay, TheLinkPageOfALoggedInApplication)
{
    mrvtest::DisplayStage stage({mrvtest::kDisplayScreen, {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    SessionServer session;
    ASSERT_TRUE(session.Open());
    hostlink::CCommServer& server = session.server;

    mrvtest::ScriptedApp app(stage.x(),
                             {MRV_LINKOBJECT_DISPLAY, std::to_string(server.Port()), "page"},
                             stage.env({"MRV_SCRIPTED=1"}));
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("attached\n")) << app.said();
    const std::string line = app.waitForLine("PAGE ");
    RECT r{};
    ASSERT_TRUE(mrvtest::ParseSaidRect(line, "PAGE", &r)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = stage.file("page.xwd");
    mrvtest::XwdImage screen;
    ASSERT_TRUE(mrvtest::TakeXScreen(stage.x(), dump, &screen));
    EXPECT_TRUE(mrvtest::KeepScreenshot(dump, "hostlink-page-display.png", mrvtest::CropOf(r)));
    EXPECT_EQ(app.close(), 0u) << app.said();
}
} // namespace
