// Set Object, Remove Object and Set Key Frame over the link, carried out
// by the stand-in Layout with LightWaveLink loaded.
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "hostlink/client/testing/MeshCorners.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/lightwave/SceneChanges.h"

#include <algorithm>
#include <tuple>

namespace
{
using namespace lwtest;

comm::uniMatrix3D Identity()
{
    comm::uniMatrix3D m;
    m.SetIdentity();
    return m;
}

// Builds a description with what the link needs to apply it: the type's own parameters, an
// identity matrix, and for a mesh one triangle. Tests then overwrite or clear single parameters to
// make their case.
comm::CSceneObjectNode Node(std::int32_t type, const std::string& name,
                            std::vector<comm::CSceneObjectNode> children = {})
{
    comm::CSceneObjectNode node;
    node.desc = comm::SceneObjectDesc(type, name);
    node.desc.DefineObject();
    node.desc.SetParam("WCSMatrix", comm::MultiValue::OfMatrix(Identity()));
    for (const char* vector : {"RGBColor", "Target"})
        if (node.desc.Block().Find(vector))
            node.desc.SetParam(vector, comm::MultiValue::OfVector({1, 2, 3}));
    if (type == comm::kMesh)
    {
        std::vector<comm::uniPoint3D> points(3);
        points[1][0] = 1;
        points[2][1] = 1;
        // One face over the points 0, 1 and 2; its first index is left as constructed.
        std::vector<comm::uniTriangle> triangles(1);
        triangles[0][1] = 1;
        triangles[0][2] = 2;
        node.desc.SetParam("VertexArray", comm::MultiValue::OfPoints(points));
        node.desc.SetParam("FaceArray", comm::MultiValue::OfTriangles(triangles));
    }
    node.children = std::move(children);
    return node;
}

/// Layout connected to the application, in a folder of its own, showing
/// frames 1 to 2.
class AppliedLayout
{
public:
    explicit AppliedLayout(const std::string& name) : lw(name), in(lw.loaded.folder)
    {
        // The frame range the keys are made for, first 1 and last 2. The scene runs at 25 frames a
        // second, so frame 2 is at 0.08 seconds.
        layout().interfaceInfo = {0, 1, 2, 1};
        layout().sceneInfo = {25, 0, 1};
    }
    lwsim::Layout& layout() { return lw.layout(); }
    // Sends the tree as one Set Object and returns the link's answer. The commands are cleared
    // first, so count() and sent() afterwards speak of this call alone. The last of the names is
    // the item the tree goes under.
    std::int32_t set(const comm::CSceneObjectNode& tree, bool create,
                     const std::vector<std::string>& names = {})
    {
        layout().commands.clear();
        comm::CSetObjectNotification set;
        set.node = tree;
        set.names.names = names;
        set.create = create;
        return lw.notify(comm::kSetObject, {set});
    }
    std::int32_t remove(const std::string& name)
    {
        comm::CNameList names;
        names.names = {name};
        return lw.notify(comm::kRemoveObject, {names});
    }
    // Sends one Set Key Frame, with the commands cleared first as in set(). The description sent
    // back is read into answer, which stays untouched if no message came.
    std::int32_t key(const comm::CSceneObjectNode& node, std::int32_t frame,
                     comm::CSceneObjectNode* answer = nullptr)
    {
        layout().commands.clear();
        comm::CSetKeyFrameNotification key;
        key.node = node;
        key.frame = frame;
        comm::CReceivedMessages received;
        const std::int32_t code = lw.notify(comm::kSetKeyFrameCommand, {key}, &received);
        if (answer && !received.empty())
            received[0]->ReadObject(*answer);
        return code;
    }
    // Counts commands equal to the whole text, arguments included; sent() is the one that matches
    // a beginning.
    std::size_t count(const std::string& command) const
    {
        const auto& c = lw.loaded.layout.commands;
        return std::size_t(std::count(c.begin(), c.end(), command));
    }
    bool sent(const std::string& prefix) const
    {
        for (const std::string& c : lw.loaded.layout.commands)
            if (c.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // Like id(), it needs an item of that name to exist, because the result of Find is used
    // unchecked.
    LWItemID parentOf(const std::string& name) { return layout().Find(name)->parent; }
    LWItemID id(const std::string& name) { return layout().Find(name)->id; }

    // Must stay declared before "in", which is built from this member's folder and is destroyed
    // first.
    ConnectedLayout lw;
    InFolder in;
};

// Checks the order in which the items are made and each one's parent, then a bounding box, then
// placing a null under an item named in the request.
TEST(LightWaveSetObject, ATreeIsAppliedDepthFirstEachUnderItsParentsItem)
{
    AppliedLayout lw("lw-tree");
    const comm::CSceneObjectNode tree =
        Node(comm::kNullObject, "R",
             {Node(comm::kNullObject, "A", {Node(comm::kNullObject, "C")}),
              Node(comm::kNullObject, "B")});
    EXPECT_EQ(lw.set(tree, true), 0);
    std::vector<std::string> added;
    // Keeps the names from the AddNull commands in the order sent; 8 is the length of "AddNull "
    // with its space.
    for (const std::string& c : lw.layout().commands)
        if (c.rfind("AddNull ", 0) == 0)
            added.push_back(c.substr(8));
    EXPECT_EQ(added, (std::vector<std::string>{"R", "A", "C", "B"}));
    EXPECT_EQ(lw.parentOf("R"), 0u);
    EXPECT_EQ(lw.parentOf("A"), lw.id("R"));
    EXPECT_EQ(lw.parentOf("B"), lw.id("R"));
    EXPECT_EQ(lw.parentOf("C"), lw.id("A"));
    // Frames 1 and 2 are keyed.
    EXPECT_EQ(lw.layout().Find("C")->keys.size(), 2u);
    // Frame 2 at 25 frames a second is 0.08 seconds, keyed once for each of the four nulls.
    EXPECT_EQ(lw.count("CreateKey 0.080000"), 4u);

    // A bounding box is a null drawn by the link's custom object.
    EXPECT_EQ(lw.set(Node(comm::kBoundingBox, "Box"), true), 0);
    EXPECT_EQ(lw.count("ApplyServer CustomObjHandler CommBoundingBox"), 1u);
    EXPECT_EQ(lw.layout().Find("Box")->servers, (std::vector<std::pair<std::string, std::string>>{
                                                    {"CustomObjHandler", "CommBoundingBox"}}));

    // Updated under an item named by the long name; an empty range keys nothing.
    lw.layout().interfaceInfo = {0, 5, 4, 1};
    // With the first frame 5 and the last 4 the range is empty. Ground is added straight to the
    // scene, so the link has to find it by the last of the names.
    const LWItemID ground = lw.layout().Add(kLWObject, "Ground").id;
    EXPECT_EQ(lw.set(Node(comm::kNullObject, "D"), true, {"scene", "Ground"}), 0);
    EXPECT_EQ(lw.parentOf("D"), ground);
    EXPECT_FALSE(lw.sent("CreateKey"));
    EXPECT_EQ(lw.set(Node(comm::kNullObject, "D"), false, {"D"}), 0);
    EXPECT_EQ(lw.parentOf("D"), ground); // its own name gives it no parent to take
}

TEST(LightWaveSetObject, AMeshIsLoadedFromItsFileAndFoundByItsCleanedName)
{
    AppliedLayout lw("lw-mesh");
    EXPECT_EQ(lw.set(Node(comm::kMesh, "part:1"), true), 0);
    // The colon of "part:1" becomes an underscore in the file's name, and Layout then names the
    // item after the file.
    const std::string file = (std::filesystem::current_path() / "comm_tmp" / "part_1.lwo").string();
    EXPECT_EQ(lw.count("LoadObject " + file), 1u);
    const lwsim::Item* mesh = lw.layout().Find("part_1");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->points.size(), 3u);
    EXPECT_EQ(mesh->polygons.size(), 1u);
    // The new item is selected by its id, written in hexadecimal.
    EXPECT_EQ(lw.count(lwlink::Printed("SelectItem %x", unsigned(mesh->id))), 1u);
    EXPECT_EQ(mesh->keys.size(), 2u);
    // Updated by its cleaned name.
    EXPECT_EQ(lw.set(Node(comm::kMesh, "part:1"), false), 0);
    EXPECT_EQ(lw.count("SelectByName part_1"), 1u);
    EXPECT_TRUE(lw.layout().messages.empty());
    // A file that cannot be made is never handed to Layout.
    std::filesystem::remove_all("comm_tmp");
    // A plain file named comm_tmp stands where the folder should be, so the mesh file cannot be
    // written.
    mrvtest::WriteText("comm_tmp", "not a folder");
    EXPECT_EQ(lw.set(Node(comm::kMesh, "blocked"), true), 0);
    EXPECT_TRUE(lw.lw.loaded.said("Can't create temp file"));
    EXPECT_FALSE(lw.sent("LoadObject"));
    std::filesystem::remove("comm_tmp");
    // Layout refusing the file: its message; the tree goes on.
    lw.layout().refused = {"LoadObject"};
    // The child is still added although the mesh above it was never loaded, and the answer stays
    // 0.
    EXPECT_EQ(lw.set(Node(comm::kMesh, "other", {Node(comm::kNullObject, "after")}), true), 0);
    EXPECT_TRUE(lw.lw.loaded.said("Can't load mesh"));
    EXPECT_NE(lw.layout().Find("after"), nullptr);
}

/// The points of the item's mesh where Layout puts them at the time, in the
/// link's axes.
std::vector<hostlink::testing::WorldPoint> WorldPointsInLayout(const lwsim::Item& mesh, double time)
{
    // Row vectors: rows 0 to 2 of the matrix turn and scale the point, and row 3 moves it.
    const lwsim::Matrix world = lwsim::WorldOf(mesh, time);
    std::vector<hostlink::testing::WorldPoint> points;
    for (const auto& [id, p] : mesh.points)
    {
        double w[3];
        for (std::size_t j = 0; j < 3; ++j)
            w[j] = p[0] * world[0][j] + p[1] * world[1][j] + p[2] * world[2][j] + world[3][j];
        // Layout's y and z are exchanged to give the link's axes: (1, 2, 3) becomes (1, 3, 2).
        points.push_back({w[0], w[2], w[1]});
    }
    return points;
}

// Sends a slanted box under different parents and compares its corners in world space, first as
// Layout places them and then as Get Object describes them. A parent's motion left out or applied
// twice would move the corners.
TEST(LightWaveSetObject, AMeshKeepsItsWorldCornersIntoLayoutAndBack)
{
    using hostlink::testing::UnmatchedPoints;
    const hostlink::testing::SlantedBox box;
    // Layout keeps its points and sends its commands in single precision.
    constexpr double kTolerance = 1e-3;
    // At the top, below a moved and turned null, and below one inside
    // another.
    const std::vector<std::vector<std::string>> parents = {{}, {"Root"}, {"Root", "Base"}};
    for (const std::vector<std::string>& parent : parents)
    {
        SCOPED_TRACE(parent.empty() ? "at the top" : "below " + parent.back());
        AppliedLayout lw("lw-corners");
        const LWItemID root = lw.layout().Add(kLWObject, "Root").id;
        const LWItemID base = lw.layout().Add(kLWObject, "Base", root).id;
        // Both nulls are moved and turned on all three axes, so an exchanged axis or a wrong order
        // of turns cannot cancel out.
        for (const auto& [id, at, turn] :
             {std::tuple{root, lwsim::Vector{5, -7, 2}, lwsim::Vector{0.4, -0.2, 0.3}},
              std::tuple{base, lwsim::Vector{1, 3, -4}, lwsim::Vector{-0.5, 0.1, 0.2}}})
        {
            lwsim::Item* null = lw.layout().Find(id);
            null->hasMesh = false;
            null->motion.position = at;
            null->motion.rotation = turn;
        }
        ASSERT_EQ(lw.set(box.node, true, parent), 0);
        const lwsim::Item* made = lw.layout().Find("Wall");
        ASSERT_NE(made, nullptr);
        // 2.0 / 25 is the time of frame 2, the last one keyed; the description coming back is read
        // at the same frame below.
        EXPECT_EQ(UnmatchedPoints(WorldPointsInLayout(*made, 2.0 / 25), box.corners, kTolerance),
                  "");
        comm::CGetObjectRequest request;
        // The long name of the box: the names of its parents from the top down, then its own.
        request.names.names = parent;
        request.names.names.push_back("Wall");
        request.firstFrame = 1;
        request.lastFrame = 2;
        comm::CReceivedMessages answer;
        ASSERT_EQ(lw.lw.notify(comm::kGetObject, {request}, &answer), 0);
        comm::CSceneObjectNode back;
        answer.at(0)->ReadObject(back);
        EXPECT_EQ(
            UnmatchedPoints(hostlink::testing::WorldPoints(back.desc, 2), box.corners, kTolerance),
            "");
    }
}

TEST(LightWaveSetObject, LightSwitchesAreSentOnlyForWhatIsOff)
{
    AppliedLayout lw("lw-switches");
    // Creating comes before updating for each name, so the second round works on the light the
    // first one made.
    for (bool casts : {true, false})
        for (bool create : {true, false})
        {
            const std::string name = casts ? "On" : "Off";
            comm::CSceneObjectNode spot = Node(comm::kSpotlight, name);
            spot.desc.SetParam("CastShadows", comm::MultiValue::OfBool(casts));
            EXPECT_EQ(lw.set(spot, create), 0);
            EXPECT_EQ(lw.count("CastShadows"), casts ? 0u : 1u) << create << casts;
            EXPECT_EQ(lw.count("AffectDiffuse"), 0u);
            EXPECT_EQ(lw.count("HController 1"), 1u);
            EXPECT_EQ(lw.layout().Find(name)->target, lw.id(name + ".Target"));
            // "Off" gets the CastShadows command at creation and again at the update, after which
            // shadowType is 1 and then 0. "On" never gets it and stays at 0.
            EXPECT_EQ(lw.layout().Find(name)->shadowType, casts ? 0 : create ? 1 : 0);
        }
    EXPECT_TRUE(lw.layout().messages.empty());
    // The target null follows the description's target, in Layout's axes.
    const lwsim::Item* target = lw.layout().Find("On.Target");
    // Stops the test here if there are no keys, since back() on an empty list is undefined.
    ASSERT_FALSE(target->keys.empty());
    // Node's target (1, 2, 3) with y and z exchanged.
    EXPECT_EQ(target->keys.back().position, (lwsim::Vector{1, 3, 2}));
}

// An object that fails leaves its message and its children are still applied. The answer remains 0
// when Layout could not do something, and is 1 when the description itself cannot be read.
TEST(LightWaveSetObject, MessagesEndAnObjectAndTheTreeGoesOn)
{
    AppliedLayout lw("lw-messages");
    EXPECT_EQ(lw.set(Node(comm::kViewport, "View", {Node(comm::kNullObject, "Next")}), true), 0);
    EXPECT_TRUE(lw.lw.loaded.said("Object not found."));
    EXPECT_NE(lw.layout().Find("Next"), nullptr);

    // A camera without its target: placed silently when updated, told when made.
    lw.layout().Add(kLWCamera, "Cam");
    // Clears the viewport's message, so the check after the update sees only what the update says.
    lw.layout().messages.clear();
    EXPECT_EQ(lw.set(Node(comm::kCamera, "Cam"), false), 0);
    EXPECT_TRUE(lw.layout().messages.empty());
    EXPECT_EQ(lw.layout().Find("Cam")->keys.size(), 2u);
    EXPECT_FALSE(lw.sent("HController"));
    // Without AddNull the camera is made but its target null is not, which brings the message
    // about the target.
    lw.layout().ignored = {"AddNull"};
    EXPECT_EQ(lw.set(Node(comm::kCamera, "Cam2"), true), 0);
    EXPECT_TRUE(lw.lw.loaded.said("Can't find target"));
    // Lifted before AddCamera is refused, so each case fails for one reason only.
    lw.layout().ignored.clear();
    lw.layout().refused = {"AddCamera"};
    EXPECT_EQ(lw.set(Node(comm::kCamera, "Cam3"), true), 0);
    EXPECT_TRUE(lw.lw.loaded.said("Can't create camera"));

    // A description it cannot read ends that object; the rest is applied, answered 1.
    lw.layout().refused.clear();
    comm::CSceneObjectNode broken =
        Node(comm::kNullObject, "Broken", {Node(comm::kNullObject, "Kept")});
    // Leaves a description without any parameters, so reading its matrix fails.
    broken.desc.Block().Clear();
    EXPECT_EQ(lw.set(broken, true), 1);
    EXPECT_NE(lw.layout().Find("Kept"), nullptr);
    EXPECT_EQ(lw.lw.notify(comm::kGetRenderType), 0); // Layout goes on
}

// The answer is 0 only when both the item and its target were removed. It is 1 for an unknown name
// and also for a mesh, which has no target, although the mesh itself is gone.
TEST(LightWaveRemoveObject, AnItemGoesWithItsTargetAndAnUnknownNameChangesNothing)
{
    AppliedLayout lw("lw-remove");
    EXPECT_EQ(lw.set(Node(comm::kCamera, "Cam"), true), 0);
    EXPECT_EQ(lw.set(Node(comm::kMesh, "Mesh"), true), 0);
    // Taken after the camera, its target and the mesh were added, which are the three items
    // missing at the end.
    const std::size_t items = lw.layout().items.size();
    EXPECT_EQ(lw.remove("Nobody"), 1);
    EXPECT_EQ(lw.layout().items.size(), items);
    EXPECT_EQ(lw.remove("Mesh"), 1); // gone, though it has no target
    EXPECT_EQ(lw.layout().Find("Mesh"), nullptr);
    EXPECT_EQ(lw.remove("Cam"), 0);
    EXPECT_EQ(lw.layout().Find("Cam"), nullptr);
    EXPECT_EQ(lw.layout().Find("Cam.Target"), nullptr);
    EXPECT_EQ(lw.layout().items.size(), items - 3);
}

// Takes the factors in Layout's order of axes and puts them on the link's diagonal: Scaled(2, 3,
// 4) has 2, 4, 3 there.
comm::uniMatrix3D Scaled(double x, double y, double z)
{
    comm::uniMatrix3D m = Identity();
    m[0][0] = x;
    m[2][2] = y; // the link's z is Layout's y
    m[1][1] = z;
    return m;
}

// Keys one item of each kind that already stands in the scene, and checks the commands sent and
// the description that comes back.
TEST(LightWaveKeyFrames, EachKindIsKeyedAtTheFrameAndDescribedBack)
{
    AppliedLayout lw("lw-keys");
    lw.layout().Add(kLWObject, "Null").hasMesh = false;
    lwsim::Item& mesh = lw.layout().Add(kLWObject, "Mesh");
    mesh.points = {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {0, 0, 1}}};
    mesh.polygons = {{1, kLWFacePolygon, {1, 2, 3}}};
    lw.layout().Add(kLWObject, "Box").hasMesh = false;
    lw.layout().Add(kLWCamera, "Cam");
    const struct
    {
        std::int32_t type;
        const char* name;
        comm::uniMatrix3D m;
        // Null where the rotation is not checked. The others are compared as whole text, so even
        // the last digit of 90.000003 has to match.
        const char* rotation;
        const char* scale; // "" for none
    } cases[] = {
        {comm::kNullObject, "Null", Identity(), "Rotation 0.000000 90.000003 0.000000", ""},
        {comm::kMesh, "Mesh", Identity(), "Rotation 0.000000 0.000000 0.000000",
         "Scale 1.000000 1.000000 1.000000"},
        {comm::kMesh, "Mesh", Scaled(2, 3, 4), "Rotation 0.000000 0.000000 0.000000",
         "Scale 2.000000 3.000000 4.000000"},
        // A box is turned as cameras are before it is keyed.
        {comm::kBoundingBox, "Box", Scaled(2, 3, 4), nullptr, "Scale 2.000000 4.000000 3.000000"},
        {comm::kCamera, "Cam", Scaled(2, 3, 4), nullptr, ""},
    };
    for (const auto& c : cases)
    {
        // Node puts in an identity matrix, which the next line replaces with the case's own.
        comm::CSceneObjectNode node = Node(c.type, c.name);
        node.desc.SetParam("WCSMatrix", comm::MultiValue::OfMatrix(c.m));
        comm::CSceneObjectNode answer;
        EXPECT_EQ(lw.key(node, 30, &answer), 0) << c.name;
        EXPECT_EQ(lw.count("GoToFrame 30"), 1u) << c.name;
        EXPECT_EQ(lw.count("Position 0.000000 0.000000 0.000000"), 1u) << c.name;
        if (c.rotation)
            EXPECT_EQ(lw.count(c.rotation), 1u) << c.name;
        EXPECT_EQ(lw.sent("Scale"), *c.scale != '\0') << c.name;
        if (*c.scale)
            EXPECT_EQ(lw.count(c.scale), 1u) << c.name;
        // Frame 30 at 25 frames a second is 1.2 seconds. It lies outside the scene's range of 1 to
        // 2, so the key follows the frame asked for and not the range.
        EXPECT_EQ(lw.count("CreateKey 1.200000"), 1u) << c.name;
        EXPECT_EQ(answer.desc.Name(), c.name);
        EXPECT_NE(answer.desc.Block().Find("WCSMatrix"), nullptr) << c.name;
    }
}

// The matrix has one value from frame 10 and another from frame 20. The value last set at or
// before the frame is used, without blending, and before the first one the first holds.
TEST(LightWaveKeyFrames, TheValueInForceAtTheFrameIsKeyed)
{
    AppliedLayout lw("lw-key-frames");
    lw.layout().Add(kLWObject, "a_b").hasMesh = false;
    comm::CSceneObjectNode node = Node(comm::kNullObject, "a:b");
    comm::SceneObjectParam keyed(true);
    comm::uniMatrix3D m = Identity();
    // Row 3 of the matrix holds the position, and its first element is x.
    m[3][0] = 10;
    keyed.ValueAt(10) = comm::MultiValue::OfMatrix(m);
    m[3][0] = 20;
    keyed.ValueAt(20) = comm::MultiValue::OfMatrix(m);
    node.desc.SetParam("WCSMatrix", keyed);
    const struct
    {
        std::int32_t frame;
        // Blending would give 15 at frame 15; the 10 expected there shows that the earlier value
        // is held.
        const char* position;
    } cases[] = {{15, "Position 10.000000 0.000000 0.000000"},
                 {5, "Position 10.000000 0.000000 0.000000"},
                 {25, "Position 20.000000 0.000000 0.000000"}};
    for (const auto& c : cases)
    {
        comm::CSceneObjectNode answer;
        EXPECT_EQ(lw.key(node, c.frame, &answer), 0);
        EXPECT_EQ(lw.count(c.position), 1u) << c.frame;
        EXPECT_EQ(answer.desc.Name(), "a_b"); // found by its cleaned name
    }
    // Without its matrix the key stops, answered 1.
    node.desc.Block().Clear();
    EXPECT_EQ(lw.key(node, 3), 1);
    // key() cleared the commands, so this covers the failed call alone: it stopped before making a
    // key. The next request shows that the link still answers.
    EXPECT_FALSE(lw.sent("CreateKey"));
    EXPECT_EQ(lw.lw.notify(comm::kGetRenderType), 0);
}
} // namespace
