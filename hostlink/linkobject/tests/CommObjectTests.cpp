// The link object in a scene of its own, served through a real link server
// on loopback to a host client in this process (and, for the key frames, to
// the stand-in host in a process of its own): names on the link, the object
// list, descriptions, Set Object, removal, Set Animation and key frames.
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/server/tests/LinkTestSupport.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/ManipulationCommands.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "hostlink/client/testing/MeshCorners.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/server/CommServerModule.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <functional>
#include <future>
#include <limits>
#include <thread>

namespace
{
using linktest::Peer;

/// A link object that notes the thread of Set Animation.
class NotingLink : public CommObject
{
public:
    // Notes the thread and the count, then leaves the work to the real link object. The tests pump
    // messages until the count reaches the value they expect, so one step here stands for one
    // animation that has made the whole round trip through the host.
    bool answer_set_animation(const comm::CSceneObjectNode& node) override
    {
        animationThread = std::this_thread::get_id();
        ++animations;
        return CommObject::answer_set_animation(node);
    }
    std::thread::id animationThread;
    int animations = 0;
};

/// A host that answers a key frame with a node renamed, when asked to.
class KeyAnsweringHost : public linktest::RecordingClient
{
public:
    bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame) override
    {
        // The base class records the call first, because Count in the key frame test reads that
        // record. Its return value is dropped: the answer is true either way.
        RecordingClient::OnSetKeyFrame(node, frame);
        {
            std::lock_guard<std::mutex> lock(m_keyLock);
            // Stored as "name type frame", for example "Cube 10 5", and before the renaming below,
            // so it holds the name the application sent and not the one sent back.
            lastKey = node.desc.Name() + " " + std::to_string(node.desc.Type()) + " " +
                      std::to_string(frame);
        }
        if (!rename.empty())
            node.desc.SetName(rename);
        return true;
    }
    // Returns a copy taken under the lock, since the key frame arrives on a thread of the link
    // while the test reads from its own.
    std::string LastKey()
    {
        std::lock_guard<std::mutex> lock(m_keyLock);
        return lastKey;
    }
    // Empty means the node goes back under the name it came with.
    std::string rename;

private:
    std::mutex m_keyLock;
    std::string lastKey;
};

comm::uniMatrix3D Identity()
{
    comm::uniMatrix3D m;
    m.SetIdentity();
    return m;
}

/// A description with its standard parameters, placed at the origin.
comm::CSceneObjectNode Described(std::int32_t type, const std::string& name, std::int32_t first = 0,
                                 std::int32_t last = 99)
{
    comm::CSceneObjectNode node;
    // The default range of 0 to 99 is the one the fixture gives the application, so a node made
    // without frames raises no question about the frame range.
    node.firstFrame = first;
    node.lastFrame = last;
    node.desc = comm::SceneObjectDesc(type, name);
    node.desc.DefineObject();
    // Kinds of object differ in their parameters, so a value is set only where DefineObject made
    // the parameter. One value stands for the whole range: a single bad matrix in a mesh of 100
    // frames is later reported as 100 values.
    if (node.desc.Block().Find("WCSMatrix"))
        node.desc.Block().Param("WCSMatrix").ValueAt(0) = comm::MultiValue::OfMatrix(Identity());
    // The target lies ten units from the origin, where the identity matrix puts the object, so
    // that the two do not coincide.
    if (node.desc.Block().Find("Target"))
        node.desc.Block().Param("Target").ValueAt(0) =
            comm::MultiValue::OfVector(comm::uniVector3D(0, 0, -10));
    return node;
}

/// The frames and values of a parameter of doubles.
std::map<std::int32_t, double> Doubles(const comm::SceneObjectDesc& d, const char* name)
{
    // Holds just the frames that carry a key. The tests compare the whole map, so an extra key
    // fails them as surely as a wrong value.
    std::map<std::int32_t, double> keys;
    for (const auto& [frame, value] : d.Block().Param(name).Values())
        keys[frame] = value.AsDouble();
    return keys;
}

std::vector<double> Vector(const comm::SceneObjectDesc& d, const char* name, std::int32_t f)
{
    // The parameter must hold vectors, as the result of AsVector3DPtr is dereferenced at once.
    const comm::uniVector3D& v = *d.Block().Param(name).ValueForFrame(f).AsVector3DPtr();
    return {v[0], v[1], v[2]};
}

// Base of the tests below. It plays both ends: the application, whose link object answers on this
// thread, and a host with a connection of its own. A test that needs no server leaves out Connect
// and calls the link object directly.
struct LinkScene : commandtest::SceneFixture
{
    LinkScene()
    {
        // The link object stays out of the document, so it does not show up in TopLabels. The
        // fixture destroys it, unless a test hands it to the document and sets the pointer to
        // null.
        link = new NotingLink;
        // 100 frames, which is where the key counts of 100 in the tests come from.
        MovieController::Get()->setFrameRange(0, 99, false);
    }
    ~LinkScene() override
    {
        // The order matters: the application leaves the link first, then the two peers close while
        // the server still exists, and the server goes after them. The link object is destroyed
        // last, when no connection is left to call it.
        CCommMRV::Disconnect();
        // The module's settings outlive the test, so those replaced by Connect are put back.
        CommServerModule::SetSettings(moduleSettings);
        host.reset();
        ui.reset();
        server.reset();
        // Null once a document has taken the object over; destroying it here as well would free it
        // twice.
        if (link)
            GStreamable::Destroy(static_cast<G3D_Object*>(link));
    }

    // Inserts into the given parent, or into the document when there is none, and returns the
    // object with its own type. A null label leaves the object's label as it is.
    template <class T> T* Add(T* object, const char* label, G3D_Object* under = nullptr)
    {
        if (label)
            object->set_label(label);
        (under ? under : static_cast<G3D_Object*>(doc))->insert(object);
        return object;
    }
    Camera* AddCamera(const char* label, G3D_Object* under = nullptr)
    {
        // The view target is an object of the scene in its own right, so it is inserted beside the
        // camera, under the same parent.
        auto* camera = Add(new Camera, label, under);
        Add(camera->target(), nullptr, under);
        return camera;
    }
    UniformLightSource3D* AddLight(UniformLightSource3D::LightType type, const char* label,
                                   G3D_Object* under = nullptr)
    {
        // The colour is chosen for its conversion: on the link 255 becomes 255/256 = 0.99609375
        // and 128 becomes 0.5, both exact in binary.
        return Add(new UniformLightSource3D(type, Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                            RGB_Color(255, 128, 0), 0.5),
                   label, under);
    }

    /// The server, the link object attached as "mv4" and a host as "lw".
    void Connect(const hostlink::CServerSettings& settings = linktest::TestSettings())
    {
        // The link object learns the server's deadlines from the module.
        CommServerModule::SetSettings(settings);
        server = std::make_unique<hostlink::CCommServer>(settings, linktest::LogToStandardError);
        ASSERT_TRUE(server->Open());
        ui = std::make_unique<Peer>(server->Port());
        // The session has to exist before the user interface, the application and the host can
        // attach to it.
        ASSERT_TRUE(ui->link.CreateSession(comm::kApplicationSessionName, "pw"));
        ASSERT_TRUE(ui->link.AttachUI(comm::kApplicationSessionName, "pw"));
        // These calls are static, for the application has one connection, and the link object is
        // what answers on it.
        ASSERT_TRUE(CCommMRV::Connect("local_host", server->Port()));
        ASSERT_TRUE(CCommMRV::AttachClient(comm::kApplicationSessionName, "pw"));
        host = std::make_unique<HostPeer>(server->Port());
        ASSERT_TRUE(host->link.AttachClient(comm::kApplicationSessionName, "pw", "lw"));
        // Requests are addressed by cookie, so both are looked up here. The conditional picks the
        // variable to assign to: "lw" is the host, and whatever else is listed is taken for the
        // application.
        for (const auto& c : linktest::Enumerate(ui->link, comm::kApplicationSessionName))
            (c.uid == "lw" ? hostCookie : appCookie) = c.cookie;
    }

    /// Runs a host's request on a thread of its own while this, the GUI
    /// thread, runs the dispatch window's messages.
    template <class Call> auto Pumped(Call call)
    {
        // The link object does its work in messages to this thread. A request made from here would
        // block the very thread that has to answer it, so the call runs elsewhere and this thread
        // keeps pumping until it is done.
        auto done = std::async(std::launch::async, call);
        // A wait of zero seconds only polls the future. This is EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(mrvtest::PumpMessagesUntil(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        // Waits for the call even if the pumping gave up, so what the call captured by reference
        // stays alive until it has ended.
        return done.get();
    }
    comm::CSceneObjectNode ObjectList()
    {
        comm::CObjectList list;
        Pumped(
            [&]
            {
                comm::CReceivedMessages reply;
                // The reply is read only when the request succeeds; after a failure the list stays
                // as constructed and the comparisons in the test show it.
                if (host->link.Request(comm::kGetObjectList, {appCookie}, {}, &reply))
                    list.Read(*reply[0]);
            });
        return list.root;
    }
    /// Get Object; the answer's code, and the node.
    std::int32_t GetObject(comm::CGetObjectRequest request, comm::CSceneObjectNode& node)
    {
        return Pumped(
            [&]
            {
                comm::CReceivedMessages reply;
                // On failure the node is left untouched, so callers check the code before they
                // look at it.
                if (host->link.Request(comm::kGetObject, {appCookie}, {request}, &reply))
                    node.Read(*reply[0]);
                return host->Last();
            });
    }
    /// The host's node sent to the application by Copy Object, with the
    /// names it goes under: the request, which answers its code.
    std::function<std::int32_t()> SetObjectRequest(const comm::CSceneObjectNode& node,
                                                   comm::CNameList target, bool create = true)
    {
        // Copy Object names the host as its source, so the host's handlers must hold the node
        // before the request is sent.
        host->handlers.SetObjects({node});
        comm::CCopyObjectRequest copy;
        // The source goes by the node's own name while the target is a separate path, so a test
        // can send "Cam" to the path "Nothing".
        copy.source.names = {node.desc.Name()};
        copy.target = std::move(target);
        copy.create = create;
        copy.direction = comm::kRemoveTargetTag;
        // The request is captured by value because the function returned here runs later and on
        // another thread, when the locals are gone.
        return [this, copy]
        {
            host->link.Request(comm::kCopyObject, {hostCookie, appCookie}, {copy});
            return host->Last();
        };
    }
    std::int32_t SetObject(const comm::CSceneObjectNode& node, comm::CNameList target,
                           bool create = true)
    {
        return Pumped(SetObjectRequest(node, std::move(target), create));
    }
    /// A Set Object whose frame-range question the user answers, with
    /// `button`, only once the host has had its answer (1): nothing is
    /// made and the range stays.
    void ExpectALateAnswerMakesNothing(int button)
    {
        // Short deadlines let the server give up on the application while its box is still open,
        // without a long wait in the test.
        Connect(linktest::ShortDeadlines());
        const auto before = TopLabels();
        // Declared before the box's answer, which refers to it. It is filled in below, before any
        // message is pumped and so before the box can open.
        std::future<std::int32_t> request;
        mrvtest::MessageBoxAnswer late(
            [&](const mrvtest::MessageBoxSeen&)
            {
                // Holds the box open until the host has its answer. The wait is bounded, so a
                // request that does not end makes the test fail instead of hang.
                request.wait_for(mrvtest::kWaitBound);
                return button;
            });
        // Started by hand and not through Pumped, because the box's answer needs the future. The
        // range 1 to 100 is as long as the application's 0 to 99 and only shifted by one, which is
        // enough to raise the question.
        request =
            std::async(std::launch::async,
                       SetObjectRequest(Described(comm::kNullObject, "Late", 1, 100), {"Late"}));
        ASSERT_TRUE(mrvtest::PumpMessagesUntil(
            [&]
            { return request.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(request.get(), comm::kWeirdError);
        // Shows that the question was really asked; without it the checks below would pass for the
        // wrong reason.
        EXPECT_EQ(late.boxes().size(), 1u);
        EXPECT_EQ(link->find_by_path({"Late"}), nullptr);
        EXPECT_EQ(TopLabels(), before);
        EXPECT_EQ(MovieController::Get()->getFirstFrame(), 0);
        EXPECT_EQ(MovieController::Get()->getLastFrame(), 99);
    }
    std::int32_t Remove(comm::CNameList names)
    {
        return Pumped(
            [&]
            {
                host->link.Request(comm::kRemoveObject, {appCookie}, {names});
                return host->Last();
            });
    }
    static std::string StatusLine()
    {
        return MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str();
    }
    /// The labels of the scene's top objects, sorted.
    std::vector<std::string> TopLabels() const
    {
        // Uses the name on the link and not the bare label, so an object without a label is listed
        // under its class name. View targets and groups are included here, though the object list
        // leaves them out.
        std::vector<std::string> labels;
        for (long i = 0; i < doc->getCount(); ++i)
            labels.push_back(CommObject::link_name_of(*doc->at(i)));
        // The scene puts new objects first; sorting frees the expected lists from the order of
        // creation.
        std::sort(labels.begin(), labels.end());
        return labels;
    }

    struct HostPeer
    {
        // Declared before the link, which is constructed with a reference to it and must be
        // destroyed before it.
        KeyAnsweringHost handlers;
        hostlink::CLinkClient link{handlers};
        explicit HostPeer(int port) { EXPECT_TRUE(link.Connect("local_host", port)); }
        std::int32_t Last() const { return link.State().lastReturnCode; }
    };

    NotingLink* link = nullptr;
    // A copy taken as the fixture is constructed, before Connect can replace the settings.
    const hostlink::CServerSettings moduleSettings = CommServerModule::Settings();
    std::unique_ptr<hostlink::CCommServer> server;
    std::unique_ptr<Peer> ui;
    std::unique_ptr<HostPeer> host;
    std::int32_t appCookie = 0, hostCookie = 0;
};

using CommObjectNames = LinkScene;
using CommObjectDescriptions = LinkScene;
using CommObjectSetObject = LinkScene;
using CommObjectHostUpdates = LinkScene;
} // namespace

TEST_F(CommObjectNames, PathsCountLinkableObjectsAndTheFirstMatchWins)
{
    AddCamera("Cam");
    AddCamera("Cam");
    // Children are kept in the scene's own order, new ones first.
    G3D_Object* first = nullptr;
    // Walks from the last object to the first and overwrites on the way, so the camera with the
    // lowest index remains. Both cameras are called "Cam" at this point, so the type alone is
    // enough to find them.
    for (long i = doc->getCount() - 1; i >= 0; --i)
        if (dynamic_cast<Camera*>(doc->at(i)))
            first = doc->at(i);
    auto* group = Add(new G3D_Group, "Group");
    Camera* grouped = AddCamera("Inner", group);
    auto* box = Add(new Emulated3DSMesh, "Box");
    UniformLightSource3D* key = AddLight(UniformLightSource3D::Point, "Key", box);
    Camera* unlabelled = AddCamera(nullptr);
    // An empty label is treated as none: the object is then found by the user's name for its
    // class.
    unlabelled->set_label("");
    const std::string className = LPCSTR(NamesMapper::user_name_for(unlabelled->getMetaClass()));

    // Groups do not count in a path, so "Inner" is found directly and "Group", "Inner" is not. A
    // mesh does count: "Key" needs "Box" before it. An empty path names nothing.
    const struct
    {
        comm::CNameList names;
        G3D_Object* named;
    } cases[] = {
        {{"Cam"}, first},      {{"Inner"}, grouped}, {{"Group", "Inner"}, nullptr},
        {{"Box", "Key"}, key}, {{"Key"}, nullptr},   {{className}, unlabelled},
        {{}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(link->find_by_path(c.names), c.named)
            << (c.names.names.empty() ? "(none)" : c.names.names.back());
    EXPECT_EQ(CommObject::link_name_of(*unlabelled), className);
}

TEST_F(CommObjectNames, TheObjectListIsNestedByLinkableAncestryWithTheLightTypes)
{
    auto* group = Add(new G3D_Group, "Group");
    AddCamera("Cam", group);
    auto* mesh = Add(new Emulated3DSMesh, "Mesh", group);
    AddLight(UniformLightSource3D::Point, "Omni", mesh);
    AddLight(UniformLightSource3D::Parallel, "Sun");
    AddLight(UniformLightSource3D::Spot, "Spot");
    Connect();
    const comm::CSceneObjectNode root = ObjectList();

    // View targets are no linkable objects; the group is transparent.
    std::vector<std::pair<std::string, std::int32_t>> top;
    for (const comm::CSceneObjectNode& n : root.children)
        top.emplace_back(n.desc.Name(), n.desc.Type());
    // In order of name, to match the sorted list. "Cam" and "Mesh" are at the top although they
    // sit in the group, and "Omni" is missing because it belongs under "Mesh".
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {"Cam", comm::kCamera},
        {"Mesh", comm::kMesh},
        {"Spot", comm::kSpotlight},
        {"Sun", comm::kParallelLight},
    };
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, expected);
    const auto meshNode = std::find_if(root.children.begin(), root.children.end(),
                                       [](const auto& n) { return n.desc.Name() == "Mesh"; });
    ASSERT_NE(meshNode, root.children.end());
    ASSERT_EQ(meshNode->children.size(), 1u);
    EXPECT_EQ(meshNode->children[0].desc.Name(), "Omni");
    EXPECT_EQ(meshNode->children[0].desc.Type(), comm::kOmniLight);

    // Their full descriptions carry the same types.
    for (const char* name : {"Omni", "Sun", "Spot"})
    {
        comm::CGetObjectRequest get;
        // "Omni" has to be asked for through its mesh, as its name alone would find nothing.
        get.names =
            std::string(name) == "Omni" ? comm::CNameList{"Mesh", "Omni"} : comm::CNameList{name};
        get.firstFrame = 0;
        get.lastFrame = 0;
        comm::CSceneObjectNode node;
        ASSERT_EQ(GetObject(get, node), comm::kOk) << name;
        const auto listed = name == std::string("Omni")  ? comm::kOmniLight
                            : name == std::string("Sun") ? comm::kParallelLight
                                                         : comm::kSpotlight;
        EXPECT_EQ(node.desc.Type(), listed) << name;
    }
}

TEST_F(CommObjectDescriptions, KeysAreKeptOnlyWhereTheValueChanges)
{
    Camera* camera = AddCamera("Cam");
    // 0.5 is exact in both float and double, so the maps can be compared for equality.
    camera->SetFOV(0.5f);
    // The description starts with 0.84 at frame 0. Sampling 1 to 100 adds one key at frame 1,
    // where the value becomes 0.5, and none for the 99 equal samples after it. Sampling from 0
    // replaces the 0.84. The range 5 to 4 is empty, so only the starting value is left.
    const struct
    {
        long first, last;
        std::map<std::int32_t, double> fov;
    } cases[] = {
        {1, 100, {{0, 0.84}, {1, double(0.5f)}}},
        {0, 10, {{0, double(0.5f)}}},
        {5, 4, {{0, 0.84}}},
    };
    for (const auto& c : cases)
    {
        const auto d = link->describe_camera(*camera, nullptr, true, c.first, c.last);
        EXPECT_EQ(Doubles(*d, "FOV"), c.fov) << c.first << " to " << c.last;
    }
}

TEST_F(CommObjectDescriptions, GetObjectSamplesWithinTheApplicationsRange)
{
    Camera* camera = AddCamera("Cam");
    camera->SetFOV(0.5f);
    Connect();
    // A negative first frame gives the application's whole range, even when the last frame is 5. A
    // last frame beyond the range is cut to 99, so 5 to 2000000000 becomes 5 to 99. A range that
    // fits, such as 3 to 7, is kept.
    const struct
    {
        std::int32_t first, last, givenFirst, givenLast;
    } cases[] = {
        {-1, 5, 0, 99},
        {-1000000, -5, 0, 99},
        {5, 2000000000, 5, 99},
        {3, 7, 3, 7},
    };
    for (const auto& c : cases)
    {
        comm::CGetObjectRequest get;
        get.names = {"Cam"};
        get.firstFrame = c.first;
        get.lastFrame = c.last;
        comm::CSceneObjectNode node;
        ASSERT_EQ(GetObject(get, node), comm::kOk);
        EXPECT_EQ(node.firstFrame, c.givenFirst) << c.first;
        EXPECT_EQ(node.lastFrame, c.givenLast) << c.last;
        // The last entry of the map is the highest key; it shows that the sampling stopped at the
        // range as well, not just the frames reported.
        EXPECT_LE(std::prev(node.desc.Block().Param("FOV").Values().end())->first, 99);
    }
    comm::CGetObjectRequest missing;
    missing.names = {"Nothing"};
    comm::CSceneObjectNode node;
    EXPECT_EQ(GetObject(missing, node), comm::kWeirdError);
}

TEST_F(CommObjectDescriptions, ColoursPlacementsMeshesAndSpotlights)
{
    UniformLightSource3D* spot = AddLight(UniformLightSource3D::Spot, "Spot");
    // Kept to show that describing a light only reads it and leaves the light as it was.
    const float height = spot->get_height();
    const auto light = link->describe_light(*spot, nullptr, true, 0, 0);
    // 255/256, 128/256 and 0, so exact comparison works.
    EXPECT_EQ(Vector(*light, "RGBColor", 0), (std::vector<double>{0.99609375, 0.5, 0.0}));
    EXPECT_EQ(spot->get_height(), height);

    // A camera under a mesh, described with its children: its matrix is
    // relative to the mesh, its target in world coordinates.
    auto* mesh = Add(new Emulated3DSMesh, "Box");
    // Moves the mesh off the origin, so that a matrix relative to it differs from one in the
    // world.
    mesh->set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 0)));
    Camera* camera = AddCamera("Cam", mesh);
    camera->SetEye(Vector3D(0, -5, 0));
    comm::CSceneObjectNode node;
    node.firstFrame = node.lastFrame = 0;
    ASSERT_TRUE(link->describe_tree(node, nullptr, mesh, nullptr, true, false, true));
    ASSERT_EQ(node.children.size(), 1u);
    const comm::SceneObjectDesc& described = node.children[0].desc;
    const comm::uniMatrix3D& relative =
        *described.Block().Param("WCSMatrix").ValueForFrame(0).AsMatrix3DPtr();
    const Vector3D eye = camera->get_center();
    // Takes the eye from world coordinates into the mesh's own. The result must match the
    // translation, which this matrix keeps in its row 3.
    const Vector3D local = mesh->make_local() * eye;
    EXPECT_NEAR(relative[3][0], local.x, 1e-9);
    EXPECT_NEAR(relative[3][1], local.y, 1e-9);
    const Vector3D target = camera->target()->get_target();
    EXPECT_EQ(Vector(described, "Target", 0), (std::vector<double>{target.x, target.y, target.z}));
    // By itself, its matrix is the world's.
    const auto alone = link->describe_camera(*camera, nullptr, true, 0, 0);
    const comm::uniMatrix3D& world =
        *alone->Block().Param("WCSMatrix").ValueForFrame(0).AsMatrix3DPtr();
    EXPECT_NEAR(world[3][0], eye.x, 1e-9);

    // A mesh without faces gives empty face arrays.
    const auto empty = link->describe_mesh(*mesh, nullptr, true, 0, 0);
    // The arrays must be present and empty: the pointer is dereferenced, so a missing value would
    // not do.
    EXPECT_TRUE(empty->Block().Param("FaceArray").ValueForFrame(0).AsI3ArrayPtr()->empty());
    EXPECT_TRUE(empty->Block().Param("FaceNormalArray").ValueForFrame(0).AsP3ArrayPtr()->empty());
}

TEST_F(CommObjectSetObject, ACameraComesWithItsTargetKeyedAtEveryFrameAsOneStep)
{
    Connect();
    // Answers No to any box and records it, so the test can show at its end that none was opened.
    mrvtest::MessageBoxAnswer boxes(IDNO);
    const int steps = undo.get_current();
    ASSERT_EQ(SetObject(Described(comm::kCamera, "Cam"), {"Cam"}), comm::kOk);
    auto* camera = dynamic_cast<Camera*>(link->find_by_path({"Cam"}));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(TopLabels(), (std::vector<std::string>{"Cam", "Cam.Target"}));
    // One key for each frame from 0 to 99, so the key at index 99 is the one for frame 99.
    ASSERT_EQ(camera->raster_angle_track().getCount(), 100);
    EXPECT_EQ(camera->raster_angle_track().key_at(0)->frame, 0);
    EXPECT_EQ(camera->raster_angle_track().key_at(99)->frame, 99);
    EXPECT_EQ(camera->target()->get_position_track().getCount(), 100);
    // Camera, target and all their keys count as a single undo step; the one Undo below must
    // therefore take both objects away.
    EXPECT_EQ(undo.get_current(), steps + 1);

    // Again, and an update of a path that names nothing: refused, told on
    // the status line, never in a box.
    const struct
    {
        const char* path;
        bool create;
        const char* told;
    } refusals[] = {
        {"Cam", true, "Object already exists"},
        {"Nothing", false, "Object not exist, cann't update"},
    };
    for (const auto& r : refusals)
    {
        EXPECT_EQ(SetObject(Described(comm::kCamera, "Cam"), {r.path}, r.create),
                  comm::kWeirdError);
        EXPECT_EQ(StatusLine(), r.told);
    }
    EXPECT_TRUE(boxes.boxes().empty());
    undo.Undo();
    EXPECT_TRUE(TopLabels().empty());
}

TEST_F(CommObjectSetObject, MeshesLightsAndViewportsAsDescribed)
{
    Connect();
    mrvtest::MessageBoxAnswer boxes(IDNO);
    comm::CSceneObjectNode mesh = Described(comm::kMesh, "Tri");
    // A triangle with corners (0,0,0), (1,0,0) and (0,1,0); coordinates not set here stay zero.
    std::vector<comm::uniPoint3D> vertices(3);
    vertices[1][0] = 1;
    vertices[2][1] = 1;
    // The first face is 0, 1, 2. The second is 0, 0, 7, and with three vertices index 7 names
    // nothing, so that face is dropped.
    std::vector<comm::uniTriangle> faces(2);
    faces[0][1] = 1;
    faces[0][2] = 2;
    faces[1][2] = 7; // beyond the vertices
    std::vector<comm::uniPoint3D> normals(2);
    normals[0][2] = 1;
    normals[1][2] = 1;
    mesh.desc.SetParam("VertexArray", comm::MultiValue::OfPoints(vertices));
    mesh.desc.SetParam("FaceArray", comm::MultiValue::OfTriangles(faces));
    mesh.desc.SetParam("FaceNormalArray", comm::MultiValue::OfPoints(normals));
    ASSERT_EQ(SetObject(mesh, {"Tri"}), comm::kOk);
    auto* made = dynamic_cast<Emulated3DSMesh*>(link->find_by_path({"Tri"}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_vertices_count(), 3);
    ASSERT_EQ(made->get_faces_count(), 1);
    // The normal of the dropped face goes with it, which keeps normals and faces in step.
    ASSERT_EQ(made->get_normals_count(), 1);
    // The normal was sent as (0,0,1) and is stored reversed.
    EXPECT_EQ(made->get_vnormal(0), Vector3D(0, 0, -1));
    EXPECT_NE(AreaEditBehaviour::Of(made), nullptr);

    comm::CSceneObjectNode omni = Described(comm::kOmniLight, "Lamp");
    omni.desc.Block().Param("RGBColor").ValueAt(0) =
        comm::MultiValue::OfVector(comm::uniVector3D(1.0, 0.5, 0.0));
    ASSERT_EQ(SetObject(omni, {"Lamp"}), comm::kOk);
    auto* lamp = dynamic_cast<UniformLightSource3D*>(link->find_by_path({"Lamp"}));
    ASSERT_NE(lamp, nullptr);
    // The way back from the link: 0.5 becomes 128, and 1.0 becomes 255, the highest a colour can
    // hold.
    EXPECT_EQ(lamp->getLightColor(), RGB_Color(255, 128, 0));

    const auto before = TopLabels();
    // A viewport is accepted without an error but adds nothing to the scene.
    EXPECT_EQ(SetObject(Described(comm::kViewport, "View"), {"View"}), comm::kOk);
    EXPECT_EQ(TopLabels(), before);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CommObjectSetObject, ValuesAProjectCannotKeepArePutRightAndToldInOneLine)
{
    Connect();
    mrvtest::MessageBoxAnswer boxes(IDNO);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    comm::CSceneObjectNode mesh = Described(comm::kMesh, "Tri");
    std::vector<comm::uniPoint3D> vertices(3);
    // One coordinate that is not a number, counted as one value and set to 0. The rest of the mesh
    // is kept.
    vertices[0][0] = nan;
    vertices[1][0] = 1;
    vertices[2][1] = 1;
    std::vector<comm::uniTriangle> faces(1);
    faces[0][1] = 1;
    faces[0][2] = 2;
    mesh.desc.SetParam("VertexArray", comm::MultiValue::OfPoints(vertices));
    mesh.desc.SetParam("FaceArray", comm::MultiValue::OfTriangles(faces));
    comm::uniMatrix3D flat = Identity();
    flat[0][0] = 0; // no x axis: the placement has no image
    mesh.desc.Block().Param("WCSMatrix").ValueAt(0) = comm::MultiValue::OfMatrix(flat);
    ASSERT_EQ(SetObject(mesh, {"Tri"}), comm::kOk);
    // The placement of each of the 100 frames, and the point.
    EXPECT_EQ(StatusLine(), "\"Tri\" had 100 values out of range; they were set to the identity.\n"
                            "\"Tri\" had 1 value out of range; it was set to 0.");

    comm::CSceneObjectNode camera = Described(comm::kCamera, "Cam");
    // Keeps the parameter's own type and changes just the number, so the value can be read and is
    // refused for its size, not for its kind.
    camera.desc.Block().Param("FOV").ValueAt(0) =
        comm::MultiValue::OfNumber(camera.desc.Block().Param("FOV").ValueAt(0).Type(),
                                   std::numeric_limits<double>::infinity());
    ASSERT_EQ(SetObject(camera, {"Cam"}), comm::kOk);
    // The infinite angle is replaced by 0.785398, a quarter of pi, at each of the 100 frames.
    EXPECT_EQ(StatusLine(), "\"Cam\" had 100 values out of range; they were set to 0.785398.");

    // Both are stored as a project stores them, and read back.
    for (const char* path : {"Tri", "Cam"})
    {
        // Writes the object to memory and reads it back, which would fail if a value that cannot
        // be stored had got through. The input stream reads from the output stream's buffer, so
        // the latter has to stay alive.
        ompstream os;
        os.writeStreamablePointer(link->find_by_path({path}), true);
        impstream is(os.buffer(), os.length());
        GStreamable* back = nullptr;
        EXPECT_NO_THROW(back = is.readPointer()) << path;
        EXPECT_NE(back, nullptr) << path;
        // The object read back belongs to no scene, so it is destroyed here.
        if (back)
            GStreamable::destroy(back);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CommObjectSetObject, AnotherFrameRangeIsAskedForAndYesTakesIt)
{
    Connect();
    mrvtest::MessageBoxAnswer yes(IDYES);
    ASSERT_EQ(SetObject(Described(comm::kNullObject, "Null", 10, 19), {"Null"}), comm::kOk);
    ASSERT_EQ(yes.boxes().size(), 1u);
    // The question names the host's range, so the user can see what a Yes would take over.
    EXPECT_NE(yes.boxes()[0].text.find("(10 - 19)"), std::string::npos);
    EXPECT_EQ(yes.boxes()[0].caption, "Warning");
    EXPECT_EQ(MovieController::Get()->getFirstFrame(), 10);
    EXPECT_EQ(MovieController::Get()->getLastFrame(), 19);
    G3D_Object* made = link->find_by_path({"Null"});
    ASSERT_NE(made, nullptr);
    // Ten keys for frames 10 to 19: the keys follow the range just taken over and not the earlier
    // 0 to 99.
    ASSERT_EQ(made->get_position_track().getCount(), 10);
    EXPECT_EQ(made->get_position_track().key_at(0)->frame, 10);

    // The same range asks nothing; an empty one is refused.
    EXPECT_EQ(SetObject(Described(comm::kNullObject, "Again", 10, 19), {"Again"}), comm::kOk);
    EXPECT_EQ(SetObject(Described(comm::kNullObject, "Empty", 19, 10), {"Empty"}),
              comm::kWeirdError);
    EXPECT_EQ(yes.boxes().size(), 1u);
}

TEST_F(CommObjectSetObject, AHostWaitsForTheQuestionNoLongerThanTheServersDeadline)
{
    ExpectALateAnswerMakesNothing(IDNO);
}

TEST_F(CommObjectSetObject, AYesAfterTheServersDeadlineMakesNothing)
{
    // Yes is the harder case. The host has already been told that its request failed, so an object
    // made now would be one the host does not know of.
    ExpectALateAnswerMakesNothing(IDYES);
}

TEST_F(CommObjectSetObject, KeysStayWithinABoundedRangeWhateverTheHostSends)
{
    Connect();
    mrvtest::MessageBoxAnswer yes(IDYES);
    // The first range has 2147483647 frames, just within 32 bits. In the second, last minus first
    // is 2147483648, which a signed 32-bit number cannot hold. The third has 10000000 frames:
    // 10000 get keys and 9990000 are left without.
    const struct
    {
        const char* what;
        long appLast;       // the application's range starts at 0
        std::int32_t first; // the host's
        std::int32_t last;
        long keys;
        long appLastAfter;
        const char* said;
    } cases[] = {
        // Not offered: the application keeps its range.
        {"host's range too long", 99, 0, INT32_MAX - 1, 100, 99,
         "The host's frame range is longer than 10000 frames: the application keeps its own"},
        {"host's range too long, the other way", 99, INT32_MIN, 0, 100, 99,
         "The host's frame range is longer than 10000 frames: the application keeps its own"},
        // The same long range asks nothing; the keys stop at the bound, and
        // the status line says so.
        {"application's range long", 9999999, 0, 9999999, 10000, 9999999,
         "9990000 frames of the application's range past its first 10000 were left without "
         "keys."},
    };
    int made = 0;
    for (const auto& c : cases)
    {
        // Set again for each case, as the cases expect different ranges.
        MovieController::Get()->setFrameRange(0, c.appLast, false);
        // A new name each time, because creating an object that exists is refused.
        const std::string name = "Null" + std::to_string(made++);
        ASSERT_EQ(SetObject(Described(comm::kNullObject, name, c.first, c.last), {name}), comm::kOk)
            << c.what;
        G3D_Object* object = link->find_by_path({name});
        ASSERT_NE(object, nullptr) << c.what;
        EXPECT_EQ(object->get_position_track().getCount(), c.keys) << c.what;
        EXPECT_EQ(MovieController::Get()->getLastFrame(), c.appLastAfter) << c.what;
        EXPECT_EQ(StatusLine(), c.said) << c.what;
    }
    // Yes would have been the answer to any question, so an empty list shows that the long ranges
    // were not even offered.
    EXPECT_TRUE(yes.boxes().empty());
}

TEST_F(CommObjectSetObject, ADescriptionThatCannotBeReadChangesNothing)
{
    Connect();
    mrvtest::MessageBoxAnswer boxes(IDNO);
    // A camera under the name "Mesh": the update below finds an object there, but of the wrong
    // kind.
    AddCamera("Mesh");
    comm::CSceneObjectNode wrongKind = Described(comm::kCamera, "Cam");
    // A whole number where a double is expected, so reading the angle fails part of the way
    // through the request.
    wrongKind.desc.Block().Param("FOV").ValueAt(0) = comm::MultiValue::OfInt(1);
    comm::CSceneObjectNode notACamera = Described(comm::kMesh, "Mesh");
    const struct
    {
        comm::CSceneObjectNode node;
        comm::CNameList names;
        bool create;
        const char* told;
    } cases[] = {
        {wrongKind, {"Cam"}, true, "AsDouble: Invalid type"},
        {notACamera, {"Mesh"}, false, "another kind"},
    };
    const auto before = TopLabels();
    for (const auto& c : cases)
    {
        EXPECT_EQ(SetObject(c.node, c.names, c.create), comm::kWeirdError);
        EXPECT_NE(StatusLine().find(c.told), std::string::npos) << StatusLine();
        // Nothing may be left behind, neither a half-made camera nor its target.
        EXPECT_EQ(TopLabels(), before);
    }
    // The next notification is served.
    EXPECT_EQ(SetObject(Described(comm::kNullObject, "Null"), {"Null"}), comm::kOk);
    EXPECT_TRUE(boxes.boxes().empty());
}

/// The mesh's vertices where the scene puts them.
std::vector<hostlink::testing::WorldPoint> WorldPointsInScene(Emulated3DSMesh& mesh)
{
    // The placement at the current frame, so the caller has to set the frame first.
    const Matrix3D global = mesh.make_global();
    std::vector<hostlink::testing::WorldPoint> points;
    for (long i = 0; i < mesh.get_vertices_count(); ++i)
    {
        const Vector3D p = global * mesh.get_vertex(i);
        points.push_back({p.x, p.y, p.z});
    }
    return points;
}

TEST_F(CommObjectSetObject, AMeshKeepsItsWorldCornersFromTheLinkAndBack)
{
    using hostlink::testing::UnmatchedPoints;
    constexpr double kTolerance = 1e-9;
    Connect();
    hostlink::testing::SlantedBox box;
    box.node.firstFrame = 0; // the application's range: nothing is asked
    box.node.lastFrame = 99;
    ASSERT_EQ(SetObject(box.node, {"Wall"}), comm::kOk);
    auto* wall = dynamic_cast<Emulated3DSMesh*>(link->find_by_path({"Wall"}));
    ASSERT_NE(wall, nullptr);
    // There at every frame, as its keys put it.
    for (const long frame : {50L, 0L})
    {
        MovieController::Get()->setCurrentFrame(frame, GAnimationTrack::first_field, true);
        // An empty string means that each point found its partner within the tolerance; otherwise
        // the text goes into the failure message.
        EXPECT_EQ(UnmatchedPoints(WorldPointsInScene(*wall), box.corners, kTolerance), "") << frame;
    }

    // A mesh inside a turned group goes out where it stands in the world.
    auto* yard = Add(new G3D_Group, "Yard");
    // Points are multiplied from the right, so the rotation applies first and the shift after it.
    yard->set_loc_matr(Matrix3D::shift(Vector3D(5, -7, 2)) * Matrix3D::rot(Vector3D(1, 2, 3), 0.6));
    auto* rock = Add(new Emulated3DSMesh, "Rock", yard);
    rock->set_vertex_count(wall->get_vertices_count());
    // The mesh takes the wall's points and no faces, since corners are all that is compared.
    for (long i = 0; i < wall->get_vertices_count(); ++i)
        rock->ivector(i) = wall->get_vertex(i);
    // Scales, then turns, then shifts. With unequal scales inside a turned group, a wrong order of
    // the matrices would put the corners elsewhere.
    rock->set_loc_matr(Matrix3D::shift(Vector3D(-3, 4, 1)) *
                       Matrix3D::rot(Vector3D(0, 1, 1), -0.4) * Matrix3D::scale(1, 2, 0.5));
    comm::CGetObjectRequest request;
    request.names = {"Rock"};
    request.firstFrame = request.lastFrame = 0;
    comm::CSceneObjectNode described;
    ASSERT_EQ(GetObject(request, described), comm::kOk);
    EXPECT_EQ(UnmatchedPoints(hostlink::testing::WorldPoints(described.desc, 0),
                              WorldPointsInScene(*rock), kTolerance),
              "");
}

TEST_F(CommObjectHostUpdates, RemoveObjectDeletesAndOneUndoRestores)
{
    Camera* camera = AddCamera("Cam");
    Connect();
    ASSERT_EQ(Remove({"Nothing"}), comm::kWeirdError);
    ASSERT_EQ(Remove({"Cam"}), comm::kOk);
    EXPECT_EQ(link->find_by_path({"Cam"}), nullptr);
    undo.Undo();
    // The same pointer as before: undo puts the removed object itself back, not a copy.
    EXPECT_EQ(link->find_by_path({"Cam"}), camera);
}

TEST_F(CommObjectHostUpdates, KeyFramesGoToTheirHostAndItsAnimationComesBack)
{
    // The tag in brackets names the host an object belongs to, here the "lw" attached by Connect.
    // The second cube has no tag and so no host.
    auto* tagged = Add(new G3D_Object, "[lw] Cube");
    auto* plain = Add(new G3D_Object, "Cube");
    Camera* camera = AddCamera("[lw] Cam");
    camera->target()->set_label("[lw] Cam.Target");
    Connect();
    MovieController& controller = *MovieController::Get();
    controller.setCurrentFrame(5, GAnimationTrack::first_field, true);
    // Moves an object through a command, as an edit by the user would. It is the command that
    // leads to the key frame.
    auto move = [&](G3D_Object* object)
    {
        auto* command = new G3DObjectManipulationCommand;
        command->Set(object, Matrix3D::shift(Vector3D(1, 2, 3)),
                     G3DObjectManipulationCommand::Position);
        return command->Do();
    };
    auto keyFrames = [&] { return host->handlers.Count(comm::kSetKeyFrameCommand); };

    // Animation mode off: nothing is sent; on: only host objects are.
    controller.setAnimate(false);
    ASSERT_TRUE(move(tagged));
    controller.setAnimate(true);
    ASSERT_TRUE(move(plain));
    ASSERT_TRUE(move(tagged));
    // Waiting for the animation covers the whole trip: key frame to the host, its answer, and Set
    // Animation back here. The count of one below then also shows that the move with animation
    // mode off and the move of the plain cube sent nothing.
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return link->animations == 1; }));
    EXPECT_EQ(keyFrames(), 1);
    EXPECT_EQ(host->handlers.LastKey(), "Cube 10 5"); // its host knows it untagged
    // Set Animation has to run on this thread, which owns the scene.
    EXPECT_EQ(link->animationThread, std::this_thread::get_id());

    // A camera's target sends the camera.
    ASSERT_TRUE(move(camera->target()));
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return link->animations == 2; }));
    EXPECT_EQ(keyFrames(), 2);
    // The target was moved, yet the host gets "Cam", again without its tag.
    EXPECT_EQ(host->handlers.LastKey(), "Cam 3 5");

    // Animation naming no scene object: refused, told, and the next is read.
    host->handlers.rename = "Other";
    const auto before = TopLabels();
    // The host answers with the name "Other", which no object in the scene has, so Set Animation
    // arrives but changes nothing.
    ASSERT_TRUE(move(tagged));
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return link->animations == 3; }));
    EXPECT_EQ(StatusLine(), "Object not exist, cann't update");
    EXPECT_EQ(TopLabels(), before);
    host->handlers.rename.clear();
    ASSERT_TRUE(move(tagged));
    // One more full trip, to show that the refusal did not stop the link object from reading what
    // comes next.
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return link->animations == 4; }));
    // The controller is shared beyond this test, so animation mode is switched off again.
    controller.setAnimate(false);
}

TEST_F(CommObjectHostUpdates, ALinkObjectInAProjectOpensAsANewOneWithItsLabel)
{
    link->set_label("Liaison");
    // A null label here keeps the one just set.
    Add(static_cast<G3D_Object*>(link), nullptr);
    // Noted while the object still exists, to compare with the window of the object that is read
    // back.
    const HWND window = link->DispatchWindow();
    mrvtest::ScratchFolder folder;
    const std::string path = folder.path() + "/linked.mrv";
    ASSERT_TRUE(doc->DoSave(path.c_str(), TRUE));
    // Opening the file replaces the document's content, so the pointer would no longer be valid,
    // and the fixture must not destroy the object a second time.
    link = nullptr; // the document's now
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(doc->getCount(), 1);
    // Looked for as the plain link object, since that is the class the project stores and not the
    // noting one of these tests.
    auto* read = dynamic_cast<CommObject*>(doc->at(0));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->get_label(), "Liaison");
    EXPECT_EQ(read->identifier(), "mv4");
    EXPECT_NE(read->DispatchWindow(), nullptr);
    EXPECT_NE(read->DispatchWindow(), window);
    // The object just read takes over as the current one.
    EXPECT_EQ(CommObject::Current(), read);
}

TEST_F(CommObjectHostUpdates, AStandInHostsObjectComesMovesBackAndGoes)
{
    Connect();
    linktest::ChildProgram standin(MRV_STANDIN_HOST);
    ASSERT_TRUE(standin.Started());
    // Counted before the host is told to go, so its arrival shows as one more client.
    const int before = server->ClientCount(comm::kApplicationSessionName);
    // The script gives the host its connection, its uid "xsi" and one object, of type 10 called
    // "Null" with frames 0 to 99, and then starts it.
    standin.Write("port " + std::to_string(server->Port()) +
                  "\nsession session\npassword pw\nuid xsi\ndescribed 10 Null 0 99\ngo\n");
    // A plain wait without pumping is enough, as joining the session is settled between the host
    // and the server.
    ASSERT_TRUE(mrvtest::WaitUntil(
        [&] { return server->ClientCount(comm::kApplicationSessionName) == before + 1; }));

    standin.Write("copy mv4 Null create\n");
    ASSERT_TRUE(
        mrvtest::PumpMessagesUntil([&] { return link->find_by_path({"[xsi] Null"}) != nullptr; }));
    G3D_Object* made = link->find_by_path({"[xsi] Null"});
    EXPECT_EQ(made->get_position_track().getCount(), 100);

    MovieController& controller = *MovieController::Get();
    // Frame 7 is what the host should report in its line "208 Null 7".
    controller.setCurrentFrame(7, GAnimationTrack::first_field, true);
    controller.setAnimate(true);
    auto* command = new G3DObjectManipulationCommand;
    command->Set(made, Matrix3D::shift(Vector3D(4, 5, 6)), G3DObjectManipulationCommand::Position);
    ASSERT_TRUE(command->Do());
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return link->animations == 1; }));
    controller.setAnimate(false);

    // Here the host has to use the tagged name, because it addresses the object in the
    // application's scene.
    standin.Write("remove mv4 [xsi] Null\n");
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return !link->find_by_path({"[xsi] Null"}); }));
    const std::string said = standin.Finish();
    // Each line must appear exactly once: both requests ended with code 0, and one key frame
    // arrived, under the untagged name.
    for (const char* line : {"copied 0", "208 Null 7", "removed 0"})
        EXPECT_EQ(linktest::LinesOf(said, line).size(), 1u) << line << "\n" << said;
    // Its animation went to the application alone.
    EXPECT_TRUE(linktest::LinesOf(said, "209").empty()) << said;
}

TEST_F(CommObjectHostUpdates, TheTemporaryCamerasFrameOpensToRenderAndCloses)
{
    Camera* camera = AddCamera("Host view");
    // SendMessage returns after the window has handled the message, so the frame can be checked at
    // once. The camera travels as a pointer in WPARAM and has to outlive the call.
    SendMessageA(link->DispatchWindow(), CommObject::kOpenFrameMessage, WPARAM(camera), 0);
    GProjection* frame = camera->GetViewportFrame();
    ASSERT_NE(frame, nullptr);
    WorldViewPort* port = frame->get_viewport();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->get_renderer_type(), RendererType::SoftwarePixel);
    EXPECT_TRUE(port->background_rendering());
    EXPECT_FALSE(port->UseABuffer());
    EXPECT_FALSE(port->UseAntiAliasing());
    // The port renders in the background, so the rendering is allowed to end before the frame it
    // draws into is closed.
    WorldViewPort::WaitRendering();
    SendMessageA(link->DispatchWindow(), CommObject::kCloseFrameMessage, WPARAM(camera), 0);
    // The frame may go only once later messages have run, so this pumps until the camera no longer
    // has one.
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return !camera->GetViewportFrame(); }));
}
