// The liaison window as a person uses it: the script opens it, its
// buttons connect and disconnect; and LinkUI started from the plug-in's
// folder.
#include "hostlink/maya/tests/MayaTestSupport.h"

#include "hostlink/comm/protocol/Payloads.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using mayatest::Application;
using mayatest::LoadedMaya;

/// Whether Connect is enabled and Disconnect is not.
::testing::AssertionResult ConnectOffered(const mayasim::Host& host, bool offered)
{
    const mayasim::Control* go = host.control("goBtn");
    const mayasim::Control* logout = host.control("logoutBtn");
    if (!go || !logout)
        return ::testing::AssertionFailure() << "no buttons";
    // Exactly one button may be enabled. With offered false the pair must be reversed, Connect off
    // and Disconnect on, so two enabled or two disabled buttons fail for either argument.
    if (go->enabled != offered || logout->enabled == offered)
        return ::testing::AssertionFailure()
               << "Connect " << go->enabled << ", Disconnect " << logout->enabled;
    return ::testing::AssertionSuccess();
}

TEST(MayaLinkWindow, TheButtonsConnectWithTheWindowsOwnSettingsAndDisconnect)
{
    LoadedMaya maya;
    // Settings given before, with the window opened and no connect.
    ASSERT_NE(maya.mel("commObj -s other -id Other -sp localhost -sd on;"), "failed");
    const mayasim::Control* window = maya.host.control("commWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->label, "Comm Utility");
    EXPECT_EQ(window->width, 200);
    EXPECT_EQ(window->height, 80);
    EXPECT_TRUE(window->shown);
    EXPECT_FALSE(window->maximizeButton);
    EXPECT_EQ(maya.host.control("goBtn")->label, "Connect to Server");
    EXPECT_EQ(maya.host.control("logoutBtn")->label, "Disconnect from Server");
    EXPECT_EQ(maya.host.focus(), "goBtn");
    EXPECT_TRUE(ConnectOffered(maya.host, true));

    // No Application exists yet, so this press has to fail. The failure must leave Connect
    // offered, since the same button is pressed again below.
    EXPECT_FALSE(maya.host.press("goBtn"));
    EXPECT_TRUE(maya.said("// Error: ConnectServer FAILED!!!\n"));
    EXPECT_TRUE(ConnectOffered(maya.host, true));

    Application application;
    // The reply is arranged before the press because the press runs on this thread and comes back
    // with the outcome of the connect.
    application.answer({0});
    EXPECT_TRUE(maya.host.press("goBtn"));
    ASSERT_TRUE(application.finish());
    comm::CAttachClientRequest attach;
    application.requests.back().messages[0]->ReadObject(attach);
    EXPECT_EQ(attach.session, "session");
    EXPECT_EQ(attach.uid, "Maya");
    EXPECT_EQ(maya.mel("commObj -q -sp;"), "127.0.0.1");
    EXPECT_TRUE(ConnectOffered(maya.host, false));
    // Running the script again only updates and shows the window.
    ASSERT_NE(maya.mel("commObj;"), "failed");
    EXPECT_TRUE(ConnectOffered(maya.host, false));

    application.expect();
    EXPECT_TRUE(maya.host.press("logoutBtn"));
    ASSERT_TRUE(application.finish());
    // The record is read after finish, when the request sent by the Disconnect button is the last
    // one in it.
    EXPECT_EQ(application.requests.back().code, 104);
    EXPECT_TRUE(ConnectOffered(maya.host, true));
    // Every command the plug-in ran meanwhile is MEL.
    const fs::path commands = mayatest::TestFolder("mayalink-window") / "commands.mel";
    {
        // The inner block closes the stream, so the whole log is on disk before MelFaults reads
        // the file.
        std::ofstream log(commands);
        for (const std::string& mel : maya.host.pluginMel())
            log << mel << '\n';
    }
    EXPECT_EQ(mayatest::MelFaults(commands), "");
}

TEST(MayaLinkUI, LinkUIStartsFromThePluginsFolderWithThePasswordOnItsInput)
{
    const fs::path root = mayatest::TestFolder("mayalink-ui");
    const fs::path folder = root / "plug-ins", elsewhere = root / "path";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    fs::copy_file(MAYALINK_70, folder / "MayaLink70.so");
    fs::create_symlink(STANDIN_LINKUI, folder / "LinkUI");
    // A LinkUI earlier on the search path is never run.
    const fs::path marker = root / "wrong-linkui-ran";
    {
        std::ofstream script(elsewhere / "LinkUI");
        script << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    }
    // The decoy must be executable. A search of PATH would otherwise pass over it, and the missing
    // marker would prove nothing.
    fs::permissions(elsewhere / "LinkUI", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The environment belongs to the whole process, so the old PATH is kept for restoring at the
    // end of the test.
    setenv("PATH", (elsewhere.string() + ":" + path).c_str(), 1);
    const fs::path record = root / "linkui.record";
    setenv("MRV_STANDIN_RECORD", record.string().c_str(), 1);

    LoadedMaya maya((folder / "MayaLink70.so").string());
    Application application;
    ASSERT_TRUE(
        [&]
        {
            application.answer({0});
            const bool connected = maya.mel("commObj -sd off;") == "Liaison created!\n";
            // finish comes first in the condition, so it runs even when the command did not
            // connect.
            return application.finish() && connected;
        }());
    {
        hostlink::testing::FakeLinkServer ui;
        setenv("MRV_LINK_PORT", std::to_string(ui.Port()).c_str(), 1);
        // The server accepts and serves on a second thread while the command below occupies this
        // one. The lambda refers to ui, so get has to return before the block ends and destroys
        // it.
        auto attached =
            std::async(std::launch::async, [&] { return ui.Accept() && ui.ServeRequest(0); });
        EXPECT_EQ(maya.mel("commObj -ui;"), "StartUI command executed!\n");
        EXPECT_TRUE(attached.get());
    }
    // The password shows up on the input line alone; the arguments carry just the session and the
    // server.
    EXPECT_EQ(mayatest::FileText(record),
              "arguments session 127.0.0.1\ninput tamarisk\nattached\n");
    EXPECT_FALSE(fs::exists(marker));
    // A LinkUI that ends before it is idle: its server is gone.
    EXPECT_EQ(maya.mel("commObj -ui;"), "failed");
    // MRV_LINK_PORT still holds the port of the server destroyed with the block above, so the
    // variables are cleared only after this second start.
    EXPECT_TRUE(maya.said("// Error: StartUI command not executed!\n"));
    setenv("PATH", path.c_str(), 1);
    unsetenv("MRV_LINK_PORT");
    unsetenv("MRV_STANDIN_RECORD");
    application.expect();
    EXPECT_EQ(maya.mel("commObj -l;"), "Liaison successfully destroyed\n");
    EXPECT_TRUE(application.finish());
}
} // namespace
