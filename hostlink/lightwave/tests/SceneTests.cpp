// Meshes, the object list and object descriptions of LightWave's scene,
// read on this thread from the stand-in Layout's services by this
// program's own copy of the module's code.
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "hostlink/lightwave/MeshSnapshot.h"
#include "hostlink/lightwave/SceneReaders.h"

#include <cmath>
#include <memory>

namespace
{
using namespace lwtest;
using lwlink::MeshArrays;

MeshArrays Arrays(lwsim::Layout& layout, const lwsim::Item& object, std::size_t* faces = nullptr)
{
    std::unique_ptr<lwlink::ObjectSnapshot, void (*)(lwlink::ObjectSnapshot*)> snapshot(
        lwlink::TakeObjectSnapshot(object.id, lwsim::Layout::Global, lwlink::kBasePositions),
        lwlink::FreeObjectSnapshot);
    MeshArrays arrays;
    EXPECT_TRUE(snapshot && lwlink::BuildMeshArrays(*snapshot, arrays));
    if (faces && snapshot)
        *faces = snapshot->polygons.size();
    EXPECT_EQ(layout.meshesOut, 0);
    return arrays;
}

std::vector<double> Flat(const comm::uniPoint3D& p)
{
    return {p[0], p[1], p[2]};
}

TEST(LightWaveMeshes, PointsInIdentifierOrderAndFacesAsLinkTriangles)
{
    lwsim::Layout layout;
    lwsim::Item& object = layout.Add(kLWObject, "Mixed");
    // Scanned out of order; a quad, a triangle, a degenerate triangle and a curve.
    object.points = {
        {30, {1, 0, 1}}, {10, {0, 0, 0}}, {40, {0, 0, 1}}, {20, {1, 0, 0}}, {50, {2, 0, 0}}};
    object.polygons = {{1, kLWFacePolygon, {10, 20, 30, 40}},
                       {2, kLWFacePolygon, {10, 40, 30}},
                       {3, kLWFacePolygon, {10, 20, 50}},
                       {4, kLWCurvePolygon, {10, 20, 30}}};
    std::size_t faces = 0;
    const MeshArrays arrays = Arrays(layout, object, &faces);
    EXPECT_EQ(faces, 3u);
    ASSERT_EQ(arrays.vertices.size(), 5u);
    const std::vector<std::vector<double>> vertices{
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}; // (x, z, y) by identifier
    for (std::size_t i = 0; i < vertices.size(); ++i)
        EXPECT_EQ(Flat(arrays.vertices[i]), vertices[i]) << i;
    ASSERT_EQ(arrays.triangles.size(), 4u);
    ASSERT_EQ(arrays.normals.size(), 4u);
    // The quad's normal in Layout is (0, -1, 0): (0, 0, -1) in link axes.
    for (std::size_t t = 0; t < 2; ++t)
        EXPECT_EQ(Flat(arrays.normals[t]), (std::vector<double>{0, 0, -1})) << t;
    std::set<int> quadCorners;
    for (std::size_t t = 0; t < 2; ++t)
        for (int c = 0; c < 3; ++c)
            quadCorners.insert(arrays.triangles[t][c]);
    EXPECT_EQ(quadCorners, (std::set<int>{0, 1, 2, 3}));
    // The triangle (10, 40, 30) is written (a, c, b) without the tessellator.
    EXPECT_EQ(arrays.triangles[2][0], 0);
    EXPECT_EQ(arrays.triangles[2][1], 2);
    EXPECT_EQ(arrays.triangles[2][2], 3);
    EXPECT_EQ(Flat(arrays.normals[2]), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(Flat(arrays.normals[3]), (std::vector<double>{0, 0, 0})); // degenerate
}

TEST(LightWaveMeshes, AConcaveHexagonGivesFourTrianglesCoveringIt)
{
    lwsim::Layout layout;
    lwsim::Item& object = layout.Add(kLWObject, "Ell");
    // An L in Layout's ground plane (x, z), wound counter-clockwise seen from above.
    const std::vector<std::array<float, 2>> corners{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
    std::vector<LWPointID> ids;
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        object.points.push_back({LWPointID(i + 1), {corners[i][0], 0, corners[i][1]}});
        ids.push_back(LWPointID(i + 1));
    }
    object.polygons = {{1, kLWFacePolygon, ids}};
    double area = 0; // the shoelace formula
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % corners.size()];
        area += 0.5 * (a[0] * b[1] - b[0] * a[1]);
    }
    const MeshArrays arrays = Arrays(layout, object);
    ASSERT_EQ(arrays.triangles.size(), 4u);
    double covered = 0;
    for (const auto& t : arrays.triangles)
    {
        const auto& a = arrays.vertices[std::size_t(t[0])];
        const auto& b = arrays.vertices[std::size_t(t[1])];
        const auto& c = arrays.vertices[std::size_t(t[2])];
        covered += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    }
    EXPECT_NEAR(covered, std::fabs(area), 1e-9);
    EXPECT_EQ(std::fabs(area), 3.0);
}

/// The list of Layout's scene as Get Object List gives it.
comm::CSceneObjectNode List()
{
    comm::CSceneObjectNode root;
    EXPECT_TRUE(lwlink::BuildObjectList(lwsim::Layout::Global, comm::kAllKnownObjects, root));
    return root;
}

TEST(LightWaveScene, TheListKnowsOnlyWhatTheTypeTablesKnow)
{
    lwsim::Layout layout;
    lwlink::Client().FillTypeTables();
    EXPECT_TRUE(List().children.empty());
    layout.Add(kLWObject, "Empty");
    lwsim::Item& curve = layout.Add(kLWObject, "Curve");
    curve.points = {{1, {0, 0, 0}}, {2, {1, 0, 0}}};
    curve.polygons = {{1, kLWCurvePolygon, {1, 2}}};
    const comm::CSceneObjectNode root = List();
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].desc.Type(), comm::kMesh); // no polygons at all
    EXPECT_EQ(root.children[1].desc.Type(), comm::kNullObject);
    lwlink::Client().kindToType.clear(); // as before the start-up branch
    EXPECT_TRUE(List().children.empty());
    lwlink::Client().FillTypeTables();
}

/// A description of the item over the frames.
comm::SceneObjectDesc Describe(lwsim::Layout& layout, const std::string& name, int first, int last)
{
    const lwsim::Item* item = layout.Find(name);
    comm::SceneObjectDesc desc;
    EXPECT_TRUE(lwlink::DescribeItem(lwsim::Layout::Global, item->id, item->type, desc, false,
                                     first, last));
    return desc;
}

std::map<std::int32_t, comm::MultiValue> Keys(const comm::SceneObjectDesc& desc, const char* name)
{
    const comm::KeyFrames& keys = desc.Block().Param(name).Values();
    return {keys.begin(), keys.end()};
}

std::vector<double> Vector(const comm::MultiValue& v)
{
    return Flat(*v.AsVector3DPtr());
}

std::vector<double> Row(const comm::MultiValue& v, int row)
{
    const comm::uniMatrix3D& m = *v.AsMatrix3DPtr();
    return {m[row][0], m[row][1], m[row][2]};
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want,
                const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << what << " [" << i << "]";
}

TEST(LightWaveDescriptions, KeysOnlyWhereValuesChange)
{
    lwsim::Layout layout;
    lwsim::Item& lamp = layout.Add(kLWLight, "Lamp");
    lamp.color = {0.5, 0.5, 0.5};
    lamp.motion.positionRate = {30, 0, 0}; // one unit a frame at 30 frames a second
    const comm::SceneObjectDesc later = Describe(layout, "Lamp", 1, 3);
    EXPECT_EQ(later.Type(), comm::kOmniLight);
    const auto colour = Keys(later, "RGBColor");
    ASSERT_EQ(colour.size(), 2u); // the default at 0 and the colour at 1
    EXPECT_EQ(Vector(colour.at(1)), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(Keys(later, "Intensity").size(), 1u);
    EXPECT_EQ(Keys(later, "WCSMatrix").size(), 4u);
    const comm::SceneObjectDesc fromZero = Describe(layout, "Lamp", 0, 2);
    ASSERT_EQ(Keys(fromZero, "RGBColor").size(), 1u);
    EXPECT_EQ(Vector(Keys(fromZero, "RGBColor").at(0)), (std::vector<double>{0.5, 0.5, 0.5}));
    layout.interfaceInfo.previewStep = 0; // a step below 1 still ends
    EXPECT_EQ(Keys(Describe(layout, "Lamp", 1, 3), "WCSMatrix").size(), 4u);
}

TEST(LightWaveDescriptions, CamerasAndLightsAimAheadOrAtTheirTargets)
{
    lwsim::Layout layout;
    lwsim::Item& free = layout.Add(kLWCamera, "Free");
    free.motion.position = {1, 2, 3};
    free.focalDistance = 10;
    free.pixelAspect = 1.2;
    const LWItemID mark = layout.Add(kLWObject, "Mark").id;
    layout.Find(mark)->motion.position = {10, 0, 0};
    layout.Add(kLWCamera, "Aimed").target = mark;
    lwsim::Item& spot = layout.Add(kLWLight, "Spot");
    spot.lightType = kLWSpotLight;
    spot.coneRadius = 0.5;
    spot.coneEdge = 0.125;
    spot.shadowType = 1;
    spot.flags = kLWLightNoDiffuse;
    spot.target = mark;

    const comm::SceneObjectDesc camera = Describe(layout, "Free", 1, 1);
    EXPECT_EQ(camera.Type(), comm::kCamera);
    ExpectNear(Vector(Keys(camera, "Target").at(1)), {1, 13, 2}, "ahead"); // (x, z, y)
    EXPECT_DOUBLE_EQ(Keys(camera, "AspectRatio").at(1).AsDouble(), 640.0 / 480.0 * 1.2);
    ExpectNear(Row(Keys(camera, "WCSMatrix").at(1), 2), {0, -1, 0}, "looks along -z");

    for (const char* aimed : {"Aimed", "Spot"})
    {
        const comm::SceneObjectDesc desc = Describe(layout, aimed, 1, 1);
        ExpectNear(Vector(Keys(desc, "Target").at(1)), {10, 0, 0}, aimed);
        const comm::MultiValue m = Keys(desc, "WCSMatrix").at(1);
        ExpectNear(Row(m, 2), {-1, 0, 0}, std::string(aimed) + " looks at its target");
        ExpectNear(Row(m, 1), {0, 0, 1}, std::string(aimed) + " stands upright");
        EXPECT_NEAR(Row(m, 0)[2], 0, 1e-6) << aimed << " has no roll";
    }
    const comm::SceneObjectDesc light = Describe(layout, "Spot", 1, 1);
    EXPECT_EQ(light.Type(), comm::kSpotlight);
    EXPECT_DOUBLE_EQ(Keys(light, "Hotspot").at(1).AsDouble(), 0.75);
    EXPECT_DOUBLE_EQ(Keys(light, "Falloff").at(1).AsDouble(), 1.0);
    EXPECT_TRUE(light.Block().Param("CastShadows").ValueForFrame(0).AsBool());
    EXPECT_FALSE(light.Block().Param("AffectDiffuse").ValueForFrame(0).AsBool());
    EXPECT_TRUE(light.Block().Param("AffectSpecular").ValueForFrame(0).AsBool());
}

TEST(LightWaveDescriptions, TheRequestedRangeOrThePreview)
{
    lwsim::Layout layout;
    layout.interfaceInfo.previewStart = 3;
    layout.interfaceInfo.previewEnd = 5;
    const LWItemID parent = layout.Add(kLWCamera, "Rig").id;
    layout.Add(kLWLight, "Child", parent);
    comm::CSceneObjectNode node;
    node.firstFrame = -1;
    node.lastFrame = 9;
    EXPECT_TRUE(lwlink::DescribeItemTree(lwsim::Layout::Global, parent, node, true, false));
    EXPECT_EQ(node.firstFrame, 3);
    EXPECT_EQ(node.lastFrame, 5);
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children[0].firstFrame, 3);
    // The default at 0 and the first frame: the light does not move.
    EXPECT_EQ(Keys(node.children[0].desc, "WCSMatrix").size(), 2u);
}
} // namespace
