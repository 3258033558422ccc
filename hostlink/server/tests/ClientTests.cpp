// The shared link client against a server of the test's own: how it
// resolves hosts, and how it reads on after every notification it could
// read and answer.
#include "LinkTestSupport.h"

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
