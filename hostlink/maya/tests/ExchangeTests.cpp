// Maya's objects fetched for the application (108) in this process, which
// is Maya's main thread: each kind's reader over the playback range, the
// descendants of a group, and what cannot be copied.
#include "hostlink/maya/tests/MayaTestSupport.h"

#include "hostlink/maya/SceneExchange.h"
#include "hostsdk/maya/include/MAnimControl.h"

#include <array>
#include <cmath>

namespace
{
using mayasim::Node;
using mayasim::NodeKind;
using Vec3 = std::array<double, 3>;
using Keys = std::vector<std::pair<int, Vec3>>;

/// A transform at `at` holding one shape of the kind (none for a
/// transform), named after it.
Node* Place(mayasim::Host& maya, NodeKind kind, const std::string& name, Vec3 at,
            Node* parent = nullptr)
{
    Node* transform = maya.createNode(NodeKind::kTransform, name, parent);
    // The translation sits in row 3 of the local matrix. With a parent given, `at` is therefore an
    // offset from that parent and not a place in the world.
    for (int i = 0; i < 3; ++i)
        transform->local.matrix[3][i] = at[std::size_t(i)];
    if (kind != NodeKind::kTransform)
        maya.createNode(kind, name + "Shape", transform);
    return transform;
}

// Works because Place hangs the shape under its transform before a test can add anything else
// there. A node placed as kTransform has no shape, so it must not be passed here.
Node* ShapeOf(Node* transform)
{
    return transform->children.front().get();
}

/// The keys of a matrix parameter as its translations, or of a vector one.
Keys KeysOf(const comm::SceneObjectDesc& desc, const std::string& name)
{
    Keys keys;
    // Anything that is not a Matrix3D is read as a vector, so this helper is for parameters of
    // those two types. The frames are kept beside the values, so a comparison fails on a wrong key
    // as well as on a wrong position.
    for (const auto& [frame, value] : desc.Block().Param(name).Values())
        if (value.Type() == comm::MultiValue::Matrix3D)
        {
            const comm::uniMatrix3D& m = *value.AsMatrix3DPtr();
            keys.push_back({frame, {m[3][0], m[3][1], m[3][2]}});
        }
        else
        {
            const comm::uniVector3D& v = *value.AsVector3DPtr();
            keys.push_back({frame, {v[0], v[1], v[2]}});
        }
    return keys;
}

/// The one value of a parameter set at key 0, and its kind.
const comm::MultiValue& Static(const comm::SceneObjectDesc& desc, const std::string& name)
{
    const auto& values = desc.Block().Param(name).Values();
    // The single value is checked by count and then taken whatever its key is. Tests that care
    // about the frame compare through KeysOf instead.
    EXPECT_EQ(values.size(), 1u) << name;
    return values.begin()->second;
}

/// Every node's name, depth first: the scene is left as it was.
std::string Names(mayasim::Host& maya)
{
    std::string names;
    EXPECT_TRUE(maya.runMel("ls;", &names));
    return names;
}

TEST(MayaExchange, AStaticCameraIsOneKeyAtTheFirstFrameInTheLinksAxes)
{
    mayasim::Host maya; // Y-up, playing 1 to 100
    // Frame 42 is neither end of the range, so the check of the current time further down can tell
    // a restored time from one left where the sampling began or stopped.
    ASSERT_TRUE(MAnimControl::setCurrentTime(MTime(42)));
    Node* camera = Place(maya, NodeKind::kCamera, "camera1", {1, 2, 3});
    ShapeOf(camera)->camera.farClip = 500;
    ShapeOf(camera)->camera.ortho = true;
    comm::CSceneObjectNode node;
    // With -1 for both frames the node takes the playback range, here 1 to 100.
    ASSERT_TRUE(maya::OnGetObject({"camera1"}, node, -1, -1));
    EXPECT_EQ(node.desc.Type(), 3);
    EXPECT_EQ(node.desc.Name(), "camera1");
    EXPECT_EQ(node.firstFrame, 1);
    EXPECT_EQ(node.lastFrame, 100);
    // Maya's (x, y, z) is (x, -z, y); the centre of interest lies 5 down
    // the camera's -Z.
    EXPECT_EQ(KeysOf(node.desc, "WCSMatrix"), (Keys{{1, {1, -3, 2}}}));
    // The camera is not rotated, so 5 down its -Z from (1, 2, 3) is (1, 2, -2) in Maya, which
    // becomes (1, 2, 2) in the link's axes.
    EXPECT_EQ(KeysOf(node.desc, "Target"), (Keys{{1, {1, 2, 2}}}));
    EXPECT_DOUBLE_EQ(Static(node.desc, "FOV").AsDouble(), 0.6911);
    EXPECT_DOUBLE_EQ(Static(node.desc, "Hither").AsDimension(), 0.1);
    // The clip distances are read as dimensions while the field of view is a plain double, so the
    // type of the stored value matters and not just its number.
    EXPECT_DOUBLE_EQ(Static(node.desc, "Yon").AsDimension(), 500);
    EXPECT_TRUE(Static(node.desc, "Ortho").AsBool());
    EXPECT_EQ(MAnimControl::currentTime().value(), 42);
    // The request's frames are kept; the sampling is the playback range.
    comm::CSceneObjectNode framed;
    // The asked range 5 to 20 comes back in the node, yet the key stays at 1, the start of the
    // playback range, and not at 5.
    ASSERT_TRUE(maya::OnGetObject({"camera1"}, framed, 5, 20));
    EXPECT_EQ(std::make_pair(framed.firstFrame, framed.lastFrame), std::make_pair(5, 20));
    EXPECT_EQ(KeysOf(framed.desc, "WCSMatrix"), (Keys{{1, {1, -3, 2}}}));
}

TEST(MayaExchange, AMovingMeshIsKeyedWhereItChangesWithTheFirstFramesGeometry)
{
    mayasim::Host maya;
    // With Z up, Maya's axes are the link's own, so the numbers below can be compared without a
    // swap.
    maya.setYAxisUp(false);
    ASSERT_TRUE(MAnimControl::setMinMaxTime(MTime(1), MTime(5)));
    // This time lies outside the range on purpose. Geometry read at the current time would put the
    // far corner at (42, 42, 0) instead of the (1, 1, 0) of frame 1.
    ASSERT_TRUE(MAnimControl::setCurrentTime(MTime(42)));
    Node* mesh = Place(maya, NodeKind::kMesh, "quad", {0, 0, 0});
    // A unit square that grows with the time, moving along x until frame 3.
    ShapeOf(mesh)->polygons = {{0, 1, 2, 3}};
    ShapeOf(mesh)->animation = [](Node& shape, double time) {
        shape.points = {{0, 0, 0}, {time, 0, 0}, {time, time, 0}, {0, time, 0}};
    };
    // x is 1, 2, 3, 3, 3 over frames 1 to 5. Frames 4 and 5 repeat the value of frame 3, so they
    // must add no key.
    mesh->animation = [](Node& transform, double time)
    { transform.local.matrix[3][0] = std::min(time, 3.0); };
    comm::CSceneObjectNode node;
    ASSERT_TRUE(maya::OnGetObject({"quad"}, node, 1, 5));
    EXPECT_EQ(node.desc.Type(), 7);
    EXPECT_EQ(KeysOf(node.desc, "WCSMatrix"),
              (Keys{{1, {1, 0, 0}}, {2, {2, 0, 0}}, {3, {3, 0, 0}}}));
    // Static expects one value although the square grows on every frame: the transform is keyed
    // over the range, the geometry is not.
    const auto& vertices = *Static(node.desc, "VertexArray").AsP3ArrayPtr();
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ((Vec3{vertices[2][0], vertices[2][1], vertices[2][2]}), (Vec3{1, 1, 0}));
    const auto& faces = *Static(node.desc, "FaceArray").AsI3ArrayPtr();
    const auto& normals = *Static(node.desc, "FaceNormalArray").AsP3ArrayPtr();
    // The one four-sided polygon arrives as two triangles with a normal for each. Its corners run
    // counterclockwise seen from +Z, which makes both normals (0, 0, 1).
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_EQ(normals.size(), 2u);
    for (const comm::uniPoint3D& normal : normals)
        EXPECT_EQ((Vec3{normal[0], normal[1], normal[2]}), (Vec3{0, 0, 1}));
    EXPECT_EQ(MAnimControl::currentTime().value(), 42);
}

TEST(MayaExchange, LightsCarryTheirColourConeAndTarget)
{
    mayasim::Host maya;
    maya.setYAxisUp(false);
    ASSERT_TRUE(MAnimControl::setMinMaxTime(MTime(1), MTime(1)));
    Node* spot = Place(maya, NodeKind::kSpotLight, "spot1", {0, 0, 10});
    mayasim::LightData& light = ShapeOf(spot)->light;
    // 1, 0.5 and 0.25 are exact in float, so the colour can be compared as doubles below without a
    // tolerance.
    light = {{1, 0.5f, 0.25f}, 2, true, false, true, 0.5, 0.25};
    // A parallel light at (5, 5, 5) shining down -Z is set on its line
    // through the origin, aiming at it.
    Node* sun = Place(maya, NodeKind::kDirectionalLight, "sun1", {5, 5, 5});
    Node* omni = Place(maya, NodeKind::kPointLight, "omni1", {1, 2, 3});
    ShapeOf(omni)->light.intensity = 0.5;
    (void)sun;

    comm::CSceneObjectNode node;
    ASSERT_TRUE(maya::OnGetObject({"spot1"}, node, 1, 1));
    const comm::SceneObjectDesc& desc = node.desc;
    EXPECT_EQ(desc.Type(), 5);
    // The unrotated spot shines down -Z from (0, 0, 10), so its target lies straight below it, at
    // the origin.
    EXPECT_EQ(KeysOf(desc, "Target"), (Keys{{1, {0, 0, 0}}}));
    EXPECT_EQ(KeysOf(desc, "RGBColor"), (Keys{{1, {1, 0.5, 0.25}}}));
    const std::pair<const char*, double> numbers[] = {
        {"Intensity", 2},     {"Hotspot", 0.75},     {"Falloff", 0.5},    {"NearAttenStart", 0},
        {"NearAttenEnd", 40}, {"FarAttenStart", 80}, {"FarAttenEnd", 200}};
    for (const auto& [name, value] : numbers)
    {
        // The type is checked before the value is read, since a number stored as another kind,
        // such as the dimension used for a camera's clipping, would not be what is wanted here.
        EXPECT_EQ(Static(desc, name).Type(), comm::MultiValue::Double) << name;
        EXPECT_DOUBLE_EQ(Static(desc, name).AsDouble(), value) << name;
    }
    EXPECT_TRUE(Static(desc, "CastShadows").AsBool());
    EXPECT_FALSE(Static(desc, "AffectDiffuse").AsBool());
    EXPECT_TRUE(Static(desc, "AffectSpecular").AsBool());

    comm::CSceneObjectNode parallel;
    ASSERT_TRUE(maya::OnGetObject({"sun1"}, parallel, 1, 1));
    EXPECT_EQ(parallel.desc.Type(), 6);
    // Only the direction of a parallel light counts, so its own place (5, 5, 5) is given up: it is
    // moved to (0, 0, 10), 10 back along the direction from its target at the origin.
    EXPECT_EQ(KeysOf(parallel.desc, "WCSMatrix"), (Keys{{1, {0, 0, 10}}}));
    EXPECT_EQ(KeysOf(parallel.desc, "Target"), (Keys{{1, {0, 0, 0}}}));

    comm::CSceneObjectNode point;
    ASSERT_TRUE(maya::OnGetObject({"omni1"}, point, 1, 1));
    EXPECT_EQ(point.desc.Type(), 4);
    EXPECT_EQ(KeysOf(point.desc, "WCSMatrix"), (Keys{{1, {1, 2, 3}}}));
    EXPECT_DOUBLE_EQ(point.desc.Block().Param("Intensity").Values().at(1).AsDouble(), 0.5);
}

TEST(MayaExchange, AGroupComesWithItsDescendantsAndOtherShapesAsBoxes)
{
    mayasim::Host maya; // Y-up
    ASSERT_TRUE(MAnimControl::setMinMaxTime(MTime(1), MTime(1)));
    Node* group = Place(maya, NodeKind::kTransform, "group1", {0, 5, 0});
    Node* surface = Place(maya, NodeKind::kNurbsSurface, "surface1", {10, 0, 0}, group);
    ShapeOf(surface)->points = {{0, 0, 0}, {2, 1, 0}, {1, 2, 2}};
    Place(maya, NodeKind::kCamera, "camera1", {0, 1, 0}, group);
    // Listed before the fetch and compared at the end, so that a node left over and a node lost
    // would both show.
    const std::string before = Names(maya);

    comm::CSceneObjectNode node;
    ASSERT_TRUE(maya::OnGetObject({"group1"}, node, 1, 1));
    EXPECT_EQ(node.desc.Type(), 10);
    // The group is the object asked for, so its (0, 5, 0) is turned into the link's (0, 0, 5). Its
    // children below are not turned.
    EXPECT_EQ(KeysOf(node.desc, "WCSMatrix"), (Keys{{1, {0, 0, 5}}}));
    ASSERT_EQ(node.children.size(), 2u);
    // Below the top, matrices are relative to the parent, in Maya's axes.
    const comm::SceneObjectDesc& box = node.children[0].desc;
    EXPECT_EQ(box.Type(), 7);
    EXPECT_EQ(box.Name(), "surface1");
    EXPECT_EQ(KeysOf(box, "WCSMatrix"), (Keys{{1, {10, 0, 0}}}));
    const auto& corners = *Static(box, "VertexArray").AsP3ArrayPtr();
    ASSERT_EQ(corners.size(), 8u);
    // The three points span (0, 0, 0) to (2, 2, 2), although none of them is that far corner
    // itself. Corner 6 is the box's maximum on all three axes.
    EXPECT_EQ((Vec3{corners[6][0], corners[6][1], corners[6][2]}), (Vec3{2, 2, 2}));
    // Six sides of two triangles each.
    EXPECT_EQ(Static(box, "FaceArray").AsI3ArrayPtr()->size(), 12u);
    EXPECT_EQ(node.children[1].desc.Type(), 3);
    EXPECT_EQ(KeysOf(node.children[1].desc, "WCSMatrix"), (Keys{{1, {0, 1, 0}}}));
    // At the top the box stands in the world, in the link's axes.
    comm::CSceneObjectNode alone;
    // In the world the surface is at (10, 5, 0), the group's offset added to its own, and that is
    // (10, 0, 5) in the link's axes.
    ASSERT_TRUE(maya::OnGetObject({"group1", "surface1"}, alone, 1, 1));
    EXPECT_EQ(KeysOf(alone.desc, "WCSMatrix"), (Keys{{1, {10, 0, 5}}}));
    // The copies and the mesh the box was read from are gone again.
    EXPECT_EQ(Names(maya), before);
}

TEST(MayaExchange, WhatCannotBeCopiedSaysSoAndAFailingChildEndsTheWalk)
{
    mayasim::Host maya;
    ASSERT_TRUE(MAnimControl::setMinMaxTime(MTime(1), MTime(2)));
    Node* group = Place(maya, NodeKind::kTransform, "group1", {0, 0, 0});
    Node* good = Place(maya, NodeKind::kMesh, "good", {0, 0, 0}, group);
    ShapeOf(good)->points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ShapeOf(good)->polygons = {{0, 1, 2}};
    Node* bad = Place(maya, NodeKind::kMesh, "bad", {0, 0, 0}, group);
    ShapeOf(bad)->points = ShapeOf(good)->points;
    // The second face has two vertices, which is too few for a polygon, so this mesh cannot be
    // read although its first face is sound.
    ShapeOf(bad)->polygons = {{0, 1, 2}, {0, 1}};
    Place(maya, NodeKind::kMesh, "after", {0, 0, 0}, group);
    Place(maya, NodeKind::kLocator, "locator1", {0, 0, 0});
    // `said` tells two refusals apart: an object that is found but cannot be copied is reported in
    // the script editor, while an unknown name or an empty list fails silently. A locator is
    // refused and does not become a box as the surface above did.
    const struct
    {
        comm::CNameList names;
        bool said;
    } refused[] = {
        {{"group1", "bad"}, true}, {{"locator1"}, true}, {{"nothing"}, false}, {{}, false}};
    for (const auto& c : refused)
    {
        // The empty list is one of the cases, and back() may not be called on it.
        SCOPED_TRACE(c.names.names.empty() ? "" : c.names.names.back());
        // The host is shared by the cases, so the message of one must be cleared before the next
        // is judged.
        maya.clearLogs();
        comm::CSceneObjectNode node;
        EXPECT_FALSE(maya::OnGetObject(c.names, node, 1, 2));
        EXPECT_EQ(maya.scriptEditor(),
                  c.said ? std::vector<std::string>{"// Info: This object can not be copied!"}
                         : std::vector<std::string>{});
        EXPECT_EQ(node.desc.Block().Size(), 0u);
    }
    comm::CSceneObjectNode node;
    // Asked for on its own the bad mesh fails, but as a child it does not fail the group: the call
    // succeeds and keeps the child read before it.
    ASSERT_TRUE(maya::OnGetObject({"group1"}, node, 1, 2));
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children[0].desc.Name(), "good");
}
} // namespace
