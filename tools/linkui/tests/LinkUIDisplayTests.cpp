// LinkUI's log-in as a person meets it: the program started by hand on an
// X screen of its own against a link server of this test, its fields typed
// into and its buttons pressed with xdotool. A server that is not there, a
// wrong password and a session that has its user interface already are
// each said in words in a box; Escape in the log-in ends the program. A
// log-in that opens the session opens LinkUI's window, and a second LinkUI
// of the session brings that window up and ends. The first box is kept as
// build/screenshots/linkui-login-failed.png.
#include "hostlink/server/tests/LinkTestSupport.h"
#include "platform/program/DisplayStage.h"
#include "tools/linkui/tests/LinkUIState.h"

#include <gtest/gtest.h>

using namespace mrvtest;

namespace
{
constexpr int kHost = 1001, kPassword = 1003;

/// xdotool's keys that clear the focused field and type the text.
std::vector<std::string> Typed(const std::string& text)
{
    std::vector<std::string> keys{"End"};
    keys.insert(keys.end(), 24, "BackSpace");
    for (char c : text)
        keys.push_back(c == ':' ? "colon" : c == '.' ? "period" : std::string(1, c));
    return keys;
}

class LinkUILogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!stage.skip.empty())
            MRV_SKIP_UNLESS_CI(stage.skip);
        ASSERT_TRUE(server.Open());
        ASSERT_TRUE(app.Connect("local_host", server.Port()));
        ASSERT_TRUE(app.CreateSession("session", "pw"));
        ASSERT_TRUE(app.AttachClient("session", "pw", "mv4"));
    }
    /// LinkUI's state once the screen shows it.
    static linkuitest::State Ask(ScriptedApp& program)
    {
        const std::string line = program.ask("state", "STATE ");
        program.waitFor("SHOWN\n");
        const std::string said = program.said();
        return linkuitest::ParseState(said.substr(said.rfind(line)));
    }
    /// Types into a field of the log-in after a click on it.
    bool Type(const linkuitest::State& s, int id, const std::string& text,
              const std::vector<std::string>& after = {})
    {
        std::vector<std::string> keys = Typed(text);
        keys.insert(keys.end(), after.begin(), after.end());
        return s.has(id) && Click(stage.x(), s.centre(id)) && PressKeys(stage.x(), keys);
    }

    DisplayStage stage{{.tools = {"xwd", "xdotool"}, .prefix = "mrv-linkui-login-"}};
    hostlink::CCommServer server{linktest::TestSettings(), linktest::LogToStandardError};
    linktest::RecordingClient appSide;
    hostlink::CLinkClient app{appSide};
};
} // namespace

TEST_F(LinkUILogin, FailuresAreSaidInWordsAndEscapeEndsTheLogIn)
{
    ScriptedApp program(stage.x(), {InProgramFolder("LinkUI")}, stage.env({"MRV_SCRIPTED=1"}));
    ASSERT_TRUE(program.waitFor("SHOWN\n")) << program.said();
    linkuitest::State s = Ask(program);
    EXPECT_FALSE(s.window);
    EXPECT_EQ(s.active, "LinkUI - Log In");
    EXPECT_EQ(s.focus, kPassword) << "host and session are known";
    EXPECT_EQ(s.texts[1002], "session");

    // Each failure in a box of its own; another user interface takes the
    // session before the last try.
    const std::string here = "127.0.0.1:" + std::to_string(server.Port());
    const int nowhere = linktest::FreePort();
    linktest::Peer other(server.Port());
    struct Try
    {
        std::string host, password, words;
        bool otherUI;
    } tries[] = {
        {"127.0.0.1:" + std::to_string(nowhere), "pw",
         "No link server answers at 127.0.0.1 port " + std::to_string(nowhere), false},
        {here, "wrong", "The session could not be opened: Invalid password", false},
        {here, "pw", "The session could not be opened: The session already has a user interface",
         true},
    };
    bool kept = false;
    for (const Try& t : tries)
    {
        if (t.otherUI)
            ASSERT_TRUE(other.link.AttachUI("session", "pw"));
        ASSERT_TRUE(Type(s, kHost, t.host));
        ASSERT_TRUE(Type(s, kPassword, t.password, {"Return"}));
        const std::string box = program.waitForLine("DIALOG ");
        ASSERT_FALSE(box.empty()) << program.said();
        ASSERT_TRUE(program.waitFor("SHOWN\n"));
        EXPECT_NE(program.said().find(" " + t.words + "\n"), std::string::npos)
            << t.words << "\n"
            << program.said().substr(program.said().rfind("DIALOG "));
        RECT r{};
        ASSERT_TRUE(ParseSaidRect(box, "DIALOG", &r));
        if (!kept)
        {
            XwdImage screen;
            const std::string dump = stage.file("box.xwd");
            ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
            kept = KeepScreenshot(dump, "linkui-login-failed.png", CropOf(r));
        }
        // Return on the box; the log-in stays for another try.
        ASSERT_TRUE(
            RunXdotool(stage.x(), {"mousemove", std::to_string((r.left + r.right) / 2),
                                   std::to_string((r.top + r.bottom) / 2), "key", "Return"}));
        ASSERT_TRUE(WaitUntil([&] { return (s = Ask(program)).active == "LinkUI - Log In"; }))
            << s.active;
    }

    // Escape in the log-in: nothing opened, the program ends.
    const POINT middle = linkuitest::State::Middle(s.rects.at(kHost));
    ASSERT_TRUE(RunXdotool(stage.x(), {"mousemove", std::to_string(middle.x),
                                       std::to_string(middle.y), "key", "Escape"}));
    EXPECT_EQ(program.finish(), 1u) << program.said();
}

TEST_F(LinkUILogin, ALogInOpensTheWindowAndASecondLinkUIOfTheSessionBringsItUp)
{
    ScriptedApp program(stage.x(), {InProgramFolder("LinkUI")}, stage.env({"MRV_SCRIPTED=1"}));
    ASSERT_TRUE(program.waitFor("SHOWN\n")) << program.said();
    linkuitest::State s = Ask(program);
    const std::string here = "127.0.0.1:" + std::to_string(server.Port());
    ASSERT_TRUE(Type(s, kHost, here));
    ASSERT_TRUE(Type(s, kPassword, "pw", {"Return"}));
    ASSERT_TRUE(WaitUntil([&] { return (s = Ask(program)).window && s.busy == 0; }))
        << program.said();
    EXPECT_EQ(s.clients, "mv4");
    EXPECT_EQ(s.raised, 0);

    // The same session again, as Start Server UI starts it: the window
    // comes up, and the second one ends at once.
    ScriptedApp second(stage.x(), {InProgramFolder("LinkUI"), "session", here}, stage.env());
    second.say("pw");
    EXPECT_EQ(second.finish(), 0u) << second.said();
    EXPECT_TRUE(WaitUntil([&] { return (s = Ask(program)).raised == 1; })) << s.raised;
    EXPECT_EQ(s.active.rfind("LinkUI - session on ", 0), 0u) << s.active;
    EXPECT_EQ(program.close(), 0u) << program.said();
}
