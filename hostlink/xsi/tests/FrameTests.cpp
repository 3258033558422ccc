// What every handler of the XSI link shares, against the stand-in XSI: the
// conversions, names and name paths, matrices over the play range,
// bounding boxes, the installation folder, the shared memory block and the
// object list.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/client/LinkValues.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/xsi/SharedMemoryBlock.h"
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"
#include "hostsdk/xsi/src/XsiHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using XSI::MATH::CMatrix4;
using XSI::MATH::CTransformation;
using XSI::MATH::CVector3;

// Tolerance for results that pass through sine and cosine. Conversions that merely move or negate
// elements are compared exactly instead.
constexpr double kNear = 1e-12;

using xsitest::ObjectOf;
using xsitest::SetChannel;

// The matrix acts on row vectors: row 0 is where the x axis goes, row 1 where the y axis goes, and
// row 3 holds the translation. At 90 degrees row 0 becomes (0, 1, 0), so x turns into y.
// Exchanging the two sine signs would describe the opposite turn.
comm::uniMatrix3D LinkRotationAboutZ(double angle)
{
    comm::uniMatrix3D m;
    m.SetIdentity();
    m[0][0] = std::cos(angle);
    m[0][1] = std::sin(angle);
    m[1][0] = -std::sin(angle);
    m[1][1] = std::cos(angle);
    return m;
}

// Compares the 16 elements within kNear and prints the row and column of a mismatch. EXPECT lets
// the loop go on, so one wrong element does not hide the others.
void ExpectNear(const comm::uniMatrix3D& a, const comm::uniMatrix3D& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], kNear) << i << "," << j;
}

TEST(XsiLinkConversions, AxesAnglesValuesAndTextChangeAndComeBack)
{
    comm::uniVector3D link;
    // In the link's axes an XSI vector (x, y, z) reads (x, -z, y), so (1, 2, 3) becomes (1, -3,
    // 2). The way back is (x, z, -y).
    ToLinkVector(CVector3(1, 2, 3), link);
    EXPECT_EQ(link, comm::uniVector3D(1, -3, 2));
    CVector3 host;
    ToHostVector(link, host);
    EXPECT_EQ(host, CVector3(1, 2, 3));

    // A translation, and rotations about XSI's Y (the link's Z).
    CTransformation moved;
    moved.SetTranslationFromValues(1, 2, 3);
    comm::uniMatrix3D expected;
    expected.SetIdentity();
    expected.SetTranslation(1, -3, 2);
    comm::uniMatrix3D converted;
    ToLinkMatrix(moved.GetMatrix4(), converted);
    ExpectNear(converted, expected);
    CMatrix4 back;
    ToHostMatrix(converted, back);
    // Exact equality holds because the change of axes moves and negates elements without rounding
    // them.
    EXPECT_EQ(back, moved.GetMatrix4());
    for (double angle : {0.3, -1.2, 2.5})
    {
        CTransformation turned;
        // XSI's Y axis becomes the link's Z axis, and the change of axes is a rotation, not a
        // mirror, so the angle keeps its sign. The three angles cover both signs and a turn past
        // 90 degrees.
        turned.SetRotationFromAxisAngle(CVector3(0, 1, 0), angle);
        ToLinkMatrix(turned.GetMatrix4(), converted);
        ExpectNear(converted, LinkRotationAboutZ(angle));
        ToHostMatrix(converted, back);
        for (short i = 0; i < 4; ++i)
            for (short j = 0; j < 4; ++j)
                EXPECT_NEAR(back.GetValue(i, j), turned.GetMatrix4().GetValue(i, j), kNear);
    }

    comm::MultiValue value = comm::MultiValue::OfInt(5);
    EXPECT_TRUE(value.ConvertTo(comm::MultiValue::Double));
    EXPECT_EQ(value, comm::MultiValue::OfNumber(comm::MultiValue::Double, 5.0));
    // A refused conversion must leave type and content alone, so the value is still the Double 5.0
    // of the step before.
    EXPECT_FALSE(value.ConvertTo(comm::MultiValue::Vector3D));
    EXPECT_EQ(value, comm::MultiValue::OfNumber(comm::MultiValue::Double, 5.0));
    // On its way to a Dimension the integer is read as 32 unsigned bits: -1 becomes 2 to the 32nd
    // minus 1, which is 4294967295.
    value.SetInteger9(-1);
    EXPECT_TRUE(value.ConvertTo(comm::MultiValue::Dimension));
    EXPECT_EQ(value.AsDimension(), 4294967295.0);
    value.SetFlag(true);
    EXPECT_EQ(value.Type(), comm::MultiValue::Bool);
    // The value handed to MakeParameter is stored as a key at frame 0, which is where at(0) looks.
    // A missing key would throw there.
    const comm::SceneObjectParam parameter = MakeParameter(value, true);
    EXPECT_TRUE(parameter.IsAnimated());
    EXPECT_EQ(parameter.Values().at(0), value);

    EXPECT_DOUBLE_EQ(DegreesToRadians(180), M_PI);
    EXPECT_DOUBLE_EQ(RadiansToDegrees(M_PI), 180);
    EXPECT_TRUE(ToHostString("").IsEmpty());
    EXPECT_EQ(FromHostString(XSI::CString()), "");
    EXPECT_EQ(FromHostString(ToHostString("Box[2] B")), "Box[2] B");
}

TEST(XsiLinkSceneFrame, NamesGoToXsiAndBack)
{
    // In a name with brackets, the brackets and the blank after them become dashes: "A[1] B" gives
    // "A-1--B". Decoding goes by order: the first dash opens, the second closes and the next one
    // becomes the blank.
    const std::pair<const char*, const char*> both[] = {
        {"Ground", "Ground"}, {"Box[2]", "Box-2-"}, {"A[1] B", "A-1--B"}};
    for (const auto& [link, xsi] : both)
    {
        std::string name = link;
        EncodeXsiName(name);
        EXPECT_EQ(name, xsi);
        DecodeXsiName(name);
        EXPECT_EQ(name, link);
    }
    // Without brackets a blank stays as it is, so encoding is not a plain replacement of
    // characters.
    std::string blank = "My object";
    EncodeXsiName(blank);
    EXPECT_EQ(blank, "My object");
    // Decoding cannot tell a user's own dash from an encoded bracket, so a name that was not
    // encoded before changes here.
    std::string dashes = "no-dash-left";
    DecodeXsiName(dashes);
    EXPECT_EQ(dashes, "no[dash]left");
}

TEST(XsiLinkSceneFrame, APathFindsTheLastChildOfItsNameAtEachStep)
{
    xsisim::Host host;
    xsisim::Item* group = host.Add(L"null", L"Group");
    host.Add(L"polymsh", L"Box-2-", group);
    // Two children of the group share one name, so the result shows which of them is taken. The
    // third box, at the top level, would turn up if the search ignored the parent.
    xsisim::Item* later = host.Add(L"polymsh", L"Box-2-", group);
    host.Add(L"polymsh", L"Box-2-"); // not below the group
    XSI::X3DObject found;
    EXPECT_TRUE(XsiLink::FindObjectByPath(ObjectOf(&host.Root()), {"Group", "Box[2]"}, found));
    EXPECT_EQ(found.GetRef().Item(), later);
    // The result starts out as the group so that a failed search can be seen to leave it alone. A
    // step must match the whole name: "Box" does not find "Box[2]".
    XSI::X3DObject untouched = ObjectOf(group);
    EXPECT_FALSE(XsiLink::FindObjectByPath(ObjectOf(&host.Root()), {"Group", "Box"}, untouched));
    EXPECT_EQ(untouched.GetRef().Item(), group);
    // A path without steps succeeds and gives the start object itself.
    EXPECT_TRUE(XsiLink::FindObjectByPath(ObjectOf(group), {}, found));
    EXPECT_EQ(found.GetRef().Item(), group);
}

TEST(XsiLinkSceneFrame, CameraKeysCoverThePlayRangeWithoutRepeats)
{
    xsisim::Host host;
    host.SetPlayControl(1, 3);
    xsisim::Item* camera = host.Add(L"camera", L"Camera");
    XSI::Parameter posx(XSI::CRef(camera, camera->Channel(L"posx")));
    XSI::FCurve curve;
    posx.AddFCurve(XSI::siStandardFCurve, curve);
    curve.SetKeys({1.0, 2.0, 3.0}, {0.0, 0.0, 5.0}); // frames 1 and 2 agree
    comm::SceneObjectParam keys(true);
    const int global = 1;
    XsiLink::SampleCameraMatrix(ObjectOf(camera), &global, keys);
    // Frame 2 has the same matrix as frame 1 and gets no key, so the keys are 1 and 3 instead of
    // 1, 2 and 3.
    ASSERT_EQ(keys.Values().size(), 2u);
    EXPECT_EQ(keys.Values().begin()->first, 1);
    EXPECT_EQ(keys.Values().rbegin()->first, 3);
    // XSI's camera turned by 90 degrees about X, translated by x = 5.
    const comm::uniMatrix3D& last = *keys.Values().rbegin()->second.AsMatrix3DPtr();
    // The quarter turn sends y to z and z to -y. The x axis is the same in both systems, so posx 5
    // arrives unchanged in the translation row.
    EXPECT_NEAR(last[1][2], 1, kNear);
    EXPECT_NEAR(last[2][1], -1, kNear);
    EXPECT_NEAR(last[3][0], 5, kNear);

    // Without a play control there is no range to walk. One sample is stored under key -1, so a
    // reader of these keys must expect a negative one.
    host.RemovePlayControl();
    comm::SceneObjectParam one(true);
    XsiLink::SampleCameraMatrix(ObjectOf(camera), &global, one);
    ASSERT_EQ(one.Values().size(), 1u);
    EXPECT_EQ(one.Values().begin()->first, -1);
}

TEST(XsiLinkSceneFrame, BoundingBoxesGoOutFromNurbsAndComeBackAsTheUnitCube)
{
    xsisim::Host host;
    host.SetPlayControl(1, 1);
    xsisim::Item* surface = host.Add(L"surfmsh", L"hill");
    // The points of both surfaces count together. They span x from 1 to 3, y from 0 to 2 and z
    // from -1 to 1, so the sides are 2 and the lowest corner is (1, 0, -1).
    surface->surfaces = {{{1, 0, -1, 1}, {3, 2, 1, 1}}, {{2, 1, 0, 1}}};
    comm::CSceneObjectNode node;
    node.desc.SetType(comm::kBoundingBox);
    node.desc.SetName("hill");
    node.desc.SetParam("WCSMatrix", comm::SceneObjectParam(true));
    const int local = 0;
    EXPECT_TRUE(XsiLink::DefineBoundingBoxFromNurbs(node, &local, ObjectOf(surface)));
    // This refers to a value inside the node's own parameter. The next successful call on the same
    // node writes there too, so the checks come before it.
    const comm::uniMatrix3D& box =
        *node.desc.Block().Param("WCSMatrix").Values().at(1).AsMatrix3DPtr();
    // Scaling (2, 2, 2) and translation (1, 0, -1) in XSI's axes.
    comm::uniMatrix3D expected;
    expected.SetIdentity();
    for (int i = 0; i < 3; ++i)
        expected[i][i] = 2;
    // The corner (1, 0, -1) becomes (1, 1, 0) in link axes. The matrix places the cube's lowest
    // corner, not its centre.
    expected.SetTranslation(1, 1, 0);
    ExpectNear(box, expected);
    EXPECT_FALSE(
        XsiLink::DefineBoundingBoxFromNurbs(node, &local, ObjectOf(host.Add(L"polymsh", L"m"))));
    // Without control points: a box of size 0 where the object stands.
    xsisim::Item* empty = host.Add(L"surfmsh", L"bare");
    SetChannel(empty, L"posx", 4);
    EXPECT_TRUE(XsiLink::DefineBoundingBoxFromNurbs(node, &local, ObjectOf(empty)));
    const comm::uniMatrix3D& flat =
        *node.desc.Block().Param("WCSMatrix").Values().at(1).AsMatrix3DPtr();
    // With no points to measure, the starting values of a search for minimum and maximum could end
    // up in the matrix. The finite check would show that.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(std::isfinite(flat[i][j]));
    EXPECT_EQ(flat[3][0], 4);
    EXPECT_EQ(flat[0][0], 0);

    // Back into XSI: the existing mesh keeps its identity, takes the cube,
    // and its channels the box's keys.
    xsisim::Item* mesh = host.Add(L"polymsh", L"hill");
    XSI::X3DObject object = ObjectOf(mesh);
    // An empty parameter replaces the keys of the surfaces above, so the mesh below gets just the
    // one key set at frame 1.
    node.desc.SetParam("WCSMatrix", comm::SceneObjectParam(true));
    node.desc.Block().Param("WCSMatrix").ValueAt(1) = comm::MultiValue::OfMatrix(expected);
    // With 0 the mesh already in the object is reused. The call with 1 further down makes a new
    // mesh and puts it there.
    ASSERT_TRUE(XsiLink::MakeBoundingBoxMesh(ObjectOf(&host.Root()), node, 0, object));
    EXPECT_EQ(object.GetRef().Item(), mesh);
    // The polygon list holds a count followed by that many vertex indexes: 12 triangles of 4
    // numbers make 48.
    ASSERT_EQ(mesh->vertices.size(), 24u);
    EXPECT_EQ(mesh->vertices[23], CVector3(1, 1, 1));
    ASSERT_EQ(mesh->polygons.size(), 48u);
    EXPECT_EQ(std::vector<long>(mesh->polygons.begin(), mesh->polygons.begin() + 4),
              (std::vector<long>{3, 0, 4, 9}));
    XSI::FCurve sclx(XSI::Parameter(XSI::CRef(mesh, mesh->Channel(L"sclx"))).GetSource());
    ASSERT_TRUE(sclx.IsValid());
    EXPECT_EQ(sclx.GetCurveType(), 20);
    EXPECT_NEAR(sclx.GetKeyValue(0), 2, kNear);
    // Back in XSI's axes the translation (1, 1, 0) reads (1, 0, -1), hence -1 on posz.
    EXPECT_NEAR(XSI::FCurve(XSI::Parameter(XSI::CRef(mesh, mesh->Channel(L"posz"))).GetSource())
                    .GetKeyValue(0),
                -1, kNear);
    // Again: the old curves are removed by command first.
    ASSERT_TRUE(XsiLink::MakeBoundingBoxMesh(ObjectOf(&host.Root()), node, 0, object));
    // Scaling, rotation and translation have three channels each, which makes nine removals. The
    // first call added none, because the mesh had no curves yet.
    EXPECT_EQ(host.Commands().size(), 9u);
    EXPECT_EQ(host.Commands()[0].name, "RemoveAnimation");
    EXPECT_EQ(host.Commands()[0].arguments[0], "hill.kine.global.sclx");
    // Created below a parent; a description without the matrix fails loud.
    XSI::X3DObject made;
    ASSERT_TRUE(XsiLink::MakeBoundingBoxMesh(ObjectOf(&host.Root()), node, 1, made));
    EXPECT_NE(made.GetRef().Item(), mesh);
    EXPECT_EQ(FromHostString(made.GetName()), "hill");
    comm::CSceneObjectNode bare;
    EXPECT_THROW(XsiLink::MakeBoundingBoxMesh(ObjectOf(&host.Root()), bare, 1, made),
                 comm::ESceneException);
}

TEST(XsiLinkSceneFrame, TheInstallationFolderAndValuesComeFromXsi)
{
    xsisim::Host host;
    host.SetInstallationFolder("/opt/xsi 4.2");
    EXPECT_EQ(FromHostString(HostInstallFolder()), "/opt/xsi 4.2");
    xsisim::Item* camera = host.Add(L"camera", L"Camera");
    camera->Parameter(L"fov", true)->value = XSI::CValue(53.5);
    SetChannel(camera, L"posy", 2);
    EXPECT_EQ(GetHostValue("Camera.fov").AsDouble(), 53.5);
    EXPECT_EQ(GetHostValue("Camera.kine.local.posy").AsDouble(), 2);
    EXPECT_TRUE(GetHostValue("Camera.nothing").IsEmpty());
    // Three reads make three commands, one for each path, the unknown one included. Asking for the
    // installation folder runs no command.
    ASSERT_EQ(host.Commands().size(), 3u);
    EXPECT_EQ(host.Commands()[2].name, "GetValue");
    EXPECT_EQ(host.Commands()[2].arguments, std::vector<std::string>{"Camera.nothing"});
}

TEST(XsiLinkSharedMemory, ABlockIsMadeForOneRequestAndClosesOnce)
{
    // The depth render uses the same mapping name, so a block left open here would make a later
    // depth render fail.
    const char* name = "CommZBufferMemoryMappedFileName";
    SharedMemoryBlock block;
    ASSERT_TRUE(block.Create(name, 4096));
    ASSERT_NE(block.View(), nullptr);
    // Writing to the whole block shows that Size() bytes are really mapped and writable.
    std::memset(block.View(), 0x5A, block.Size());
    // Another request while this one holds the block is refused.
    SharedMemoryBlock second;
    EXPECT_FALSE(second.Create(name, 65536));
    EXPECT_EQ(second.View(), nullptr);
    EXPECT_EQ(second.Size(), 0u);
    block.Close();
    EXPECT_EQ(block.View(), nullptr);
    // A second Close must do nothing, since the view is already gone.
    block.Close();
    EXPECT_EQ(block.View(), nullptr);
    // The name is free again, at another size.
    ASSERT_TRUE(second.Create(name, 65536));
    EXPECT_EQ(second.Size(), 65536u);
    // The size is also asked of the system, so a view of the old 4096 bytes under the same name
    // would be noticed.
    MEMORY_BASIC_INFORMATION view{};
    ASSERT_NE(VirtualQuery(second.View(), &view, sizeof view), 0u);
    EXPECT_GE(view.RegionSize, 65536u);
    // A block that cannot be made answers false and holds nothing.
    SharedMemoryBlock none;
    EXPECT_FALSE(none.Create(name, 0));
    none.Close();
}

TEST(XsiLinkObjectList, KindsNamesAndSubtreesAsTheApplicationSeesThem)
{
    xsisim::Host host;
    xsisim::Item* rig = host.Add(L"CameraRoot", L"Camera_Root");
    host.Add(L"camera", L"Camera", rig);
    host.Add(L"CameraInterest", L"Camera_Interest", rig);
    // Light types of XSI with the link's kinds. Types 1 and 3 both become 6. Type 7 has no kind,
    // and its 0 means that the light is missing from the expected list.
    const std::pair<long, int> lights[] = {{0, 4}, {1, 6}, {2, 5}, {3, 6}, {7, 0}};
    for (const auto& [type, kind] : lights)
        host.Add(L"light", L"light" + std::to_wstring(type))->oglLightType = type;
    // An object of a kind the list does not carry is dropped with its subtree: neither the curve
    // nor the mesh "lost" below it is listed.
    xsisim::Item* odd = host.Add(L"crvlist", L"curve");
    host.Add(L"polymsh", L"lost", odd);
    host.Add(L"#model", L"-A1--Tree");
    host.Add(L"surfmsh", L"Tree-2-");

    comm::CSceneObjectNode root;
    for (const XSI::CRef& child : ObjectOf(&host.Root()).GetChildren())
        AddListNode(root, child);
    std::vector<std::pair<int, std::string>> listed;
    for (const comm::CSceneObjectNode& node : root.children)
        listed.emplace_back(node.desc.Type(), node.desc.Name());
    const std::vector<std::pair<int, std::string>> expected = {
        {10, "Camera_Root"}, {4, "light0"},     {6, "light1"}, {5, "light2"},
        {6, "light3"},       {10, "[A1] Tree"}, {8, "Tree[2]"}};
    EXPECT_EQ(listed, expected);
    ASSERT_EQ(root.children[0].children.size(), 2u);
    EXPECT_EQ(root.children[0].children[0].desc.Type(), 3);
    EXPECT_EQ(root.children[0].children[1].desc.Type(), 10);
    EXPECT_EQ(root.children[0].children[0].desc.Block().Size(), 0u);
    EXPECT_EQ(root.children[0].firstFrame, 1);
    EXPECT_EQ(root.children[0].lastFrame, 100);
}

TEST(XsiLinkObjectList, SearchesGoInPreOrderAndMeshesComeBeforeTheirChildren)
{
    xsisim::Host host;
    xsisim::Item* first = host.Add(L"null", L"a");
    // This twin lies two levels down but comes first in pre-order, because its branch was added
    // before the twin at the top level. A search level by level would find the other one.
    xsisim::Item* deep = host.Add(L"polymsh", L"twin", host.Add(L"null", L"b", first));
    host.Add(L"polymsh", L"twin");
    XSI::X3DObject found;
    EXPECT_TRUE(FindObjectByName(ObjectOf(&host.Root()), "twin", found));
    EXPECT_EQ(found.GetRef().Item(), deep);
    EXPECT_FALSE(FindObjectByName(ObjectOf(&host.Root()), "twin ", found));
    EXPECT_FALSE(FindObjectByName(ObjectOf(deep), "twin", found)); // never itself

    xsisim::Item* below = host.Add(L"polymsh", L"leaf", deep);
    xsisim::Item* surface = host.Add(L"surfmsh", L"skin", deep);
    XSI::CRefArray meshes, surfaces;
    // The start object is collected too, ahead of its child. NURBS surfaces go to an array of
    // their own.
    CollectMeshes(XSI::CRef(deep), meshes, surfaces);
    EXPECT_EQ(meshes, (XSI::CRefArray{XSI::CRef(deep), XSI::CRef(below)}));
    EXPECT_EQ(surfaces, XSI::CRefArray{XSI::CRef(surface)});
}
} // namespace
