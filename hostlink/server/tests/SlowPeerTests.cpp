// The link server beside senders that are slow or hostile: half a message
// and then silence, a trickle, a chunk that claims more than it sends, a
// process's many pairs that never attach, a thousand wrong passwords, a
// client that never reads its answers or reads them a few bytes at a time,
// a process that attaches as many pairs as it can, and a host that stays
// silent in a relay. Each is closed at its deadline, refused or slowed
// while another client is served within a second.
#include "hostlink/server/tests/LinkTestSupport.h"

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;
using linktest::Peer;
constexpr auto kServedWithin = std::chrono::seconds(1);
/// What a loaded machine adds to a deadline before a peer sees it end.
constexpr auto kSlack = std::chrono::seconds(3);

hostlink::CServerSettings SlowPeerSettings()
{
    hostlink::CServerSettings s = linktest::TestSettings();
    s.requestDeadline = 2000;
    s.renderDeadline = 2000;
    s.pairingDeadline = 2000;
    s.attachDeadline = 5000;
    s.firstGuessDelay = 250;
    s.longestGuessDelay = 1000;
    s.fullQueueBound = 1000;
    return s;
}

/// The server's log lines, kept for the checks.
struct KeptLog
{
    std::mutex lock;
    std::vector<std::string> lines;

    int Count(const std::string& part)
    {
        std::lock_guard<std::mutex> hold(lock);
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l)
                                 { return l.find(part) != std::string::npos; }));
    }
};

class LinkSlowPeers : public linktest::SessionWithUI
{
protected:
    LinkSlowPeers() : LinkSlowPeers(std::make_shared<KeptLog>()) {}
    explicit LinkSlowPeers(std::shared_ptr<KeptLog> log)
        : SessionWithUI(SlowPeerSettings(),
                        [log](const std::string& line)
                        {
                            linktest::LogToStandardError(line);
                            std::lock_guard<std::mutex> hold(log->lock);
                            log->lines.push_back(line);
                        }),
          m_log(std::move(log))
    {
    }

    /// A client attaches, lists its session and detaches within a second.
    void ExpectServedAtOnce(const std::string& uid)
    {
        const auto start = Clock::now();
        {
            Peer good(server.Port());
            EXPECT_TRUE(good.link.AttachClient("session", "pw", uid)) << good.Last();
            EXPECT_FALSE(linktest::Enumerate(good.link, "session").empty()) << uid;
            EXPECT_TRUE(good.link.DetachClient());
        }
        EXPECT_LT(Clock::now() - start, kServedWithin) << uid;
    }

    std::shared_ptr<KeptLog> m_log;
};

TEST_F(LinkSlowPeers, EachSenderIsClosedOrSlowedWhileAnotherClientIsServed)
{
    const auto request = std::chrono::milliseconds(SlowPeerSettings().requestDeadline);
    const auto attach = std::chrono::milliseconds(SlowPeerSettings().attachDeadline);
    struct Case
    {
        const char* mode;
        const char* count;
        const char* input;
        std::chrono::milliseconds closedWithin;
        const char* said; // all of it; "answered" takes a count
        const char* logged;
    } cases[] = {
        {"stalled", "", "", request, "ready\nclosed\n", "missed its deadline"},
        {"trickle", "", "", request, "ready\nclosed\n", "missed its deadline"},
        {"claiming", "", "", request, "ready\nclosed\n", "missed its deadline"},
        {"idle", "64", "", attach, "refused 60\nready\nclosed 4\n", "holds 4 pairs not attached"},
        {"guesses", "1000", "pw\n", attach + 2 * request, "ready\nanswered ([0-9]+)\nthen 11 0\n",
         "answered slowly"},
    };
    for (const Case& c : cases)
    {
        auto peer = linktest::StartRawPeer(server.Port(), c.mode, c.count);
        peer->Write(c.input);
        // Once its lines say so, the peer's hold on the server is in place.
        for (std::string line = peer->ReadLine(); line != "ready"; line = peer->ReadLine())
            ASSERT_FALSE(line.empty()) << c.mode << ": the peer ended before it was ready";
        const auto start = Clock::now();
        ExpectServedAtOnce(std::string("beside-") + c.mode);
        const std::string said = peer->Finish();
        EXPECT_LT(Clock::now() - start, c.closedWithin + kSlack) << c.mode;
        std::smatch found;
        ASSERT_TRUE(std::regex_match(said, found, std::regex(c.said))) << c.mode << ": " << said;
        if (found.size() > 1)
        {
            // Five at once, then a wait that doubles before each, until the
            // pair is closed at its attach deadline.
            const int answered = std::stoi(found[1]);
            EXPECT_GE(answered, SlowPeerSettings().freeGuesses);
            EXPECT_LT(answered, 25);
        }
        EXPECT_EQ(m_log->Count(c.logged), 1) << c.mode;
        // Every pair of the peer is gone again.
        EXPECT_TRUE(mrvtest::WaitUntil([&] { return server.PairCount() == 1; })) << c.mode;
        std::lock_guard<std::mutex> hold(m_log->lock);
        m_log->lines.clear();
    }
}

TEST_F(LinkSlowPeers, ADeafASippingAndACrowdingClientLeaveAFreshClientServedAtOnce)
{
    // Sessions whose list is far longer than a connection holds.
    const std::string longName(1 << 16, 'n');
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(ui->link.CreateSession(std::to_string(i) + longName, "pw"));
    const auto sent = std::chrono::milliseconds(SlowPeerSettings().requestDeadline);
    const auto full = std::chrono::milliseconds(SlowPeerSettings().fullQueueBound);
    auto deaf = linktest::StartRawPeer(server.Port(), "deaf", "1000");
    // Too few to fill its queue: its writer's bound closes it.
    auto sipping = linktest::StartRawPeer(server.Port(), "sipping", "3");
    sipping->Write("session\npw\n");
    auto crowd = linktest::StartRawPeer(server.Port(), "crowd", "30");
    for (auto* peer : {deaf.get(), sipping.get()})
        ASSERT_EQ(peer->ReadLine(), "ready");
    // A process holds only its share of the table.
    ASSERT_EQ(crowd->ReadLine(), "attached " + std::to_string(SlowPeerSettings().pairsPerProcess));
    ASSERT_EQ(crowd->ReadLine(), "ready");
    const auto start = Clock::now();
    ExpectServedAtOnce("beside-them");
    // The two that do not read are closed, nobody having waited on them.
    EXPECT_EQ(deaf->Finish(), "ready\nclosed\n");
    EXPECT_EQ(sipping->Finish(), "ready\nclosed\n");
    EXPECT_LT(Clock::now() - start, std::max(full, sent) + kSlack);
    EXPECT_EQ(m_log->Count("did not read its answers"), 1);
    EXPECT_EQ(m_log->Count("did not take what was sent to it in time"), 1);
    EXPECT_EQ(m_log->Count("was refused: it holds 8 pairs"), 1);
    crowd->Finish();
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return server.PairCount() == 1; }));
}

TEST_F(LinkSlowPeers, ASilentHostHoldsOnlyTheRelaysToItselfWhichWaitTheirTurn)
{
    auto silent = linktest::StartRawPeer(server.Port(), "silent", "count");
    silent->Write("session\npw\nquiet\n");
    ASSERT_EQ(silent->ReadLine(), "attached 0");
    Peer other(server.Port());
    other.handlers.SetObjects({linktest::Node("Box", comm::kMesh)});
    ASSERT_TRUE(other.link.AttachClient("session", "pw", "other"));
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.ClientCount("session") == 2; }));
    const std::int32_t cookie = linktest::Enumerate(ui->link, "session").at(0).cookie;
    const std::int32_t otherCookie = linktest::Enumerate(ui->link, "session").at(1).cookie;
    std::atomic<bool> relayEnded{false};
    std::thread asker(
        [&]
        {
            comm::CReceivedMessages reply;
            EXPECT_FALSE(ui->link.Request(comm::kGetObjectList, {cookie}, {}, &reply));
            relayEnded = true;
        });
    ASSERT_EQ(silent->ReadLine(), "asked");
    // A second relay to the silent host waits for the first one's end: the
    // host is asked once.
    Peer second(server.Port());
    ASSERT_TRUE(second.link.AttachClient("session", "pw", "second"));
    std::thread waiting(
        [&]
        {
            comm::CReceivedMessages reply;
            EXPECT_FALSE(second.link.Request(comm::kGetObjectList, {cookie}, {}, &reply));
        });
    // Meanwhile a new client pairs and is answered, and a relay to another
    // client of the session is served, within a second each.
    auto start = Clock::now();
    Peer late(server.Port());
    comm::CReceivedMessages sessions;
    EXPECT_TRUE(late.link.Request(comm::kGetSessionList, {}, {}, &sessions)) << late.Last();
    EXPECT_LT(Clock::now() - start, kServedWithin);
    ASSERT_TRUE(late.link.AttachClient("session", "pw", "late"));
    start = Clock::now();
    comm::CReceivedMessages objects;
    EXPECT_TRUE(late.link.Request(comm::kGetObjectList, {otherCookie}, {}, &objects))
        << late.Last();
    EXPECT_LT(Clock::now() - start, kServedWithin);
    EXPECT_FALSE(relayEnded);
    asker.join();
    waiting.join();
    EXPECT_EQ(second.Last(), comm::kWeirdError);
    EXPECT_EQ(silent->Finish(), "attached 0\nasked\nnotifications 1\nclosed\n");
}
} // namespace

namespace
{
/// Slowed guesses that are told apart from quick ones at a glance, and
/// forgotten soon.
hostlink::CServerSettings ForgettingSettings()
{
    hostlink::CServerSettings s = linktest::TestSettings();
    s.freeGuesses = 2;
    s.firstGuessDelay = 1500;
    s.longestGuessDelay = 1500;
    s.guessesForgotten = 3000;
    return s;
}

class LinkGuesses : public linktest::SessionWithUI
{
protected:
    LinkGuesses() : SessionWithUI(ForgettingSettings()) {}

    /// How long an Attach Client of the session with the password took to
    /// be answered, and what it answered.
    std::pair<Clock::duration, std::int32_t> Attach(const std::string& session,
                                                    const std::string& password)
    {
        Peer peer(server.Port());
        const auto start = Clock::now();
        peer.link.AttachClient(session, password, "guess");
        return {Clock::now() - start, peer.Last()};
    }
    bool Slowed(const std::string& session, const std::string& password,
                std::int32_t answer = comm::kInvalidPassword)
    {
        const auto [took, code] = Attach(session, password);
        EXPECT_EQ(code, answer) << session;
        return took >= std::chrono::milliseconds(ForgettingSettings().firstGuessDelay);
    }
};

TEST_F(LinkGuesses, AreForgottenAfterARightPasswordOrAQuietWhileAndCountedBySession)
{
    ASSERT_TRUE(ui->link.CreateSession("mine", "own"));
    for (int i = 0; i < ForgettingSettings().freeGuesses; ++i)
        EXPECT_FALSE(Slowed("session", "wrong")) << i;
    EXPECT_TRUE(Slowed("session", "wrong"));
    // The right password of another session forgets nothing here; the
    // right one here forgets them.
    EXPECT_FALSE(Slowed("mine", "own", comm::kOk));
    EXPECT_TRUE(Slowed("session", "wrong"));
    EXPECT_TRUE(Slowed("session", "pw", comm::kOk));
    EXPECT_FALSE(Slowed("session", "wrong"));
    EXPECT_FALSE(Slowed("session", "wrong"));
    EXPECT_TRUE(Slowed("session", "wrong"));
    // A quiet while forgets them too.
    const auto last = Clock::now();
    ASSERT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            return Clock::now() - last >=
                   std::chrono::milliseconds(ForgettingSettings().guessesForgotten);
        }));
    EXPECT_FALSE(Slowed("session", "wrong"));
}
} // namespace
