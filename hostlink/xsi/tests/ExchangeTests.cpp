// Objects both ways over the link, as the application asks: Get Object,
// Set Key Frame, Set Object and Remove Object sent to the XSI link in the
// stand-in XSI, answered over loopback.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/client/testing/MeshCorners.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/xsi/XsiLink.h"

namespace xsi_exchange_tests
{
using xsitest::Application;
using xsitest::CurveValues;
using xsitest::LoadedXsi;

// The code that answers a request the link could not carry out; success is 0.
constexpr std::int32_t kFailed = 1;

/// XSI with the link attached to the application.
struct Linked
{
    // Declared before the application, so it is built first and destroyed last: the application
    // goes away while XSI is still loaded.
    LoadedXsi xsi;
    Application application;
    // Stays false if there is no server or attaching fails. Each test asserts it first, as a
    // constructor cannot use a fatal assertion.
    bool attached = false;

    Linked()
    {
        // Frames 1 to 2, which is why the curves of objects set below hold two values.
        xsi.host.SetPlayControl(1, 2);
        if (IDispatch* server = xsi.server())
            attached = xsitest::Attach(xsi, server, application);
    }
    // Fills node only on code 0 with exactly one message in the answer; otherwise the caller's
    // node is left as it was, so check the code before reading it.
    std::int32_t get(const comm::CNameList& names, bool recursive, comm::CSceneObjectNode& node)
    {
        comm::CGetObjectRequest request;
        request.names = names;
        request.includeChildren = recursive;
        comm::CReceivedMessages answer;
        const std::int32_t code =
            application.notify(xsi.host, comm::kGetObject, {request}, &answer);
        if (code == 0 && answer.size() == 1)
            answer[0]->ReadObject(node);
        return code;
    }
    // With create, names is the path of the parent, and empty means the scene root. Without it,
    // names is the path of the object to update, and empty fails.
    std::int32_t set(const comm::CSceneObjectNode& node, const comm::CNameList& names, bool create)
    {
        comm::CSetObjectNotification set;
        set.node = node;
        set.names = names;
        set.create = create;
        return application.notify(xsi.host, comm::kSetObject, {set});
    }
    std::int32_t remove(const comm::CNameList& names)
    {
        return application.notify(xsi.host, comm::kRemoveObject, {names});
    }
    // Counts the DeleteObj commands whose first argument is the name. The argument is read only
    // after the command's name matches, so commands without arguments do not throw.
    int deletions(const std::string& name) const
    {
        int count = 0;
        for (const xsisim::Command& command : xsi.host.Commands())
            count += command.name == "DeleteObj" && command.arguments.at(0) == name;
        return count;
    }
};

// The offset is in the link's axes: (3, 4, 5) here arrives in XSI as posx 3, posy 5, posz -4.
comm::uniMatrix3D Moved(double x, double y, double z)
{
    comm::uniMatrix3D m;
    m.SetIdentity();
    m.SetTranslation(x, y, z);
    return m;
}

// An object with its matrix at key 1 alone. A test that needs another frame adds that key itself,
// as the key frame test does with key 2.
comm::CSceneObjectNode Described(std::int32_t type, const std::string& name,
                                 const comm::uniMatrix3D& matrix = Moved(0, 0, 0))
{
    comm::CSceneObjectNode node;
    node.desc = comm::SceneObjectDesc(type, name);
    node.desc.DefineObject();
    node.desc.Block().Param("WCSMatrix").ValueAt(1) = comm::MultiValue::OfMatrix(matrix);
    return node;
}

// Triangle t has the corners (t, 0, 0), (t + 1, 1, 0) and (t + 2, 0, 0), none shared with its
// neighbours. A count of 2 gives six points and the faces 0, 1, 2 and 3, 4, 5.
comm::CSceneObjectNode Triangles(const std::string& name, std::size_t count)
{
    comm::CSceneObjectNode node = Described(comm::kMesh, name);
    std::vector<comm::uniPoint3D> points;
    std::vector<comm::uniTriangle> triangles;
    for (std::size_t t = 0; t < count; ++t)
    {
        comm::uniTriangle triangle;
        for (int k = 0; k < 3; ++k)
        {
            points.push_back(comm::uniVector3D(double(t) + k, k == 1, 0));
            triangle[k] = int(points.size() - 1);
        }
        triangles.push_back(triangle);
    }
    node.desc.Block().Param("VertexArray").ValueAt(0) = comm::MultiValue::OfPoints(points);
    node.desc.Block().Param("FaceArray").ValueAt(0) = comm::MultiValue::OfTriangles(triangles);
    return node;
}

// One level only, as type and name in order; grandchildren need a second call on the child.
std::vector<std::pair<int, std::string>> Children(const comm::CSceneObjectNode& node)
{
    std::vector<std::pair<int, std::string>> children;
    for (const comm::CSceneObjectNode& child : node.children)
        children.emplace_back(child.desc.Type(), child.desc.Name());
    return children;
}

// Builds one scene and asks for it by path, by bare name and by a name in the application's form,
// then with requests that must fail.
TEST(XsiLinkGetObject, ObjectsAreFoundByPathOrNameAndDescribedWithWhatLiesBelow)
{
    Linked link;
    ASSERT_TRUE(link.attached);
    xsisim::Host& host = link.xsi.host;
    xsisim::Item* rig = host.Add(L"null", L"Rig");
    xsitest::SetChannel(rig, L"posx", 10);
    xsisim::Item* camera = host.AddCamera(*rig, L"camera", L"cam");
    // Together with Rig's posx of 10, the interest stands at (10, 0, -3) in XSI's world, which is
    // (10, 3, 0) in the link's axes.
    xsitest::SetChannel(camera->interest, L"posz", -3);
    // Lies below the camera, so the recursive request has to go two levels down to find it.
    host.Add(L"null", L"Post", camera);
    xsitest::Mesh(host, L"-A1--Tree", {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}, {3, 0, 1, 2});
    host.Add(L"#group", L"stuff");

    // An interest by its own path: a null, placed in the world.
    comm::CSceneObjectNode interest;
    ASSERT_EQ(link.get({"Rig", "cam_Interest"}, false, interest), 0);
    EXPECT_EQ(interest.desc.Type(), comm::kNullObject);
    const comm::uniMatrix3D& placed =
        *interest.desc.Block().Param("WCSMatrix").Values().at(1).AsMatrix3DPtr();
    EXPECT_EQ(placed[3][0], 10);
    EXPECT_EQ(placed[3][1], 3);
    // Reached through its parent, the interest is a name alone.
    comm::CSceneObjectNode whole;
    ASSERT_EQ(link.get({"Rig"}, true, whole), 0);
    EXPECT_EQ(Children(whole), (std::vector<std::pair<int, std::string>>{{comm::kCamera, "cam"},
                                                                         {0, "cam_Interest"}}));
    EXPECT_EQ(Children(whole.children.at(0)),
              (std::vector<std::pair<int, std::string>>{{comm::kNullObject, "Post"}}));
    // An empty block tells the bare name from a described object whose type merely happens to be
    // 0.
    EXPECT_EQ(whole.children.at(1).desc.Block().Size(), 0u);
    comm::CSceneObjectNode alone;
    ASSERT_EQ(link.get({"Rig"}, false, alone), 0);
    EXPECT_TRUE(alone.children.empty());

    // A path that leads nowhere whose first name is an object elsewhere.
    comm::CSceneObjectNode found;
    // Succeeds with the camera itself; the rest of the path is dropped.
    ASSERT_EQ(link.get({"cam", "lens"}, false, found), 0);
    EXPECT_EQ(found.desc.Type(), comm::kCamera);
    EXPECT_EQ(found.desc.Name(), "cam");
    comm::CSceneObjectNode tree;
    ASSERT_EQ(link.get({"[A1] Tree"}, false, tree), 0);
    EXPECT_EQ(tree.desc.Name(), "[A1] Tree");
    EXPECT_EQ(tree.desc.Type(), comm::kMesh);
    // What the link does not exchange, nothing, or no name: failed.
    comm::CSceneObjectNode none;
    // The group does exist in the scene, unlike ghost, yet is answered with the same failure.
    EXPECT_EQ(link.get({"stuff"}, false, none), kFailed);
    EXPECT_EQ(link.get({"ghost"}, false, none), kFailed);
    EXPECT_EQ(link.get({}, false, none), kFailed);
    // Requests arrive from the link, but the work in XSI has to be done on the host's own thread.
    EXPECT_EQ(host.CallsOffHostThread(), 0);
}

// Keys one frame through the link, then reads both the curve in XSI and the description that comes
// back.
TEST(XsiLinkGetObject, ASetKeyFrameKeysTheFrameAndAnswersTheLocalDescription)
{
    Linked link;
    ASSERT_TRUE(link.attached);
    xsisim::Host& host = link.xsi.host;
    xsisim::Item* base = host.Add(L"null", L"Base");
    // Tells local from world: the ball is sent x = 1 and must answer 1. Taken as a world position
    // it would answer -4, and answered in world terms it would be 6.
    xsitest::SetChannel(base, L"posx", 5);
    xsisim::Item* ball = host.Add(L"null", L"ball", base);

    comm::CSetKeyFrameNotification key;
    key.node = Described(comm::kNullObject, "ball");
    key.node.desc.Block().Param("WCSMatrix").ValueAt(2) =
        comm::MultiValue::OfMatrix(Moved(1, 0, 7));
    key.frame = 2;
    comm::CReceivedMessages answer;
    ASSERT_EQ(link.application.notify(host, comm::kSetKeyFrameCommand, {key}, &answer), 0);
    // The matrix's z of 7 lands on posy, with one key at frame 2. The matrix at key 1, also in the
    // node, adds no key.
    EXPECT_EQ(ball->Channel(L"posy")->curve->keys,
              (std::vector<std::pair<double, double>>{{2, 7}}));
    ASSERT_EQ(answer.size(), 1u);
    comm::CSceneObjectNode node;
    answer[0]->ReadObject(node);
    // Relative to its parent, at the keyed frame.
    const comm::uniMatrix3D& local =
        *node.desc.Block().Param("WCSMatrix").Values().at(2).AsMatrix3DPtr();
    EXPECT_EQ(local[3][0], 1);
    EXPECT_EQ(local[3][2], 7);

    // A camera is keyed back through the change its reader made.
    xsisim::Item* camera = host.AddCamera(host.Root(), L"camera", L"cam");
    // The turn and the offset make an axis change that is not undone show up in the curves: roty
    // must return as 30 and rotx as 0.
    xsitest::SetChannel(camera, L"roty", 30);
    xsitest::SetChannel(camera, L"posx", 3);
    comm::CSetKeyFrameNotification shot;
    shot.node.desc.SetName("cam");
    ASSERT_TRUE(XsiLink::ReadCamera(shot.node, 1, xsitest::ObjectOf(camera)));
    shot.frame = 2;
    comm::CReceivedMessages described;
    ASSERT_EQ(link.application.notify(host, comm::kSetKeyFrameCommand, {shot}, &described), 0);
    EXPECT_NEAR(CurveValues(camera->Channel(L"roty")).at(0), 30, 1e-9);
    EXPECT_NEAR(CurveValues(camera->Channel(L"rotx")).at(0), 0, 1e-9);
    EXPECT_NEAR(CurveValues(camera->Channel(L"posx")).at(0), 3, 1e-9);

    // The same request with only the name changed, so the missing object alone accounts for the
    // failure.
    key.node.desc.SetName("nobody");
    comm::CReceivedMessages nothing;
    EXPECT_EQ(link.application.notify(host, comm::kSetKeyFrameCommand, {key}, &nothing), kFailed);
    EXPECT_TRUE(nothing.empty());
}

// Runs through creating, updating, refusing and removing in one scene; later steps use objects
// that earlier ones left, such as the null Tree and Base.
TEST(XsiLinkSetObject, ObjectsAreMadeBelowTheirParentOrUpdatedAndRemovedWhole)
{
    Linked link;
    ASSERT_TRUE(link.attached);
    xsisim::Host& host = link.xsi.host;

    // Below the scene root, keyed from its matrix as it came.
    ASSERT_EQ(link.set(Described(comm::kNullObject, "[A1] Tree", Moved(3, 4, 5)), {}, true), 0);
    // The name changes form on its way into XSI, from [A1] Tree to -A1--Tree. The position (3, 4,
    // 5) becomes (3, 5, -4), keyed at both frames.
    xsisim::Item* tree = host.Find(L"-A1--Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->parent, &host.Root());
    EXPECT_EQ(CurveValues(tree->Channel(L"posx")), (std::vector<double>{3, 3}));
    EXPECT_EQ(CurveValues(tree->Channel(L"posy")), (std::vector<double>{5, 5}));
    EXPECT_EQ(CurveValues(tree->Channel(L"posz")), (std::vector<double>{-4, -4}));

    // A null with two meshes below it.
    comm::CSceneObjectNode group = Described(comm::kNullObject, "group");
    group.children = {Triangles("leaf", 1), Triangles("twig", 2)};
    ASSERT_EQ(link.set(group, {}, true), 0);
    xsisim::Item* made = host.Find(L"group");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->children.size(), 2u);
    EXPECT_EQ(made->children[0]->name, L"leaf");
    // Two triangles, each a count and three indices: 2 * (1 + 3) = 8.
    EXPECT_EQ(made->children[1]->polygons.size(), 8u);

    // An update leaves triangles alone, whatever the mesh held.
    xsisim::Item* rock =
        xsitest::Mesh(host, L"rock", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {4, 0, 1, 2, 3});
    ASSERT_EQ(link.set(Triangles("rock", 2), {"rock"}, false), 0);
    // The old quadrilateral and its four vertices are replaced, not added to: two triangles with
    // six vertices of their own remain.
    EXPECT_EQ(rock->polygons, (XSI::CLongArray{3, 0, 1, 2, 3, 3, 4, 5}));
    EXPECT_EQ(rock->vertices.size(), 6u);
    // A face beyond the vertices, which XSI refuses: made nowhere, and an
    // update leaves the mesh as it was.
    for (const int beyond : {6, -1})
    {
        // Six vertices allow the indices 0 to 5, so 6 is the first one beyond and -1 lies below.
        // Only the last corner of the second triangle is bad, so a mesh written in part would
        // show.
        comm::CSceneObjectNode broken = Triangles("rock", 2);
        auto triangles = *broken.desc.Block().Param("FaceArray").ValueAt(0).AsI3ArrayPtr();
        triangles[1][2] = beyond;
        broken.desc.Block().Param("FaceArray").ValueAt(0) =
            comm::MultiValue::OfTriangles(triangles);
        EXPECT_EQ(link.set(broken, {"rock"}, false), kFailed) << beyond;
        EXPECT_EQ(rock->polygons, (XSI::CLongArray{3, 0, 1, 2, 3, 3, 4, 5})) << beyond;
        // The same bad mesh as a new object: the failed creation must not leave an empty mesh
        // behind.
        broken.desc.SetName("pebble");
        EXPECT_EQ(link.set(broken, {}, true), kFailed) << beyond;
        EXPECT_EQ(host.Find(L"pebble"), nullptr) << beyond;
    }

    // A model is keyed as a null is.
    xsisim::Item* forest = host.Add(L"#model", L"Forest");
    ASSERT_EQ(link.set(Described(comm::kNullObject, "Forest", Moved(0, 0, 2)), {"Forest"}, false),
              0);
    EXPECT_EQ(CurveValues(forest->Channel(L"posy")), (std::vector<double>{2, 2}));

    // A camera below a parent that stands at (10, 0, 0): its target too
    // becomes relative to it.
    xsisim::Item* base = host.Add(L"null", L"Base");
    xsitest::SetChannel(base, L"posx", 10);
    comm::CSceneObjectNode camera = Described(comm::kCamera, "cam");
    // In the world, this lies (0, 0, 5) from Base in the link's axes, so the interest's curves
    // read 0, 5, 0 in XSI's.
    camera.desc.Block().Param("Target").ValueAt(1) =
        comm::MultiValue::OfVector(comm::uniVector3D(10, 0, 5));
    ASSERT_EQ(link.set(camera, {"Base"}, true), 0);
    xsisim::Item* interest = host.Find(L"cam_Interest");
    ASSERT_NE(interest, nullptr);
    EXPECT_EQ(CurveValues(interest->Channel(L"posx")), (std::vector<double>{0, 0}));
    EXPECT_EQ(CurveValues(interest->Channel(L"posy")), (std::vector<double>{5, 5}));
    EXPECT_EQ(CurveValues(interest->Channel(L"posz")), (std::vector<double>{0, 0}));

    // Requests that name nothing, or children of what is no object.
    EXPECT_EQ(link.set(Described(comm::kNullObject, "x"), {}, false), kFailed);
    EXPECT_EQ(link.set(Described(comm::kNullObject, "x"), {"ghost"}, false), kFailed);
    // A node that was never given a type. Its child must not be made at the root in its place.
    comm::CSceneObjectNode nothing;
    nothing.children = {Described(comm::kNullObject, "orphan")};
    EXPECT_EQ(link.set(nothing, {}, true), kFailed);
    EXPECT_EQ(host.Find(L"orphan"), nullptr);

    // An update of an object of another kind fails.
    for (std::int32_t kind : {comm::kCamera, comm::kOmniLight, comm::kMesh})
        EXPECT_EQ(link.set(Described(kind, "[A1] Tree"), {"[A1] Tree"}, false), kFailed) << kind;

    // What XSI does not make fails the request.
    host.RefuseCreating(true);
    EXPECT_EQ(link.set(Described(comm::kNullObject, "refused"), {}, true), kFailed);
    host.RefuseCreating(false);

    // Removing the parent deletes the camera and its interest once each.
    const std::size_t before = host.Commands().size();
    EXPECT_EQ(link.remove({"ghost"}), kFailed);
    EXPECT_EQ(host.Commands().size(), before);
    ASSERT_EQ(link.remove({"Base"}), 0);
    // Counted as commands, since a look for the names afterwards could not show that an object was
    // deleted twice.
    EXPECT_EQ(link.deletions("cam"), 1);
    EXPECT_EQ(link.deletions("cam_Interest"), 1);
    EXPECT_EQ(link.deletions("Base"), 1);
    EXPECT_EQ(host.Find(L"Base"), nullptr);
    EXPECT_EQ(host.Find(L"cam_Interest"), nullptr);
    EXPECT_EQ(host.CallsOffHostThread(), 0);
}

/// The points of the mesh where XSI's scene puts them at the time, in the
/// link's axes.
std::vector<hostlink::testing::WorldPoint> WorldPointsInXsi(xsisim::Item& mesh, double time)
{
    // XSI's matrices multiply a row vector: the axes are in rows 0 to 2 and the translation in row
    // 3, so each coordinate sums down a column.
    const XSI::MATH::CMatrix4 global = xsisim::GlobalTransform(mesh, time);
    std::vector<hostlink::testing::WorldPoint> points;
    for (const XSI::MATH::CVector3& v : mesh.vertices)
    {
        double w[3];
        for (short j = 0; j < 3; ++j)
            w[j] = v.GetX() * global.GetValue(0, j) + v.GetY() * global.GetValue(1, j) +
                   v.GetZ() * global.GetValue(2, j) + global.GetValue(3, j);
        // From XSI's y up to the link's z up: (x, y, z) becomes (x, -z, y), so (0, 0, -1) becomes
        // (0, 1, 0).
        points.push_back({w[0], -w[2], w[1]});
    }
    return points;
}

// Compares corners in the world, not local vertices or matrices, so the link may divide the
// placement between the two as it likes.
TEST(XsiLinkSetObject, AMeshKeepsItsWorldCornersIntoXsiAndBack)
{
    using hostlink::testing::UnmatchedPoints;
    const hostlink::testing::SlantedBox box;
    constexpr double kTolerance = 1e-9;
    // At the scene root and below a moved, turned null.
    for (const bool below : {false, true})
    {
        SCOPED_TRACE(below ? "below Base" : "at the root");
        // A new XSI for each round, so that the Wall of the first cannot be found in the second.
        Linked link;
        ASSERT_TRUE(link.attached);
        // Made in both rounds but the parent only in the second. Its turns about two axes and its
        // offsets would move the corners if the parent's transform were left out or applied twice.
        xsisim::Item* base = link.xsi.host.Add(L"null", L"Base");
        for (const auto& [channel, value] : {std::pair{L"rotx", 20.0}, std::pair{L"roty", -35.0},
                                             std::pair{L"posx", 5.0}, std::pair{L"posz", 2.0}})
            xsitest::SetChannel(base, channel, value);
        comm::CNameList parent;
        if (below)
            parent.names = {"Base"};
        ASSERT_EQ(link.set(box.node, parent, true), 0);
        xsisim::Item* made = link.xsi.host.Find(L"Wall");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->parent, below ? base : &link.xsi.host.Root());
        // An empty text means that the corners matched. Frame 2 is the last of the range, so the
        // placement has to hold there too, not just at the first frame.
        EXPECT_EQ(UnmatchedPoints(WorldPointsInXsi(*made, 2), box.corners, kTolerance), "");
        comm::CNameList path = parent;
        // The path is Wall alone at the root and Base, Wall below the null, so the mesh is also
        // found where it was put.
        path.names.push_back("Wall");
        comm::CSceneObjectNode back;
        ASSERT_EQ(link.get(path, false, back), 0);
        EXPECT_EQ(
            UnmatchedPoints(hostlink::testing::WorldPoints(back.desc, 2), box.corners, kTolerance),
            "");
    }
}

// Sends one bad value in an otherwise sound camera, and checks the code, the log and what is left
// in the scene.
TEST(XsiLinkSetObject, AValueOfTheWrongTypeFailsTheRequestAndWhatWasMadeStays)
{
    Linked link;
    ASSERT_TRUE(link.attached);
    comm::CSceneObjectNode camera = Described(comm::kCamera, "shot");
    // An integer where the link reads a double; the failed read is what the log line below
    // reports.
    camera.desc.Block().Param("FOV").ValueAt(1) = comm::MultiValue::OfInt(1);
    EXPECT_EQ(link.set(camera, {}, true), kFailed);
    EXPECT_EQ(link.xsi.host.CountLogged("Set Object failed: AsDouble: Invalid type"), 1);
    xsisim::Item* made = link.xsi.host.Find(L"shot");
    ASSERT_NE(made, nullptr); // no undo
    // The position was keyed over both frames before the bad value stopped the request.
    EXPECT_EQ(CurveValues(made->Channel(L"posx")).size(), 2u);
    // Reading goes on.
    comm::CSceneObjectNode node;
    // The failure ends that request alone: the link still answers, and the half-made camera can be
    // described.
    EXPECT_EQ(link.get({"shot"}, false, node), 0);
}
} // namespace xsi_exchange_tests
