// The shared link client over loopback against the fake link server: its
// blocks, sessions, dispatch, reading rule, deferred answers and life.
#include "hostlink/client/LinkClient.h"
#include "hostlink/client/testing/FakeLinkServer.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/comm/protocol/RenderRequest.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

namespace
{
using hostlink::testing::FakeLinkServer;
using Bytes = std::vector<std::uint8_t>;

// The words as they travel, low byte first: 1 becomes 01 00 00 00 and -16 becomes F0 FF FF FF.
Bytes Words(std::initializer_list<std::int32_t> words)
{
    Bytes bytes;
    for (std::int32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(std::uint32_t(w) >> (8 * i)));
    return bytes;
}

// The reverse of Words: the bytes 2C 01 00 00 at `at` give 300. A log that is too short makes at()
// throw, which fails the test instead of reading past the end.
std::int32_t WordAt(const Bytes& bytes, std::size_t at)
{
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i)
        w = (w << 8) | bytes.at(at + std::size_t(i));
    return std::int32_t(w);
}

/// A host whose slots do what the test sets, and record what they got.
class ScriptedHost : public comm::CCommClientItf
{
public:
    std::string ComputerName() const override { return "fakehost"; }
    void WriteLog(const std::string& line) const override
    {
        // The slots and the log run on the client's reader thread while the test's thread asks for
        // Calls and Log, so both lists are touched only under m_lock.
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.push_back(line);
    }

    bool OnGetObjectList(comm::CSceneObjectNode& root) override
    {
        Enter("107");
        // Without a tree the root stays as the client passed it, which is how the test of the
        // one-node list gets its empty answer.
        if (tree)
            root = *tree;
        return answer;
    }
    bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node, bool, std::int32_t,
                     std::int32_t) override
    {
        // Only the last name of the path is recorded; back() needs a list with at least one name.
        Enter("108 " + names.names.back());
        node.desc.SetName(names.names.back());
        return answer;
    }
    bool OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                     bool create) override
    {
        Enter("109 " + node.desc.Name() + " " + names.names.back() + (create ? " made" : ""));
        return answer;
    }
    bool OnRemoveObject(const comm::CNameList& names) override
    {
        Enter("110 " + names.names.back());
        return answer;
    }
    bool OnRenderZBuffer(const comm::CClientRenderParams&, comm::CZBuffer&) override
    {
        Enter("112");
        // With `defer` set the slot still returns `answer`, but the result goes out only when the
        // test calls ReplyRenderZBuffer.
        if (defer)
            DeferAnswer();
        return answer;
    }
    bool OnRenderABuffer(const comm::CClientRenderParams&, comm::CABuffer&) override
    {
        Enter("113");
        return answer;
    }
    bool OnRenderShadow(const comm::CClientRenderParams&,
                        std::vector<comm::CShadowProjParamSet>&) override
    {
        Enter("116");
        return answer;
    }
    bool OnSetKeyFrame(comm::CSceneObjectNode&, std::int32_t frame) override
    {
        Enter("208 " + std::to_string(frame));
        return answer;
    }
    // This slot has no result, so `answer` has no effect on it; its notification gets no answer on
    // the wire either.
    void OnSetAnimation(const comm::CSceneObjectNode& node) override
    {
        Enter("209 " + node.desc.Name());
    }

    /// Runs in every slot, under the link lock.
    void SetInSlot(std::function<void(const std::string&)> run)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_inSlot = std::move(run);
    }
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    std::vector<std::string> Log() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_log;
    }

    /// Whether the slots succeed.
    std::atomic<bool> answer{true};
    // Both flags are atomic because the test's thread sets them while the reader thread may be in
    // a slot.
    std::atomic<bool> defer{false};
    /// What Get Object List answers; set before the client connects.
    const comm::CSceneObjectNode* tree = nullptr;

private:
    // Records the call first and then runs the test's hook, so a hook that throws or blocks leaves
    // its call in the list.
    void Enter(const std::string& call)
    {
        std::function<void(const std::string&)> run;
        {
            // The hook is copied under the lock and run outside it. Hooks wait on latches, and a
            // lock held that long would block Calls, Log and SetInSlot on the test's thread.
            std::lock_guard<std::mutex> lock(m_lock);
            m_calls.push_back(call);
            run = m_inSlot;
        }
        if (run)
            run(call);
    }
    mutable std::mutex m_lock;
    std::function<void(const std::string&)> m_inSlot;
    // Mutable because WriteLog is const in the interface and still has to record its line.
    mutable std::vector<std::string> m_log;
    std::vector<std::string> m_calls;
};

/// A client connected to a fake server of its own.
struct Link
{
    FakeLinkServer server;
    ScriptedHost host;
    // Declared last so that it is destroyed first: the host and the server outlive the reader
    // thread that uses them. It is a pointer so that a test can destroy the client alone with
    // reset().
    std::unique_ptr<hostlink::CLinkClient> client = std::make_unique<hostlink::CLinkClient>(host);

    Link()
    {
        // One thread can do both steps: the two connections wait in the listener's backlog until
        // Accept takes them.
        EXPECT_TRUE(client->Connect("local_host", server.Port()));
        EXPECT_TRUE(server.Accept());
    }
    /// Asks Get Render Type: its answer being next shows that everything
    /// before it was read and answered, or not answered at all.
    void ExpectServedNext()
    {
        ASSERT_TRUE(server.Notify(comm::kGetRenderType));
        std::int32_t result = -1;
        comm::CReceivedMessages answer;
        ASSERT_TRUE(server.ReadAnswer(comm::kGetRenderType, result, answer));
        EXPECT_EQ(result, 0);
    }
};

/// The used bytes of the one-chunk answer block that starts at `at` of
/// the answer log, after its result code.
Bytes AnswerBody(const Bytes& log, std::size_t at)
{
    const std::size_t used = std::size_t(WordAt(log, at + 12));
    return Bytes(log.begin() + std::ptrdiff_t(at + 16),
                 log.begin() + std::ptrdiff_t(at + 16 + used));
}

/// The root of an object list: type, name, child count.
Bytes TreeRoot(std::int32_t type, const std::string& name, std::int32_t children)
{
    // The name is its length and then its bytes, without padding or a closing zero: a root of type
    // 0 with an empty name and no child is three zero words, 12 bytes.
    Bytes bytes = Words({type, std::int32_t(name.size())});
    bytes.insert(bytes.end(), name.begin(), name.end());
    const Bytes count = Words({children});
    bytes.insert(bytes.end(), count.begin(), count.end());
    return bytes;
}

/// A node under it: its frames 1 and 100, type, name, no parameter, child
/// count.
Bytes TreeChild(std::int32_t type, const std::string& name, std::int32_t children)
{
    // Unlike the root, a child starts with its two frames and has a parameter count, here 0,
    // before its child count.
    Bytes bytes = Words({1, 100, type, std::int32_t(name.size())});
    bytes.insert(bytes.end(), name.begin(), name.end());
    const Bytes count = Words({0, children});
    bytes.insert(bytes.end(), count.begin(), count.end());
    return bytes;
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

comm::CSceneObjectNode Named(const std::string& name, std::int32_t type,
                             std::vector<comm::CSceneObjectNode> children = {})
{
    comm::CSceneObjectNode node;
    node.desc = comm::SceneObjectDesc(type, name);
    node.children = std::move(children);
    return node;
}

/// Every notification once, with its blocks.
struct Notifications
{
    comm::CGetObjectRequest get;
    comm::CSetObjectNotification set;
    comm::CNameList names{{"a"}};
    comm::CSetKeyFrameNotification key;
    comm::CClientRenderParams params;
    // The smallest useful buffer, 2 by 2, keeps the blocks of the render notifications short.
    comm::CZBuffer z{2, 2, 1};
    comm::CABuffer a;
    comm::CShadowProjParamSet shadow;
    comm::CSceneObjectNode node = Named("Spot", comm::kSpotlight);

    Notifications()
    {
        get.names.names = {"a"};
        set.node = Named("Box", comm::kBoundingBox);
        set.names.names = {"b"};
        set.create = true;
        key.frame = 7;
    }
    std::vector<comm::COutgoingMessage> BlocksOf(std::int32_t code) const
    {
        // The blocks have to stand in the order in which the client reads them: a render code
        // carries its parameters first and then the buffer or shadow set. Codes that fall to the
        // default, such as Get Object List and Get Render Type, are a bare code word.
        switch (code)
        {
        case comm::kGetObject:
            return {get};
        case comm::kSetObject:
            return {set};
        case comm::kRemoveObject:
            return {names};
        case comm::kRenderZBuffer:
            return {params, z};
        case comm::kRenderABuffer:
            return {params, a};
        case comm::kRenderShadow:
            return {params, shadow};
        case comm::kSetKeyFrameCommand:
            return {key};
        case comm::kSetAnimationCommand:
            return {node};
        default:
            return {};
        }
    }
};

TEST(LinkClientBlocks, BlocksTravelInChunksOfTheSizeTheirCodeGives)
{
    Link link;
    // An empty block after its code word: N = 1, C, L = 0.
    const comm::CMessageArchive empty;
    // Send puts the code word and the block on the call connection, so the log compared below is
    // exactly four words, 16 bytes.
    ASSERT_TRUE(link.client->Send(comm::kSetKeyFrameCommand, {empty}));
    comm::CReceivedCommand command;
    ASSERT_TRUE(link.server.ServeRequest(0, &command));
    EXPECT_EQ(link.server.CallLog().fromClient,
              Words({comm::kSetKeyFrameCommand, 1, comm::kDefaultChunkSize, 0}));

    // A request block cut into 16 KiB chunks is read whole.
    comm::CGetObjectRequest get;
    // 40,000 bytes of name and the few other fields need more than two chunks of 16,384 (32,768)
    // and fit into three (49,152).
    get.names.names = {"root", std::string(40000, 'n')};
    comm::CMessageArchive small(16384);
    small.WriteObject(get);
    comm::CMemoryTransport framed;
    ASSERT_TRUE(comm::WriteMessage(framed, small));
    ASSERT_EQ(WordAt(framed.Written(), 0), 3); // three chunks
    // Sent raw because Notify cuts its blocks at kDefaultChunkSize; here the chunks must be the 16
    // KiB ones made above.
    ASSERT_TRUE(link.server.SendRaw(Joined({Words({comm::kGetObject}), framed.Written()})));
    ASSERT_TRUE(link.server.Notify(comm::kGetObjectList));
    const Notifications n;
    // The three notifications are sent before an answer is read. The loop below relies on the
    // answers coming back in the same order.
    ASSERT_TRUE(link.server.Notify(comm::kRenderShadow, n.BlocksOf(comm::kRenderShadow)));

    // Each answer's first chunk: Get Object 16 KiB, Get Object List 1 MiB,
    // the rest 512 KiB.
    const std::pair<std::int32_t, std::int32_t> answers[] = {
        {comm::kGetObject, 16384}, {comm::kGetObjectList, 1048576}, {comm::kRenderShadow, 524288}};
    // Where the current answer starts in the log. ReadAnswer takes exactly one answer, so the
    // log's size after it is the start of the next.
    std::size_t at = 0;
    for (const auto& [code, chunk] : answers)
    {
        std::int32_t result = -1;
        comm::CReceivedMessages answer;
        ASSERT_TRUE(link.server.ReadAnswer(code, result, answer)) << code;
        const Bytes& log = link.server.AnswerLog().fromClient;
        EXPECT_EQ(WordAt(log, at), 0) << code;
        // The word at `at` is the result code and the one after it the chunk count, so the first
        // chunk's capacity is 8 bytes in.
        EXPECT_EQ(WordAt(log, at + 8), chunk) << code;
        at = log.size();
    }
    EXPECT_EQ(link.host.Calls(),
              (std::vector<std::string>{"108 " + get.names.names[1], "107", "116"}));
}

TEST(LinkClientSessions, RequestsCarryTheirBlocksAndReportTheServersCode)
{
    Link link;
    hostlink::CLinkClient& c = *link.client;
    // The name "local_host" given to Connect has become the loopback address in the state.
    EXPECT_EQ(c.State().host, "127.0.0.1");
    EXPECT_FALSE(c.Connect("local_host", link.server.Port())) << "connected already";
    // The refused second Connect must leave the first connection as it was.
    EXPECT_TRUE(c.State().connected);

    // Attach to a missing session: the server's 10 stays.
    std::thread serve([&] { link.server.ServeRequest(comm::kInvalidSessionName); });
    // AttachClient waits for the server's return code, so the answer has to come from another
    // thread. The join before the next step also keeps two threads from using the fake server at
    // once.
    EXPECT_FALSE(c.AttachClient("s", "secret", "u1"));
    serve.join();
    EXPECT_EQ(c.State().lastReturnCode, comm::kInvalidSessionName);
    EXPECT_FALSE(c.State().attachedAsClient);

    // Create Session, then Attach: stored; the attach block ends with the
    // client version.
    comm::CReceivedCommand attached;
    // One thread answers both requests in the order they are made below. `attached` is written on
    // that thread and may be read only after the join.
    serve = std::thread(
        [&]
        {
            link.server.ServeRequest(0);
            link.server.ServeRequest(0, &attached);
        });
    EXPECT_TRUE(c.CreateSession("s", "secret"));
    EXPECT_TRUE(c.AttachClient("s", "secret", "u1"));
    serve.join();
    comm::CAttachClientRequest request;
    ASSERT_EQ(attached.messages.size(), 1u);
    // The request is decoded again from the bytes that arrived, so the check covers what was sent
    // and not what the client meant to send.
    attached.messages[0]->ReadObject(request);
    EXPECT_EQ(request.computer, "fakehost");
    EXPECT_EQ(request.application, "VURe Vuzidu");
    const Bytes& log = link.server.CallLog().fromClient;
    // The attach block is the last thing the client has sent so far, so its final field is the
    // last four bytes of the log.
    EXPECT_EQ(WordAt(log, log.size() - 4), 20030505);
    const hostlink::CClientState state = c.State();
    EXPECT_EQ(state.session, "s");
    EXPECT_EQ(state.password, "secret");
    EXPECT_EQ(state.uid, "u1");
    EXPECT_TRUE(state.attachedAsClient);

    // A server of another version answers 18.
    serve = std::thread([&] { link.server.ServeRequest(comm::kWrongClientVersion); });
    EXPECT_FALSE(c.AttachClient("s", "secret", "u2"));
    serve.join();
    EXPECT_EQ(c.State().lastReturnCode, comm::kWrongClientVersion);

    // Detach Client waits for no answer: the fake server never closes.
    EXPECT_TRUE(c.DetachClient());
    EXPECT_TRUE(link.server.ServeRequest(0));
    const Bytes& after = link.server.CallLog().fromClient;
    // The code word is the last thing in the log, so the detach carries no block after it.
    EXPECT_EQ(WordAt(after, after.size() - 4), comm::kDetachClient);
    EXPECT_FALSE(c.State().attachedAsClient);
    // No Disconnect was called: the detach itself closes both connections.
    EXPECT_TRUE(link.server.ClientClosedBoth());
    // The password was sent three times in this test; no line the client logged may contain it.
    for (const std::string& line : link.host.Log())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(LinkClientStartup, OpeningBeforeTheSocketsAreStartedThrowsZeroAndZero)
{
    FakeLinkServer server;
    // The library's state belongs to the whole module, so this ends it for the other tests too,
    // until StartupSockets below. The listener is made first, so that a server is there and only
    // the missing start can make the opening fail.
    ASSERT_TRUE(hostlink::CleanupSockets());
    try
    {
        hostlink::OpenLinkSockets("127.0.0.1", server.Port());
        ADD_FAILURE() << "opened";
    }
    catch (const hostlink::CSockException& e)
    {
        // The exception carries socket 0, not INVALID_SOCKET, and error 0, which sets this case
        // apart from a socket call that failed.
        EXPECT_EQ(e.Socket(), SOCKET(0));
        EXPECT_EQ(e.Error(), 0);
    }
    EXPECT_TRUE(hostlink::StartupSockets());
    const auto [call, answer] = hostlink::OpenLinkSockets("127.0.0.1", server.Port());
    EXPECT_TRUE(server.Accept());
    // OpenLinkSockets hands both sockets to its caller, so the test has to close them itself.
    closesocket(call);
    closesocket(answer);
}

TEST(LinkClientSessions, AServerThatClosesGivesOneAndANeverAttachedClientSendsNothing)
{
    {
        Link link;
        std::thread close(
            [&]
            {
                link.server.ServeRequest(0);
                link.server.Close();
            });
        EXPECT_TRUE(link.client->CreateSession("s", "pw"));
        // The join makes certain that the server has closed before the next request; without it
        // the attach could still meet an open connection.
        close.join();
        EXPECT_FALSE(link.client->AttachClient("s", "pw", "u"));
        // No code came from the server, so the 1 is the client's own for a request that got no
        // reply.
        EXPECT_EQ(link.client->State().lastReturnCode, 1);
    }
    Link link;
    EXPECT_TRUE(link.client->Disconnect());
    EXPECT_TRUE(link.server.ClientClosedBoth());
    // Empty logs show that Disconnect sent no detach: without an attach there is nothing to take
    // back.
    EXPECT_TRUE(link.server.CallLog().fromClient.empty());
    EXPECT_TRUE(link.server.AnswerLog().fromClient.empty());

    // A name that does not resolve opens nothing.
    EXPECT_FALSE(link.client->Connect("no-such-host.invalid", link.server.Port()));
    // The top-level name "invalid" is reserved and does not resolve. The client was disconnected
    // above, so the refusal comes from the lookup and not from an open connection, and no reader
    // may have been started.
    EXPECT_FALSE(link.client->State().connected);
    EXPECT_FALSE(link.client->Reading());
}

TEST(LinkClientDispatch, EveryCodeIsReadPassedAndAnsweredAsItsRowSays)
{
    /// A host of the base class only.
    class BaseHost : public comm::CCommClientItf
    {
    public:
        // The only override, so the results in the baseResult column come from the base class's
        // own slots.
        std::string ComputerName() const override { return "base"; }
    };
    const Notifications n;
    // A child with a child of its own and then a sibling, so that the order shows: the expected
    // body lists root, first, inner, second, each node followed by its children.
    const comm::CSceneObjectNode tree =
        Named("root", comm::kNullObject,
              {Named("first", comm::kMesh, {Named("inner", comm::kCamera)}),
               Named("second", comm::kOmniLight)});
    const struct
    {
        // The rows are sent in this order, and the calls the host records are compared in it. An
        // empty hostBody means the body is not compared, and a null hostCall means the scripted
        // host records nothing for the code.
        std::int32_t code;
        bool answered;
        std::int32_t baseResult; // of the base class
        std::int32_t hostResult; // of a host whose slots succeed
        Bytes hostBody;          // its answer block's bytes, when checked
        const char* hostCall;    // what its slot got
    } rows[] = {
        {comm::kGetObjectList, true, 1, 0,
         Joined({TreeRoot(comm::kNullObject, "root", 2), TreeChild(comm::kMesh, "first", 1),
                 TreeChild(comm::kCamera, "inner", 0), TreeChild(comm::kOmniLight, "second", 0)}),
         "107"},
        {comm::kGetObject, true, 1, 0, {}, "108 a"},
        {comm::kSetObject, true, 1, 0, {}, "109 Box b made"},
        {comm::kRemoveObject, true, 1, 0, {}, "110 a"},
        {comm::kRenderZBuffer, true, 1, 0, {}, "112"},
        {comm::kRenderABuffer, true, 1, 0, {}, "113"},
        {comm::kSessionChanged, false, 0, 0, {}, nullptr},
        {comm::kGetRenderType, true, 0, 0, Words({0}), nullptr},
        {comm::kRenderShadow, true, 1, 0, Words({0}), "116"},
        {comm::kSetKeyFrameCommand, true, 1, 0, {}, "208 7"},
        {comm::kSetAnimationCommand, false, 0, 0, {}, "209 Spot"},
    };
    BaseHost base;
    // The first round runs against the base class, the second against the scripted host, each with
    // a server and client of its own, so that logs and calls start empty.
    for (int kind = 0; kind < 2; ++kind)
    {
        FakeLinkServer server;
        ScriptedHost host;
        host.tree = &tree;
        comm::CCommClientItf& handlers =
            kind == 0 ? static_cast<comm::CCommClientItf&>(base) : host;
        hostlink::CLinkClient client(handlers);
        // An empty host name connects to this machine as well.
        ASSERT_TRUE(client.Connect("", server.Port()));
        ASSERT_TRUE(server.Accept());
        for (const auto& row : rows)
        {
            ASSERT_TRUE(server.Notify(row.code, n.BlocksOf(row.code))) << row.code;
            if (!row.answered)
                continue; // what comes next on the answer connection is the next row's
            // Taken before the answer is read, so AnswerBody finds the start of this row's answer
            // whatever the length of those before it.
            const std::size_t at = server.AnswerLog().fromClient.size();
            std::int32_t result = -1;
            comm::CReceivedMessages answer;
            ASSERT_TRUE(server.ReadAnswer(row.code, result, answer)) << row.code;
            EXPECT_EQ(result, kind == 0 ? row.baseResult : row.hostResult) << row.code;
            if (kind == 1 && !row.hostBody.empty())
                EXPECT_EQ(AnswerBody(server.AnswerLog().fromClient, at), row.hostBody) << row.code;
        }
        // The last row has no answer: one more notification shows it served.
        ASSERT_TRUE(server.Notify(comm::kGetRenderType));
        std::int32_t result = -1;
        comm::CReceivedMessages answer;
        // Notifications are handled one after the other, so once this answer is here the slot of
        // the last row has ended and host.Calls() is complete.
        ASSERT_TRUE(server.ReadAnswer(comm::kGetRenderType, result, answer));
        if (kind == 0)
            continue;
        std::vector<std::string> expected;
        for (const auto& row : rows)
            if (row.hostCall)
                expected.push_back(row.hostCall);
        EXPECT_EQ(host.Calls(), expected);
    }

    // A slot that succeeds and adds nothing lists one node: type 0, the
    // empty name, no child.
    Link link;
    ASSERT_TRUE(link.server.Notify(comm::kGetObjectList));
    std::int32_t result = -1;
    comm::CReceivedMessages answer;
    ASSERT_TRUE(link.server.ReadAnswer(comm::kGetObjectList, result, answer));
    // This is the first answer on the connection, hence offset 0. The expected body is three zero
    // words.
    EXPECT_EQ(AnswerBody(link.server.AnswerLog().fromClient, 0), TreeRoot(0, "", 0));
}

TEST(LinkClientReading, RefusalsAndThrowingSlotsAreAnsweredAndTheNextNotificationIsServed)
{
    Link link;
    // The slots now return false. Set Animation has no result to refuse with, but it is in the
    // list to show that it still sends nothing.
    link.host.answer = false;
    const Notifications n;
    for (std::int32_t code : {comm::kRenderZBuffer, comm::kRenderABuffer, comm::kRenderShadow,
                              comm::kSetKeyFrameCommand, comm::kSetAnimationCommand})
    {
        ASSERT_TRUE(link.server.Notify(code, n.BlocksOf(code)));
        if (code != comm::kSetAnimationCommand)
        {
            std::int32_t result = -1;
            comm::CReceivedMessages answer;
            ASSERT_TRUE(link.server.ReadAnswer(code, result, answer));
            EXPECT_EQ(result, 1) << code;
        }
        // Also catches stray bytes: anything left over from a refused notification would be read
        // here in place of the expected answer.
        link.ExpectServedNext();
    }
    link.host.answer = true;
    // Picks the exception: the first call throws the link's own type, the second a standard one.
    // Both must end as result 1 and leave the reader running.
    int thrown = 0;
    link.host.SetInSlot(
        [&](const std::string&)
        {
            if (thrown++ == 0)
                throw comm::ESceneException("Invalid frame index");
            throw std::runtime_error("out of range");
        });
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(link.server.Notify(comm::kGetObjectList));
        std::int32_t result = -1;
        comm::CReceivedMessages answer;
        ASSERT_TRUE(link.server.ReadAnswer(comm::kGetObjectList, result, answer));
        EXPECT_EQ(result, 1);
        link.ExpectServedNext();
    }
    // The comparison is of the whole log, so it also shows that the refusals in the first half
    // wrote no line: a slot that returns false is not logged, one that throws is.
    EXPECT_EQ(link.host.Log(),
              (std::vector<std::string>{"Get Object List failed: Invalid frame index",
                                        "Get Object List failed: out of range"}));
    // A code the client does not know: it drops both connections.
    ASSERT_TRUE(link.server.Notify(comm::kCopyObject));
    EXPECT_TRUE(link.server.ClientClosedBoth());
    // Polled, because the server can see the sockets close a moment before the reader thread has
    // ended.
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return !link.client->Reading(); }));
}

TEST(LinkClientReading, BlocksThatBreakTheLimitsDropBothConnectionsAndAllocateNothing)
{
    // 209,715,200 bytes, against the budget of 1,048,576 set below. Allocating before checking the
    // header would hit the test's allocation limit.
    constexpr std::int32_t kHuge = 200 << 20; // over the budget and the test's allocation limit
    constexpr std::int32_t kHalf = 1 << 19;
    // Each block is a chunk count and then, for each chunk, capacity, used length and data. In the
    // last case the first chunk of 524,288 bytes is within the budget and comes with its data; the
    // second only claims its size, so the running sum has to be checked before its data is waited
    // for.
    const struct
    {
        const char* what;
        Bytes block;
    } cases[] = {
        {"no chunk", Words({0})},
        {"a negative capacity", Words({1, -16, 0})},
        {"more used than the capacity", Words({1, 16, 17})},
        {"one chunk over the budget", Words({1, kHuge, kHuge})},
        {"a sum over the budget",
         Joined({Words({2, kHalf, kHalf}), Bytes(kHalf, 0), Words({kHuge, kHuge})})},
    };
    for (const auto& c : cases)
    {
        Link link;
        // Set before the block is sent, so that the budget is in force when the reader meets the
        // header.
        link.host.SetReceiveLimits({std::size_t(1) << 20});
        ASSERT_TRUE(link.server.SendRaw(Joined({Words({comm::kRemoveObject}), c.block}))) << c.what;
        EXPECT_TRUE(link.server.ClientClosedBoth()) << c.what;
        // The block is refused before it is decoded: the slot does not run, and not even a result
        // code 1 is sent, since after a broken header the start of the next notification cannot be
        // found.
        EXPECT_TRUE(link.host.Calls().empty()) << c.what;
        EXPECT_TRUE(link.server.AnswerLog().fromClient.empty()) << c.what;
    }
}

TEST(LinkClientDeferred, ADeferredAnswerIsSentWholeWhenTheHostGivesIt)
{
    Link link;
    link.host.defer = true;
    const Notifications n;
    comm::CZBuffer z(2, 2, 1);
    // One pixel that differs from the others shows, after the round trip, that the buffer's
    // content arrived and not just its size.
    z[0].At(1, 1).colour = 0x01020304u;

    // Nothing of the render comes before the host answers.
    ASSERT_TRUE(link.server.Notify(comm::kRenderZBuffer, n.BlocksOf(comm::kRenderZBuffer)));
    // This does two things: it proves that no byte of the render answer was sent, and it makes
    // sure the slot has run before the state is read.
    link.ExpectServedNext();
    EXPECT_TRUE(link.client->State().replyDeferred);
    // A reply must be of the kind that is owed. A wrong one returns false, sends nothing and
    // leaves the debt, so the right reply below still works.
    EXPECT_FALSE(link.client->ReplyRenderABuffer(&n.a)) << "not the answer owed";
    EXPECT_FALSE(link.client->ReplyRenderShadow({}));
    ASSERT_TRUE(link.client->ReplyRenderZBuffer(&z));
    std::int32_t result = -1;
    comm::CReceivedMessages answer;
    ASSERT_TRUE(link.server.ReadAnswer(comm::kRenderZBuffer, result, answer));
    EXPECT_EQ(result, 0);
    comm::CZBuffer back;
    answer.at(0)->ReadObject(back);
    EXPECT_EQ(back[0].At(1, 1).colour, 0x01020304u);

    // Owed no more: a second reply sends nothing.
    EXPECT_FALSE(link.client->State().replyDeferred);
    EXPECT_FALSE(link.client->ReplyRenderZBuffer(&z));
    // If the refused second reply had written anything, it would be read here first.
    link.ExpectServedNext();

    // A null buffer answers 1.
    ASSERT_TRUE(link.server.Notify(comm::kRenderZBuffer, n.BlocksOf(comm::kRenderZBuffer)));
    link.ExpectServedNext();
    // True means that the reply was sent, not that the render succeeded: the server gets result 1,
    // and the debt is settled.
    ASSERT_TRUE(link.client->ReplyRenderZBuffer(nullptr));
    ASSERT_TRUE(link.server.ReadAnswer(comm::kRenderZBuffer, result, answer));
    EXPECT_EQ(result, 1);

    // An answer given while a dispatch writes waits for it.
    ASSERT_TRUE(link.server.Notify(comm::kRenderZBuffer, n.BlocksOf(comm::kRenderZBuffer)));
    link.ExpectServedNext();
    // `entered` tells the test that the slot is running, and `release` lets the slot go on.
    // Together they hold a dispatch open while another thread replies.
    mrvtest::Latch entered, release;
    link.host.SetInSlot(
        [&](const std::string& call)
        {
            // Only Get Object List is held; other slots that run with this hook pass straight
            // through.
            if (call != "107")
                return;
            entered.open();
            ASSERT_TRUE(release.wait());
        });
    ASSERT_TRUE(link.server.Notify(comm::kGetObjectList));
    ASSERT_TRUE(entered.wait());
    // On a thread of its own, because the reply has to wait until the dispatch is over, and the
    // test's thread is needed to open the latch.
    std::thread reply([&] { EXPECT_TRUE(link.client->ReplyRenderZBuffer(&z)); });
    release.open();
    reply.join();
    // The list's answer comes first although the render was asked for earlier: the deferred reply
    // may go neither before it nor into the middle of it. ReadAnswer would fail on mixed bytes.
    ASSERT_TRUE(link.server.ReadAnswer(comm::kGetObjectList, result, answer));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(link.server.ReadAnswer(comm::kRenderZBuffer, result, answer));
    EXPECT_EQ(result, 0);
}

/// How many threads and open descriptors the process has.
std::pair<int, int> ThreadsAndDescriptors()
{
    // Linux lists one entry for each thread and each open descriptor in these folders. Reading the
    // descriptor folder opens one itself, which is counted on both calls and so cancels out when
    // two results are compared.
    const auto count = [](const char* folder)
    {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++n;
        return n;
    };
    return {count("/proc/self/task"), count("/proc/self/fd")};
}

TEST(LinkClientLife, ClosingEndsTheReaderAndLeavesNothingBehindButWhatIsNotTheClients)
{
    {
        // A reader waiting in its read ends without a dispatch.
        Link link;
        EXPECT_TRUE(link.client->Reading());
        EXPECT_TRUE(link.client->Disconnect());
        // Checked without polling: Disconnect returns only after the reader has ended, even when
        // that reader was blocked waiting for a code word.
        EXPECT_FALSE(link.client->Reading());
        EXPECT_TRUE(link.host.Calls().empty());
        EXPECT_TRUE(link.server.ClientClosedBoth());
    }
    FakeLinkServer server;
    // Counted with the listener already open and no client yet. The listener stays open to the
    // end, so the final count must match exactly.
    const auto before = ThreadsAndDescriptors();
    ScriptedHost host;
    auto client = std::make_unique<hostlink::CLinkClient>(host);
    ASSERT_TRUE(client->Connect("LOCAL_HOST", server.Port()));
    ASSERT_TRUE(server.Accept());
    constexpr int kNotifications = 1000;
    // The notifications are written before an answer is read. Each answer is 20 bytes: the result,
    // three header words and one word of body. Up to 20,000 bytes therefore wait on the answer
    // connection meanwhile.
    for (int i = 0; i < kNotifications; ++i)
        ASSERT_TRUE(server.Notify(comm::kGetRenderType));
    for (int i = 0; i < kNotifications; ++i)
    {
        std::int32_t result = -1;
        comm::CReceivedMessages answer;
        ASSERT_TRUE(server.ReadAnswer(comm::kGetRenderType, result, answer));
    }
    EXPECT_TRUE(client->DetachClient());
    // The detach has closed the client's sockets, and the system gives out the lowest free
    // descriptor number, so this file can get a number the client used. A Disconnect that closed
    // its old numbers again would close this file.
    std::FILE* kept = std::tmpfile();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(client->Disconnect());
    EXPECT_TRUE(server.ClientClosedBoth());
    EXPECT_EQ(std::fputs("kept", kept), 1);
    // The flush is the real check: fputs only fills a buffer, while the flush writes to the
    // descriptor and fails if it has been closed.
    EXPECT_EQ(std::fflush(kept), 0);
    std::fclose(kept);
    // The file, the server's two connections and the client have to be gone before the count, or
    // they would show up as a difference.
    server.Close();
    client.reset();
    EXPECT_EQ(ThreadsAndDescriptors(), before);
}

TEST(LinkClientLife, DestroyingAClientWaitsForTheSlotThatRuns)
{
    Link link;
    mrvtest::Latch entered, release;
    std::mutex lock;
    std::vector<std::string> order;
    // The slot's thread and the destroying thread both add to the list, hence the lock.
    const auto note = [&](const char* what)
    {
        std::lock_guard<std::mutex> guard(lock);
        order.push_back(what);
    };
    link.host.SetInSlot(
        [&](const std::string&)
        {
            entered.open();
            EXPECT_TRUE(release.wait());
            note("slot ended");
        });
    ASSERT_TRUE(link.server.Notify(comm::kGetObjectList));
    // The destruction starts only once the slot is running; otherwise the client could be gone
    // before the slot began, and nothing would be tested.
    ASSERT_TRUE(entered.wait());
    std::atomic<bool> destroyed{false};
    std::thread destroy(
        [&]
        {
            link.client.reset();
            note("destroyed");
            destroyed = true;
        });
    // The wait is meant to run out: for 100 ms the destruction must not finish while the slot is
    // held. The firm proof is the order compared at the end.
    EXPECT_FALSE(
        mrvtest::WaitUntil([&] { return destroyed.load(); }, std::chrono::milliseconds(100)));
    release.open();
    destroy.join();
    // Read without the lock, since the join has ended the one thread and the destroyed client no
    // longer has the other.
    EXPECT_EQ(order, (std::vector<std::string>{"slot ended", "destroyed"}));
}

TEST(LinkClientWire, AServerWrittenApartFromTheLinkLibraryReadsItsAnswers)
{
    mrvtest::ScratchFolder folder;
    const std::string portFile = folder.file("port");
    std::string output;
    // Starts as a failure, so a script that could not be run is not taken for a success.
    DWORD exitCode = 1;
    // RunProgram returns when the script has ended, so it runs beside the test, which has to
    // connect in the meantime.
    std::thread server(
        [&]
        {
            mrvtest::RunProgram(mrvtest::QuoteArgument(MRV_PYTHON) + " " +
                                    mrvtest::QuoteArgument(MRV_WIRE_SCRIPT) + " " +
                                    mrvtest::QuoteArgument(portFile),
                                &output, &exitCode);
        });
    int port = 0;
    const bool listening = mrvtest::WaitUntil(
        [&]
        {
            // The script names its port in the file once it listens. Until then the text is empty
            // and atoi gives 0, so the wait goes on.
            port = std::atoi(mrvtest::ReadText(portFile).c_str());
            return port > 0;
        });
    ScriptedHost host;
    hostlink::CLinkClient client(host);
    // Kept in a variable and not asserted here: leaving the test while the thread is still
    // joinable would end the whole program.
    const bool connected = listening && client.Connect("127.0.0.1", port);
    server.join();
    EXPECT_TRUE(connected);
    // `output` and `exitCode` are written by the other thread and may be read only after the join.
    // The script's output is shown when it fails.
    EXPECT_EQ(exitCode, 0u) << output;
    EXPECT_EQ(output, "ok\n");
    // The script's one notification that reaches a slot is a Get Object whose last name is
    // "Light".
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"108 Light"}));
}
} // namespace
