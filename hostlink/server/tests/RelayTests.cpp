// Relays of the link server between real clients on loopback: object
// lists, copies with name tags, key frames, and renders whose buffer
// passes from stand-in host to stand-in host.
#include "hostlink/server/tests/LinkTestSupport.h"

#include "hostlink/comm/protocol/RenderRequest.h"

namespace
{
using linktest::ChildProgram;
using linktest::LinesOf;
using linktest::Node;
using linktest::Peer;

class LinkRelays : public linktest::SessionWithUI
{
protected:
    std::unique_ptr<Peer> Client(const std::string& uid)
    {
        auto peer = std::make_unique<Peer>(server.Port());
        EXPECT_TRUE(peer->link.AttachClient("session", "pw", uid));
        return peer;
    }

    /// A stand-in host that attaches with the script's lines.
    std::unique_ptr<ChildProgram> Host(const std::string& script)
    {
        const int before = server.ClientCount("session");
        auto host = std::make_unique<ChildProgram>(MRV_STANDIN_HOST);
        EXPECT_TRUE(host->Started());
        host->Write("port " + std::to_string(server.Port()) + "\nsession session\npassword pw\n" +
                    script + "go\n");
        EXPECT_TRUE(
            mrvtest::WaitUntil([&] { return server.ClientCount("session") == before + 1; }));
        return host;
    }

    std::int32_t CookieOf(const std::string& uid)
    {
        for (const auto& c : linktest::Enumerate(ui->link, "session"))
            if (c.uid == uid)
                return c.cookie;
        ADD_FAILURE() << "no client " << uid;
        return 0;
    }

    /// Renders a buffer of two frames over the targets; the return code.
    std::int32_t Render(std::int32_t renderType, std::vector<std::int32_t> targets,
                        std::vector<std::int32_t> owners, std::vector<comm::CNameList> objects,
                        comm::CZBuffer& buffer)
    {
        comm::CRenderRequest request;
        request.renderType = renderType;
        request.targets = std::move(targets);
        request.owners = std::move(owners);
        request.objects = std::move(objects);
        comm::CReceivedMessages reply;
        if (ui->link.Request(comm::kRenderZBuffer, {}, {request, buffer}, &reply))
            buffer.Read(*reply[0]);
        return ui->Last();
    }
};

TEST_F(LinkRelays, ReachOnlyAttachedClientsOfTheSendersSession)
{
    auto owner = Client("lw1");
    owner->handlers.SetObjects({Node("Camera01")});
    auto stranger = std::make_unique<Peer>(server.Port());
    const std::int32_t cookie = CookieOf("lw1");

    // An unknown cookie: 1, and nobody hears of it.
    comm::CReceivedMessages reply;
    EXPECT_FALSE(ui->link.Request(comm::kGetObjectList, {cookie + 1000}, {}, &reply));
    EXPECT_EQ(ui->Last(), comm::kWeirdError);
    // An unattached sender, even with a right cookie: the same.
    EXPECT_FALSE(stranger->link.Request(comm::kGetObjectList, {cookie}, {}, &reply));
    EXPECT_EQ(stranger->Last(), comm::kWeirdError);
    comm::CNameList names{"Camera01"};
    EXPECT_FALSE(stranger->link.Request(comm::kRemoveObject, {cookie}, {names}));
    EXPECT_TRUE(owner->handlers.Codes().empty());

    ASSERT_TRUE(ui->link.Request(comm::kGetObjectList, {cookie}, {}, &reply));
    comm::CObjectList list;
    list.Read(*reply[0]);
    ASSERT_EQ(list.root.children.size(), 1u);
    EXPECT_EQ(list.root.children[0].desc.Name(), "Camera01");
    EXPECT_TRUE(ui->link.Request(comm::kRemoveObject, {cookie}, {names}));
    EXPECT_EQ(owner->handlers.Codes(),
              (std::vector<std::int32_t>{comm::kGetObjectList, comm::kRemoveObject}));
}

TEST_F(LinkRelays, CopyObjectsWithTheirOwnersTags)
{
    auto lw = Client("lw1"), mv = Client("mv4");
    lw->handlers.SetObjects({Node("Group", 0, {Node("Camera01"), Node("[mv4] Light01")})});
    mv->handlers.SetObjects({Node("[lw1] Group", 0, {Node("[lw1] Camera01"), Node("Tree")})});
    comm::CCopyObjectRequest copy;
    copy.source.names = {"Group"};
    copy.source.includeChildren = true;
    copy.target = {"Scene"};
    copy.create = true;
    copy.direction = comm::kTagWithSource;
    ASSERT_TRUE(ui->link.Request(comm::kCopyObject, {CookieOf("lw1"), CookieOf("mv4")}, {copy}));
    // Back again: lw1's tags go.
    copy.source.names = {"[lw1] Group"};
    copy.direction = comm::kRemoveTargetTag;
    ASSERT_TRUE(ui->link.Request(comm::kCopyObject, {CookieOf("mv4"), CookieOf("lw1")}, {copy}));

    auto names = [](const comm::CSceneObjectNode& n)
    {
        std::vector<std::string> all{n.desc.Name()};
        for (const auto& c : n.children)
            all.push_back(c.desc.Name());
        return all;
    };
    ASSERT_EQ(mv->handlers.Received().size(), 1u);
    EXPECT_EQ(names(mv->handlers.Received()[0]),
              (std::vector<std::string>{"[lw1] Group", "[lw1] Camera01", "[mv4] Light01"}));
    ASSERT_EQ(lw->handlers.Received().size(), 1u);
    EXPECT_EQ(names(lw->handlers.Received()[0]),
              (std::vector<std::string>{"Group", "Camera01", "Tree"}));
}

TEST_F(LinkRelays, SendAKeyFrameToTheTaggedClientAndItsResultToTheSenderOnly)
{
    auto mv = Client("mv4"), lw = Client("lw1"), mx = Client("mx2");
    comm::CSetKeyFrameRequest key;
    key.application = "tester";
    key.uid = "mv4";
    key.node = Node("[lw1] Camera01");
    key.frame = 7;
    ASSERT_TRUE(mv->link.Send(comm::kSetKeyFrameCommand, {key}));
    EXPECT_TRUE(
        mrvtest::WaitUntil([&] { return mv->handlers.Count(comm::kSetAnimationCommand) == 1; }));
    EXPECT_EQ(lw->handlers.Codes(), (std::vector<std::int32_t>{comm::kSetKeyFrameCommand}));
    EXPECT_TRUE(mx->handlers.Codes().empty());
    EXPECT_EQ(mv->handlers.Received()[0].desc.Name(), "[lw1] Camera01");

    // A result named for another client, or a node no client tags, goes nowhere.
    key.uid = "mx2";
    ASSERT_TRUE(mv->link.Send(comm::kSetKeyFrameCommand, {key}));
    key.uid = "mv4";
    key.node = Node("Camera01");
    ASSERT_TRUE(mv->link.Send(comm::kSetKeyFrameCommand, {key}));
    // The sender is served on.
    EXPECT_EQ(linktest::Enumerate(mv->link, "session").size(), 3u);
    EXPECT_EQ(lw->handlers.Count(comm::kSetKeyFrameCommand), 1);
    EXPECT_TRUE(mx->handlers.Codes().empty());
    EXPECT_EQ(mv->handlers.Count(comm::kSetAnimationCommand), 1);
}

TEST_F(LinkRelays, PassAPictureFromTargetToTargetWithoutShadows)
{
    auto first = Host("uid lw1\ncolour aa000000 depth 2\n");
    auto second = Host("uid mx2\ncolour 00bb0000 depth 3\n");
    for (std::int32_t type : {comm::kRenderPicture, comm::kRenderShadowMaps})
    {
        comm::CZBuffer buffer(4, 2, 2);
        EXPECT_EQ(Render(type, {CookieOf("lw1"), CookieOf("mx2")}, {}, {}, buffer), comm::kOk);
        EXPECT_EQ(buffer[1].At(3, 1).colour, 0x00bb0000u);
        EXPECT_EQ(buffer[1].At(3, 1).depth, 3.0f);
    }
    const std::string one = first->Finish(), two = second->Finish();
    EXPECT_EQ(LinesOf(one, "112"),
              (std::vector<std::string>{"112 type 0 got 0", "112 type 2 got 0"}));
    EXPECT_EQ(LinesOf(two, "112"),
              (std::vector<std::string>{"112 type 0 got aa000000", "112 type 2 got aa000000"}));
    for (const std::string* out : {&one, &two})
    {
        EXPECT_TRUE(LinesOf(*out, "115").empty()) << *out;
        EXPECT_TRUE(LinesOf(*out, "116").empty()) << *out;
    }
}

TEST_F(LinkRelays, GatherEveryHostsShadowsBeforeThePicture)
{
    auto faces = Host("uid lw1\nrendertype 1\nobject 4 OmniA\ncolour aa000000 depth 2\n");
    auto whole = Host("uid mx2\nrendertype 0\nobject 4 OmniB\ncolour 00bb0000 depth 3\n");
    const std::int32_t lw = CookieOf("lw1"), mx = CookieOf("mx2");
    comm::CZBuffer buffer(4, 2, 2);
    EXPECT_EQ(
        Render(comm::kRenderWithShadowMaps, {lw, mx}, {lw, mx}, {{"OmniA"}, {"OmniB"}}, buffer),
        comm::kOk);
    EXPECT_EQ(buffer[0].At(0, 0).colour, 0x00bb0000u);
    const std::string one = faces->Finish(), two = whole->Finish();
    std::vector<std::string> six;
    for (int face = 0; face < 6; ++face)
        six.push_back("116 0 " + std::to_string(face) + " [lw1] OmniA");
    EXPECT_EQ(LinesOf(one, "116"), six);
    EXPECT_EQ(LinesOf(two, "116"), (std::vector<std::string>{"116 0 0 [mx2] OmniB"}));
    // Each renders with the other's light only, the buffer in target order.
    EXPECT_EQ(LinesOf(one, "112"),
              (std::vector<std::string>{"112 type 1 shadow [mx2] OmniB 1 got 0"}));
    EXPECT_EQ(LinesOf(two, "112"),
              (std::vector<std::string>{"112 type 1 shadow [lw1] OmniA 6 got aa000000"}));
}

TEST_F(LinkRelays, StopARenderAtAnUnknownClientRenderType)
{
    auto good = Host("uid lw1\nrendertype 0\nobject 4 OmniA\n");
    auto odd = Host("uid mx2\nrendertype 2\nobject 4 OmniB\n");
    const std::int32_t lw = CookieOf("lw1"), mx = CookieOf("mx2");
    comm::CZBuffer buffer(4, 2, 1);
    EXPECT_EQ(
        Render(comm::kRenderWithShadowMaps, {lw, mx}, {lw, mx}, {{"OmniA"}, {"OmniB"}}, buffer),
        comm::kWeirdError);
    const std::string one = good->Finish(), two = odd->Finish();
    EXPECT_TRUE(LinesOf(one, "112").empty()) << one;
    EXPECT_TRUE(LinesOf(two, "112").empty()) << two;
    EXPECT_EQ(LinesOf(two, "115").size(), 1u);
}
} // namespace
