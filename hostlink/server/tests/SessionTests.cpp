// Sessions of the link server as one table of cases over real loopback
// connections, and what a session's UI is told.
#include "hostlink/server/tests/LinkTestSupport.h"

namespace
{
using linktest::Peer;

/// The test's one process may hold every pair of the table.
hostlink::CServerSettings EveryPair()
{
    hostlink::CServerSettings settings = linktest::TestSettings();
    settings.pairsPerProcess = comm::kMostClients;
    return settings;
}

class LinkSessions : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.Open()); }
    std::unique_ptr<Peer> NewPeer() { return std::make_unique<Peer>(server.Port()); }

    hostlink::CCommServer server{EveryPair(), linktest::LogToStandardError};
};

TEST_F(LinkSessions, FollowTheRulesOfTheTable)
{
    auto a = NewPeer(), b = NewPeer(), c = NewPeer(), d = NewPeer();
    // No session yet: 16 and no message.
    comm::CReceivedMessages reply;
    EXPECT_FALSE(a->link.Request(comm::kGetSessionList, {}, {}, &reply));
    EXPECT_EQ(a->Last(), comm::kNoAvailableSessions);
    EXPECT_TRUE(reply.empty());

    struct Case
    {
        const char* what;
        std::function<bool()> request;
        Peer* peer;
        std::int32_t expected;
    } cases[] = {
        {"create", [&] { return a->link.CreateSession("session", "pw"); }, a.get(), comm::kOk},
        {"create again", [&] { return a->link.CreateSession("session", "other"); }, a.get(),
         comm::kDuplicateSessionName},
        {"empty name", [&] { return a->link.CreateSession("", "pw"); }, a.get(), comm::kWeirdError},
        {"create another", [&] { return a->link.CreateSession("other", "pw2"); }, a.get(),
         comm::kOk},
        {"wrong password", [&] { return a->link.AttachClient("session", "bad", "lw1"); }, a.get(),
         comm::kInvalidPassword},
        {"unknown session first", [&] { return a->link.AttachClient("none", "bad", "lw1"); },
         a.get(), comm::kInvalidSessionName},
        {"other version",
         [&]
         {
             comm::CAttachClientRequest r;
             r.session = "session";
             r.password = "pw";
             r.uid = "lw1";
             r.version = comm::kClientVersion + 1;
             return a->link.Request(comm::kAttachClient, {}, {r});
         },
         a.get(), comm::kWrongClientVersion},
        {"attach", [&] { return a->link.AttachClient("session", "pw", "lw1"); }, a.get(),
         comm::kOk},
        {"attach twice", [&] { return a->link.AttachClient("other", "pw2", "lw9"); }, a.get(),
         comm::kClientAlreadyAttached},
        {"duplicate UID", [&] { return b->link.AttachClient("session", "pw", "lw1"); }, b.get(),
         comm::kUIDAlreadyExists},
        {"same UID elsewhere", [&] { return b->link.AttachClient("other", "pw2", "lw1"); }, b.get(),
         comm::kOk},
        {"UI", [&] { return c->link.AttachUI("session", "pw"); }, c.get(), comm::kOk},
        {"UI of another session too", [&] { return c->link.AttachUI("other", "pw2"); }, c.get(),
         comm::kUIAlreadyAttached},
        {"second UI", [&] { return d->link.AttachUI("session", "pw"); }, d.get(),
         comm::kUIAlreadyAttached},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(k.request(), k.expected == comm::kOk) << k.what;
        EXPECT_EQ(k.peer->Last(), k.expected) << k.what;
    }
    ASSERT_TRUE(a->link.Request(comm::kGetSessionList, {}, {}, &reply));
    comm::CSessionList list;
    list.Read(*reply[0]);
    EXPECT_EQ(list.names, (std::vector<std::string>{"session", "other"}));

    // The only client of a session without UI leaves: the session goes.
    EXPECT_TRUE(b->link.DetachClient());
    ASSERT_TRUE(a->link.Request(comm::kGetSessionList, {}, {}, &reply));
    list.Read(*reply[0]);
    EXPECT_EQ(list.names, (std::vector<std::string>{"session"}));
    // The UI leaves a session with clients: they stay, and a new UI may come.
    EXPECT_TRUE(c->link.DetachUI());
    EXPECT_EQ(linktest::Enumerate(a->link, "session").size(), 1u);
    EXPECT_TRUE(d->link.AttachUI("session", "pw"));
}

TEST_F(LinkSessions, TellTheirUIOfEveryChange)
{
    auto ui = NewPeer(), first = NewPeer(), second = NewPeer();
    ASSERT_TRUE(ui->link.CreateSession("session", "pw"));
    ASSERT_TRUE(ui->link.AttachUI("session", "pw"));
    // A session with only its UI lists no one.
    EXPECT_TRUE(linktest::Enumerate(ui->link, "session").empty());
    EXPECT_EQ(ui->Last(), comm::kOk);

    ASSERT_TRUE(first->link.AttachClient("session", "pw", "lw1"));
    ASSERT_TRUE(second->link.AttachClient("session", "pw", "mx2"));
    auto listed = linktest::Enumerate(ui->link, "session");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].uid, "lw1");
    EXPECT_EQ(listed[0].computer, "tester");
    EXPECT_EQ(listed[1].uid, "mx2");
    EXPECT_NE(listed[0].cookie, listed[1].cookie);
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return ui->handlers.Count(comm::kSessionChanged) == 2; }));

    EXPECT_TRUE(first->link.DetachClient());
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return ui->handlers.Count(comm::kSessionChanged) == 3; }));
    // A connection that breaks without a detach leaves its session too.
    shutdown(second->link.CallSocket(), SD_BOTH);
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return ui->handlers.Count(comm::kSessionChanged) == 4; }));
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return server.ClientCount("session") == 0; }));
    EXPECT_TRUE(linktest::Enumerate(ui->link, "session").empty());
}

TEST_F(LinkSessions, ListOnlyTheSendersOwnSession)
{
    auto mine = NewPeer(), theirs = NewPeer(), stranger = NewPeer();
    ASSERT_TRUE(mine->link.CreateSession("mine", "a"));
    ASSERT_TRUE(theirs->link.CreateSession("theirs", "b"));
    ASSERT_TRUE(mine->link.AttachClient("mine", "a", "m1"));
    ASSERT_TRUE(theirs->link.AttachClient("theirs", "b", "t1"));
    EXPECT_EQ(linktest::Enumerate(mine->link, "mine").size(), 1u);
    EXPECT_TRUE(linktest::Enumerate(mine->link, "theirs").empty());
    EXPECT_EQ(mine->Last(), comm::kWeirdError);
    EXPECT_TRUE(linktest::Enumerate(stranger->link, "theirs").empty());
    EXPECT_EQ(stranger->Last(), comm::kWeirdError);
}
} // namespace

namespace
{
TEST_F(LinkSessions, TakeThirtyOneClientsAndCloseTheNext)
{
    // Attached as they come: a process holds only a few pairs not attached.
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < comm::kMostClients; ++i)
    {
        peers.push_back(NewPeer());
        if (i == 0)
            ASSERT_TRUE(peers.back()->link.CreateSession("session", "pw"));
        ASSERT_TRUE(peers.back()->link.AttachClient("session", "pw", "c" + std::to_string(i)));
    }
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.PairCount() == comm::kMostClients; }));
    auto refused = NewPeer();
    EXPECT_FALSE(refused->link.CreateSession("other", "pw"));
    EXPECT_EQ(refused->Last(), comm::kWeirdError);
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return !refused->link.Reading(); }));
    // A freed entry takes the next client.
    peers.front().reset();
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return server.PairCount() == comm::kMostClients - 1; }));
    auto next = NewPeer();
    EXPECT_TRUE(next->link.AttachClient("session", "pw", "last")) << next->Last();
}
} // namespace
