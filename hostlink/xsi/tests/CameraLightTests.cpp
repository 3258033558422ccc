// Cameras and lights between XSI and the link, against the stand-in XSI:
// the readers over the play range, the writers, the render camera, and
// every kind read, written into a fresh scene and read again.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/xsi/XsiLink.h"

#include <cfloat>
#include <functional>

namespace xsi_camera_light_tests
{
using XSI::MATH::CMatrix4;
using XSI::MATH::CVector3;
using xsitest::CurveValues;
using xsitest::ObjectOf;

constexpr double kNear = 1e-9;
/// pi / 6 in single precision.
constexpr double kThirtyDegreesAsFloat = 0.5235987901687622;

// Every camera made here sits directly under the scene root; its interest is reached through the
// item's interest member.
xsisim::Item* NewCamera(xsisim::Host& host, const std::wstring& name,
                        const std::wstring& preset = L"camera")
{
    return host.AddCamera(host.Root(), preset, name);
}

// Only the spot preset passes true to AddLight, and only spot lights have their interest used by
// these tests.
xsisim::Item* NewLight(xsisim::Host& host, const std::wstring& preset, const std::wstring& name)
{
    return host.AddLight(host.Root(), preset, preset == L"LightSpot", name);
}

// Looks in the light's first shader, where intensity, spread and attenuation live, unlike the
// cone, which is a parameter of the light itself. The at call throws if the light has no shader.
xsisim::ParameterData* Shading(xsisim::Item* light, const std::wstring& name)
{
    return light->shaders.at(0)->Parameter(name);
}

// Picks the reader by the item's type; anything but a camera goes to ReadLight. A failed read is
// reported by EXPECT_TRUE but does not stop the test, so the node is returned even then.
comm::CSceneObjectNode Read(xsisim::Item* item, int space = 1)
{
    comm::CSceneObjectNode node;
    // The name is filled in here, as the test calls the camera and light readers directly.
    node.desc.SetName(FromHostString(XSI::SIObject(XSI::CRef(item)).GetName()));
    const XSI::X3DObject object = ObjectOf(item);
    if (item->type == L"camera")
        EXPECT_TRUE(XsiLink::ReadCamera(node, space, object));
    else
        EXPECT_TRUE(XsiLink::ReadLight(node, space, object));
    return node;
}

// The result refers into the node and is valid only as long as the node is. Passing a temporary
// from Read works within one full expression, but the reference must not be stored beyond it.
const comm::SceneObjectParam& Param(const comm::CSceneObjectNode& node, const char* name)
{
    return node.desc.Block().Param(name);
}

// Gives the frames in the order the parameter stores them, ascending, so tests can compare them
// with a sorted list.
std::vector<std::int32_t> Keys(const comm::SceneObjectParam& parameter)
{
    std::vector<std::int32_t> keys;
    for (const auto& [frame, value] : parameter.Values())
        keys.push_back(frame);
    return keys;
}

TEST(XsiLinkCameras, TheReaderSamplesTheCameraAndItsInterest)
{
    xsisim::Host host;
    xsisim::Item* camera = NewCamera(host, L"cam");
    camera->Parameter(L"aspect")->value = XSI::CValue(1.5);
    camera->Parameter(L"fov")->value = XSI::CValue(40.0);
    // XSI's (0, 0, -5) is the link's (0, 5, 0): the link's Y is XSI's Z negated, and its Z is
    // XSI's Y.
    xsitest::SetChannel(camera->interest, L"posz", -5);
    // A static camera from frame 1: one key each, unless it equals the
    // default set's value at key 0.
    comm::CSceneObjectNode node = Read(camera);
    // Key 0 comes from the default set and key 1 from the camera at the first frame of the play
    // range.
    for (const char* name : {"AspectRatio", "FOV", "Target", "WCSMatrix"})
        EXPECT_EQ(Keys(Param(node, name)), (std::vector<std::int32_t>{0, 1})) << name;
    EXPECT_NEAR(Param(node, "FOV").Values().at(1).AsDouble(), DegreesToRadians(40), kNear);
    EXPECT_EQ(*Param(node, "Target").Values().at(1).AsVector3DPtr(), comm::uniVector3D(0, 5, 0));
    EXPECT_EQ(Param(node, "Ortho").Values().at(0).AsBool(), false);
    // This equals the default aspect ratio, so the reader adds no key at frame 1 and key 0 stands
    // alone.
    camera->Parameter(L"aspect")->value = XSI::CValue(1.333);
    EXPECT_EQ(Keys(Param(Read(camera), "AspectRatio")), std::vector<std::int32_t>{0});

    // "proj" 0 is orthographic; an animated near plane leaves its last
    // frame's value.
    camera->Parameter(L"proj")->value = XSI::CValue(0L);
    // The curve runs from 0.5 to 2 over the play range. Hither is not sampled into keys: it keeps
    // the single key 0, holding the 2 of frame 100.
    xsitest::Animate(camera->Parameter(L"near"), {{1, 0.5}, {100, 2}});
    node = Read(camera);
    EXPECT_EQ(Param(node, "Ortho").Values().at(0).AsBool(), true);
    EXPECT_EQ(Keys(Param(node, "Hither")), std::vector<std::int32_t>{0});
    EXPECT_DOUBLE_EQ(Param(node, "Hither").Values().at(0).AsDimension(), 2);

    // Without "fov" and an animated "Angle": -1 degree. Without the play
    // control: the one frame -1.
    camera->parameters.erase(camera->parameters.begin()); // "fov"
    host.RemovePlayControl();
    node = Read(camera);
    // The one sample lies at -1, before the default at 0, so the default now comes second.
    EXPECT_EQ(Keys(Param(node, "WCSMatrix")), (std::vector<std::int32_t>{-1, 0}));
    EXPECT_DOUBLE_EQ(Param(node, "FOV").Values().at(-1).AsDouble(), DegreesToRadians(-1));
}

TEST(XsiLinkCameras, TheWriterMakesOrUpdatesTheCameraAndItsInterest)
{
    xsisim::Host host;
    // Three frames keep the expected curves short: every written channel has exactly three values.
    host.SetPlayControl(1, 3);
    // The node is read from a real camera to get a complete parameter block, then changed and
    // renamed, so that what is written is told apart from the model.
    comm::CSceneObjectNode node = Read(NewCamera(host, L"model"));
    comm::SceneObjectParamBlock& block = node.desc.Block();
    block.Param("Ortho").ValueAt(0) = comm::MultiValue::OfBool(true);
    block.Param("Hither").ValueAt(0) = comm::MultiValue::OfNumber(comm::MultiValue::Dimension, 3);
    // Keyed at frame 2 only, so frame 1 still uses the model's target at the origin. From frame 2
    // on, (4, 5, 6) arrives as x 4, y 6, z -5, which gives the three curves checked below.
    block.Param("Target").ValueAt(2) = comm::MultiValue::OfVector(comm::uniVector3D(4, 5, 6));
    node.desc.SetName("shot");
    XSI::Camera made;
    ASSERT_TRUE(XsiLink::WriteCamera(ObjectOf(&host.Root()), node, true, made));
    xsisim::Item* camera = made.GetRef().Item();
    // The orthographic preset, and "proj" said once more.
    EXPECT_EQ(camera->preset, L"orthographic");
    EXPECT_EQ(camera->Parameter(L"proj")->value, XSI::CValue(false));
    // Hither has its value at key 0, before the range, and is in force at all three frames.
    EXPECT_EQ(CurveValues(camera->Parameter(L"near")), std::vector<double>(3, 3.0));
    EXPECT_EQ(CurveValues(camera->Parameter(L"far")), std::vector<double>(3, 32768.0));
    EXPECT_EQ(CurveValues(camera->interest->Channel(L"posx")), (std::vector<double>{0, 4, 4}));
    EXPECT_EQ(CurveValues(camera->interest->Channel(L"posy")), (std::vector<double>{0, 6, 6}));
    EXPECT_EQ(CurveValues(camera->interest->Channel(L"posz")), (std::vector<double>{0, -5, -5}));
    // A newly made camera has no curves, so there is no animation to remove.
    EXPECT_TRUE(host.Commands().empty());

    // An update makes no camera (even where XSI would refuse one) and
    // clears the interest's animation first; the preset is not asked.
    host.RefuseCreating(true);
    block.Param("Ortho").ValueAt(0) = comm::MultiValue::OfBool(false);
    const std::size_t objects = host.Root().children.size();
    // With false as the third argument, made is an input: it names the camera to update, the one
    // created above.
    ASSERT_TRUE(XsiLink::WriteCamera(ObjectOf(&host.Root()), node, false, made));
    EXPECT_EQ(host.Root().children.size(), objects);
    EXPECT_EQ(camera->Parameter(L"proj")->value, XSI::CValue(true));
    // The camera's nine channels, then its interest's three.
    ASSERT_EQ(host.Commands().size(), 12u);
    EXPECT_EQ(host.Commands()[0].arguments[0], "shot.kine.global.sclx");
    EXPECT_EQ(host.Commands()[9].arguments[0], "shot_Interest.kine.global.posx");
    // A camera XSI does not make: nothing else is done.
    XSI::Camera refused;
    EXPECT_FALSE(XsiLink::WriteCamera(ObjectOf(&host.Root()), node, true, refused));
    EXPECT_FALSE(refused.IsValid());
}

TEST(XsiLinkCameras, TheRenderCameraLooksAtItsLocalPointTwentyAhead)
{
    xsisim::Host host;
    host.SetPlayControl(1, 3);
    xsisim::Item* source = NewCamera(host, L"view");
    // Turning and moving at once, with a fixed tilt about X, makes the point ahead differ at every
    // frame in all three coordinates. An interest computed once, or from position alone, would not
    // match.
    xsitest::Animate(source->Channel(L"roty"), {{1, 0}, {3, 60}});
    xsitest::Animate(source->Channel(L"posx"), {{1, 2}, {3, 8}});
    xsitest::SetChannel(source, L"rotx", -20);
    comm::CSceneObjectNode node = Read(source);
    XSI::Camera render;
    // The source camera's own interest plays no part in the expectation; only the path and
    // orientation decide where the new interest goes.
    ASSERT_TRUE(XsiLink::CreateRenderCamera(node.desc, L"CommCamera", render, true));
    xsisim::Item* camera = render.GetRef().Item();
    EXPECT_EQ(camera->parent, &host.Root());
    EXPECT_EQ(camera->Parameter(L"fovtype")->value.AsDouble(), 0.0);
    const std::vector<double> x = CurveValues(camera->interest->Channel(L"posx")),
                              y = CurveValues(camera->interest->Channel(L"posy")),
                              z = CurveValues(camera->interest->Channel(L"posz"));
    // The loop indexes by frame, so a missing value has to stop the test here.
    ASSERT_EQ(x.size(), 3u);
    for (std::int32_t f = 1; f <= 3; ++f)
    {
        SCOPED_TRACE(f);
        // Where the camera puts its own (0, 0, -20), in XSI's world.
        XSI::MATH::CTransformation view;
        // The matrix is taken from the camera just made, not from the source, so the test checks
        // that the new camera and its interest agree with each other.
        view.SetMatrix4(GetTransformMatrix(render, 1, f));
        CVector3 ahead(0, 0, -20);
        ahead.MulByTransformationInPlace(view);
        // Curve values start at index 0 for frame 1, hence f - 1.
        EXPECT_NEAR(x[std::size_t(f - 1)], ahead.GetX(), kNear);
        EXPECT_NEAR(y[std::size_t(f - 1)], ahead.GetY(), kNear);
        EXPECT_NEAR(z[std::size_t(f - 1)], ahead.GetZ(), kNear);
    }
}

TEST(XsiLinkLights, TheReaderTakesTheKindConeAndTargetOfEachLight)
{
    xsisim::Host host;
    host.SetPlayControl(1, 1);
    xsisim::Item* lamp = NewLight(host, L"LightInfinite", L"sun");
    // The reader goes by the "Type" parameter: 3 is read as a parallel light, and 4 further down
    // is refused.
    lamp->Parameter(L"Type")->value = XSI::CValue(3L);
    EXPECT_EQ(Read(lamp).desc.Type(), comm::kParallelLight);
    const comm::CSceneObjectNode parallel = Read(lamp);
    // Find answers null for a parameter the block does not hold, which makes it the way to test
    // for absence.
    EXPECT_NE(parallel.desc.Block().Find("Target"), nullptr);
    for (const char* missing : {"Hotspot", "Falloff", "FarAttenStart"})
        EXPECT_EQ(parallel.desc.Block().Find(missing), nullptr) << missing;
    lamp->Parameter(L"Type")->value = XSI::CValue(4L);
    comm::CSceneObjectNode untouched;
    EXPECT_FALSE(XsiLink::ReadLight(untouched, 1, ObjectOf(lamp)));
    // A refused light must leave the node's type undefined, so a caller cannot take it for a light
    // that was read.
    EXPECT_EQ(untouched.desc.Type(), comm::kUndefinedObject);
    const comm::CSceneObjectNode omni = Read(NewLight(host, L"LightPoint", L"bulb"));
    for (const char* missing : {"Target", "Hotspot", "Falloff"})
        EXPECT_EQ(omni.desc.Block().Find(missing), nullptr) << missing;

    // Hotspot is the cone, Falloff the cone and twice the spread, both in
    // single precision.
    xsisim::Item* spot = NewLight(host, L"LightSpot", L"spot");
    // Both pairs give a falloff of 30 degrees: 30 + 2 * 0 and 20 + 2 * 5.
    const std::pair<double, double> cones[] = {{30, 0}, {20, 5}};
    for (const auto& [cone, spread] : cones)
    {
        spot->Parameter(L"LightCone")->value = XSI::CValue(cone);
        Shading(spot, L"spread")->value = XSI::CValue(spread);
        const comm::CSceneObjectNode node = Read(spot);
        // Compared without tolerance. The single precision value is about 1.5e-8 above pi / 6 in
        // double precision, so a reader that skipped the rounding would fail here.
        EXPECT_EQ(Param(node, "Falloff").Values().at(1).AsDouble(), kThirtyDegreesAsFloat);
        // The hotspot is the cone alone, so it is 30 degrees only for the first pair; for the
        // second it would be 20.
        if (spread == 0)
        {
            EXPECT_EQ(Param(node, "Hotspot").Values().at(1).AsDouble(), kThirtyDegreesAsFloat);
        }
    }
}

// A light faces along its local -Z. Aiming may change the orientation but has to leave the
// position where it is.
TEST(XsiLinkLights, AimingTurnsALightAboutItselfTowardsItsInterest)
{
    XSI::MATH::CTransformation placed;
    placed.SetTranslationFromValues(1, 2, 3);
    const CMatrix4 start = placed.GetMatrix4();
    CMatrix4 aimed = start;
    // The interest lies ten units along -Z from (1, 2, 3), so no turn is needed and the matrix
    // must come back exactly equal, without rounding noise.
    XsiLink::AimAtInterest(CVector3(1, 2, -7), aimed); // straight ahead already
    EXPECT_EQ(aimed, start);
    // From (1, 2, 3) to (4, 6, 3) is the offset (3, 4, 0), of length 5. The local point (0, 0, -5)
    // must therefore land exactly on the interest, which proves both the direction and the
    // unchanged position.
    XsiLink::AimAtInterest(CVector3(4, 6, 3), aimed);
    XSI::MATH::CTransformation turned;
    turned.SetMatrix4(aimed);
    CVector3 tip(0, 0, -5);
    tip.MulByTransformationInPlace(turned);
    EXPECT_NEAR(tip.GetX(), 4, kNear);
    EXPECT_NEAR(tip.GetY(), 6, kNear);
    EXPECT_NEAR(tip.GetZ(), 3, kNear);
}

TEST(XsiLinkLights, TheWriterSetsConeSpreadAndAttenuation)
{
    xsisim::Host host;
    host.SetPlayControl(1, 1);
    comm::CSceneObjectNode spot = Read(NewLight(host, L"LightSpot", L"model"));
    spot.desc.SetName("spot");
    comm::SceneObjectParamBlock& block = spot.desc.Block();
    // With a hotspot of 30 degrees, the first falloff is 50 degrees, giving a spread of (50 - 30)
    // / 2 = 10. The second, about 22.9 degrees, is smaller than the hotspot; the spread then stays
    // at 0 instead of going negative.
    const std::pair<double, double> falloffs[] = {{0.8726646259971648, 10}, {0.4, 0}};
    for (const auto& [falloff, spread] : falloffs)
    {
        // The play range is frame 1 alone, so replacing the value at that key decides the whole
        // curve. Each pass overwrites what the last one set.
        block.Param("Hotspot").ValueAt(1) = comm::MultiValue::OfNumber(2, 0.5235987755982988);
        block.Param("Falloff").ValueAt(1) = comm::MultiValue::OfNumber(2, falloff);
        XSI::Light light;
        // Both passes create a light with the same wanted name, so the result is taken from the
        // returned light and not looked up by name.
        ASSERT_TRUE(XsiLink::WriteLight(ObjectOf(&host.Root()), spot, true, light));
        xsisim::Item* made = light.GetRef().Item();
        EXPECT_EQ(made->preset, L"LightSpot");
        EXPECT_NE(made->interest, nullptr);
        EXPECT_NEAR(CurveValues(made->Parameter(L"LightCone")).at(0), 30, kNear);
        EXPECT_NEAR(CurveValues(Shading(made, L"spread")).at(0), spread, kNear);
    }

    // An omni light: attenuation on, mode 0, no spread; an animated
    // "atten" loses its curve before the value.
    xsisim::Item* bulb = NewLight(host, L"LightPoint", L"bulb");
    // The curve holds 0, so the value true expected afterwards can only come from the writer.
    xsitest::Animate(Shading(bulb, L"atten"), {{1, 0}});
    comm::CSceneObjectNode omni = Read(bulb);
    // For an update the caller hands in the light to change; here it is the same one the node was
    // read from.
    XSI::Light existing{XSI::CRef(bulb)};
    ASSERT_TRUE(XsiLink::WriteLight(ObjectOf(&host.Root()), omni, false, existing));
    EXPECT_EQ(Shading(bulb, L"atten")->value, XSI::CValue(true));
    EXPECT_FALSE(Shading(bulb, L"atten")->curve);
    EXPECT_EQ(Shading(bulb, L"mode")->value, XSI::CValue(0L));
    EXPECT_EQ(Shading(bulb, L"spread")->value.AsDouble(), 0);
    // Only "atten" was animated, so clearing any other parameter would show up as an extra
    // command.
    ASSERT_EQ(host.Commands().size(), 1u);
    EXPECT_EQ(host.Commands()[0].arguments[0], "bulb.light.soft_light.atten");

    // A light XSI does not make, or a kind that is no light: false.
    host.RefuseCreating(true);
    XSI::Light refused;
    EXPECT_FALSE(XsiLink::WriteLight(ObjectOf(&host.Root()), omni, true, refused));
    omni.desc.SetType(comm::kMesh);
    // The kind is checked even for an update of an existing, valid light.
    EXPECT_FALSE(XsiLink::WriteLight(ObjectOf(&host.Root()), omni, false, existing));
}

/// Builds one object of a kind in a scene; answers it.
using Builder = std::function<xsisim::Item*(xsisim::Host&)>;

// Gives an item motion along x and a tilt about two axes, so that mixed-up axes or a lost frame
// show in the comparison. It returns the same item, which lets the builders wrap it around a
// creating call.
xsisim::Item* Moving(xsisim::Item* item)
{
    xsitest::Animate(item->Channel(L"posx"), {{1, -3}, {3, 4}});
    xsitest::SetChannel(item, L"posy", 6);
    xsitest::SetChannel(item, L"rotx", -35);
    xsitest::SetChannel(item, L"roty", 20);
    return item;
}

// Each kind is described from one host, applied to an empty one and described again; the two
// descriptions must match. The play range is 1 to 3 in both hosts, as the sampled keys depend on
// it.
TEST(XsiLinkRoundTrips, ReadWrittenIntoAFreshSceneAndReadAgainIsAlike)
{
    const std::pair<const char*, Builder> kinds[] = {
        {"null", [](xsisim::Host& host) { return Moving(host.Add(L"null", L"-A1--Tree")); }},
        {"mesh",
         [](xsisim::Host& host)
         {
             xsisim::Item* mesh = xsitest::Mesh(
                 host, L"rock", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, -1}},
                 {3, 0, 1, 2, 3, 3, 4, 5});
             xsitest::SetChannel(mesh, L"sclz", 2);
             return Moving(mesh);
         }},
        {"camera",
         [](xsisim::Host& host)
         {
             xsisim::Item* camera = Moving(NewCamera(host, L"cam"));
             camera->Parameter(L"fov")->value = XSI::CValue(35.0);
             camera->Parameter(L"aspect")->value = XSI::CValue(1.5);
             // The interest moves on its own as well, so the target needs its own keys and cannot
             // be derived from the camera's motion.
             xsitest::Animate(camera->interest->Channel(L"posz"), {{1, -9}, {3, -2}});
             return camera;
         }},
        {"spot light",
         [](xsisim::Host& host)
         {
             xsisim::Item* spot = Moving(NewLight(host, L"LightSpot", L"spot"));
             spot->Parameter(L"LightCone")->value = XSI::CValue(25.0);
             Shading(spot, L"spread")->value = XSI::CValue(4.0);
             Shading(spot, L"stop")->value = XSI::CValue(60.0);
             // An animated shader parameter beside constant ones covers both ways a light value
             // can be held.
             xsitest::Animate(Shading(spot, L"intensity"), {{1, 0.5}, {3, 2}});
             xsitest::SetChannel(spot->interest, L"posz", -7);
             return spot;
         }},
        {"parallel light",
         [](xsisim::Host& host) { return Moving(NewLight(host, L"LightInfinite", L"sun")); }},
        {"omni light",
         [](xsisim::Host& host)
         {
             xsisim::Item* bulb = Moving(NewLight(host, L"LightPoint", L"bulb"));
             Shading(bulb, L"color")->Child(L"green")->value = XSI::CValue(0.25);
             return bulb;
         }},
    };
    for (const auto& [what, build] : kinds)
    {
        SCOPED_TRACE(what);
        comm::CSceneObjectNode first;
        CMatrix4 direction;
        {
            // The source host ends with this block, before anything is written, so the node and
            // the saved matrix must hold all that is needed later.
            xsisim::Host source;
            source.SetPlayControl(1, 3);
            xsisim::Item* item = build(source);
            ASSERT_TRUE(DescribeObject(ObjectOf(item), first, DescriptionContext{1}, false));
            // Frame 2 lies between the keys at 1 and 3, so the comparison uses an interpolated
            // position.
            direction = GetTransformMatrix(ObjectOf(item), 1, 2);
        }
        xsisim::Host fresh;
        fresh.SetPlayControl(1, 3);
        // The copy is the one that is applied, which leaves the first description as it was read
        // for the comparison.
        comm::CSceneObjectNode written = first;
        ASSERT_TRUE(ApplyNode(ObjectOf(&fresh.Root()), written, true));
        XSI::X3DObject made;
        // The object is looked up by the name in the written node, so this also requires that the
        // name arrived in the new scene.
        ASSERT_TRUE(FindObjectByName(ObjectOf(&fresh.Root()), written.desc.Name(), made));
        comm::CSceneObjectNode second;
        ASSERT_TRUE(DescribeObject(made, second, DescriptionContext{1}, false));
        xsitest::ExpectAlike(second.desc, first.desc, kNear);
        // The way it faces (its local -Z) is kept; a spot light faces its
        // interest.
        const CMatrix4 again = GetTransformMatrix(made, 1, 2);
        // Row 2 of the matrix is the local Z axis, and if it agrees then so does -Z. For the mesh
        // the row also carries its z scale of 2. The type test in the loop condition skips spot
        // lights altogether.
        for (short j = 0; j < 3 && written.desc.Type() != comm::kSpotlight; ++j)
            EXPECT_NEAR(again.GetValue(2, j), direction.GetValue(2, j), kNear);
    }
}
} // namespace xsi_camera_light_tests
