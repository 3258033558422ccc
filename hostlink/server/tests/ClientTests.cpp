// The shared link client against a server of the test's own: how it
// resolves hosts, and how it reads on after every notification it could
// read and answer.
#include "hostlink/server/tests/LinkTestSupport.h"

#include "hostlink/comm/protocol/RenderRequest.h"

#include <atomic>

namespace
{
TEST(LinkClient, ResolvesTheLocalNamesToTheLoopbackAddress)
{
    for (const char* name : {"local_host", "LOCAL_HOST", "", "127.0.0.1"})
    {
        std::string host = name, address;
        EXPECT_TRUE(hostlink::ResolveLinkHost(host, address)) << name;
        EXPECT_EQ(host, "LOCAL_HOST");
        EXPECT_EQ(address, "127.0.0.1");
        // In place, as Connect resolves: the address is written last.
        std::string both = name;
        EXPECT_TRUE(hostlink::ResolveLinkHost(both, both)) << name;
        EXPECT_EQ(both, "127.0.0.1");
    }
    std::string unknown = "no-such-host.invalid", address;
    EXPECT_FALSE(hostlink::ResolveLinkHost(unknown, address));
    EXPECT_FALSE(hostlink::MachineName().empty());
}

/// A host that refuses its first notification of each kind and records
/// what its shadow handler was given.
class RefusingClient : public linktest::RecordingClient
{
public:
    bool OnGetObjectList(comm::CSceneObjectNode& root) override
    {
        Note(comm::kGetObjectList);
        return Count(comm::kGetObjectList) > 1;
    }
    bool OnRenderShadow(const comm::CClientRenderParams&,
                        std::vector<comm::CShadowProjParamSet>& sets) override
    {
        Note(comm::kRenderShadow);
        m_setsGiven = sets.size();
        sets.resize(1);
        return true;
    }
    bool OnGetRenderType(std::int32_t& type) override
    {
        type = comm::kAllLightsPerRequest;
        return true;
    }
    bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node, bool, std::int32_t,
                     std::int32_t) override
    {
        node = linktest::Node(names.names.back(), comm::kOmniLight);
        return true;
    }
    bool OnRenderZBuffer(const comm::CClientRenderParams&, comm::CZBuffer&) override
    {
        return true;
    }
    /// How many sets the shadow handler was given; read once the render
    /// that the reader ran is done.
    std::size_t SetsGiven() const { return m_setsGiven; }

private:
    std::atomic<std::size_t> m_setsGiven{99};
};

TEST(LinkClient, ReadsOnAfterARefusalAndGivesTheShadowHandlerAnEmptyList)
{
    hostlink::CCommServer server(linktest::TestSettings(), linktest::LogToStandardError);
    ASSERT_TRUE(server.Open());
    linktest::Peer ui(server.Port());
    RefusingClient host;
    hostlink::CLinkClient link(host);
    ASSERT_TRUE(link.Connect("local_host", server.Port()));
    ASSERT_TRUE(ui.link.CreateSession("session", "pw"));
    ASSERT_TRUE(ui.link.AttachUI("session", "pw"));
    ASSERT_TRUE(link.AttachClient("session", "pw", "lw1"));
    const std::int32_t cookie = linktest::Enumerate(ui.link, "session").at(0).cookie;

    comm::CReceivedMessages reply;
    EXPECT_FALSE(ui.link.Request(comm::kGetObjectList, {cookie}, {}, &reply));
    EXPECT_EQ(ui.Last(), comm::kWeirdError);
    EXPECT_TRUE(ui.link.Request(comm::kGetObjectList, {cookie}, {}, &reply));
    EXPECT_TRUE(link.Reading());

    // A render with shadows sends its one shadow request a set of its own;
    // the handler starts from an empty list.
    comm::CRenderRequest render;
    render.renderType = comm::kRenderWithShadowMaps;
    render.targets = {cookie};
    render.owners = {cookie};
    render.objects = {{"Omni01"}};
    comm::CZBuffer buffer(2, 2, 1);
    EXPECT_TRUE(ui.link.Request(comm::kRenderZBuffer, {}, {render, buffer}, &reply));
    EXPECT_EQ(host.Count(comm::kRenderShadow), 1);
    EXPECT_EQ(host.SetsGiven(), 0u);
    EXPECT_TRUE(link.Reading());
}
} // namespace

namespace
{
using Clock = std::chrono::steady_clock;

/// Deadlines of a client that a test sees pass.
hostlink::CLinkClient::Deadlines ShortClientDeadlines()
{
    hostlink::CLinkClient::Deadlines d;
    d.connect = d.reply = 500;
    return d;
}
constexpr auto kPassed = std::chrono::seconds(3); // the deadline, and what a loaded machine adds

TEST(LinkClient, SendsNothingToAPortThatAnotherUserHolds)
{
    LINKTEST_NEEDS_ANOTHER_USER();
    const int port = linktest::FreePort();
    auto stranger = linktest::StartRawPeer(port, "listening");
    ASSERT_EQ(stranger->ReadLine(), "listening");
    linktest::RecordingClient handlers;
    hostlink::CLinkClient link(handlers);
    try
    {
        link.Connect("127.0.0.1", port);
        ADD_FAILURE() << "connected to another user's port";
    }
    catch (const hostlink::CStrangerServer& e)
    {
        EXPECT_STREQ(e.what(), ("Another program of user nobody holds port " +
                                std::to_string(port) + "; the password was not sent.")
                                   .c_str());
        EXPECT_EQ(e.Error(), WSAEACCES);
    }
    EXPECT_FALSE(link.State().connected);
    EXPECT_FALSE(link.AttachClient("session", "secret", "mv4"));
    EXPECT_EQ(stranger->Finish(), "listening\ngot 0\n");
}

TEST(LinkClient, EndsAConnectAndARequestAtTheirDeadlines)
{
    // A listener whose queue is full takes no more connections.
    int port = 0;
    const SOCKET full = hostlink::ListenOnLoopback(port, 0);
    ASSERT_NE(full, INVALID_SOCKET);
    std::vector<SOCKET> waiting;
    linktest::RecordingClient handlers;
    for (int i = 0; i < 4; ++i)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<unsigned short>(port));
        address.sin_addr.s_addr = std::uint32_t(htonl(INADDR_LOOPBACK));
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        const DWORD wait = 200;
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        waiting.push_back(s);
    }
    {
        hostlink::CLinkClient link(handlers);
        link.SetDeadlines(ShortClientDeadlines());
        const auto start = Clock::now();
        int error = 0;
        try
        {
            link.Connect("127.0.0.1", port);
        }
        catch (const hostlink::CSockException& e)
        {
            error = e.Error();
        }
        EXPECT_EQ(error, WSAETIMEDOUT);
        EXPECT_LT(Clock::now() - start, kPassed);
    }
    for (SOCKET s : waiting)
        closesocket(s);
    closesocket(full);

    // A program of this user that takes the connection and never answers.
    port = 0;
    const SOCKET silent = hostlink::ListenOnLoopback(port, 4);
    hostlink::CLinkClient link(handlers);
    link.SetDeadlines(ShortClientDeadlines());
    ASSERT_TRUE(link.Connect("127.0.0.1", port));
    const auto start = Clock::now();
    EXPECT_FALSE(link.AttachClient("session", "pw", "mv4"));
    EXPECT_LT(Clock::now() - start, kPassed);
    EXPECT_EQ(link.State().lastReturnCode, comm::kWeirdError);
    EXPECT_EQ(link.State().lastSocketError, WSAETIMEDOUT);
    link.Disconnect();
    closesocket(silent);
}

TEST(LinkClient, ConnectsAnewOnceTheServerEndedItsConnection)
{
    hostlink::CServerSettings settings = linktest::TestSettings();
    settings.attachDeadline = 300;
    hostlink::CCommServer server(settings, linktest::LogToStandardError);
    ASSERT_TRUE(server.Open());
    linktest::Peer peer(server.Port());
    // Not attached in time: the server ends the pair.
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return !peer.link.Reading(); }));
    EXPECT_FALSE(peer.link.State().reading);
    EXPECT_TRUE(peer.link.Connect("local_host", server.Port()));
    EXPECT_TRUE(peer.link.CreateSession("session", "pw")) << peer.Last();
    EXPECT_TRUE(peer.link.AttachClient("session", "pw", "again")) << peer.Last();
    // A live pair stays as it is.
    EXPECT_FALSE(peer.link.Connect("local_host", server.Port()));
    EXPECT_TRUE(peer.link.State().attachedAsClient);
}
} // namespace
