// The link server module's start, stop and log.
#include "hostlink/server/tests/LinkTestSupport.h"

#include "hostlink/server/CommServerModule.h"
#include "hostlink/server/ServerLog.h"

#include <filesystem>

namespace
{
/// A listener of another program on a free port.
struct TakenPort
{
    int port = 0;
    SOCKET s;
    TakenPort() : s(hostlink::ListenOnLoopback(port, 1)) {}
    ~TakenPort() { closesocket(s); }
};

TEST(LinkServerModule, StartsOnceAndStopsEveryThread)
{
    CommServerModule::SetSettings(linktest::TestSettings());
    EXPECT_TRUE(CommServerModule::StartModule());
    ASSERT_TRUE(mrvtest::WaitUntil([] { return CommServerModule::ServerThreadWaiting(); }));
    ASSERT_TRUE(CommServerModule::ServerStarted());
    const int port = CommServerModule::Port();
    EXPECT_NE(port, 0);
    // A second start starts nothing.
    EXPECT_TRUE(CommServerModule::StartModule());
    EXPECT_EQ(CommServerModule::Port(), port);

    linktest::Peer client(port);
    ASSERT_TRUE(client.link.CreateSession(comm::kApplicationSessionName, "pw"));
    ASSERT_TRUE(client.link.AttachClient(comm::kApplicationSessionName, "pw", "mv4"));
    EXPECT_EQ(CommServerModule::ClientCount(), 1);
    EXPECT_TRUE(CommServerModule::StopModule());
    EXPECT_FALSE(CommServerModule::ServerStarted());
    EXPECT_FALSE(CommServerModule::ServerThreadWaiting());
    EXPECT_EQ(CommServerModule::ClientCount(), 0);
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return !client.link.Reading(); }));
}

TEST(LinkServerModule, ReportsNoServerWhenThePortIsTaken)
{
    TakenPort taken;
    hostlink::CServerSettings settings = linktest::TestSettings();
    settings.port = taken.port;
    CommServerModule::SetSettings(settings);
    EXPECT_TRUE(CommServerModule::StartModule());
    ASSERT_TRUE(mrvtest::WaitUntil([] { return CommServerModule::ServerThreadWaiting(); }));
    EXPECT_FALSE(CommServerModule::ServerStarted());
    EXPECT_EQ(CommServerModule::Port(), 0);
    EXPECT_TRUE(CommServerModule::StopModule());
}

TEST(LinkServerModule, KeepsItsLogInTheUsersOwnFolderWithoutFollowingLinks)
{
    namespace fs = std::filesystem;
    mrvtest::ScratchFolder folder;
    const std::string before = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    setenv("XDG_STATE_HOME", folder.file("state").c_str(), 1);
    const std::string log = hostlink::CServerLog::DefaultPath();
    EXPECT_EQ(fs::path(log).parent_path(), fs::path(folder.file("state/morvane")));
    EXPECT_EQ(fs::path(log).filename(), "server_tests_mrv_socket.log");
    // The folder is the user's alone.
    EXPECT_EQ(fs::status(fs::path(log).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);

    // The size rule and the ".bak" name.
    for (std::uintmax_t size : {hostlink::kLargestKeptLog, hostlink::kLargestKeptLog + 1})
    {
        fs::remove(log + ".bak");
        mrvtest::WriteText(log, std::string(size, 'x'));
        hostlink::CServerLog::Rotate(log);
        const bool moved = size > hostlink::kLargestKeptLog;
        EXPECT_EQ(fs::exists(log), !moved) << size;
        EXPECT_EQ(fs::exists(log + ".bak"), moved) << size;
    }
    EXPECT_EQ(fs::file_size(log + ".bak"), hostlink::kLargestKeptLog + 1);

    // Lines go to a file only its owner reads.
    hostlink::CServerLog::Open(log);
    hostlink::CServerLog::Write("started");
    EXPECT_NE(mrvtest::ReadText(log).find(" started\n"), std::string::npos);
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A link at its name is followed by neither the rotation nor a line.
    const std::string elsewhere = folder.file("elsewhere");
    mrvtest::WriteText(elsewhere, std::string(hostlink::kLargestKeptLog + 1, 'y'));
    fs::remove(log);
    fs::create_symlink(elsewhere, log);
    hostlink::CServerLog::Rotate(log);
    hostlink::CServerLog::Write("again");
    hostlink::CServerLog::Open("");
    EXPECT_TRUE(fs::is_symlink(log));
    EXPECT_EQ(mrvtest::ReadText(elsewhere), std::string(hostlink::kLargestKeptLog + 1, 'y'));
    EXPECT_EQ(fs::file_size(log + ".bak"), hostlink::kLargestKeptLog + 1);

    // A folder that others may write to takes no log.
    fs::permissions(fs::path(log).parent_path(), fs::perms::all);
    EXPECT_EQ(hostlink::CServerLog::DefaultPath(), "");
    setenv("XDG_STATE_HOME", before.c_str(), 1);
}
} // namespace
