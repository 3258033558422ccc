// The link server against peers that break the rules: other users,
// unpaired and silent connections, garbage and lies on the wire, peers
// that die at every step, and a stop with everyone connected.
#include "hostlink/server/tests/LinkTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
using linktest::ChildProgram;
using linktest::Peer;

/// A server with short deadlines that takes messages of at most a
/// mebibyte.
hostlink::CServerSettings SmallMessages()
{
    hostlink::CServerSettings s = linktest::ShortDeadlines();
    s.largestMessage = 1 << 20;
    return s;
}

class LinkSecurity : public linktest::SessionWithUI
{
protected:
    LinkSecurity() : SessionWithUI(SmallMessages()) {}

    std::unique_ptr<ChildProgram> RawPeer(const std::string& mode, const std::string& more = "")
    {
        return linktest::StartRawPeer(server.Port(), mode, more);
    }

    /// The server still serves a client that behaves.
    void ExpectServedOn(const std::string& uid)
    {
        Peer good(server.Port());
        EXPECT_TRUE(good.link.AttachClient("session", "pw", uid)) << good.Last();
        EXPECT_FALSE(linktest::Enumerate(ui->link, "session").empty());
        EXPECT_TRUE(good.link.DetachClient());
    }
};

TEST_F(LinkSecurity, ClosesAPeerThatBreaksTheWireAndServesTheOthersOn)
{
    for (const char* mode : {"garbage", "truncated", "lying"})
    {
        auto peer = RawPeer(mode);
        EXPECT_EQ(peer->Finish(), "closed\n") << mode;
        ExpectServedOn(std::string("after-") + mode);
    }
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return server.PairCount() == 1; }));
}

TEST_F(LinkSecurity, ClosesAConnectionWithoutItsReplyAfterTheDeadlineAndAttachesOthers)
{
    auto half = RawPeer("half");
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.PendingCount() == 1; }));
    ExpectServedOn("beside-half");
    EXPECT_EQ(half->Finish(), "closed\n");
    EXPECT_EQ(server.PendingCount(), 0);
}

// The peer drops to the user "nobody" before it connects, which only root
// may do: as root (CI runs so) the test runs, otherwise it cannot, and in
// CI that fails instead of passing unseen.
TEST_F(LinkSecurity, ClosesAConnectionOfAnotherUser)
{
    LINKTEST_NEEDS_ANOTHER_USER();
    auto other = RawPeer("otheruser");
    // It says whom it runs as, so a drop that did not happen is seen.
    EXPECT_EQ(other->Finish(), "as 65534\nclosed\n");
    EXPECT_EQ(server.PairCount(), 1);
    EXPECT_EQ(server.PendingCount(), 0);
}

TEST_F(LinkSecurity, ClosesAHostThatMissesADeadlineAndAnswersTheRequesterOne)
{
    auto silent = RawPeer("silent");
    silent->Write("session\npw\nquiet\n");
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.ClientCount("session") == 1; }));
    std::int32_t cookie = linktest::Enumerate(ui->link, "session").at(0).cookie;
    comm::CReceivedMessages reply;
    EXPECT_FALSE(ui->link.Request(comm::kGetObjectList, {cookie}, {}, &reply));
    EXPECT_EQ(ui->Last(), comm::kWeirdError);
    EXPECT_EQ(silent->Finish(), "attached 0\nasked\nclosed\n");
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return server.ClientCount("session") == 0; }));
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return ui->handlers.Count(comm::kSessionChanged) == 2; }));
}

TEST_F(LinkSecurity, KeepsAttachWorkingAfterPeersDieAtEveryStep)
{
    auto cycles = RawPeer("cycles", "8");
    EXPECT_EQ(cycles->Finish(), "done\n");
    ExpectServedOn("survivor");
    EXPECT_TRUE(
        mrvtest::WaitUntil([&] { return server.PairCount() == 1 && server.PendingCount() == 0; }));
}

TEST_F(LinkSecurity, StopsWithClientsConnectedEndingEveryThread)
{
    auto a = std::make_unique<Peer>(server.Port());
    auto b = std::make_unique<Peer>(server.Port());
    ASSERT_TRUE(a->link.AttachClient("session", "pw", "a"));
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.PairCount() == 3; }));
    auto half = RawPeer("half");
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.PendingCount() == 1; }));
    server.Stop();
    EXPECT_EQ(server.PairCount(), 0);
    EXPECT_EQ(server.PendingCount(), 0);
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return !a->link.Reading() && !b->link.Reading(); }));
    EXPECT_EQ(half->Finish(), "closed\n");
}

TEST(LinkServerStop, EndsTheAcceptThreadAtOnceAndQuietlyWhateverItsTick)
{
    // A tick longer than the bound: a stop that waited for it would not end.
    hostlink::CServerSettings settings = linktest::TestSettings();
    settings.acceptTick = 30000;
    std::mutex linesLock;
    std::vector<std::string> lines;
    hostlink::CCommServer server(settings,
                                 [&](const std::string& line)
                                 {
                                     std::lock_guard<std::mutex> hold(linesLock);
                                     lines.push_back(line);
                                 });
    ASSERT_TRUE(server.Open());
    Peer peer(server.Port());
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.PairCount() == 1; }));
    std::atomic<bool> stopped{false};
    std::thread stop(
        [&]
        {
            server.Stop();
            stopped = true;
        });
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return stopped.load(); }));
    stop.join();
    std::lock_guard<std::mutex> hold(linesLock);
    EXPECT_TRUE(lines.empty()) << lines.front();
}
} // namespace
