// The application's link client object over a real server on loopback:
// which thread runs which notification, and its fixed answers.
#include "hostlink/linkobject/CommMRV.h"
#include "hostlink/server/tests/LinkTestSupport.h"
#include "platform/program/Headless.h"
#include "platform/program/MessagePump.h"

#include "hostlink/comm/protocol/RenderRequest.h"

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace
{
/// A link object that notes the thread of each handler.
class ThreadNotingLink : public CCommMRV
{
public:
    bool answer_get_object_list(comm::CSceneObjectNode& root) override
    {
        Note(comm::kGetObjectList);
        root.children.push_back(linktest::Node("Terrain"));
        return true;
    }
    bool answer_get_object(const comm::CNameList&, comm::CSceneObjectNode& node, bool, std::int32_t,
                           std::int32_t) override
    {
        Note(comm::kGetObject);
        node = linktest::Node("Terrain");
        return true;
    }
    bool answer_set_object(const comm::CSceneObjectNode&, const comm::CNameList&, bool) override
    {
        Note(comm::kSetObject);
        return true;
    }
    bool answer_remove_object(const comm::CNameList&) override
    {
        Note(comm::kRemoveObject);
        return true;
    }
    bool answer_render_zbuffer(const comm::CClientRenderParams&, comm::CZBuffer& buffer) override
    {
        Note(comm::kRenderZBuffer);
        return true;
    }
    bool answer_render_abuffer(const comm::CClientRenderParams&, comm::CABuffer&) override
    {
        Note(comm::kRenderABuffer);
        return true;
    }
    void Note(std::int32_t code)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        threads[code] = std::this_thread::get_id();
    }
    std::thread::id ThreadOf(std::int32_t code)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return threads[code];
    }
    std::map<std::int32_t, std::thread::id> threads;
    std::mutex m_lock;
    bool answer_render_shadow(const comm::CClientRenderParams&,
                              std::vector<comm::CShadowProjParamSet>& sets) override
    {
        Note(comm::kRenderShadow);
        std::lock_guard<std::mutex> lock(m_lock);
        setsGiven = sets.size();
        return true;
    }
    std::size_t SetsGiven()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return setsGiven;
    }
    std::size_t setsGiven = 99;
};

TEST(CommMRV, MakesADefaultInstanceWhoseHandlersAnswerTrue)
{
    CCommMRV* made = CCommMRV::instance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->DispatchWindow(), nullptr);
    EXPECT_EQ(CCommMRV::instance(), made);
    comm::CSceneObjectNode node;
    comm::CNameList names{"a"};
    EXPECT_TRUE(made->answer_get_object_list(node));
    EXPECT_TRUE(made->answer_get_object(names, node, false, 0, 0));
    EXPECT_TRUE(made->answer_remove_object(names));
    // Its client side answers a key frame 1 and the render type 0.
    std::int32_t type = 7;
    EXPECT_TRUE(made->OnGetRenderType(type));
    EXPECT_EQ(type, comm::kAllLightsPerRequest);
    EXPECT_FALSE(made->OnSetKeyFrame(node, 1));
    CCommMRV::ReleaseDefault();
}

TEST(CommMRV, RunsSceneRequestsOnTheGuiThreadAndRendersOnTheReader)
{
    hostlink::CCommServer server(linktest::TestSettings(), linktest::LogToStandardError);
    ASSERT_TRUE(server.Open());
    linktest::Peer ui(server.Port());
    ASSERT_TRUE(ui.link.CreateSession(comm::kApplicationSessionName, "pw"));
    ASSERT_TRUE(ui.link.AttachUI(comm::kApplicationSessionName, "pw"));
    ThreadNotingLink link;
    ASSERT_EQ(CCommMRV::instance(), &link);
    ASSERT_TRUE(CCommMRV::Connect("local_host", server.Port()));
    ASSERT_TRUE(CCommMRV::AttachClient(comm::kApplicationSessionName, "pw"));
    const auto clients = linktest::Enumerate(ui.link, comm::kApplicationSessionName);
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].uid, "mv4");
    EXPECT_EQ(clients[0].application, "mv4");
    const std::int32_t cookie = clients[0].cookie;

    // The reader waits while this thread runs the window's message.
    auto listed = std::async(std::launch::async,
                             [&]
                             {
                                 comm::CReceivedMessages reply;
                                 return ui.link.Request(comm::kGetObjectList, {cookie}, {}, &reply);
                             });
    ASSERT_TRUE(mrvtest::PumpMessagesUntil(
        [&] { return listed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(listed.get());
    EXPECT_EQ(link.ThreadOf(comm::kGetObjectList), std::this_thread::get_id());

    // A render with shadows: render type 0 comes back, the shadow handler
    // starts from an empty list, and both run on the reader thread.
    comm::CRenderRequest render;
    render.renderType = comm::kRenderWithShadowMaps;
    render.targets = {cookie};
    comm::CZBuffer buffer(2, 2, 1);
    EXPECT_TRUE(ui.link.Request(comm::kRenderZBuffer, {}, {render, buffer}));
    const std::thread::id reader = link.ThreadOf(comm::kRenderZBuffer);
    EXPECT_NE(reader, std::thread::id());
    EXPECT_NE(reader, std::this_thread::get_id());
    EXPECT_EQ(link.ThreadOf(comm::kRenderShadow), reader);
    EXPECT_EQ(link.SetsGiven(), 0u);
    comm::CABuffer coverage(2, 2, 1);
    render.renderType = comm::kRenderPicture;
    EXPECT_TRUE(ui.link.Request(comm::kRenderABuffer, {}, {render, coverage}));
    EXPECT_EQ(link.ThreadOf(comm::kRenderABuffer), reader);

    // A key frame is refused, and the next notification is still read.
    linktest::Peer host(server.Port());
    ASSERT_TRUE(host.link.AttachClient(comm::kApplicationSessionName, "pw", "lw1"));
    comm::CSetKeyFrameRequest key;
    key.application = "tester";
    key.uid = "lw1";
    key.node = linktest::Node("[mv4] Camera01");
    ASSERT_TRUE(host.link.Send(comm::kSetKeyFrameCommand, {key}));
    EXPECT_TRUE(ui.link.Request(comm::kRenderZBuffer, {}, {render, buffer}));
    EXPECT_EQ(host.handlers.Count(comm::kSetAnimationCommand), 0);
    EXPECT_TRUE(CCommMRV::DetachClient());
    EXPECT_TRUE(CCommMRV::Disconnect());
}
} // namespace
