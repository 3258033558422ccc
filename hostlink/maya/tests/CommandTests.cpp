// commObj as a user or script types it: one table of command lines in
// order, each with what the application's server does meanwhile, the
// result, the message and whether a liaison exists afterwards.
#include "hostlink/maya/tests/MayaTestSupport.h"

#include "hostlink/comm/protocol/Payloads.h"

namespace
{
using mayatest::Application;
using mayatest::LoadedMaya;

enum class Server
{
    kNone,     // no server listens
    kKeep,     // the connected one, which is sent nothing
    kNew,      // a new one accepts and answers with the codes
    kDetached, // the connected one reads the detach
};

struct Step
{
    const char* line;
    Server server;
    std::vector<std::int32_t> codes;
    const char* result;  // "failed" for a failed command
    const char* message; // the script editor's last line, or ""
    bool liaison;
};

TEST(MayaLinkCommand, CommandLinesGiveTheirResultsAndMessages)
{
    const Step steps[] = {
        {"commObj -q -s", Server::kNone, {}, "session", "", false},
        {"commObj -q -s -p", Server::kNone, {}, "failed", "// Error: To many query flags\n", false},
        {"commObj -q -ie", Server::kNone, {}, "0", "", false},
        {"commObj -ie",
         Server::kNone,
         {},
         "failed",
         "// Error: Invalid using of flag -isExists\n",
         false},
        {"commObj -s \"\" -sd off",
         Server::kNone,
         {},
         "failed",
         "// Error: Invalid password or session name\n",
         false},
        {"commObj -q -s", Server::kNone, {}, "", "", false},
        {"commObj -s session -sd off",
         Server::kNone,
         {},
         "failed",
         "// Error: ConnectServer FAILED!!!\n",
         false},
        // An unknown session is made and then attached.
        {"commObj -sd off",
         Server::kNew,
         {1, 0, 0},
         "Liaison created!\n",
         "// Info: Connected successfully\n",
         true},
        {"commObj -s other -sd off", Server::kKeep, {}, "", "", true},
        {"commObj -q -s", Server::kKeep, {}, "other", "", true},
        {"commObj -l", Server::kDetached, {}, "Liaison successfully destroyed\n", "", false},
        // Logging out while not connected connects first.
        {"commObj -logout",
         Server::kNew,
         {0},
         "Liaison successfully destroyed\n",
         "// Info: Connected successfully\n",
         false},
        {"commObj -q -l",
         Server::kNone,
         {},
         "failed",
         "// Error: Invalid using of flag -logout\n",
         false},
        // The attach is refused and so is the new session.
        {"commObj -sd off",
         Server::kNew,
         {1, 1},
         "failed",
         "// Error: Invalid password or session name\n",
         false},
        {"commObj -sd off",
         Server::kNew,
         {1, 0, 1},
         "failed",
         "// Error: Weird server error\n",
         false},
    };
    LoadedMaya maya;
    std::unique_ptr<Application> application;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.line);
        if (step.server == Server::kNew)
        {
            application.reset();
            application = std::make_unique<Application>();
            application->answer(step.codes);
        }
        else if (step.server == Server::kDetached)
            application->expect();
        else if (step.server == Server::kNone)
            application.reset();
        maya.host.clearLogs();
        EXPECT_EQ(maya.mel(std::string(step.line) + ";"), step.result);
        const auto& editor = maya.host.scriptEditor();
        EXPECT_EQ(editor.empty() ? std::string() : editor.back(), step.message);
        if (application)
            ASSERT_TRUE(application->finish());
        EXPECT_EQ(maya.liaison(), step.liaison);
        if (step.server == Server::kNew && step.codes == std::vector<std::int32_t>{1, 0, 0})
        {
            const auto& requests = application->requests;
            ASSERT_EQ(requests.size(), 3u);
            EXPECT_EQ(requests[0].code, 103);
            EXPECT_EQ(requests[1].code, 102);
            comm::CAttachClientRequest attach;
            requests[2].messages[0]->ReadObject(attach);
            EXPECT_EQ(attach.application, "MAYA");
            EXPECT_EQ(attach.uid, "Maya");
            EXPECT_EQ(attach.session, "session");
            EXPECT_EQ(attach.version, 20030505);
        }
        if (step.server == Server::kDetached)
            EXPECT_EQ(application->requests.back().code, 104);
    }
    // -isExists outside query mode opened the window first.
    EXPECT_NE(maya.host.control("commWindow"), nullptr);
}
} // namespace
