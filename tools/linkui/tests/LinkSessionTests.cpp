// LinkUI's side of the link against the real link server in this process
// and clients of the shared link client: opening a session and its
// failures in words, the clients and their objects, copies with the
// naming rule, removals, key frames, renderings in the hosts' order, and
// the scripted runner over the same.
#include "tools/linkui/session/LinkScript.h"
#include "tools/linkui/session/LinkSession.h"

#include "hostlink/server/tests/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace
{
using linkui::LinkSession;
using linkui::ListedObject;
using linkui::SessionClient;

// Both words are non-zero, which matters because a colour of 0 marks a free pixel. The tests look
// for the same colours in the pictures: 200, 20, 20 comes back as 0xC81414 and 40, 160, 60 as
// 0x28A03C.
constexpr std::uint32_t kRed = comm::MakeColourWord(200, 20, 20, 255);
constexpr std::uint32_t kGreen = comm::MakeColourWord(40, 160, 60, 255);

/// A client that keeps what Set Object and Remove Object gave it, and
/// renders a colour into the middle of a depth buffer (the host) or into
/// every pixel nothing covers yet (the application).
class Client : public linktest::RecordingClient
{
public:
    // One Set Object call as it arrived. For a new object `create` is true and `names` is empty;
    // for an update `names` is the path of the object to replace, such as {"[lw] Cube"}.
    struct SetCall
    {
        std::string name;
        std::vector<std::string> names;
        bool create = false;
    };
    Client(std::string app, std::uint32_t colour, bool middleOnly)
        : m_colour(colour), m_middleOnly(middleOnly)
    {
        application = std::move(app);
    }
    /// The object at the end of the path, below the objects it answers with.
    bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node, bool, std::int32_t,
                     std::int32_t) override
    {
        // A copy of the tree's top level, which the loop then replaces with the children of each
        // object it passes. For {"Group", "Cube"} it finds Group at i = 0, steps down to Group's
        // children, finds Cube at i = 1 and answers with that.
        std::vector<comm::CSceneObjectNode> level = Objects();
        for (std::size_t i = 0; i < names.names.size(); ++i)
        {
            const auto found = std::find_if(level.begin(), level.end(),
                                            [&](const comm::CSceneObjectNode& o)
                                            { return o.desc.Name() == names.names[i]; });
            if (found == level.end())
                return false;
            if (i + 1 == names.names.size())
            {
                node = *found;
                return true;
            }
            // `found` points into `level`, so the children are copied into a temporary first.
            // Assigning them directly would have the vector overwrite the very objects it is
            // copying from.
            level = std::vector<comm::CSceneObjectNode>(found->children);
        }
        // Reached for an empty path alone, as the loop body then does not run; a name that is not
        // found has already returned.
        return false;
    }
    bool OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                     bool create) override
    {
        // The link calls this on another thread than the test's, so the record is guarded against
        // a test that reads it at the same moment.
        std::lock_guard<std::mutex> lock(m_calls);
        sets.push_back({node.desc.Name(), names.names, create});
        return true;
    }
    bool OnRemoveObject(const comm::CNameList& names) override
    {
        std::lock_guard<std::mutex> lock(m_calls);
        removed.push_back(names.names);
        return true;
    }
    bool OnRenderZBuffer(const comm::CClientRenderParams& params, comm::CZBuffer& buffer) override
    {
        // The wait comes before the lock is taken. With the lock held here, a test calling
        // Rendered() or Sets() during a held render would hang until the release.
        if (holding)
        {
            rendering.open();
            release.wait();
        }
        std::lock_guard<std::mutex> lock(m_calls);
        rendered.push_back(params);
        // Frame 0 is the one frame drawn into; the tests order a single frame at a time.
        comm::CZBufferFrame& frame = buffer[0];
        for (std::int32_t y = 0; y < frame.Height(); ++y)
            for (std::int32_t x = 0; x < frame.Width(); ++x)
            {
                comm::ZBufferElement& e = frame.At(x, y);
                // The middle is a band of columns over the full height: for a width of 8 it is x =
                // 2 to 5, for a width of 4 it is x = 1 to 2.
                const bool middle = x >= frame.Width() / 4 && x < frame.Width() * 3 / 4;
                // The host paints its band whatever is there, while the application leaves any
                // pixel that already has a colour. After the host has drawn, the application
                // therefore adds green around the red, provided it was handed the buffer the host
                // wrote.
                if (m_middleOnly ? middle : e.colour == 0)
                    e = {m_colour, -5.0f};
            }
        return true;
    }
    // Returns a copy made under the lock, so the caller can look through it while further calls
    // arrive. Each call gives a new copy; a reference into it must not outlive the expression.
    std::vector<SetCall> Sets()
    {
        std::lock_guard<std::mutex> lock(m_calls);
        return sets;
    }
    std::vector<std::vector<std::string>> Removed()
    {
        std::lock_guard<std::mutex> lock(m_calls);
        return removed;
    }
    /// With `holding`, a render waits for `release` once it told `rendering`.
    std::atomic<bool> holding{false};
    // `rendering` tells the test that the host is inside its render, and `release` lets that
    // render go on. Neither is touched while `holding` is false.
    mrvtest::Latch rendering, release;

    std::vector<comm::CClientRenderParams> Rendered()
    {
        std::lock_guard<std::mutex> lock(m_calls);
        return rendered;
    }

private:
    // Guards `sets`, `removed` and `rendered`. The colour and the middle flag are fixed by the
    // constructor and are read without it.
    std::mutex m_calls;
    std::vector<SetCall> sets;
    std::vector<std::vector<std::string>> removed;
    std::vector<comm::CClientRenderParams> rendered;
    std::uint32_t m_colour;
    bool m_middleOnly;
};

/// The server, the application ("mv4") and a host ("lw") in the session
/// "session" (password "pw"), and LinkUI's session, not yet opened.
class LinkUISession : public ::testing::Test
{
protected:
    // The order matters: the port is asked for once the server is open, and the application
    // creates the session before anybody attaches to it. The application attaches before the host,
    // and the listing test expects the clients in that order.
    void SetUp() override
    {
        ASSERT_TRUE(server.Open());
        ASSERT_TRUE(app.Connect("local_host", server.Port()));
        ASSERT_TRUE(app.CreateSession("session", "pw"));
        ASSERT_TRUE(app.AttachClient("session", "pw", "mv4"));
        ASSERT_TRUE(host.Connect("local_host", server.Port()));
        ASSERT_TRUE(host.AttachClient("session", "pw", "lw"));
        comm::CSceneObjectNode camera = linktest::Node("Cam", comm::kCamera);
        camera.desc.DefineObject();
        appSide.SetObjects({camera});
        // Cube and Bulb sit below Group, so the tests have objects with a parent and a path of two
        // names, and a light to offer where a camera is wanted.
        hostSide.SetObjects({linktest::Node(
            "Group", comm::kNullObject,
            {linktest::Node("Cube", comm::kMesh), linktest::Node("Bulb", comm::kOmniLight)})});
    }
    std::string Server() const { return "127.0.0.1:" + std::to_string(server.Port()); }
    void Open()
    {
        const linkui::Outcome opened = session.Open(Server(), "session", "pw");
        ASSERT_TRUE(opened.ok) << opened.text;
    }
    // Reads the client list anew on each call. ASSERT macros need a function that returns void, so
    // a missing client is reported with ADD_FAILURE and an empty entry goes back to the test.
    SessionClient Find(const std::string& uid)
    {
        std::vector<SessionClient> clients;
        EXPECT_TRUE(session.Clients(clients).ok);
        for (const SessionClient& c : clients)
            if (c.uid == uid)
                return c;
        ADD_FAILURE() << "no client " << uid;
        return {};
    }
    std::vector<ListedObject> ObjectsOf(const SessionClient& client)
    {
        std::vector<ListedObject> objects;
        EXPECT_TRUE(session.Objects(client.cookie, objects).ok);
        return objects;
    }
    // Compares the name alone, not the path, and takes the first match, so the names in a test's
    // tree should differ.
    static ListedObject Named(const std::vector<ListedObject>& objects, const std::string& name)
    {
        for (const ListedObject& o : objects)
            if (o.name == name)
                return o;
        ADD_FAILURE() << "no object " << name;
        return {};
    }

    // Members are destroyed in reverse order, and this order relies on it: LinkUI's session goes
    // first, then the two links, then the clients they refer to, and the server last.
    hostlink::CCommServer server{linktest::TestSettings(), linktest::LogToStandardError};
    Client appSide{comm::kApplicationClientName, kGreen, false};
    Client hostSide{"LightWave", kRed, true};
    hostlink::CLinkClient app{appSide};
    hostlink::CLinkClient host{hostSide};
    LinkSession session;
};

TEST_F(LinkUISession, OpeningFailuresAreSaidInWords)
{
    // This second session takes the one user interface place and keeps it through all the cases.
    // That is what makes the right password fail in the second case; the wrong one in the first is
    // still answered with "Invalid password".
    LinkSession ui;
    ASSERT_TRUE(ui.Open(Server(), "session", "pw").ok);
    // A port that nothing listens on, for the case in which no server answers.
    const int nowhere = linktest::FreePort();
    struct Case
    {
        std::string server, session, password, words;
    } cases[] = {
        {Server(), "session", "wrong", "The session could not be opened: Invalid password"},
        {Server(), "session", "pw",
         "The session could not be opened: The session already has a user interface"},
        {Server(), "other", "pw",
         "The session could not be opened: There is no session of that name"},
        {"127.0.0.1:" + std::to_string(nowhere), "session", "pw",
         "No link server answers at 127.0.0.1 port " + std::to_string(nowhere)},
        {"127.0.0.1:99999", "session", "pw",
         "The server's port is no number from 1 to 65535: 127.0.0.1:99999"},
        {Server(), "", "pw", "Type the name of the session"},
    };
    // All cases go through the same session object, so a failed Open must also leave it fit for
    // the next try.
    for (const Case& c : cases)
    {
        const linkui::Outcome o = session.Open(c.server, c.session, c.password);
        EXPECT_FALSE(o.ok) << c.words;
        EXPECT_EQ(o.text, c.words);
        EXPECT_FALSE(session.Attached());
    }
    // The first UI goes: the session takes another.
    ui.Close();
    // The server may take a moment to notice that the first user interface has gone, so Open is
    // tried again until it succeeds.
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return session.Open(Server(), "session", "pw").ok; }));
}

TEST_F(LinkUISession, TheServersEndOfTheConnectionIsSaidInWords)
{
    Open();
    EXPECT_FALSE(session.ClosedByServer());
    server.Stop();
    // The end of the connection is noticed some time after Stop, hence the wait. Asking for the
    // clients before that could give another text.
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return session.ClosedByServer(); }));
    std::vector<SessionClient> clients;
    const linkui::Outcome o = session.Clients(clients);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.text, "The server closed the connection");
}

TEST_F(LinkUISession, ListsTheClientsAndTheObjectsWithTheirParentsAndPaths)
{
    Open();
    std::vector<SessionClient> clients;
    ASSERT_TRUE(session.Clients(clients).ok);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0].uid, "mv4");
    EXPECT_EQ(clients[0].application, "mv4");
    EXPECT_EQ(clients[1].uid, "lw");
    EXPECT_EQ(clients[1].computer, "tester");
    // Each by the name a person knows it by; the UID tells two of one
    // application apart.
    EXPECT_EQ(clients[0].name, "Morvane");
    EXPECT_EQ(clients[1].name, "LightWave");
    // A hand-made list, as the fixture has no two clients of one application. The two MAYA entries
    // get their UIDs in brackets, "Maya (m1)" and "Maya (m2)", while the single XSI entry keeps
    // its plain name.
    std::vector<SessionClient> two{
        {1, "a", "MAYA", "m1", ""}, {2, "b", "MAYA", "m2", ""}, {3, "c", "SoftImageXSI", "x", ""}};
    linkui::NameClients(two);
    EXPECT_EQ(two[0].name, "Maya (m1)");
    EXPECT_EQ(two[1].name, "Maya (m2)");
    EXPECT_EQ(two[2].name, "XSI");

    const std::vector<ListedObject> objects = ObjectsOf(clients[1]);
    // The tree comes back as one flat list, a parent before its children: Group, Cube, Bulb.
    // Parent and path keep the place of each in the tree.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].name, "Group");
    EXPECT_EQ(linkui::TypeText(objects[0].type), "Null");
    EXPECT_EQ(objects[0].parent, "");
    EXPECT_EQ(objects[1].name, "Cube");
    EXPECT_EQ(linkui::TypeText(objects[1].type), "Mesh");
    EXPECT_EQ(objects[1].parent, "Group");
    EXPECT_EQ(objects[1].path, (std::vector<std::string>{"Group", "Cube"}));
    EXPECT_EQ(linkui::TypeText(objects[2].type), "Omni light");

    // A client that leaves is told of.
    const int before = session.Changes();
    host.Disconnect();
    // The count is compared with the one read before the disconnect, so the test does not depend
    // on how many changes came earlier.
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return session.Changes() > before; }));
    ASSERT_TRUE(session.Clients(clients).ok);
    EXPECT_EQ(clients.size(), 1u);
}

TEST_F(LinkUISession, CopiesAreTaggedWithTheSourceAndGoHomeWithoutTheTag)
{
    Open();
    const SessionClient mv4 = Find("mv4"), lw = Find("lw");
    const ListedObject cube = Named(ObjectsOf(lw), "Cube");

    // To the application: tagged with the host's UID, made new.
    linkui::Outcome o = session.Copy(lw, {cube}, mv4, ObjectsOf(mv4));
    ASSERT_TRUE(o.ok) << o.text;
    EXPECT_EQ(o.text, "Copied to Morvane as \"[lw] Cube\"");
    // Read without a wait: Copy is expected to return once the receiving client has handled its
    // Set Object.
    ASSERT_EQ(appSide.Sets().size(), 1u);
    EXPECT_EQ(appSide.Sets()[0].name, "[lw] Cube");
    EXPECT_TRUE(appSide.Sets()[0].create);
    EXPECT_TRUE(appSide.Sets()[0].names.empty());

    // Once the application has it, a copy again updates it.
    appSide.SetObjects({linktest::Node("[lw] Cube", comm::kMesh)});
    // The receiver's objects are listed afresh because that list decides between making and
    // updating. The first time it held just the camera; now it holds "[lw] Cube", so `create` is
    // false and the path names that object.
    ASSERT_TRUE(session.Copy(lw, {cube}, mv4, ObjectsOf(mv4)).ok);
    ASSERT_EQ(appSide.Sets().size(), 2u);
    EXPECT_FALSE(appSide.Sets()[1].create);
    EXPECT_EQ(appSide.Sets()[1].names, (std::vector<std::string>{"[lw] Cube"}));

    // Back home: the host's own tag comes off, and its Cube is updated.
    hostSide.SetObjects({linktest::Node("Cube", comm::kMesh)});
    const ListedObject back = Named(ObjectsOf(mv4), "[lw] Cube");
    // The receiver's UID is lw, the same as the tag, so the object arrives as "Cube" and not as
    // "[mv4] [lw] Cube". The host lists a Cube at its top level by now, which makes this an
    // update.
    o = session.Copy(mv4, {back}, lw, ObjectsOf(lw));
    ASSERT_TRUE(o.ok) << o.text;
    EXPECT_EQ(o.text, "Copied to LightWave as \"Cube\"");
    ASSERT_EQ(hostSide.Sets().size(), 1u);
    EXPECT_EQ(hostSide.Sets()[0].name, "Cube");
    EXPECT_FALSE(hostSide.Sets()[0].create);

    // Nothing picked, or the client itself: nothing is sent.
    EXPECT_EQ(session.Copy(lw, {}, mv4, {}).text, "Select the objects to copy");
    EXPECT_EQ(session.Copy(lw, {cube}, lw, {}).text, "Objects are copied to another client");
    // Still the one call from the copy home, so neither refused copy reached the host.
    EXPECT_EQ(hostSide.Sets().size(), 1u);
}

TEST_F(LinkUISession, RemovalsAndKeyFramesReachTheirClients)
{
    Open();
    const SessionClient mv4 = Find("mv4"), lw = Find("lw");
    const std::vector<ListedObject> objects = ObjectsOf(lw);
    // A child picked with its parent goes with it.
    const linkui::Outcome removed =
        session.Remove(lw, {Named(objects, "Group"), Named(objects, "Cube")});
    ASSERT_TRUE(removed.ok) << removed.text;
    EXPECT_EQ(removed.text, "Removed 1 object from LightWave");
    // One path is sent for the two objects picked. Removing Group takes Cube along, and a second
    // command for Cube would name an object that is already gone.
    EXPECT_EQ(hostSide.Removed(), (std::vector<std::vector<std::string>>{{"Group"}}));

    // A key of the application's copy of a host object: the host keys it
    // and the application gets it back as Set Animation.
    appSide.SetObjects({linktest::Node("[lw] Cube", comm::kMesh)});
    const linkui::Outcome keyed = session.SetKeyFrame(mv4, {Named(ObjectsOf(mv4), "[lw] Cube")}, 7);
    ASSERT_TRUE(keyed.ok) << keyed.text;
    EXPECT_EQ(keyed.text, "Key frame 7 set for 1 object of Morvane");
    // The animation reaches the application by way of the server, perhaps after SetKeyFrame has
    // returned, so it is waited for. The host's count below needs no wait, as the host has had its
    // command by then.
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return appSide.Count(comm::kSetAnimationCommand) == 1; }));
    EXPECT_EQ(hostSide.Count(comm::kSetKeyFrameCommand), 1);
}

TEST_F(LinkUISession, RendersTheHostsFirstAndTheApplicationLastThroughTheCamera)
{
    Open();
    std::vector<SessionClient> clients;
    ASSERT_TRUE(session.Clients(clients).ok);
    // The kind is left at its default, which the expected text shows to be the depth buffer.
    linkui::RenderOrder order;
    order.cameraOwner = Find("mv4").cookie;
    order.cameraPath = {"Cam"};
    order.frame = 3;
    order.width = 8;
    order.height = 6;
    linkui::RenderedPicture picture;
    const linkui::Outcome o = session.Render(order, clients, picture);
    ASSERT_TRUE(o.ok) << o.text;
    EXPECT_EQ(o.text, "Rendered Depth buffer of 8 x 6 at frame 3 by 2 clients");
    ASSERT_EQ(picture.width, 8);
    ASSERT_EQ(picture.height, 6);
    // The host's red middle, the application's green around it.
    EXPECT_EQ(picture.pixels[3], 0xC81414u);
    // Pixels are numbered from the start of the first row. With a width of 8 the host's band is
    // columns 2 to 5, so pixel 3 is red and pixel 0 is the application's green. The picture's
    // words carry no alpha.
    EXPECT_EQ(picture.pixels[0], 0x28A03Cu);
    // Both saw the camera's view at the frame and size asked.
    for (Client* c : {&appSide, &hostSide})
    {
        ASSERT_EQ(c->Rendered().size(), 1u);
        // Taken by value, since Rendered() returns a temporary vector that is gone after this
        // line.
        const comm::CClientRenderParams p = c->Rendered()[0];
        EXPECT_EQ(p.firstFrame, 3);
        EXPECT_EQ(p.viewport.Type(), comm::kViewport);
        EXPECT_EQ(p.viewport.Block().Param("XRes").ValueForFrame(0).AsInt(), 8);
        EXPECT_EQ(p.viewport.Block().Param("YRes").ValueForFrame(0).AsInt(), 6);
        EXPECT_NE(p.viewport.Block().Find("WCSMatrix"), nullptr);
    }

    // A light is no camera.
    order.cameraOwner = Find("lw").cookie;
    order.cameraPath = {"Group", "Bulb"};
    // The path leads to an object that exists, so the refusal comes from its type and not from a
    // failed search.
    EXPECT_EQ(session.Render(order, clients, picture).text, "\"Bulb\" is no camera");
}

/// A host whose coverage buffer comes back as a frame of no width and the
/// greatest height.
class EmptyTallFrames : public linktest::RecordingClient
{
public:
    bool OnRenderABuffer(const comm::CClientRenderParams&, comm::CABuffer& buffer) override
    {
        // Width 0 times any height is no pixels at all, yet code that walks the rows would go
        // round 2147483647 times. The size has to be compared before the rows are read.
        buffer = comm::CABuffer(0, 0x7FFFFFFF, 1);
        return true;
    }
};

TEST_F(LinkUISession, ARenderingOfAnotherSizeIsRefusedAtOnce)
{
    EmptyTallFrames tallSide;
    hostlink::CLinkClient tall{tallSide};
    ASSERT_TRUE(tall.Connect("local_host", server.Port()));
    ASSERT_TRUE(tall.AttachClient("session", "pw", "tall"));
    Open();
    linkui::RenderOrder order;
    order.cameraOwner = Find("mv4").cookie;
    order.cameraPath = {"Cam"};
    // Coverage is asked for so that the order arrives at OnRenderABuffer, the one rendering this
    // client overrides. Width and height keep their defaults, the 320 x 240 of the message below.
    order.kind = linkui::RenderKind::kCoverage;
    linkui::RenderedPicture picture;
    const auto start = std::chrono::steady_clock::now();
    const linkui::Outcome o = session.Render(order, {Find("tall")}, picture);
    // Five seconds is far more than a refusal needs and is there to catch a walk over the empty
    // rows.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.text, "The rendering came back 0 x 2147483647 instead of 320 x 240");
    // The picture was empty before the call and must still be so after a refused rendering.
    EXPECT_EQ(picture.width, 0);
    tall.Disconnect();
}

TEST_F(LinkUISession, ACancelledRenderingEndsAtOnceAndTheSessionIsAttachedAgain)
{
    Open();
    std::vector<SessionClient> clients;
    ASSERT_TRUE(session.Clients(clients).ok);
    linkui::RenderOrder order;
    order.cameraOwner = Find("mv4").cookie;
    order.cameraPath = {"Cam"};
    order.width = 4;
    order.height = 3;
    hostSide.holding = true;
    // Render blocks the test's own thread until it ends, so the cancel has to come from another
    // one.
    std::thread cancel(
        [&]
        {
            // Waits until the host is inside its render. A cancel sent earlier might find nothing
            // to cancel.
            EXPECT_TRUE(hostSide.rendering.wait());
            session.Cancel();
            // The host ends its frame; the server lets the old connection go.
            hostSide.release.open();
        });
    linkui::RenderedPicture picture;
    const linkui::Outcome o = session.Render(order, clients, picture);
    cancel.join();
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.text, "Rendering cancelled");
    // Cancelling drops the old connection and attaches again. That must not look like a connection
    // closed by the server, which the next check makes sure of.
    EXPECT_TRUE(session.Attached());
    EXPECT_FALSE(session.ClosedByServer());
    hostSide.holding = false;
    // The order and the client list from before the cancel are used again, so the clients' cookies
    // must still hold after the new attachment. `holding` is off by now, and the host draws
    // without a stop.
    EXPECT_TRUE(session.Render(order, clients, picture).ok);
}

TEST_F(LinkUISession, AnAnswerItCannotReadIsSaidInWordsAndTheSessionGoesOn)
{
    // A host that claims 100,000 objects in its list and sends three, and
    // describes its objects with a few bytes of nothing.
    auto liar = linktest::StartRawPeer(server.Port(), "liar");
    liar->Write("session\npw\nliar\n");
    // The answer is read before LinkUI opens, so the liar is sure to be in the session when Find
    // looks for it.
    ASSERT_EQ(liar->ReadLine(), "attached 0");
    Open();
    // This local hides the fixture's `host`: up to the end of the test the name means the liar's
    // entry in the client list.
    const SessionClient host = Find("liar");
    // Filled beforehand to show that a failed listing leaves the caller's list as it was.
    std::vector<ListedObject> objects{{"kept", comm::kMesh, "", {"kept"}}};
    linkui::Outcome o = session.Objects(host.cookie, objects);
    EXPECT_FALSE(o.ok);
    // rfind with position 0 tests how the text begins. The reason in the brackets is left open.
    EXPECT_EQ(o.text.rfind("The host \"rawpeer\" sent an answer LinkUI could not read (", 0), 0u)
        << o.text;
    ASSERT_EQ(objects.size(), 1u) << "what was listed before stays";
    linkui::RenderOrder order;
    order.cameraOwner = host.cookie;
    order.cameraPath = {"Cam"};
    linkui::RenderedPicture picture;
    o = session.Render(order, {host}, picture);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.text.rfind("The host \"rawpeer\" sent an answer LinkUI could not read (", 0), 0u)
        << o.text;
    // The object is written out by hand because the liar's list could not be read.
    o = session.SetKeyFrame(host, {{"Cam", comm::kCamera, "", {"Cam"}}}, 3);
    EXPECT_FALSE(o.ok) << o.text;
    // The session goes on.
    EXPECT_TRUE(session.Attached());
    std::vector<SessionClient> clients;
    EXPECT_TRUE(session.Clients(clients).ok);
    // The application, the host and the liar: the unreadable answers have cost no client its
    // place.
    EXPECT_EQ(clients.size(), 3u);
    session.Close();
    liar->Finish();
}

TEST_F(LinkUISession, AScriptSaysOneLinePerCommandAndEndsWithItsStatus)
{
    Open();
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("frame.ppm");
    // The comment line gives no output, and a script stops at its first failure: after "remove
    // nobody Cube" the `clients` command is not run, and the status line follows at once.
    std::istringstream script("# two clients\n"
                              "wait 2 5\n"
                              "objects lw\n"
                              "copy lw Cube mv4\n"
                              "render mv4 Cam 1 8 6 depth " +
                              file +
                              "\n"
                              "remove nobody Cube\n"
                              "clients\n");
    std::ostringstream out;
    // The value returned is the status that the last line of the output names.
    EXPECT_EQ(linkui::RunScript(session, script, out), 1);
    EXPECT_EQ(out.str(), "ok clients: mv4 (Morvane on tester) lw (LightWave on tester)\n"
                         "ok objects of lw: \"Group\" (Null) \"Cube\" (Mesh in \"Group\") "
                         "\"Bulb\" (Omni light in \"Group\")\n"
                         "ok Copied to Morvane as \"[lw] Cube\"\n"
                         "ok Rendered Depth buffer of 8 x 6 at frame 1 by 2 clients; written to " +
                             file +
                             "\n"
                             "failed No client nobody in the session\n"
                             "status 1\n");
    // The picture reads back as a PPM: its header and the host's middle.
    const std::string ppm = mrvtest::ReadText(file);
    const std::string header = "P6\n8 6\n255\n";
    // The header is 11 bytes and the pixels 8 * 6 * 3 = 144, so the file has 155 bytes.
    ASSERT_EQ(ppm.size(), header.size() + 8 * 6 * 3);
    EXPECT_EQ(ppm.substr(0, header.size()), header);
    // Three bytes to a pixel, so 3 * 3 = 9 bytes past the header is the fourth pixel of the first
    // row, inside the host's band. C8 14 14 is its red, 200, 20, 20.
    EXPECT_EQ(ppm.substr(header.size() + 3 * 3, 3), "\xC8\x14\x14");

    struct Case
    {
        const char* line;
        const char* said;
    } refused[] = {
        {"copy lw \"Cube mv4", "failed A quote is not closed: copy lw \"Cube mv4\n"},
        {"render mv4 Cam 1 0 6", "failed render <uid> <camera> <frame> <width> <height> [kind] "
                                 "[file]\n"},
        {"render mv4 Cam 1 8 6 fast", "failed No kind of rendering: fast (depth, shadows, "
                                      "coverage)\n"},
        {"wait 3 0", "failed The session has 2 clients, not 3, after 0 s\n"},
        {"fly lw", "failed Not a command: fly (with 1 words)\n"},
    };
    // Each line runs as a script of its own, as a failure would keep those after it from running.
    // None ends in a newline, so a last line without one must still be read. A width of 0 gets the
    // usage text, and the word count for "fly lw" is 1 because the command itself is not counted.
    for (const Case& c : refused)
    {
        std::istringstream one(c.line);
        std::ostringstream said;
        EXPECT_EQ(linkui::RunScript(session, one, said), 1);
        EXPECT_EQ(said.str(), std::string(c.said) + "status 1\n");
    }
}
} // namespace
