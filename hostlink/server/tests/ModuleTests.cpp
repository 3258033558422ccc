// The link server module's start, stop and log.
#include "LinkTestSupport.h"

#include "base/CLog.h"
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

TEST(LinkServerModule, RotatesItsLogBesideTheApplicationsLog)
{
    mrvtest::ScratchFolder folder;
    const GString before = CLog::getPath();
    CLog::setPath((folder.path() + "/mrv.log").c_str());
    const std::string log = hostlink::CServerLog::DefaultPath();
    CLog::setPath(before.c_str());
    EXPECT_EQ(std::filesystem::path(log).parent_path(), std::filesystem::path(folder.path()));
    EXPECT_EQ(std::filesystem::path(log).filename(), "server_tests_mrv_socket.log");

    for (std::uintmax_t size : {hostlink::kLargestKeptLog, hostlink::kLargestKeptLog + 1})
    {
        std::filesystem::remove(log + ".bak");
        mrvtest::WriteText(log, std::string(size, 'x'));
        hostlink::CServerLog::Rotate(log);
        const bool moved = size > hostlink::kLargestKeptLog;
        EXPECT_EQ(std::filesystem::exists(log), !moved) << size;
        EXPECT_EQ(std::filesystem::exists(log + ".bak"), moved) << size;
    }
    EXPECT_EQ(std::filesystem::file_size(log + ".bak"), hostlink::kLargestKeptLog + 1);
}
} // namespace
