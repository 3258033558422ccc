// The link server beside senders that are slow or hostile: half a message
// and then silence, a trickle, a chunk that claims more than it sends, a
// process's many pairs that never attach, a thousand wrong passwords, and
// a host that stays silent in a relay. Each is closed at its deadline or
// slowed while a second client is served within a second.
#include "LinkTestSupport.h"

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

TEST_F(LinkSlowPeers, ANewClientPairsBesideASilentHostsRelayAndIsAnsweredAfterIt)
{
    auto silent = linktest::StartRawPeer(server.Port(), "silent");
    silent->Write("session\npw\nquiet\n");
    ASSERT_EQ(silent->ReadLine(), "attached 0");
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.ClientCount("session") == 1; }));
    const std::int32_t cookie = linktest::Enumerate(ui->link, "session").at(0).cookie;
    std::atomic<bool> relayEnded{false};
    std::thread asker(
        [&]
        {
            comm::CReceivedMessages reply;
            EXPECT_FALSE(ui->link.Request(comm::kGetObjectList, {cookie}, {}, &reply));
            relayEnded = true;
        });
    ASSERT_EQ(silent->ReadLine(), "asked");
    const auto start = Clock::now();
    Peer late(server.Port());
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return server.PairCount() == 3; }));
    EXPECT_LT(Clock::now() - start, kServedWithin);
    EXPECT_FALSE(relayEnded);
    // Its request waits for the relay, which the host's deadline ends.
    comm::CReceivedMessages sessions;
    EXPECT_TRUE(late.link.Request(comm::kGetSessionList, {}, {}, &sessions)) << late.Last();
    EXPECT_LT(Clock::now() - start,
              std::chrono::milliseconds(SlowPeerSettings().requestDeadline) + kServedWithin);
    asker.join();
    EXPECT_EQ(ui->Last(), comm::kWeirdError);
    EXPECT_EQ(silent->Finish(), "attached 0\nasked\nclosed\n");
}
} // namespace
