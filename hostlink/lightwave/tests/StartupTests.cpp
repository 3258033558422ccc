// LightWaveLink's start-up and its panel "Comm Utility", in the stand-in
// Layout and against the fake link server.
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "hostlink/comm/protocol/Payloads.h"
#include "platform/program/TestSupport.h"
#include "platform/winsock2.h"

namespace
{
using namespace lwtest;

const std::vector<std::pair<std::string, std::string>> kServers{
    {"LayoutGeneric", "Liaison LW"},
    {"ImageFilterHandler", "CommImageBufferAccess"},
    {"PixelFilterHandler", "CommABufferAccess"},
    {"CustomObjHandler", "CommBoundingBox"},
    {"VolumetricHandler", "CommShadowVolume"},
};

/// A port on which nothing listens.
int DeadPort()
{
    hostlink::testing::FakeLinkServer gone;
    return gone.Port();
}

TEST(LightWaveStartup, LwsimLoadsTheModuleAndActivatesItsFiveServersInOrder)
{
    LoadedLayout lw("lw-servers");
    EXPECT_EQ(lw.layout.Servers(), kServers);
    lw.layout.Unload();
    const std::filesystem::path script = lw.folder / "script";
    std::ofstream(script) << "load " << (lw.folder / "LightWaveLink.so").string() << "\nactivate\n";
    std::string output;
    DWORD code = 1;
    ASSERT_TRUE(mrvtest::RunProgram(std::string(LWSIM) + " " + script.string(), &output, &code));
    EXPECT_EQ(code, 0u) << output;
    std::string expected;
    for (const auto& [className, name] : kServers)
        expected += "server " + className + " \"" + name + "\"\n";
    for (const auto& [className, name] : kServers)
        expected += "activated " + className + " \"" + name + "\" 0\n";
    EXPECT_EQ(output, expected);
}

TEST(LightWaveStartup, TheGenericNeedsVersionFourAndItsServices)
{
    LoadedLayout lw("lw-versions");
    InFolder in(lw.folder);
    const struct
    {
        int version;
        const char* missing;
        int result;
    } cases[] = {{3, "", 1}, {5, "", 1}, {4, kLWPanelServices, 2}, {4, kLWMessageFuncs, 2}};
    for (const auto& c : cases)
    {
        lw.layout.missing = {c.missing};
        lw.layout.genericVersion = c.version;
        EXPECT_EQ(lw.layout.RunGeneric(), c.result) << c.version << " " << c.missing;
        EXPECT_TRUE(lw.layout.panels.empty()) << c.version << " " << c.missing;
    }
    lw.layout.missing.clear();
    lw.layout.genericVersion = kLWLayoutGenericVersion;
    EXPECT_EQ(lw.layout.RunGeneric(), 0);
    ASSERT_EQ(lw.layout.panels.size(), 1u);
    EXPECT_EQ(lw.panel().title, "Comm Utility");
    EXPECT_TRUE(lw.panel().open);
    EXPECT_EQ(lw.draws("Connect to Server"), std::vector<int>{kLWDrawNormal});
    EXPECT_EQ(lw.draws("Disconnect from Server"), std::vector<int>{kLWDrawGhosted});
    EXPECT_EQ(lw.draws("Delete temp files"), std::vector<int>{kLWDrawGhosted});
    EXPECT_EQ(lw.layout.commands, std::vector<std::string>{"AutoConfirm 1"});
}

TEST(LightWaveStartup, TheProductNamesTheClientAndTheNewerPanelIsTheOneDrawn)
{
    Application application;
    LoadedLayout lw("lw-product", application.server.Port());
    lw.layout.product = 0x12750ABC; // 7 in bits 20 to 23, 5 in bits 16 to 19
    EXPECT_EQ(lw.layout.RunGeneric(), 0);
    EXPECT_EQ(lw.layout.RunGeneric(), 0);
    ASSERT_EQ(lw.layout.panels.size(), 2u);
    application.answer({0});
    EXPECT_TRUE(lw.layout.Press(0, "Connect to Server"));
    ASSERT_TRUE(application.finish());
    ASSERT_EQ(application.requests.size(), 1u);
    comm::CAttachClientRequest attach;
    application.requests[0].messages.at(0)->ReadObject(attach);
    EXPECT_EQ(attach.application, "LightWave 3D v7.5");
    EXPECT_EQ(attach.session, "session");
    EXPECT_EQ(attach.password, "tamarind");
    EXPECT_EQ(attach.uid, "lw");
    const auto& older = *lw.layout.panels[0];
    EXPECT_EQ(older.find("Connect to Server")->draws, std::vector<int>{kLWDrawNormal});
    EXPECT_EQ(lw.draws("Connect to Server"), (std::vector<int>{kLWDrawNormal, kLWDrawGhosted}));
    EXPECT_EQ(lw.draws("Disconnect from Server"),
              (std::vector<int>{kLWDrawGhosted, kLWDrawNormal}));
    application.expect();
}

TEST(LightWaveStartup, AMissingSettingsFileIsMadeForItsOwnerWithTheDefaults)
{
    LoadedLayout lw("lw-settings");
    lw.layout.Unload();
    std::filesystem::remove(SettingsFile());
    std::string error;
    ASSERT_TRUE(lw.layout.Load((lw.folder / "LightWaveLink.so").string(), error)) << error;
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(SettingsFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(SettingsFile());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[connection]\nsession=session\npassword=tamarind\nuid=lw\nserver=127.0.0.1\n"
                    "port=9966\n");
}

TEST(LightWaveStartup, UnloadingBeforeTheGenericRanLeavesTheSocketsLibraryAlone)
{
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
    {
        LoadedLayout lw("lw-unload");
    }
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    closesocket(s);
    WSACleanup();
}

TEST(LightWaveStartup, PendingCodeSixRunsTheStartupBranch)
{
    lwsim::Layout layout;
    LocalLightWave lightwave;
    lwlink::Pending().code = lwlink::kStartupCode;
    SendMessageA(lightwave.window, WM_KEYDOWN, 0x39, 0);
    EXPECT_EQ(layout.panels.size(), 1u);
    EXPECT_EQ(lightwave.commands, std::vector<std::string>{"AutoConfirm 1"});
    EXPECT_EQ(lwlink::Pending().code, lwlink::kStartupCode);
    lwlink::Pending().code = lwlink::kIdle;
}

TEST(LightWavePanel, ConnectingFailsWithoutAServerOrAUserIdentifier)
{
    const struct
    {
        const char* uid;
        const char* message;
    } cases[] = {{"lw", "Session creation failed"}, {"", "Empty UIDs are not allowed"}};
    for (const auto& c : cases)
    {
        LoadedLayout lw(std::string("lw-connect-") + c.uid, DeadPort(), c.uid);
        EXPECT_EQ(lw.layout.RunGeneric(), 0);
        EXPECT_TRUE(lw.layout.Press(0, "Connect to Server"));
        EXPECT_EQ(lw.layout.messages, std::vector<std::string>{std::string("error: ") + c.message});
        EXPECT_EQ(lw.draws("Connect to Server"), std::vector<int>{kLWDrawNormal}) << c.uid;
        EXPECT_EQ(lw.draws("Disconnect from Server"), std::vector<int>{kLWDrawGhosted}) << c.uid;
    }
}

TEST(LightWavePanel, ConnectMakesTheMissingSessionAndDisconnectSwapsBack)
{
    Application application;
    LoadedLayout lw("lw-session", application.server.Port());
    EXPECT_EQ(lw.layout.RunGeneric(), 0);
    // Disconnect before any connect: no message, no redraw.
    EXPECT_TRUE(lw.layout.Press(0, "Disconnect from Server"));
    EXPECT_EQ(lw.draws("Disconnect from Server"), std::vector<int>{kLWDrawGhosted});
    application.answer({comm::kInvalidSessionName, 0, 0});
    EXPECT_TRUE(lw.layout.Press(0, "Connect to Server"));
    ASSERT_TRUE(application.finish());
    ASSERT_EQ(application.requests.size(), 3u);
    EXPECT_EQ(application.requests[0].code, comm::kAttachClient);
    EXPECT_EQ(application.requests[1].code, comm::kCreateSession);
    EXPECT_EQ(application.requests[2].code, comm::kAttachClient);
    comm::CCreateSessionRequest create;
    application.requests[1].messages.at(0)->ReadObject(create);
    EXPECT_EQ(create.session, "session");
    EXPECT_EQ(create.password, "tamarind");
    EXPECT_EQ(lw.draws("Connect to Server"), (std::vector<int>{kLWDrawNormal, kLWDrawGhosted}));
    application.expect();
    EXPECT_TRUE(lw.layout.Press(0, "Disconnect from Server"));
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, comm::kDetachClient);
    EXPECT_EQ(lw.draws("Connect to Server"),
              (std::vector<int>{kLWDrawNormal, kLWDrawGhosted, kLWDrawNormal}));
    EXPECT_EQ(lw.draws("Disconnect from Server"),
              (std::vector<int>{kLWDrawGhosted, kLWDrawNormal, kLWDrawGhosted}));
    EXPECT_TRUE(lw.layout.messages.empty());
}

TEST(LightWavePanel, AServerThatRefusesTheNewSessionIsAWeirdServer)
{
    Application application;
    LoadedLayout lw("lw-weird", application.server.Port());
    EXPECT_EQ(lw.layout.RunGeneric(), 0);
    application.answer({comm::kInvalidSessionName, 0, comm::kInvalidPassword});
    EXPECT_TRUE(lw.layout.Press(0, "Connect to Server"));
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(lw.layout.messages, std::vector<std::string>{"error: Weird server error"});
    EXPECT_EQ(lw.draws("Connect to Server"), std::vector<int>{kLWDrawNormal});
}

TEST(LightWavePanel, UnloadingWhileConnectedDetachesBeforeTheConnectionsClose)
{
    ConnectedLayout lw("lw-unload-connected");
    lw.application.expect();
    lw.layout().Unload();
    ASSERT_TRUE(lw.application.finish());
    EXPECT_EQ(lw.application.requests.back().code, comm::kDetachClient);
    EXPECT_TRUE(lw.application.server.ClientClosedBoth());
}

TEST(LightWavePanel, AClosedPanelsControlsAreForgottenAndTheNextPanelTakesOver)
{
    ConnectedLayout lw("lw-closed-panel");
    ASSERT_TRUE(lw.layout().ClosePanel(0));
    // Opened again, the panel shows the connection that went on.
    EXPECT_EQ(lw.layout().RunGeneric(), 0);
    ASSERT_EQ(lw.layout().panels.size(), 1u);
    EXPECT_EQ(lw.loaded.draws("Connect to Server"), std::vector<int>{kLWDrawGhosted});
    EXPECT_EQ(lw.loaded.draws("Disconnect from Server"), std::vector<int>{kLWDrawNormal});
    // Closed once more, the shutdown's disconnect draws no control that
    // went with it.
    ASSERT_TRUE(lw.layout().ClosePanel(0));
    lw.application.expect();
    lw.layout().Unload();
    ASSERT_TRUE(lw.application.finish());
    EXPECT_EQ(lw.application.requests.back().code, comm::kDetachClient);
}

TEST(LightWavePanel, DeleteTempFilesRemovesOnlyTheTemporaryObjectFiles)
{
    LoadedLayout lw("lw-temp");
    const std::filesystem::path temp = lw.folder / "comm_tmp";
    const std::filesystem::path outside = lw.folder / "kept.lwo";
    std::ofstream(outside) << "x";
    const struct
    {
        const char* name;
        std::vector<std::string> files; // "name>" makes a link to kept.lwo
        std::vector<std::string> left;
        std::vector<int> draws;
    } cases[] = {
        {"no folder", {}, {}, {kLWDrawGhosted}},
        {"objects and scenes", {"a.lwo", "b.lws"}, {}, {kLWDrawNormal, kLWDrawGhosted}},
        {"other files", {"c.txt"}, {"c.txt"}, {kLWDrawGhosted}},
        {"a link", {"x.lwo>", "keep.txt"}, {"keep.txt"}, {kLWDrawNormal, kLWDrawGhosted}},
    };
    InFolder in(lw.folder);
    for (const auto& c : cases)
    {
        std::filesystem::remove_all(temp);
        if (!c.files.empty())
            std::filesystem::create_directory(temp);
        for (const std::string& file : c.files)
            if (file.back() == '>')
                std::filesystem::create_symlink(outside, temp / file.substr(0, file.size() - 1));
            else
                std::ofstream(temp / file) << "x";
        EXPECT_EQ(lw.layout.RunGeneric(), 0);
        EXPECT_TRUE(lw.layout.Press(lw.layout.panels.size() - 1, "Delete temp files"));
        std::vector<std::string> left;
        if (std::filesystem::exists(temp))
            for (const auto& entry : std::filesystem::directory_iterator(temp))
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(lw.draws("Delete temp files"), c.draws) << c.name;
        EXPECT_EQ(std::filesystem::current_path(), lw.folder) << c.name;
        EXPECT_TRUE(std::filesystem::exists(outside)) << c.name;
    }
}
} // namespace
