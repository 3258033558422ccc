// The application's objects into Maya (109, 110, 208) in this process,
// which is Maya's main thread: names and markers of new nodes, the axes
// and keys of transforms, a spot light's cone, updates and what is
// refused.
#include "hostlink/maya/tests/MayaTestSupport.h"

#include "hostlink/client/LinkValues.h"
#include "hostlink/client/testing/MeshCorners.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/maya/SceneExchange.h"
#include "hostlink/maya/SceneWriters.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MTransformationMatrix.h"

#include <array>
#include <cmath>

namespace
{
using mayasim::Node;
using mayasim::NodeKind;
using Vec3 = std::array<double, 3>;

comm::uniMatrix3D Translation(Vec3 at)
{
    // Starts from the identity and puts the offset in the fourth row, the row-vector layout:
    // Translation({1, 2, 3}) has 1, 2, 3, 1 as its last row.
    comm::uniMatrix3D m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1 : 0;
    for (int k = 0; k < 3; ++k)
        m[3][k] = at[std::size_t(k)];
    return m;
}

comm::MultiValue Vector(Vec3 v)
{
    comm::uniVector3D vector;
    for (int k = 0; k < 3; ++k)
        vector[k] = v[std::size_t(k)];
    return comm::MultiValue::OfVector(vector);
}

/// An application's object of the kind with its standard parameters, at
/// `at` and looking at `target`, each one key at frame 1.
comm::CSceneObjectNode AppObject(std::int32_t kind, const std::string& name, Vec3 at,
                                 Vec3 target = {0, 0, 0})
{
    comm::CSceneObjectNode node;
    node.desc = comm::SceneObjectDesc(kind, name);
    // The block is filled from the kind, so the type has to be set before this call and the
    // parameters written after it.
    node.desc.DefineObject();
    auto& block = node.desc.Block();
    block.Param("WCSMatrix").Values() = {{1, comm::MultiValue::OfMatrix(Translation(at))}};
    // Find guards the optional parameters, which lets one helper build cameras, lights, meshes and
    // null objects alike.
    if (block.Find("Target"))
        block.Param("Target").Values() = {{1, Vector(target)}};
    if (block.Find("RGBColor"))
        block.Param("RGBColor").Values() = {{1, Vector({1, 0.5, 0.25})}};
    return node;
}

/// The keys of a node's curve on the attribute.
mayasim::CurveKeys CurveOf(mayasim::Host& maya, const std::string& node,
                           const std::string& attribute)
{
    // A missing node and an attribute without a curve both give an empty set of keys. Looking with
    // count before at keeps the query from adding a curve.
    Node* found = maya.findNode(node);
    return found && found->curves.count(attribute) ? found->curves.at(attribute)
                                                   : mayasim::CurveKeys();
}

// A missing key gives NaN, which compares equal to nothing, so a check fails instead of mistaking
// an absent key for the value 0. Frames are matched exactly.
double KeyAt(mayasim::Host& maya, const std::string& node, const std::string& attribute,
             double frame)
{
    const mayasim::CurveKeys keys = CurveOf(maya, node, attribute);
    return keys.count(frame) ? keys.at(frame) : std::nan("");
}

struct Scene
{
    // The range of frames 1 to 4 is why the tests expect four keys on a curve. The host is a
    // member, so it already exists when this body runs, although it is declared last.
    Scene() { EXPECT_TRUE(MAnimControl::setMinMaxTime(MTime(1), MTime(4))); }
    // Lists the scene's nodes as one text, so that comparing two calls shows whether a request
    // added or removed something.
    std::string names()
    {
        std::string all;
        EXPECT_TRUE(maya.runMel("ls;", &all));
        return all;
    }
    mayasim::Host maya; // Y-up
};

TEST(MayaWriters, ANewCameraTakesTheNextFreeNameItsMarkerAndItsShapesName)
{
    Scene scene;
    // Takes the name that "Cam 1" turns into once its space is an underscore, which forces the
    // writer on to the next number.
    scene.maya.createNode(NodeKind::kTransform, "Cam_1");
    const comm::CSceneObjectNode camera = AppObject(comm::kCamera, "Cam 1", {1, 2, 3});
    ASSERT_TRUE(maya::OnSetObject({}, camera, true));
    Node* made = scene.maya.findNode("Cam_2");
    ASSERT_NE(made, nullptr);
    // The marker keeps the space of the application's name but carries the new number: node Cam_2,
    // marker "Cam 2".
    EXPECT_EQ(made->attributes["liaisonName"], "Cam 2");
    ASSERT_EQ(made->children.size(), 1u);
    // The number moves behind the word Shape, so the shape of Cam_2 is Cam_Shape2 and not
    // Cam_2Shape.
    EXPECT_EQ(made->children[0]->name, "Cam_Shape2");
    EXPECT_EQ(made->children[0]->kind, NodeKind::kCamera);
    EXPECT_DOUBLE_EQ(made->children[0]->camera.horizontalFieldOfView, 0.84);
    // In Maya's axes, keyed at every frame of the playback range.
    for (double frame : {1.0, 4.0})
    {
        // The link's Z is up and Maya's Y is, so (x, y, z) becomes (x, z, -y): the camera at (1,
        // 2, 3) lands at (1, 3, -2).
        EXPECT_DOUBLE_EQ(KeyAt(scene.maya, "Cam_2", "translateX", frame), 1);
        EXPECT_DOUBLE_EQ(KeyAt(scene.maya, "Cam_2", "translateY", frame), 3);
        EXPECT_DOUBLE_EQ(KeyAt(scene.maya, "Cam_2", "translateZ", frame), -2);
    }
    // The object came with a single key at frame 1; the writer samples it at the frames 1, 2, 3
    // and 4.
    EXPECT_EQ(CurveOf(scene.maya, "Cam_2", "translateX").size(), 4u);
    // Every name the plug-in gives MEL is a string.
    EXPECT_NE(std::find(scene.maya.pluginMel().begin(), scene.maya.pluginMel().end(),
                        "setAttr -type \"string\" Cam_2.liaisonName \"Cam 2\";"),
              scene.maya.pluginMel().end());
}

TEST(MayaWriters, AChildKeepsItsLocalMatrixAndAnObjectBelowAParentTakesTheParentsSpace)
{
    Scene scene;
    Node* group = scene.maya.createNode(NodeKind::kTransform, "rig");
    // Moves the parent 10 along Maya's X, so that world and local positions below it differ.
    group->local.matrix[3][0] = 10;
    comm::CSceneObjectNode null = AppObject(comm::kNullObject, "holder", {1, 2, 3});
    null.children.push_back(AppObject(comm::kNullObject, "inner", {0, 0, 5}));
    ASSERT_TRUE(maya::OnSetObject({"rig"}, null, true));
    Node* holder = scene.maya.findNode("holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent, group);
    // The world matrix in Maya's axes, in the parent's space.
    EXPECT_DOUBLE_EQ(KeyAt(scene.maya, "holder", "translateX", 1), -9);
    // The position (1, 2, 3) is (1, 3, -2) in Maya's axes. Taking off the parent's 10 along X
    // leaves (-9, 3, -2) as the local translation.
    EXPECT_DOUBLE_EQ(KeyAt(scene.maya, "holder", "translateY", 1), 3);
    EXPECT_DOUBLE_EQ(KeyAt(scene.maya, "holder", "translateZ", 1), -2);
    ASSERT_EQ(scene.maya.findNode("inner") ? scene.maya.findNode("inner")->parent : nullptr,
              holder);
    // The 5 stays on Z. A child's matrix is already relative to its parent, so it gets no turn of
    // axes; turning it as well would put the 5 on Y.
    EXPECT_DOUBLE_EQ(KeyAt(scene.maya, "inner", "translateZ", 1), 5);
}

/// The points of the transform's mesh where Maya's scene puts them, in
/// the link's axes.
std::vector<hostlink::testing::WorldPoint> WorldPointsInMaya(mayasim::Host& maya,
                                                             const std::string& transform)
{
    std::vector<hostlink::testing::WorldPoint> points;
    const Node* node = maya.findNode(transform);
    // A missing transform or one without a shape gives no points, which also protects the front()
    // below.
    if (!node || node->children.empty())
        return points;
    for (MPoint p : node->children.front()->points)
    {
        // Points are row vectors, so the node's own matrix applies first and each ancestor's
        // follows, up to the root.
        for (const Node* n = node; n; n = n->parent)
            p *= n->local;
        // Undoes the turn into Maya's axes: (1, 3, -2) in a Y-up scene is (1, 2, 3) for the link.
        // A Z-up scene already agrees with it.
        points.push_back(maya.yAxisUp() ? hostlink::testing::WorldPoint{p.x, -p.z, p.y}
                                        : hostlink::testing::WorldPoint{p.x, p.y, p.z});
    }
    return points;
}

TEST(MayaWriters, AMeshKeepsItsWorldCornersIntoMayaAndBack)
{
    using hostlink::testing::UnmatchedPoints;
    const hostlink::testing::SlantedBox box;
    constexpr double kTolerance = 1e-9;
    // At world level and below a moved, turned parent, in either axes.
    for (const bool yUp : {true, false})
        for (const bool below : {false, true})
        {
            SCOPED_TRACE(std::string(yUp ? "Y-up" : "Z-up") + (below ? ", below rig" : ""));
            Scene scene;
            // The axes are chosen before anything is written, because the writer converts for the
            // scene as it stands at the request.
            scene.maya.setYAxisUp(yUp);
            MTransformationMatrix rig;
            // A parent that is turned as well as moved exposes matrices multiplied in the wrong
            // order, which a mere offset could hide.
            rig.rotateTo(MEulerRotation(0.2, -0.4, 0.6));
            rig.setTranslation(MVector(5, -7, 2), MSpace::kTransform);
            // The rig exists in all four cases; only the path decides whether the mesh goes below
            // it.
            scene.maya.createNode(NodeKind::kTransform, "rig")->local = rig.asMatrix();
            comm::CNameList parent;
            if (below)
                parent.names = {"rig"};
            ASSERT_TRUE(maya::OnSetObject(parent, box.node, true));
            // The corners are compared at frame 2 on both sides, here through the scene's current
            // time and below through the frame passed to WorldPoints.
            scene.maya.setCurrentTime(MTime(2));
            EXPECT_EQ(
                UnmatchedPoints(WorldPointsInMaya(scene.maya, "Wall"), box.corners, kTolerance),
                "");
            // Writing a new object takes the path of its parent, while reading takes the path of
            // the object itself: {"rig"} against {"rig", "Wall"}.
            comm::CNameList path = parent;
            path.names.push_back("Wall");
            comm::CSceneObjectNode back;
            ASSERT_TRUE(maya::OnGetObject(path, back, -1, -1));
            EXPECT_EQ(UnmatchedPoints(hostlink::testing::WorldPoints(back.desc, 2), box.corners,
                                      kTolerance),
                      "");
        }
}

TEST(MayaWriters, ASpotLightsConeAndPenumbraComeFromFalloffAndHotspotAndGoBackSo)
{
    Scene scene;
    comm::CSceneObjectNode spot = AppObject(comm::kSpotlight, "Spot", {0, 0, 10}, {0, 0, 0});
    spot.desc.Block().Param("Hotspot").Values() = {{1, comm::MultiValue::OfNumber(2, 0.5)}};
    spot.desc.Block().Param("Falloff").Values() = {{1, comm::MultiValue::OfNumber(2, 0.7)}};
    ASSERT_TRUE(maya::OnSetObject({}, spot, true));
    Node* shape = scene.maya.findNode("SpotShape");
    ASSERT_NE(shape, nullptr);
    // The cone is the falloff, 0.7, and the penumbra is hotspot less falloff, 0.5 - 0.7 = -0.2.
    // Reading back adds them again to regain the hotspot.
    EXPECT_DOUBLE_EQ(shape->light.coneAngle, 0.7);
    EXPECT_NEAR(shape->light.penumbraAngle, -0.2, 1e-12);
    EXPECT_NEAR(KeyAt(scene.maya, "SpotShape", "penumbraAngle", 3), -0.2, 1e-12);
    // Green is the 0.5 in the colour AppObject gives to a kind that has RGBColor.
    EXPECT_DOUBLE_EQ(KeyAt(scene.maya, "SpotShape", "colorG", 2), 0.5);
    // It looks down at the origin: its -Z is the link's -Z, Maya's -Y.
    const MMatrix& local = scene.maya.findNode("Spot")->local;
    // A vector is turned by the matrix but not moved, so the light's position does not enter. From
    // (0, 10, 0) in Maya's axes the way to the origin is (0, -1, 0).
    const MVector aim = MVector(0, 0, -1) * local;
    EXPECT_NEAR(aim.y, -1, 1e-9);
    // Keying up to frame 4 must not leave the user's time slider there.
    EXPECT_EQ(MAnimControl::currentTime().value(), 1);
    comm::CSceneObjectNode back;
    ASSERT_TRUE(maya::OnGetObject({"Spot"}, back, -1, -1));
    EXPECT_NEAR(hostlink::ValueAtFrame(back.desc.Block().Param("Hotspot"), 1).AsDouble(), 0.5,
                1e-12);
    EXPECT_NEAR(hostlink::ValueAtFrame(back.desc.Block().Param("Falloff"), 1).AsDouble(), 0.7,
                1e-12);
    const comm::uniMatrix3D& m =
        *hostlink::ValueAtFrame(back.desc.Block().Param("WCSMatrix"), 1).AsMatrix3DPtr();
    // Back in the link's axes the height is on Z again, in the translation row.
    EXPECT_NEAR(m[3][2], 10, 1e-9);
}

TEST(MayaWriters, AnUpdateCutsTheOldKeysAndKeysEveryFrameLeavingAMeshsVertices)
{
    Scene scene;
    comm::CSceneObjectNode mesh = AppObject(comm::kMesh, "ground", {0, 0, 0});
    std::vector<comm::uniPoint3D> points(3);
    points[1][0] = 1;
    points[2][1] = 1;
    mesh.desc.Block().Param("VertexArray").Values() = {{0, comm::MultiValue::OfPoints(points)}};
    comm::uniTriangle face;
    face[0] = 0;
    face[1] = 1;
    face[2] = 2;
    mesh.desc.Block().Param("FaceArray").Values() = {{0, comm::MultiValue::OfTriangles({face})}};
    ASSERT_TRUE(maya::OnSetObject({}, mesh, true));
    ASSERT_NE(scene.maya.findNode("groundShape"), nullptr);
    EXPECT_EQ(scene.maya.findNode("groundShape")->points.size(), 3u);
    EXPECT_EQ(scene.maya.findNode("groundShape")->polygons,
              (std::vector<std::vector<int>>{{0, 1, 2}}));
    // The update moves it and sends no geometry.
    comm::CSceneObjectNode moved = AppObject(comm::kMesh, "ground", {4, 5, 6});
    // An empty VertexArray means no geometry was sent, not that the mesh has no vertices.
    moved.desc.Block().Param("VertexArray").Values().clear();
    // Drops the commands of the first write, so the cutKey found below can come only from the
    // update.
    scene.maya.clearLogs();
    // With false the path names the object to update; with true, as above, it names the parent of
    // a new one.
    ASSERT_TRUE(maya::OnSetObject({"ground"}, moved, false));
    const auto& mel = scene.maya.pluginMel();
    // The indices 0 to 3 cover the four keys the first write made for frames 1 to 4. Left in
    // place, they would mix with the new ones.
    EXPECT_NE(std::find(mel.begin(), mel.end(), "cutKey -in \"0:3\""), mel.end());
    EXPECT_EQ(scene.maya.findNode("groundShape")->points.size(), 3u);
    // The link's axes turned into Maya's: a quarter turn about X.
    const std::array<double, 9> expected = {4, 6, -5, -M_PI / 2, 0, 0, 1, 1, 1};
    // The order matches expected: (4, 5, 6) becomes the translation (4, 6, -5), then come the
    // rotations, then unit scales.
    const char* channels[9] = {"translateX", "translateY", "translateZ", "rotateX", "rotateY",
                               "rotateZ",    "scaleX",     "scaleY",     "scaleZ"};
    for (int i = 0; i < 9; ++i)
    {
        const mayasim::CurveKeys keys = CurveOf(scene.maya, "ground", channels[i]);
        // Without this check a channel that has no keys would pass, since the loop below would
        // have nothing to compare.
        ASSERT_EQ(keys.size(), 4u) << channels[i];
        for (const auto& [frame, value] : keys)
            EXPECT_NEAR(value, expected[std::size_t(i)], 1e-12) << channels[i] << " " << frame;
    }
}

TEST(MayaWriters, RefusedRequestsChangeNothing)
{
    Scene scene;
    const std::string before = scene.names();
    const comm::CSceneObjectNode camera = AppObject(comm::kCamera, "Cam", {0, 0, 0});
    comm::CSceneObjectNode box = AppObject(comm::kCamera, "Box", {0, 0, 0});
    // Changing only the type leaves the block of a camera in place, so the kind alone can be the
    // reason for the refusal.
    box.desc.SetType(comm::kBoundingBox);
    comm::CSceneObjectNode keyless = camera;
    keyless.desc.Block().Param("WCSMatrix").Values().clear();
    EXPECT_FALSE(maya::OnSetObject({"nowhere"}, camera, true));
    EXPECT_FALSE(maya::OnSetObject({}, camera, false)); // an update names its object
    EXPECT_FALSE(maya::OnSetObject({}, box, true));     // a kind without a writer
    EXPECT_FALSE(maya::OnRemoveObject({"nowhere"}));
    EXPECT_EQ(scene.names(), before);
    // The empty check comes first because back() needs at least one line.
    EXPECT_TRUE(scene.maya.scriptEditor().empty() ||
                scene.maya.scriptEditor().back().find("Error") == std::string::npos);
    // A value without keys throws the library's error; the namespace and
    // the cursor come back all the same.
    EXPECT_THROW(maya::OnSetObject({}, keyless, true), comm::ESceneException);
    // The cursor command is the last MEL that ran, so the clean-up happens while the exception is
    // on its way out.
    EXPECT_EQ(scene.maya.pluginMel().back(), "waitCursor -state off;");
    EXPECT_EQ(scene.maya.currentNamespace(), "");
    // A face beyond the vertices, which Maya makes no mesh of.
    const std::string meshless = scene.names();
    comm::CSceneObjectNode mesh = AppObject(comm::kMesh, "ground", {0, 0, 0});
    mesh.desc.Block().Param("VertexArray").Values() = {
        {0, comm::MultiValue::OfPoints(std::vector<comm::uniPoint3D>(3))}};
    // Three vertices allow the indices 0 to 2, so 3 is the first one past the end and -1 lies just
    // below the start.
    for (const int beyond : {3, -1})
    {
        comm::uniTriangle face;
        face[0] = 0;
        face[1] = beyond;
        face[2] = 2;
        mesh.desc.Block().Param("FaceArray").Values() = {
            {0, comm::MultiValue::OfTriangles({face})}};
        EXPECT_FALSE(maya::OnSetObject({}, mesh, true)) << beyond;
        // Vertices alone must not leave a transform or an empty shape behind: the faces decide
        // whether any node remains.
        EXPECT_EQ(scene.names(), meshless) << beyond;
        EXPECT_NE(scene.maya.scriptEditor().back().find("FaceArray"), std::string::npos);
    }
}

TEST(MayaWriters, RemoveObjectDeletesTheNamedObject)
{
    Scene scene;
    ASSERT_TRUE(maya::OnSetObject({}, AppObject(comm::kOmniLight, "Lamp", {0, 0, 3}), true));
    // Makes sure the light was there, so that the null results below mean deletion and not a
    // failed write.
    ASSERT_NE(scene.maya.findNode("LampShape"), nullptr);
    EXPECT_TRUE(maya::OnRemoveObject({"Lamp"}));
    EXPECT_EQ(scene.maya.findNode("Lamp"), nullptr);
    // Deleting the transform takes its shape along, though the request named only the former.
    EXPECT_EQ(scene.maya.findNode("LampShape"), nullptr);
}

TEST(MayaWriters, ASingleKeyFrameKeysTheTransformAtTheFrameAndDescribesTheObject)
{
    Scene scene;
    Node* box = scene.maya.createNode(NodeKind::kTransform, "Crate");
    // A curve between two opposite corners gives the object an extent, from (0, 0, 0) to (1, 1,
    // 1), without being a mesh.
    scene.maya.createNode(NodeKind::kNurbsCurve, "CrateShape", box)->points = {{0, 0, 0},
                                                                               {1, 1, 1}};
    comm::CSceneObjectNode node = AppObject(comm::kNullObject, "Crate", {0, 0, 0});
    node.desc.Block().Param("WCSMatrix").Values() = {
        {3, comm::MultiValue::OfMatrix(Translation({7, 8, 9}))}};
    // The node is request and answer in one: its matrix is read for the frame, then the call
    // overwrites it with a description of Maya's object.
    ASSERT_TRUE(maya::OnSetKeyFrame(node, 3));
    // The translation (7, 8, 9) turns into (7, 9, -8), keyed at frame 3 alone and not over the
    // whole range.
    EXPECT_EQ(CurveOf(scene.maya, "Crate", "translateY"), (mayasim::CurveKeys{{3, 9}}));
    EXPECT_EQ(CurveOf(scene.maya, "Crate", "translateZ"), (mayasim::CurveKeys{{3, -8}}));
    // A second key lands on the same curves; a frame outside the range
    // keys nothing.
    ASSERT_TRUE(maya::OnSetKeyFrame(node, 3));
    // The node now holds an earlier answer, so the matrix for frame 4 has to be set anew.
    node.desc.Block().Param("WCSMatrix").Values() = {
        {4, comm::MultiValue::OfMatrix(Translation({1, 1, 1}))}};
    ASSERT_TRUE(maya::OnSetKeyFrame(node, 4));
    // A frame beyond 4 still counts as success; only the keys are left out.
    ASSERT_TRUE(maya::OnSetKeyFrame(node, 40));
    EXPECT_EQ(CurveOf(scene.maya, "Crate", "translateX"), (mayasim::CurveKeys{{3, 7}, {4, 1}}));
    // The answer describes the object as Maya now has it, a box-shaped mesh.
    EXPECT_EQ(node.desc.Type(), comm::kMesh);
    EXPECT_EQ(scene.maya.selection(), (std::vector<std::string>{"Crate"}));
    // An unknown name is refused, unlike a frame outside the range.
    comm::CSceneObjectNode unknown = AppObject(comm::kNullObject, "Nobody", {0, 0, 0});
    EXPECT_FALSE(maya::OnSetKeyFrame(unknown, 3));
}
} // namespace
