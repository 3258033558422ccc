// The support lights in the stand-in 3ds Max: their defaults and stored
// form, their shading, cones and picking, the target, and the light export
// with its removal.
#include "hostlink/max/SupportLights.h"
#include "hostlink/max/tests/ShadowMapSupport.h"

#include "hostlink/mix/FileMapStream.h"
#include "hostsdk/max/include/MaxIO.h"
#include "hostsdk/max/src/MaxHost.h"

#include "base/CLog.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace maxtest;

namespace
{
constexpr float kGrey = 0.705882359f;

// The parameter blocks are built by a separate call after construction, and the tests set and read
// parameters straight away. The caller owns the light until it releases it to a node, as Placed
// does.
template <class Light> std::unique_ptr<Light> Built()
{
    auto light = std::make_unique<Light>();
    light->BuildParamBlocks();
    return light;
}

/// A light's maps: one flat map that shadows everything below depth 50.
std::unique_ptr<LightShadowMapList> Maps(int count)
{
    // Each map is filled with one depth, 50 plus its index, so a test can tell the maps apart: the
    // second map of a list holds 51 in all of its 16 cells. The list takes ownership of the maps.
    auto list = std::make_unique<LightShadowMapList>();
    for (int i = 0; i < count; ++i)
    {
        auto map = std::make_unique<LightShadowMap>();
        map->SetProjector(LightView(false, 4));
        map->SetResolution(4);
        map->m_depths = float(50 + i);
        list->Append(std::move(map));
    }
    return list;
}

// The host is declared before the light here and in the tests below, so it is destroyed after it.
// The grey, the map size of 512 and the other values are what a light has before a record or a
// user changes it.
TEST(SupportLightBase, ANewLightHasItsDefaultsAndIsBlackInItsStateWhileOff)
{
    maxsim::Host host;
    auto light = Built<MRVDirLight>();
    EXPECT_TRUE(light->GetUseLight());
    EXPECT_EQ(light->GetShadow(), 0);
    EXPECT_EQ(light->GetRGBColor(0), Point3(kGrey, kGrey, kGrey));
    EXPECT_EQ(light->GetIntensity(0), 1.0f);
    EXPECT_EQ(light->GetMapBias(0), 1.0f);
    EXPECT_EQ(light->GetMapSize(0), 512);
    EXPECT_EQ(light->GetMapRange(0), 0.0f);
    EXPECT_EQ(light->GetExclList().Flags(), 6u);
    EXPECT_EQ(light->GetTDist(0), 0.0f);
    // The request travels as a message: the address of name is passed as the part id, index 3
    // picks the parameter, and the light writes the text into name before it answers REF_STOP. The
    // struct must therefore outlive the call.
    GetParamName name{"", 3};
    PartID part = PartID(&name);
    EXPECT_EQ(light->NotifyRefChanged(FOREVER, light->GetReference(0), part, REFMSG_GET_PARAM_NAME),
              REF_STOP);
    EXPECT_EQ(name.name, "Map Size");

    // With saturation 0 the hue has no effect, so a value of 1 gives white. The colour is stored
    // as RGB and is read back through GetRGBColor.
    light->SetHSVColor(0, Point3(0, 0, 1));
    EXPECT_EQ(light->GetRGBColor(0), Point3(1, 1, 1));
    light->SetIntensity(0, 3.0f);
    light->SetUseLight(0);
    LightState ls;
    Interval valid = FOREVER;
    ASSERT_EQ(light->EvalLightState(0, valid, &ls), REF_SUCCEED);
    EXPECT_EQ(ls.type, DIRECT_LGT);
    EXPECT_EQ(ls.color, Color());
    EXPECT_EQ(ls.intens, 3.0f);
    EXPECT_EQ(ls.on, 0);
}

// Two maps are stored so that their order shows after loading, the second being the one with depth
// 51. The excluded node must come back as the same lamp pointer, which works because saving and
// loading happen in one living scene.
TEST(SupportLightBase, SceneDataKeepsSwitchesExclusionsAndTheMapsReadBeforeADamagedOne)
{
    maxsim::Host host;
    INode* lamp = maxsim::AddLight(host.Root(), "Lamp", OMNI_LIGHT_CLASS_ID, Point3());
    auto light = Built<MRVSpotLight>();
    light->SetShadow(1);
    light->GetExclList().AddNode(lamp);
    light->SetShadowMaps(Maps(2));
    ISave save;
    light->Save(&save);

    auto back = Built<MRVSpotLight>();
    ILoad load(save.Bytes());
    EXPECT_EQ(back->Load(&load), IO_OK);
    EXPECT_EQ(back->GetShadow(), 1);
    ASSERT_EQ(back->GetExclList().Count(), 1);
    EXPECT_EQ(back->GetExclList()[0], lamp);
    ASSERT_TRUE(back->ShadowMaps());
    ASSERT_EQ(back->ShadowMaps()->Count(), 2);
    EXPECT_EQ((*back->ShadowMaps())[1]->m_depths[3][3], 51.0f);

    // Without maps a count of 0 is stored and no list comes back.
    auto none = Built<MRVSpotLight>();
    // The light loaded into still holds the two maps from the load before, so this also shows that
    // a stored count of 0 drops an existing list rather than leaving it in place.
    ISave empty;
    none->Save(&empty);
    ILoad noMaps(empty.Bytes());
    back->Load(&noMaps);
    EXPECT_FALSE(back->ShadowMaps());

    // The second map's first extent broken: the first map stays.
    std::vector<std::uint8_t> bytes = save.Bytes();
    // A stored map is 30 words of four bytes, the last 16 being the cells of its 4 by 4 depths, so
    // 120 bytes. The second map ends the stream, so it starts 120 bytes before the end. Its first
    // extent follows 1 + 1 + 9 + 1 = 12 words, which is 48 bytes further on. A change to the
    // stored form must be followed here.
    const size_t mapBytes = 4 * (1 + 1 + 9 + 1 + 2 + 16);
    const size_t secondExtent = bytes.size() - mapBytes + 4 * 12;
    // The extent 4 is stored low byte first as 04 00 00 00. Clearing the first byte and putting
    // 0x80 in the last turns it into 0x80000000, a negative number as a signed 32-bit integer,
    // which the loader has to refuse as a size.
    bytes[secondExtent] = 0;
    bytes[secondExtent + 3] = 0x80;
    // The answer has to be in place before Load, because the message box comes up during that
    // call. One box is expected for the damaged map, and loading keeps what was read before it.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    ILoad damaged(bytes);
    back->Load(&damaged);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Error loading MRV shadow map");
    ASSERT_TRUE(back->ShadowMaps());
    EXPECT_EQ(back->ShadowMaps()->Count(), 1);
}

// ---- shading ----------------------------------------------------------------------------

/// A light's description for a render whose camera is the world.
struct Described
{
    // The description is made by the node's light object but owned here, and it is given back
    // through DeleteThis and not through delete. A copy of this struct would give back the same
    // pointer twice, so it is used as a local and passed by name.
    ObjLightDesc* desc;
    explicit Described(INode* node)
        : desc(static_cast<LightObject*>(node->EvalWorldState(0).obj)->CreateLightDesc(node))
    {
        // Update comes first and the view-dependent step second, as a renderer does before it
        // shades. The identity matrix makes camera space and world space the same, so the tests
        // can pass world points and normals directly to Lit.
        desc->Update(0, RendContext(), nullptr, TRUE, TRUE);
        desc->UpdateViewDepParams(Matrix3());
    }
    ~Described() { desc->DeleteThis(); }
    /// Whether light reaches P with normal N, and its colour and N·L.
    bool Lit(const Point3& p, const Point3& n, Color& colour, float& dotNL, BOOL shadow = TRUE)
    {
        // The context carries the point, the normal and the shadow switch, and Illuminate fills in
        // the rest. The result is whether the light answers at all: a shadowed point or one
        // outside a cone still gives true, with a black colour, so callers must look at both.
        ShadeContext sc;
        sc.m_point = p;
        sc.m_normal = n;
        sc.shadow = shadow;
        Point3 normal = n, dir;
        float diffuse = 0;
        return desc->Illuminate(sc, normal, colour, dir, dotNL, diffuse) != FALSE;
    }
};

/// A support light placed from a record, as the link places it.
template <class Light>
INode* Placed(maxsim::Host&, const Vector3D& position, const Vector3D& direction)
{
    // The colour (1, 0.5, 0.25) times the intensity 2 gives the (2, 1, 0.5) that the shading tests
    // expect. The record's cone angles are in radians: 0.5 becomes about 28.65 degrees and 0.6
    // about 34.38.
    auto light = Built<Light>();
    mix::MIX_UniLight record;
    record.m_Position = position;
    record.m_Direction = direction;
    record.m_Color = Vector3D(1, 0.5, 0.25);
    record.m_Intensity = 2.0f;
    record.m_HotSpot = 0.5f;
    record.m_FallOff = 0.6f;
    light->SetRecord(record);
    // The raw pointer is taken before release hands the light to its node, since the light is
    // still needed for placing it. The node has to exist before PlaceInScene can put it and any
    // target into the scene, and the link settings are applied last. A Host must be alive
    // throughout, which is why one is asked for as a parameter.
    Light* raw = light.get();
    INode* node = GetCOREInterface()->CreateObjectNode(light.release());
    raw->PlaceInScene(node);
    raw->ApplyLinkSettings(0);
    return node;
}

TEST(SupportLightShading, LightsReachWhatFacesThemWithTheirColourAndTheirMaps)
{
    maxsim::Host host;
    // A directional light has no use for a position, so the node is placed from the direction
    // vector: a record at the origin with direction (0, 0, 10) stands at height 10. Its rays are
    // parallel, so the point (3, 4, 0), off to the side, still gets the full N·L of 1.
    INode* sun = Placed<MRVDirLight>(host, Vector3D(), Vector3D(0, 0, 10));
    EXPECT_EQ(sun->GetNodeTM(0).GetTrans(), Point3(0, 0, 10));
    Described dir(sun);
    Color c;
    float dotNL = 0;
    ASSERT_TRUE(dir.Lit(Point3(3, 4, 0), Point3(0, 0, 1), c, dotNL));
    EXPECT_FLOAT_EQ(dotNL, 1.0f);
    EXPECT_EQ(c, Color(2.0f, 1.0f, 0.5f));

    INode* bulb = Placed<MRVOmniLight>(host, Vector3D(0, 0, 10), Vector3D());
    auto* omni = static_cast<MRVOmniLight*>(bulb->EvalWorldState(0).obj);
    Described point(bulb);
    // The floor's normal points away from the bulb here, so Illuminate answers false. This differs
    // from a shadow, where it answers true and gives black.
    EXPECT_FALSE(point.Lit(Point3(0, 0, 0), Point3(0, 0, -1), c, dotNL));
    // Maps that shadow the floor: not asked unless shadows are.
    omni->SetShadowMaps(Maps(1));
    ASSERT_TRUE(point.Lit(Point3(0, 0, 0), Point3(0, 0, 1), c, dotNL, FALSE));
    EXPECT_EQ(c, Color(2.0f, 1.0f, 0.5f));
    ASSERT_TRUE(point.Lit(Point3(0, 0, 0), Point3(0, 0, 1), c, dotNL, TRUE));
    EXPECT_EQ(c, Color());
    // Off, a light still answers from its colour: its state tells it is off.
    omni->SetUseLight(0);
    // The maps stay in the light, but with its shadow switch off they are not consulted, so the
    // full colour returns although Lit asks for shadows by default.
    omni->SetShadow(0);
    ASSERT_TRUE(point.Lit(Point3(0, 0, 0), Point3(0, 0, 1), c, dotNL));
    EXPECT_EQ(c, Color(2.0f, 1.0f, 0.5f));
}

/// The steps a light's volume hands on.
struct Steps : LightRayTraversal
{
    // The spans are kept in the order in which they arrive, so the tests can check both the even
    // division and that no gap is left. Returning TRUE lets the traversal go on to its end, where
    // FALSE would stop it early.
    std::vector<std::pair<float, float>> spans;
    BOOL Step(float t0, float t1, Color, float) override
    {
        spans.emplace_back(t0, t1);
        return TRUE;
    }
};

TEST(SupportLightShading, TheVolumeIsSteppedEvenlyAndBlackOutsideTheLight)
{
    maxsim::Host host;
    INode* sun = Placed<MRVDirLight>(host, Vector3D(), Vector3D(0, 0, 10));
    Described dir(sun);
    ShadeContext sc;
    Steps steps;
    // Four samples over a length of 10 give steps of 2.5. The borders are compared exactly, which
    // these numbers allow because multiples of 2.5 are exact in a float.
    dir.desc->TraverseVolume(sc, Ray{Point3(0, 0, 0), Point3(1, 0, 0)}, 4, 10.0f, 1, 1, 0, &steps);
    EXPECT_EQ(steps.spans, (std::vector<std::pair<float, float>>{
                               {0.0f, 2.5f}, {2.5f, 5.0f}, {5.0f, 7.5f}, {7.5f, 10.0f}}));

    // Down through a spot's cone from inside it: from 0, then black past it.
    INode* spot = Placed<MRVSpotLight>(host, Vector3D(), Vector3D(0, 0, -100));
    Described cone(spot);
    Steps through;
    cone.desc->TraverseVolume(sc, Ray{Point3(1, 0, 0), Point3(0, 0, -1)}, 4, 1000.0f, 1, 1, 0,
                              &through);
    // Four samples fall inside the cone and at least one more step must follow to reach 1000,
    // hence five or more. Each step has to begin exactly where the last one ended, since a gap
    // would lose part of the ray and an overlap would count it twice.
    ASSERT_GE(through.spans.size(), 5u);
    EXPECT_EQ(through.spans.front().first, 0.0f);
    EXPECT_EQ(through.spans.back().second, 1000.0f);
    for (size_t i = 1; i < through.spans.size(); ++i)
        EXPECT_EQ(through.spans[i].first, through.spans[i - 1].second);
}

/// The red channel of a frame's centre pixel, seen from 100 units above a
/// white floor at z = 0, from 0 to 1.
float CentreRed()
{
    // A zoom of 0.1 shows 40 units across, so each of the 8 pixels covers 5 units. Pixel (4, 4)
    // has its middle half a pixel from the centre, 2.5 units along each axis, which is well within
    // the floor. The translation of -100 takes world to camera, so it puts the camera 100 units
    // above the origin.
    constexpr int kSide = 8;
    ViewParams view;
    view.projType = PROJ_PARALLEL;
    view.zoom = 0.1f;
    view.affineTM.SetTrans(Point3(0, 0, -100));
    BitmapInfo bi;
    bi.SetWidth(kSide);
    bi.SetHeight(kSide);
    Bitmap* frame = TheManager->Create(&bi);
    Interface* core = GetCOREInterface();
    // A frame is rendered between opening and closing the renderer, and the pixel is read before
    // the bitmap is given back. Channels hold 16 bits, so 65535 stands for full red.
    core->OpenCurRenderer(&view, 0, kSide, kSide);
    core->CurRendererRenderFrame(0, frame, nullptr, 1.0f, &view);
    core->CloseCurRenderer();
    BMM_Color_64 pixel;
    frame->GetPixels(kSide / 2, kSide / 2, 1, &pixel);
    frame->DeleteThis();
    return pixel.r / 65535.0f;
}

TEST(SupportLightShading, AVolumeLightMakesOnlyTheLightsItNamesGlowAlongTheRay)
{
    maxsim::Host host;
    // The box is centred at -50 with a side of 100, so its top face lies at z = 0. White makes the
    // floor return the light it gets unchanged.
    INode* floor = maxsim::AddBox(host.Root(), "Floor", Point3(0, 0, -50), 100.0f);
    floor->SetWireColor(0x00FFFFFF);
    INode* sun = Placed<MRVDirLight>(host, Vector3D(), Vector3D(0, 0, 10));
    INode* spot = Placed<MRVSpotLight>(host, Vector3D(0, 0, 50), Vector3D(0, 0, -50));
    // Both lights are turned down so that the sums stay below full white: 0.2 + 0.2 = 0.4 plain,
    // and 0.6 with the strongest glow. Values clipped at 1 would hide what the volume adds.
    for (INode* node : {sun, spot})
    {
        auto* light = static_cast<MRVBaseLight*>(node->EvalWorldState(0).obj);
        light->SetRGBColor(0, Point3(0.2f, 0.2f, 0.2f));
        light->SetIntensity(0, 1.0f);
    }
    // The floor takes 0.2 from each light (the spot's cone holds the centre).
    const float plain = CentreRed();
    EXPECT_NEAR(plain, 0.4f, 1e-3f);

    // The interface is given the address of a local, so the atmosphere is taken out again at the
    // end of the test, while volume still exists.
    maxsim::VolumeLight volume;
    volume.density = 0.01f;
    GetCOREInterface()->AddAtmosphere(&volume);
    const struct
    {
        std::vector<INode*> named;
        bool sunOn;
        float added;
    } cases[] = {{{}, true, 0.0f},
                 // 0.2 of light a unit over the 100 units down to the floor.
                 {{sun}, true, 0.01f * 0.2f * 100},
                 // A spot light's volume hands on black steps.
                 {{spot}, true, 0.0f},
                 // Off, its state is black: it does not glow (and still lights).
                 {{sun}, false, 0.0f}};
    for (const auto& c : cases)
    {
        volume.nodes = c.named;
        // The sun is switched in each case, so no case depends on the one before. In the last one
        // the sun is off, and a difference of 0 from plain proves two things: no glow is added,
        // and the floor still gets its 0.2 from the sun, without which the result would be -0.2.
        static_cast<MRVBaseLight*>(sun->EvalWorldState(0).obj)->SetUseLight(c.sunOn);
        EXPECT_NEAR(CentreRed() - plain, c.added, 1e-3f) << c.named.size() << c.sunOn;
    }
    GetCOREInterface()->DeleteAtmosphere(0);
}

TEST(SupportLightShading, TheConeFallsOffSmoothlyBetweenHotspotAndFalloff)
{
    maxsim::Host host;
    auto spot = Built<MRVSpotLight>();
    EXPECT_EQ(spot->GetHotspot(0), 45.0f);
    EXPECT_EQ(spot->GetFallsize(0), 47.0f);
    // Hotspot and falloff are full cone angles, while the angle tested is measured from the axis,
    // so 45 and 47 give a band from 22.5 to 23.5, with its middle at 23. Where both are 45 the
    // band has no width: the edge is hard, 22.5 itself still counts as lit, and the factor must
    // not be found by dividing by that width.
    const struct
    {
        float hotspot, falloff;
        double angle;
        float factor;
    } cases[] = {{45, 47, 22.5, 1.0f}, {45, 47, 23.0, 0.5f}, {45, 47, 23.5, 0.0f},
                 {45, 45, 22.4, 1.0f}, {45, 45, 22.5, 1.0f}, {45, 45, 22.6, 0.0f}};
    for (const auto& c : cases)
    {
        spot->SetHotspot(0, c.hotspot);
        spot->SetFallsize(0, c.falloff);
        EXPECT_FLOAT_EQ(spot->ConeFactor(0, c.angle), c.factor) << c.falloff << " " << c.angle;
    }
    INode* node = Placed<MRVSpotLight>(host, Vector3D(), Vector3D(0, 0, -100));
    auto* placed = static_cast<MRVSpotLight*>(node->EvalWorldState(0).obj);
    EXPECT_NEAR(placed->GetHotspot(0), 28.647892, 1e-5);
    EXPECT_NEAR(placed->GetFallsize(0), 34.377471, 1e-5);
    // Lit on the axis, dark outside the cone.
    Described cone(node);
    Color c;
    float dotNL = 0;
    ASSERT_TRUE(cone.Lit(Point3(0, 0, -100), Point3(0, 0, 1), c, dotNL));
    EXPECT_EQ(c, Color(2.0f, 1.0f, 0.5f));
    // This point is 100 to the side and 100 down, so 45 degrees off the axis, against a half angle
    // of about 17.2. Illuminate still answers true, because the surface faces the light, and the
    // cone shows only in the black colour.
    ASSERT_TRUE(cone.Lit(Point3(100, 0, -100), Point3(0, 0, 1), c, dotNL));
    EXPECT_EQ(c, Color());
}

TEST(SupportLightPicking, APickNearerThanEightUnitsHitsAndALightThatIsOffIsNeverPicked)
{
    maxsim::Host host;
    INode* sun = Placed<MRVDirLight>(host, Vector3D(), Vector3D(0, 0, 0));
    INode* spot = Placed<MRVSpotLight>(host, Vector3D(), Vector3D(0, 0, -100));
    ViewExp view;
    // At 0.1 units a pixel, 79 pixels are 7.9 units and hit while 80 are exactly 8 and miss, so
    // the limit itself is outside. The spot misses at 79 because its reach is that of its icon and
    // not the 8 units.
    view.worldPerPixel = 0.1f;
    view.viewToWorld.SetTrans(Point3(0, 0, 50));
    // The spot light is picked by its icon, a few pixels across.
    const struct
    {
        INode* node;
        int dx;
        int hit;
    } picks[] = {{sun, 79, 1}, {sun, 80, 0}, {sun, -79, 1}, {spot, 0, 1}, {spot, 79, 0}};
    for (const auto& p : picks)
    {
        IPoint2 at{view.width / 2 + p.dx, view.height / 2};
        Object* light = p.node->EvalWorldState(0).obj;
        EXPECT_EQ(light->HitTest(0, p.node, 0, 0, 0, &at, &view), p.hit) << p.dx;
    }
    auto* off = static_cast<MRVSpotLight*>(spot->EvalWorldState(0).obj);
    off->SetUseLight(0);
    IPoint2 centre{view.width / 2, view.height / 2};
    EXPECT_EQ(off->HitTest(0, spot, 0, 0, 0, &centre, &view), 0);
}

// The helper is bound to a target of its own so that a target can be seen whose looking node is
// not a support light. Such a target is drawn in the window's material colour, and the one
// belonging to the spot light in the aimed colour.
TEST(SupportLightDrawing, LightsDrawTheirMarkersConesAndTargetsAndNothingWhileOff)
{
    maxsim::Host host;
    INode* sun = Placed<MRVDirLight>(host, Vector3D(), Vector3D(0, 0, 0));
    INode* spot = Placed<MRVSpotLight>(host, Vector3D(0, 0, 0), Vector3D(0, 0, -100));
    INode* helper = maxsim::AddHelper(host.Root(), "Aim", Point3(50, 0, 0), 1.0f);
    INode* free = GetCOREInterface()->CreateObjectNode(new MRVTarget);
    GetCOREInterface()->BindToTarget(helper, free);
    ViewExp view;
    GraphicsWindow* gw = view.getGW();
    // The list is emptied first and returned by value, so dir and cone keep their own entries
    // after later calls clear the window's list again.
    const auto drawn = [&](INode* node)
    {
        gw->drawn.clear();
        node->EvalWorldState(0).obj->Display(0, node, &view, 0);
        return gw->drawn;
    };
    const auto dir = drawn(sun);
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[1].kind, GraphicsWindow::Drawn::kMarker);
    EXPECT_EQ(dir[1].markerType, 4);
    EXPECT_EQ(dir[1].colour, Color(1, 1, 0));
    // The icon, the line to the target, and two circles with four lines each.
    const auto cone = drawn(spot);
    // The twelve entries come in a fixed order: the icon's mesh at 0, the line to the target at 1,
    // then the two groups of a circle and its four lines. Index 2 is therefore the first circle, a
    // closed line of 28 points.
    ASSERT_EQ(cone.size(), 1u + 1u + 2u * 5u);
    EXPECT_EQ(cone[0].kind, GraphicsWindow::Drawn::kMesh);
    EXPECT_EQ(cone[2].points.size(), 28u);
    EXPECT_TRUE(cone[2].closed);
    const Color kAimed(1.0f, 0.9f, 0.0f);
    EXPECT_EQ(drawn(spot->GetTMController()->GetTarget())[0].colour, kAimed);
    EXPECT_EQ(drawn(free)[0].colour, gw->getMaterial()->Kd);
    static_cast<MRVSpotLight*>(spot->EvalWorldState(0).obj)->SetUseLight(0);
    EXPECT_TRUE(drawn(spot).empty());
}

TEST(SupportLightDrawing, BoxesHoldWhatIsDrawnAndTheDamagedRectangleLimitsTheIcon)
{
    maxsim::Host host;
    INode* spot = Placed<MRVSpotLight>(host, Vector3D(0, 0, 0), Vector3D(0, 0, -100));
    auto* light = static_cast<MRVSpotLight*>(spot->EvalWorldState(0).obj);
    ViewExp view;
    GraphicsWindow* gw = view.getGW();
    Box3 box;
    light->GetWorldBoundBox(0, spot, &view, box);
    // The falloff circle of 34.377471 degrees at the target's distance.
    const float r = 100.0f * std::tan(34.377471f / 2 * 3.14159265f / 180);
    EXPECT_NEAR(box.pmin.z, -100.0f, 1e-3f);
    EXPECT_NEAR(box.pmax.z, 0.0f, 1e-3f);
    EXPECT_NEAR(box.pmax.x, r, 1e-3f);
    EXPECT_NEAR(box.pmin.y, -r, 1e-3f);
    // The box and the drawn points are worked out with float rounding, so a point on the border
    // may fall just outside. The slack accepts a thousandth of a unit. Only line entries are
    // checked against the box, not the icon's mesh.
    const auto inside = [&](const Point3& p)
    {
        constexpr float kSlack = 1e-3f;
        return p.x >= box.pmin.x - kSlack && p.y >= box.pmin.y - kSlack &&
               p.z >= box.pmin.z - kSlack && p.x <= box.pmax.x + kSlack &&
               p.y <= box.pmax.y + kSlack && p.z <= box.pmax.z + kSlack;
    };
    gw->drawn.clear();
    light->Display(0, spot, &view, 0);
    for (const auto& d : gw->drawn)
        if (d.kind == GraphicsWindow::Drawn::kLine)
            for (const Point3& p : d.points)
                EXPECT_TRUE(inside(p)) << p.x << " " << p.y << " " << p.z;

    // The icon lies at the window's centre: drawn when the damage meets it.
    const struct
    {
        int flags;
        RECT damage;
        bool icon;
    } draws[] = {{0, RECT{0, 0, 10, 10}, true},
                 {USE_DAMAGE_RECT, RECT{0, 0, 10, 10}, false},
                 {USE_DAMAGE_RECT, RECT{310, 230, 330, 250}, true}};
    for (const auto& d : draws)
    {
        view.damage = d.damage;
        gw->drawn.clear();
        light->Display(0, spot, &view, d.flags);
        ASSERT_EQ(gw->drawn.size(), d.icon ? 12u : 11u) << d.flags;
        EXPECT_EQ(gw->drawn[0].kind == GraphicsWindow::Drawn::kMesh, d.icon) << d.flags;
    }

    // The target's boxes keep its screen size: 4 units at 360 units of view width.
    INode* target = spot->GetTMController()->GetTarget();
    Object* cube = target->EvalWorldState(0).obj;
    // The world and local boxes grow with the view's width so that the cube looks equally large at
    // any zoom, and the world box is centred on the target at z = -100. The deform box takes no
    // view, so it is a fixed 4 units each way: moved by (1, 2, 3) it runs from (-3, -2, -1) to (5,
    // 6, 7).
    const float s = view.GetVPWorldWidth(Point3()) / 360.0f;
    cube->GetWorldBoundBox(0, target, &view, box);
    EXPECT_NEAR(box.pmin.x, -4 * s, 1e-3f);
    EXPECT_NEAR(box.pmax.z, -100 + 4 * s, 1e-3f);
    cube->GetLocalBoundBox(0, target, &view, box);
    EXPECT_NEAR(box.pmax.y, 4 * s, 1e-3f);
    Matrix3 moved;
    moved.SetTrans(Point3(1, 2, 3));
    cube->GetDeformBBox(0, box, &moved);
    EXPECT_EQ(box.pmin, Point3(-3, -2, -1));
    EXPECT_EQ(box.pmax, Point3(5, 6, 7));
}

// The target reports the class id of 3ds Max's own target, so code that looks at the class id
// cannot tell the two apart. The two lights get separate target nodes, yet one cube is built for
// both, its six sides making 12 triangles.
TEST(SupportLightTarget, ATargetIsStoredAsMaxsOwnTargetDoesNotRenderAndSharesOneCube)
{
    maxsim::Host host;
    INode* a = Placed<MRVSpotLight>(host, Vector3D(), Vector3D(0, 0, -100));
    INode* b = Placed<MRVSpotLight>(host, Vector3D(5, 0, 0), Vector3D(0, 0, -100));
    INode* target = a->GetTMController()->GetTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(std::string(target->GetName()), std::string(a->GetName()) + ".target");
    EXPECT_EQ(target->GetLookatNode(), a);
    Object* object = target->EvalWorldState(0).obj;
    EXPECT_EQ(object->ClassID(), Class_ID(0x1020, 0));
    EXPECT_EQ(object->SuperClassID(), GEOMOBJECT_CLASS_ID);
    EXPECT_FALSE(object->IsRenderable());
    EXPECT_EQ(static_cast<GeomObject*>(object)->mesh.getNumFaces(), 12);
    EXPECT_NE(b->GetTMController()->GetTarget(), target);
    EXPECT_EQ(MRVTarget::CubesBuilt(), 1);
}

// ---- the light export -------------------------------------------------------------------

/// MIX_EXPORT_LIGHT's data: the block size, the record and the names.
struct Export
{
    // The export opens the block by the name written into data, so both streams are held as
    // members and must stay alive until ExportSupportLight has returned.
    std::unique_ptr<mix::FileMapStream> data, block;
    // The counter makes the stream names differ between exports in one process, and the process id
    // makes them differ between test programs running at the same time. Without both, one export
    // could open the shared memory of another.
    static int Made()
    {
        static int made = 0;
        return ++made;
    }
    Export(int kind, const char* nodeName, bool replace, const std::string& blockBytes,
           bool withBlock = true)
    {
        const std::string id = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(Made());
        const std::string blockName = "maxlink-light-" + id;
        if (withBlock)
        {
            block = std::make_unique<mix::FileMapStream>(nullptr, mix::FileMapStream::CreateShared,
                                                         std::uint32_t(blockBytes.size()),
                                                         blockName.c_str());
            EXPECT_EQ(block->Create(), 0);
            block->WriteBlock(blockBytes.data(), std::uint32_t(blockBytes.size()));
        }
        data = std::make_unique<mix::FileMapStream>(nullptr, mix::FileMapStream::CreateShared, 4096,
                                                    ("maxlink-data-" + id).c_str());
        EXPECT_EQ(data->Create(), 0);
        mix::MIX_UniLight record;
        record.m_LightType = kind;
        record.m_Reserved = replace ? 1 : 0;
        record.m_Position = Vector3D(0, 0, 100);
        record.m_Direction = Vector3D(0, 0, -100);
        // The order is part of the exchange: the block's size, the record, the block's name, then
        // the host node's name. When withBlock is false the name is still written, but no stream
        // with that name exists, which is the failure the missing case needs.
        data->WriteInt32(std::int32_t(blockBytes.size()));
        record.WriteTo(*data);
        data->WriteString(blockName.c_str());
        data->WriteString(nodeName);
    }
};

// Support lights are counted through the whole tree, children of children included. The
// dynamic_cast gives null for other objects and also for a null object, so a node without one
// counts as 0.
int Lights(INode& node)
{
    int n = dynamic_cast<MRVBaseLight*>(node.EvalWorldState(0).obj) ? 1 : 0;
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        n += Lights(*node.GetChildNode(i));
    return n;
}

TEST(SupportLightExport, ExportedLightsTakeTheirKindAndMapsAndTheDeleteRemovesThemAll)
{
    maxsim::Host host;
    INode* lamp = maxsim::AddLight(host.Root(), "Lamp", OMNI_LIGHT_CLASS_ID, Point3());
    maxsim::AddBox(host.Root(), "Box", Point3(), 10.0f);
    auto* lampLight = static_cast<GenLight*>(lamp->EvalWorldState(0).obj);
    const std::string maps = Shmp({{LightView(false, 2), 2, {1, 2, 3, 4}}}, 0.0254);
    // Kinds 2 and 7 both make a spot light, the class that comes with a target. Replacing the box
    // switches nothing off, so the lamp stays on. The last row repeats the one before it: the lamp
    // is already off by then and has to stay off.
    const struct
    {
        int kind;
        const char* node;
        bool replace;
        const char* className;
        int lampOn;
        bool target;
    } cases[] = {{7, "Lamp", false, "MRVSpotLight", 1, true},
                 {0, "Lamp", false, "MRVOmniLight", 1, false},
                 {1, "Box", true, "MRVDirLight", 1, false},
                 {2, "Lamp", true, "MRVSpotLight", 0, true},
                 {2, "Lamp", true, "MRVSpotLight", 0, true}};
    size_t records = 0;
    for (const auto& c : cases)
    {
        Export e(c.kind, c.node, c.replace, maps);
        ASSERT_EQ(ExportSupportLight(*e.data), 1) << c.kind;
        // An export adds a light and does not replace earlier ones, even for the same host node,
        // so the registry must grow by one each time from an empty start. The new record is the
        // last, which is why back() is read below.
        ASSERT_EQ(MRVBaseLight::Registry().size(), ++records);
        const SupportLightRecord& r = MRVBaseLight::Registry().back();
        std::string name;
        r.light->GetClassName(name);
        EXPECT_EQ(name, c.className);
        EXPECT_EQ(lampLight->GetUseLight(), c.lampOn) << c.kind;
        ASSERT_TRUE(r.light->ShadowMaps());
        EXPECT_EQ(r.light->ShadowMaps()->Count(), 1);
        EXPECT_EQ(r.node->Selected(), TRUE);
        INode* target = r.node->GetTMController()->GetTarget();
        EXPECT_EQ(target != nullptr, c.target);
        if (target)
            EXPECT_EQ(std::string(target->GetName()), std::string(r.node->GetName()) + ".target");
    }
    // A block that is missing adds nothing; one without maps places the light bare.
    Export missing(7, "Lamp", false, maps, false);
    EXPECT_EQ(ExportSupportLight(*missing.data), 0);
    EXPECT_EQ(MRVBaseLight::Registry().size(), records);
    {
        mrvtest::MessageBoxAnswer boxes(IDOK);
        Export bare(7, "Lamp", false, "not a shadow map stream");
        EXPECT_EQ(ExportSupportLight(*bare.data), 1);
        EXPECT_EQ(boxes.count(), 1u);
        EXPECT_FALSE(MRVBaseLight::Registry().back().light->ShadowMaps());
    }
    EXPECT_EQ(Lights(host.Root()), int(records) + 1);

    // The user deletes the host light; the support lights still go, with
    // their targets, and the log tells how many.
    const std::filesystem::path log = TestFolder("maxlink-log") / "log.txt";
    CLog::setPath(log.string().c_str());
    CLog::setEnabled(true);
    // The lamp goes first, so the records that switched it off now refer to a node that no longer
    // exists, and the removal has to get past them. The second call finds an empty registry and
    // must do no more than log a count of 0.
    GetCOREInterface()->DeleteNode(lamp);
    MRVBaseLight::RemoveAllLights();
    MRVBaseLight::RemoveAllLights();
    // The log is closed before it is read back, so that what was written is in the file. Logging
    // is turned off again because the setting is shared with the tests that run later in this
    // process.
    CLog::close();
    CLog::setEnabled(false);
    EXPECT_EQ(Lights(host.Root()), 0);
    EXPECT_EQ(host.Root().NumberOfChildren(), 1); // the box
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find("MRVBaseLight::RemoveAllLights() count=6"), std::string::npos);
    EXPECT_NE(text.str().find("MRVBaseLight::RemoveAllLights() count=0"), std::string::npos);
}

// The removal must do two jobs here: give the lamp its switch back, and get past a record whose
// light is no longer in the scene. The lamp alone is left, so the spot light's target has gone as
// well.
TEST(SupportLightExport, TheDeleteSwitchesTheHostLightBackAsItWas)
{
    maxsim::Host host;
    INode* lamp = maxsim::AddLight(host.Root(), "Lamp", OMNI_LIGHT_CLASS_ID, Point3());
    auto* lampLight = static_cast<GenLight*>(lamp->EvalWorldState(0).obj);
    const std::string maps = Shmp({{LightView(false, 2), 2, {1, 2, 3, 4}}}, 0.0254);
    Export e(7, "Lamp", true, maps);
    ASSERT_EQ(ExportSupportLight(*e.data), 1);
    EXPECT_FALSE(lampLight->GetUseLight());
    // A support light the user deleted himself is passed over.
    Export gone(0, "Box", false, maps);
    ASSERT_EQ(ExportSupportLight(*gone.data), 1);
    GetCOREInterface()->DeleteNode(MRVBaseLight::Registry().back().node);
    MRVBaseLight::RemoveAllLights();
    EXPECT_TRUE(lampLight->GetUseLight());
    EXPECT_EQ(host.Root().NumberOfChildren(), 1);
}
} // namespace

namespace
{
// ---- the application's shadow-map file --------------------------------------------------

constexpr int kCells = 256;
/// The cells the application's writer sees its box through.
constexpr int kBoxFirst = 96, kBoxEnd = 160;

TEST(SupportLightInteroperation, TheApplicationsFileCastsItsBoxsShadowOnAPlane)
{
    maxsim::Host host;
    host.SetMasterScale(0.0254);
    const std::filesystem::path folder = TestFolder("maxlink-interop");
    const std::string file = (folder / "spot.shm").string();
    std::string said;
    ASSERT_TRUE(mrvtest::RunCommand(std::string(MAXSHMWRITER) + " " + file, &said)) << said;

    // Loading opens a file dialog and does not return until it is answered, so the answer has to
    // be installed before the call. It is removed afterwards because the lambda refers to locals
    // of this test.
    host.OnDialogIdle([&](HWND dialog) { AnswerFileDialog(dialog, file); });
    std::unique_ptr<LightShadowMapList> maps = LoadShadowMapFile(true);
    host.OnDialogIdle(nullptr);
    ASSERT_TRUE(maps);
    ASSERT_EQ(maps->Count(), 1);
    const LightShadowMap& map = *(*maps)[0];
    ASSERT_EQ(map.Width(), kCells);
    // The file's depths, row after row after its head and projector.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The projector's length in bytes stands at offset 24 and decides where the depths begin:
    // after the 24-byte head, the length itself, the projector and 4 more bytes. The size check
    // then proves that 256 * 256 floats follow exactly, so the reads below stay inside the buffer.
    std::int32_t projector = 0;
    std::memcpy(&projector, bytes.data() + 24, 4);
    const size_t first = 24 + 4 + size_t(projector) + 4;
    ASSERT_EQ(bytes.size(), first + size_t(kCells) * kCells * 4);
    int differ = 0;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x)
        {
            // The file runs row after row, while the map is indexed column first. The float 4
            // bytes after the start belongs to m_depths[1][0], and the one 1024 bytes after it to
            // m_depths[0][1]. A swapped index would turn the shadow about its diagonal. The depths
            // must match bit for bit in value, so no tolerance is used.
            float d = 0;
            std::memcpy(&d, bytes.data() + first + 4 * (size_t(y) * kCells + size_t(x)), 4);
            differ += map.m_depths[x][y] != d ? 1 : 0;
        }
    EXPECT_EQ(differ, 0);

    // A plane at z = 0 under a support spot light 40 units above it.
    INode* floor = maxsim::AddBox(host.Root(), "Floor", Point3(0, 0, -50), 100.0f);
    floor->SetWireColor(0x00FFFFFF);
    INode* spot = Placed<MRVSpotLight>(host, Vector3D(0, 0, 40), Vector3D(0, 0, -40));
    auto* light = static_cast<MRVSpotLight*>(spot->EvalWorldState(0).obj);
    // A hotspot of 100 degrees from 40 units up covers a radius of about 47.7. The view reaches 30
    // units to each side and about 42.4 at its corners, so the whole picture lies in full light
    // and a black pixel can only come from the shadow map.
    light->SetHotspot(0, 100.0f);
    light->SetFallsize(0, 120.0f);
    light->SetRGBColor(0, Point3(1, 1, 1));
    light->SetIntensity(0, 1.0f);
    light->SetShadowMaps(std::move(maps));
    // The list now belongs to the light and maps is empty, so the map is fetched again through its
    // new owner.
    const LightShadowMap& cast = *(*light->ShadowMaps())[0];

    // Seen from above, 60 units across.
    constexpr int kSide = 96;
    constexpr float kAcross = 60.0f;
    ViewParams view;
    view.projType = PROJ_PARALLEL;
    // A zoom of 0.0025 for each unit shown gives 0.15 for 60 units, so each of the 96 pixels
    // covers 0.625 units.
    view.zoom = kAcross * 0.0025f;
    view.affineTM.SetTrans(Point3(0, 0, -100));
    BitmapInfo bi;
    bi.SetWidth(kSide);
    bi.SetHeight(kSide);
    Bitmap* frame = TheManager->Create(&bi);
    ASSERT_TRUE(frame);
    Interface* core = GetCOREInterface();
    core->OpenCurRenderer(&view, 0, kSide, kSide);
    ASSERT_EQ(core->CurRendererRenderFrame(0, frame, nullptr, 1.0f, &view), 1);
    core->CloseCurRenderer();
    int dark = 0, lit = 0, wrong = 0;
    std::vector<BMM_Color_64> row(kSide);
    for (int y = 0; y < kSide; ++y)
    {
        frame->GetPixels(0, y, kSide, row.data());
        for (int x = 0; x < kSide; ++x)
        {
            // The pixel's middle is turned into a point on the floor: column 0 gives (0.5 - 48) /
            // 48 * 30 = -29.6875. The second line is negated because rows count downwards in the
            // picture while y grows upwards. The map's own projector then tells which cell that
            // point falls in.
            const float u = (x + 0.5f - kSide / 2.0f) / (kSide / 2.0f) * kAcross / 2;
            const float v = -(y + 0.5f - kSide / 2.0f) / (kSide / 2.0f) * kAcross / 2;
            const Vector2D cell = cast.m_projector.getPoint(Vector3D(u, v, 0));
            // A positive margin shrinks the box's square and a negative one widens it. inside(1)
            // accepts cells from 97 up to 159 and must be black, and what lies outside 94 to 162
            // must be lit. Pixels between the two are not counted, since the shadow's edge may
            // fall either way there.
            const auto inside = [&](int margin)
            {
                return cell.x >= kBoxFirst + margin && cell.x < kBoxEnd - margin &&
                       cell.y >= kBoxFirst + margin && cell.y < kBoxEnd - margin;
            };
            const bool black = row[size_t(x)].r == 0;
            if (inside(1))
                (black ? dark : wrong) += 1;
            else if (!inside(-2))
                (black ? wrong : lit) += 1;
        }
    }
    frame->DeleteThis();
    EXPECT_EQ(wrong, 0);
    // The two lower bounds keep the check above from passing on an empty count, for instance if
    // the projector sent all 9216 pixels to the same side.
    EXPECT_GT(dark, 100);
    EXPECT_GT(lit, 1000);
}
} // namespace

namespace
{
// The creation mode stays on between the two drags. The first must clean up after itself
// completely: the second light is still named MRVSpotLight01, so the abandoned one has not used up
// the number.
TEST(SupportLightCreation, ADragMakesASpotLightAndItsTargetAndAOnePixelDragLeavesNothing)
{
    maxsim::Host host;
    Interface* core = GetCOREInterface();
    ClassDesc* desc = GetMRVSpotLightDesc();
    ASSERT_TRUE(desc->BeginCreate(core));
    ASSERT_TRUE(host.Drag(IPoint2{320, 240}, IPoint2{321, 240}));
    EXPECT_EQ(host.Root().NumberOfChildren(), 0);
    ASSERT_TRUE(host.Drag(IPoint2{320, 240}, IPoint2{420, 140}));
    desc->EndCreate(core);
    ASSERT_EQ(host.Root().NumberOfChildren(), 2);
    INode* light = host.Root().GetChildNode(0);
    INode* target = host.Root().GetChildNode(1);
    EXPECT_STREQ(light->GetName(), "MRVSpotLight01");
    EXPECT_EQ(std::string(target->GetName()), "MRVSpotLight01.target");
    EXPECT_EQ(light->GetTMController()->GetTarget(), target);
    EXPECT_TRUE(light->Selected());
    EXPECT_FALSE(target->Selected());
    // The press on the origin, the release 100 pixels right and up.
    EXPECT_LT(light->GetNodeTM(0).GetTrans().Length(), 0.01f);
    // The 100 pixels to the right come to 50 units on the construction plane, while the same
    // distance upwards covers more than that, so y is given only a lower bound. The drag sets
    // where the target stands, not the cone: the falloff keeps its default of 47.
    EXPECT_NEAR(target->GetNodeTM(0).GetTrans().x, 50.0f, 0.01f);
    EXPECT_GT(target->GetNodeTM(0).GetTrans().y, 50.0f);
    auto* spot = static_cast<MRVSpotLight*>(light->EvalWorldState(0).obj);
    EXPECT_EQ(spot->GetFallsize(0), 47.0f);
    EXPECT_TRUE(spot->GetUseLight());
}
} // namespace

namespace
{
/// The user takes the new light away while the creation mode runs: by a
/// deletion or a selection of something else, during the drag or after it.
TEST(SupportLightCreation, TheModeLetsGoOfALightTheUserDeletesOrDeselects)
{
    enum Taking
    {
        kDeleteLight,
        kDeleteTarget,
        kSelectOther,
        kClearSelection
    };
    // The nodes left include the box. Deleting the light or its target leaves the other one, so 2
    // remain, and a mere change of selection leaves all 3. The last drag then adds two more in
    // each case.
    const struct
    {
        Taking taking;
        bool duringDrag, shortRelease;
        int nodesLeft;
    } cases[] = {{kDeleteLight, false, false, 2},  {kSelectOther, false, false, 3},
                 {kDeleteLight, true, false, 2},   {kDeleteLight, true, true, 2},
                 {kDeleteTarget, true, false, 2},  {kSelectOther, true, false, 3},
                 {kDeleteTarget, false, false, 2}, {kClearSelection, false, false, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.taking << " " << c.duringDrag << c.shortRelease);
        maxsim::Host host;
        Interface* core = GetCOREInterface();
        INode* other = maxsim::AddBox(host.Root(), "Box", Point3(0, 0, 0), 10.0f);
        ClassDesc* desc = GetMRVSpotLightDesc();
        ASSERT_TRUE(desc->BeginCreate(core));
        int points = 0;
        // The mode that BeginCreate has just pushed is the last one, and its mouse procedure is
        // called directly. That lets the test act between the press and the release, which
        // host.Drag would run through in one go.
        MouseCallBack* mouse = host.Modes().back()->MouseProc(&points);
        const IPoint2 press{320, 240}, release{c.shortRelease ? 321 : 420, 140};
        mouse->proc(nullptr, MOUSE_POINT, 0, 0, press);
        mouse->proc(nullptr, MOUSE_MOVE, 1, 0, release);
        if (!c.duringDrag)
            mouse->proc(nullptr, MOUSE_POINT, 1, 0, release);
        INode* light = core->GetINodeByName("MRVSpotLight01");
        ASSERT_TRUE(light);
        auto* made = static_cast<MRVSpotLight*>(light->EvalWorldState(0).obj);
        // The class id is copied now because made is no longer valid once the light is deleted,
        // and it is still needed to check the next light.
        const Class_ID madeClass = made->ClassID();
        INode* target = light->GetTMController()->GetTarget();
        const bool deselects = c.taking == kSelectOther || c.taking == kClearSelection;
        // A deleted light's node and object are gone: their addresses may
        // come back for the next light, so only living ones are compared.
        if (c.taking == kSelectOther)
            core->SelectNode(other);
        else if (c.taking == kClearSelection)
            core->ClearNodeSelection();
        else
            core->DeleteNode(c.taking == kDeleteLight ? light : target);
        if (deselects)
            EXPECT_EQ(made->m_interface, nullptr) << "its panels closed";
        if (c.duringDrag)
        {
            // The user's hand is still on the mouse when the light goes, so the mode receives a
            // move and a release for a drag that has lost its light. It must neither touch the old
            // nodes nor make new ones from them.
            mouse->proc(nullptr, MOUSE_MOVE, 1, 0, IPoint2{400, 200});
            mouse->proc(nullptr, MOUSE_POINT, 1, 0, release);
        }
        // The next drag makes a light of its own.
        ASSERT_TRUE(host.Drag(IPoint2{100, 100}, IPoint2{200, 100}));
        desc->EndCreate(core);
        EXPECT_EQ(host.Root().NumberOfChildren(), c.nodesLeft + 2);
        // A new light and its target are appended in that order at the end of the root's children,
        // so the light is the last but one.
        INode* next = host.Root().GetChildNode(host.Root().NumberOfChildren() - 2);
        EXPECT_TRUE(next->Selected());
        EXPECT_EQ(next->EvalWorldState(0).obj->ClassID(), madeClass);
        EXPECT_NE(next->GetTMController()->GetTarget(), nullptr);
        if (c.taking != kDeleteLight)
        {
            EXPECT_NE(next, light);
            EXPECT_NE(next->EvalWorldState(0).obj, static_cast<Object*>(made));
        }
        if (deselects)
            EXPECT_EQ(light->GetTMController()->GetTarget(), target);
    }
}

TEST(SupportLightCreation, AClickPlacesADirectionalLightOrATargetOnTheConstructionPlane)
{
    maxsim::Host host;
    MRVDirLight dir;
    MRVOmniLight omni;
    MRVSpotLight spot;
    MRVTarget target;
    CreateMouseCallBack* click = dir.GetCreateMouseCallBack();
    ASSERT_TRUE(click);
    EXPECT_EQ(spot.GetCreateMouseCallBack(), click);
    EXPECT_EQ(omni.GetCreateMouseCallBack(), nullptr);
    ViewExp& view = host.Viewport();
    const IPoint2 centre{view.width / 2, view.height / 2};
    Matrix3 m;
    // The matrix starts at (9, 9, 9), about 15.6 from the origin, so a call that leaves it alone
    // can be told from one that places it at the origin. It is set back after each step, or an
    // abort would seem to have placed something.
    m.SetTrans(Point3(9, 9, 9));
    // The answers steer 3ds Max: 1 asks for more mouse messages, 0 ends the creation and -1
    // abandons it. A light is placed on the press and follows the mouse until the release, while a
    // target is finished by its first click.
    const struct
    {
        CreateMouseCallBack* callBack;
        int msg, point, answer;
        bool places;
    } steps[] = {{click, MOUSE_POINT, 0, 1, true},
                 {click, MOUSE_MOVE, 1, 1, true},
                 {click, MOUSE_POINT, 1, 0, true},
                 {click, MOUSE_ABORT, 0, -1, false},
                 {target.GetCreateMouseCallBack(), MOUSE_POINT, 0, 0, true},
                 {target.GetCreateMouseCallBack(), MOUSE_POINT, 1, 1, false}};
    for (const auto& s : steps)
    {
        EXPECT_EQ(s.callBack->proc(&view, s.msg, s.point, 0, centre, m), s.answer) << s.msg;
        // The click at the view's centre is the origin of the plane.
        EXPECT_EQ(m.GetTrans().Length() < 0.01f, s.places) << s.msg << " " << s.point;
        m.SetTrans(Point3(9, 9, 9));
    }
}

TEST(SupportLightTarget, ATargetOffersItsOriginToASnapWithinReach)
{
    maxsim::Host host;
    INode* node = GetCOREInterface()->CreateObjectNode(new MRVTarget);
    ViewExp& view = host.Viewport();
    Object* target = node->EvalWorldState(0).obj;
    const IPoint2 centre{view.width / 2, view.height / 2};
    // A snap is taken when vertex snapping has a priority above 0, no better one was found before,
    // and the cursor is near enough: 3 pixels are, 9 are not. A lower number wins, so an earlier
    // hit of priority 1 stands against a vertex priority of 2. Snapping in the plane also refuses
    // a target that lies 1 unit above it.
    const struct
    {
        int vertPriority, priority, dx, snapType;
        float z;
        bool taken;
    } snaps[] = {{1, 5, 3, SNAP_3D, 0, true},        {1, 5, 9, SNAP_3D, 0, false},
                 {0, 5, 0, SNAP_3D, 0, false},       {2, 1, 0, SNAP_3D, 0, false},
                 {1, 5, 0, SNAP_IN_PLANE, 1, false}, {1, 5, 0, SNAP_IN_PLANE, 0, true}};
    for (const auto& s : snaps)
    {
        Matrix3 at;
        at.SetTrans(Point3(0, 0, s.z));
        node->SetNodeTM(0, at);
        SnapInfo snap;
        snap.vertPriority = s.vertPriority;
        snap.priority = s.priority;
        snap.snapType = s.snapType;
        IPoint2 cursor{centre.x + s.dx, centre.y};
        target->Snap(0, node, &snap, &cursor, &view);
        // Taking the snap writes the vertex priority into snap.priority. The two numbers differ at
        // the start of each row, so finding them equal shows that the target was taken.
        EXPECT_EQ(snap.priority == s.vertPriority, s.taken) << s.dx << " " << s.snapType;
        if (s.taken)
            EXPECT_EQ(snap.bestDist, s.dx);
    }
}

TEST(SupportLightTwoProcesses, TheApplicationExportsALightAndDeletesItAgain)
{
    const std::filesystem::path folder = TestFolder("maxlink-light-two");
    const std::string maps = (folder / "spot.shm").string();
    std::string written;
    ASSERT_TRUE(mrvtest::RunCommand(std::string(MAXSHMWRITER) + " " + maps, &written)) << written;
    std::filesystem::copy_file(MAXLINK60, folder / "maxlink60.so");
    std::filesystem::create_directories(folder / "programs");
    std::filesystem::copy_file(MIXPEER, folder / "programs" / "morvane");
    // The settings and the script are written through temporary streams, which close at the end of
    // their statements, so both files are complete before the program that reads them is started.
    std::ofstream(folder / "maxlink60.ini")
        << "[maxlink]\nProgramFolder=" << (folder / "programs").string() << "\n";
    const std::filesystem::path script = folder / "script.txt";
    // The application's light stands for Lamp, which it switches off while
    // it is there; a time change from 3ds Max makes it delete its lights.
    std::ofstream(script) << "omni Lamp 0 0 50\n"
                          << "load " << (folder / "maxlink60.so").string() << "\n"
                          << "utility 0\n"
                          << "answer yes\n"
                          << "press 0 1031\n"
                          << "until-nodes 3 20000\n"
                          << "nodes\n"
                          << "time 160\n"
                          << "until-nodes 1 20000\n"
                          << "nodes\n";
    // The plug-in runs from a copy in the test's folder, away from the libraries it was built
    // with, so their folders are passed on in the environment.
    const std::filesystem::path built = std::filesystem::path(MAXLINK60).parent_path();
    const std::string libraries = built.string() + ":" + (built / ".." / "bin").string();
    std::string output;
    DWORD code = 1;
    ASSERT_TRUE(mrvtest::RunProgram("env MIXPEER_LIGHT=" + maps + " LD_LIBRARY_PATH=" + libraries +
                                        " " + std::string(MAXSIM) + " " + script.string(),
                                    &output, &code));
    EXPECT_EQ(code, 0u) << output;
    // The newline is part of what is searched for. Without it the final \"nodes Lamp\" would
    // already be found in the earlier line that goes on with \"(off)\", and the test could pass
    // with the lamp never switched back on.
    for (const char* line : {"exported", "nodes Lamp (off) MRVSpotLight01 MRVSpotLight01.target",
                             "deleted", "nodes Lamp"})
        EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line << "\n"
                                                                            << output;
}
} // namespace
