// Rendering for the application: depth, coverage and shadow-map renders
// over the fake link server, rendered by the stand-in Layout, and the
// capture, shadow and mask code of this program's own copy of the module.
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/lightwave/Rendering.h"
#include "hostlink/lightwave/SceneChanges.h"

#include <cmath>
#include <future>

namespace
{
using namespace lwtest;

/// A wall across the view: a square of side 20 at z = 5, facing -z.
lwsim::Item& Wall(lwsim::Layout& layout, const std::string& name, double z,
                  std::array<double, 3> colour = {1, 0, 0})
{
    // The square spans -10 to 10 in x and y whatever z is, so a camera at the origin looking along
    // +z sees it across the whole of the small frames used here. At z = 5 its depth in an answer
    // is -5.
    lwsim::Item& item = layout.Add(kLWObject, name);
    const float d = float(z);
    item.points = {{1, {-10, -10, d}}, {2, {10, -10, d}}, {3, {10, 10, d}}, {4, {-10, 10, d}}};
    // The polygon names points by id, and their order decides which side faces the viewer:
    // reversed, the wall would turn its back on the camera.
    item.polygons = {{1, kLWFacePolygon, {1, 2, 3, 4}}};
    item.color = colour;
    return item;
}

/// A link matrix whose camera stands at the origin looking along
/// LightWave's +z (the link's +y).
comm::uniMatrix3D LookingAhead()
{
    // The rows are the camera's axes, and the last row, its position, stays at zero. Row 0 stays
    // (1, 0, 0), row 1 becomes (0, 0, 1) and row 2 (0, -1, 0). That keeps the matrix a plain
    // rotation: row 0 cross row 1 is (0·1 - 0·0, 0·0 - 1·1, 1·0 - 0·0) = (0, -1, 0), which is row
    // 2. Changing one row without the other would mirror or skew the view.
    comm::uniMatrix3D m;
    m.SetIdentity();
    m[1][1] = 0, m[1][2] = 1;  // up is the link's z
    m[2][1] = -1, m[2][2] = 0; // looking along the link's -z
    return m;
}

comm::CClientRenderParams Request(std::int32_t type, int width, int height)
{
    comm::CClientRenderParams request;
    request.renderType = type;
    request.firstFrame = 1;
    request.lastFrame = 5;
    comm::SceneObjectDesc& v = request.viewport;
    v.Block().Param("XRes").ValueAt(0) = comm::MultiValue::OfInt(width);
    v.Block().Param("YRes").ValueAt(0) = comm::MultiValue::OfInt(height);
    // Values the parameter already held are dropped first, so that the matrix set at frame 0 is
    // the only one and also holds at frame 1, the first one rendered.
    v.Block().Param("WCSMatrix").Values().clear();
    v.Block().Param("WCSMatrix").ValueAt(0) = comm::MultiValue::OfMatrix(LookingAhead());
    return request;
}

/// The commands Layout ran from the first one of that verb on.
std::vector<std::string> From(const lwsim::Layout& layout, const std::string& first)
{
    // The first command that begins with the given text opens the list, and from then on the list
    // is no longer empty, so each later command is taken whatever its verb. If nothing matches,
    // the list stays empty, and a caller must not take its front.
    std::vector<std::string> out;
    for (const std::string& c : layout.commands)
        if (!out.empty() || c.rfind(first, 0) == 0)
            out.push_back(c);
    return out;
}

// Cuts each command at its first space. One without arguments, such as RenderFrame, has no space:
// find gives npos and substr keeps the whole text.
std::vector<std::string> Verbs(const std::vector<std::string>& commands)
{
    std::vector<std::string> verbs;
    for (const std::string& c : commands)
        verbs.push_back(c.substr(0, c.find(' ')));
    return verbs;
}

/// A floor: a square of side 2 around the origin at height y.
lwsim::Item& Floor(lwsim::Layout& layout, const std::string& name, float y, float x = 0)
{
    // x moves the centre sideways: x = 0 gives corners at -1 and 1, an extent of 2 that the
    // framing of the parallel light is checked against.
    lwsim::Item& item = layout.Add(kLWObject, name);
    item.points = {
        {1, {x - 1, y, -1}}, {2, {x + 1, y, -1}}, {3, {x + 1, y, 1}}, {4, {x - 1, y, 1}}};
    item.polygons = {{1, kLWFacePolygon, {1, 2, 3, 4}}};
    return item;
}

// The type is one of LightWave's own light constants, not the link's. LinkLight takes the link's,
// and a test that needs both sides of one light makes one of each and joins them by name.
lwsim::Item& Lamp(lwsim::Layout& layout, int type, const std::string& name,
                  std::array<double, 3> position)
{
    lwsim::Item& item = layout.Add(kLWLight, name);
    item.lightType = type;
    item.motion.position = position;
    item.hasMesh = false;
    return item;
}

// The light as the application would send it. It stands at the origin and looks the same way as
// the viewport of Request, so a wall at z = 5 is straight ahead of it too.
comm::SceneObjectDesc LinkLight(std::int32_t type, const std::string& name)
{
    comm::SceneObjectDesc light(type, name);
    light.DefineObject();
    light.Block().Param("WCSMatrix").ValueAt(0) = comm::MultiValue::OfMatrix(LookingAhead());
    return light;
}

// The shadow resolution sets the side of a square map and is separate from the viewport's 8 by 6:
// a resolution of 8 gives 64 depths, not 48. The face matters for an omni light, whose shadow
// camera is turned to one face per render.
comm::CClientRenderParams ShadowRequest(const comm::SceneObjectDesc& light, int res, int face = 0)
{
    comm::CClientRenderParams request = Request(comm::kRenderShadowMaps, 8, 6);
    request.viewport.Block().Param("XShadowRes").ValueAt(0) = comm::MultiValue::OfInt(res);
    request.lights = {light};
    request.firstShadowValue = 0;
    request.secondShadowValue = face;
    return request;
}

// Compares the start of each command and returns the first match in full, arguments included. A
// verb sent twice therefore shows its earlier arguments, which is why a test clears the command
// list before it looks at a second render.
std::string Find(const std::vector<std::string>& commands, const std::string& verb)
{
    for (const std::string& c : commands)
        if (c.rfind(verb, 0) == 0)
            return c;
    return "";
}

/// A Layout connected to the fake application; shadow renders start at once.
class RenderingLayout : public ConnectedLayout
{
public:
    // The extra settings are appended as further lines of the same text, so each must end with its
    // own line break.
    explicit RenderingLayout(const std::string& name, const std::string& extra = "")
        : ConnectedLayout(name, "render_pause_ms=0\n" + extra)
    {
    }

    // The buffer goes out with the request and is overwritten by the answer, but only on code 0
    // with a payload. After a failure it still holds what the caller sent, so a test must check
    // the code before the contents.
    std::int32_t zbuffer(const comm::CClientRenderParams& request, comm::CZBuffer& buffer)
    {
        comm::CReceivedMessages answer;
        const std::int32_t code = notify(comm::kRenderZBuffer, {request, buffer}, &answer);
        if (code == 0 && !answer.empty())
            answer[0]->ReadObject(buffer);
        return code;
    }
    // Works as zbuffer does. The fragments in the buffer are part of what is sent, and after code
    // 0 the same object holds the merged answer.
    std::int32_t abuffer(const comm::CClientRenderParams& request, comm::CABuffer& buffer)
    {
        comm::CReceivedMessages answer;
        const std::int32_t code = notify(comm::kRenderABuffer, {request, buffer}, &answer);
        if (code == 0 && !answer.empty())
            answer[0]->ReadObject(buffer);
        return code;
    }
    // A shadow request carries a single default parameter set as its second payload, while the
    // answer is read as a list of sets. The list can come back empty with code 0, so callers check
    // its size separately from the code.
    std::int32_t shadow(const comm::CClientRenderParams& request, comm::CShadowSetList& sets)
    {
        comm::CReceivedMessages answer;
        const comm::CShadowProjParamSet first;
        const std::int32_t code = notify(comm::kRenderShadow, {request, first}, &answer);
        if (code == 0 && !answer.empty())
            answer[0]->ReadObject(sets);
        return code;
    }
    /// A notification sent from the application's thread while this one
    /// serves Layout; its result code once `ready` says so.
    std::future<std::int32_t> later(std::int32_t code, const comm::CClientRenderParams& request,
                                    const comm::CStreamable& buffer)
    {
        // The lambda holds the request and the buffer by reference, so both must outlive the
        // future. It runs on its own thread because the answer can't come until this thread serves
        // Layout; waiting for it here first would block both.
        return std::async(std::launch::async,
                          [this, code, &request, &buffer]
                          {
                              std::int32_t result = -1;
                              comm::CReceivedMessages received;
                              // -1 stands for a link that failed to send or to answer, which keeps
                              // it apart from the codes 0 and 1 that the module answers.
                              if (!application.server.Notify(code, {request, buffer}) ||
                                  !application.server.ReadAnswer(code, result, received))
                                  return -1;
                              return result;
                          });
    }
    // A wait of zero seconds polls without blocking, so it can serve as the condition of Layout's
    // Serve loop. Calling get there would stop the very messages the answer depends on.
    static bool Ready(const std::future<std::int32_t>& f)
    {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
};

TEST(LightWaveDepthRender, AZBufferOfTypeZeroAnswersTheFixturesDepthsInTheCommandsOrder)
{
    RenderingLayout lw("lw-zbuffer");
    lwsim::Layout& layout = lw.layout();
    Wall(layout, "Wall", 5);
    comm::CZBuffer buffer(8, 6, 0); // no frame: one is made
    EXPECT_EQ(lw.zbuffer(Request(0, 8, 6), buffer), 0);
    ASSERT_EQ(buffer.FrameCount(), 1);
    // Depths are negative in front of the camera, so the wall at z = 5 reads -5, and it fills the
    // frame, so this holds for every pixel.
    for (const comm::ZBufferElement& e : buffer[0].Elements())
        EXPECT_NEAR(e.depth, -5.0f, 1e-3);
    EXPECT_EQ(comm::RedOf(buffer[0].At(4, 3).colour), 255u);
    // Up to "RenderFrame": the end of the render runs the start-up branch.
    std::vector<std::string> verbs = Verbs(From(layout, "AddCamera"));
    // Trims to the eleven verbs compared below. The minimum matters: resize with a larger number
    // would pad a short list with blank verbs and hide how many were really sent.
    verbs.resize(std::min<size_t>(verbs.size(), 11));
    EXPECT_EQ(verbs,
              (std::vector<std::string>{"AddCamera", "SelectByName", "FrameSize", "CameraView",
                                        "ApplyServer", "GoToFrame", "Position", "Rotation",
                                        "ZoomFactor", "CreateKey", "RenderFrame"}));
    // A request of type 0 leaves the user's antialiasing and ray-tracing settings alone; the tests
    // of type 1 check the opposite.
    EXPECT_EQ(Find(layout.commands, "Antialiasing"), "");
    EXPECT_EQ(Find(layout.commands, "RayTraceShadows"), "");
    // The render must use the camera that was added, not whichever one Layout had before.
    EXPECT_EQ(layout.renderCamera, layout.Find("CoopCamera")->id);

    // Nothing in view: the frame keeps its empty depths.
    layout.Remove(layout.Find("Wall")->id);
    // A second request on the same Layout, now without the wall. It must be answered 0: an empty
    // view is a result, not a failure.
    comm::CZBuffer empty(8, 6, 0);
    EXPECT_EQ(lw.zbuffer(Request(0, 8, 6), empty), 0);
    ASSERT_EQ(empty.FrameCount(), 1);
    EXPECT_EQ(empty[0].At(0, 0).depth, comm::kNoDepth);
}

TEST(LightWaveDepthRender, AnExistingCoopCameraIsSelectedAndTheViewSetsTheFrameAndAspect)
{
    RenderingLayout lw("lw-coop");
    lwsim::Layout& layout = lw.layout();
    // The camera exists before the request, so the set-up has to select it by name and must not
    // add a second one of that name.
    layout.Add(kLWCamera, "CoopCamera");
    comm::CZBuffer buffer(640, 480, 1);
    EXPECT_EQ(lw.zbuffer(Request(0, 640, 480), buffer), 0);
    EXPECT_EQ(Find(layout.commands, "AddCamera"), "");
    EXPECT_EQ(Find(layout.commands, "SelectByName"), "SelectByName CoopCamera");
    EXPECT_EQ(Find(layout.commands, "FrameSize"), "FrameSize 640 480");
    // The aspect is 640 / 480 = 1.333 and the tangent of half of 0.84 is about 0.447, which gives
    // a zoom of about 2.986. Leaving out the aspect would give about 2.239 and a view that is too
    // wide.
    EXPECT_EQ(Find(layout.commands, "ZoomFactor"),
              lwlink::Printed("ZoomFactor %f", 640.0 / 480.0 / std::tan(0.84 / 2)));
    EXPECT_EQ(layout.sceneInfo.frameWidth, 640);
}

TEST(LightWaveDepthRender, AnABufferAnswersANewBufferWithTheApplicationsFragmentsMerged)
{
    RenderingLayout lw("lw-abuffer");
    lwsim::Layout& layout = lw.layout();
    Wall(layout, "Wall", 5);
    comm::CABuffer input(4, 2, 0);
    comm::CABufferFrame& frame = input.AddFrame();
    // The fragment lies at depth -2, between the camera and the wall at -5. It is put in pixel (1,
    // 1) alone, so the other pixels show what the wall gives without it.
    comm::CABufferElement near{comm::MakeColourWord(0, 0, 255, 0), -2.0f, -1};
    frame.At(1, 1).Append(near);
    const comm::CClientRenderParams request = Request(0, 4, 2);
    // The answer replaces the input, so the checks below read the merged buffer and not the one
    // that was sent.
    EXPECT_EQ(lw.abuffer(request, input), 0);
    ASSERT_EQ(input.FrameCount(), 1);
    EXPECT_EQ(input.Width(), 4);
    EXPECT_EQ(input.Height(), 2);
    const comm::CABufferPixel& merged = input[0].At(1, 1);
    ASSERT_EQ(merged.Size(), 1u); // the opaque fragment in front hides the wall
    EXPECT_EQ(merged[0], near);
    const comm::CABufferPixel& wall = input[0].At(0, 0);
    ASSERT_EQ(wall.Size(), 1u);
    EXPECT_EQ(wall[0].tag, -1);
    EXPECT_NEAR(wall[0].depth, -5.0f, 1e-3);
    EXPECT_NE(Find(layout.commands, "ApplyServer PixelFilterHandler"), "");

    // An input without a frame gets one.
    comm::CABuffer bare(4, 2, 0);
    EXPECT_EQ(lw.abuffer(request, bare), 0);
    EXPECT_EQ(bare.FrameCount(), 1);
}

TEST(LightWaveDepthRender, ARequestThatCannotBeSetUpIsAnsweredOneAndTheNextRunsAtOnce)
{
    RenderingLayout lw("lw-noyres");
    lwsim::Layout& layout = lw.layout();
    Wall(layout, "Wall", 5);
    // Each pass drops one of the two sizes and keeps the matrix and the field of view, so the
    // missing size is the sole reason for the refusal.
    for (const char* missing : {"YRes", "XRes"})
    {
        comm::CClientRenderParams request = Request(0, 8, 6);
        comm::SceneObjectDesc& v = request.viewport;
        comm::SceneObjectParamBlock kept;
        for (const char* name : {"WCSMatrix", "FOV", "XRes", "YRes"})
            if (std::string(name) != missing)
                kept.Set(name, v.Block().Param(name));
        v.Block() = kept;
        comm::CZBuffer buffer(8, 6, 1);
        EXPECT_EQ(lw.zbuffer(request, buffer), 1) << missing;
    }
    // The width is present here but too large to be accepted, which is refused with the same code
    // 1.
    comm::CClientRenderParams huge = Request(0, 20000, 6);
    comm::CZBuffer buffer(8, 6, 1);
    EXPECT_EQ(lw.zbuffer(huge, buffer), 1);
    // Three requests have been refused by now. A plain one still renders, so a refusal must leave
    // no render marked as under way.
    EXPECT_EQ(lw.zbuffer(Request(0, 8, 6), buffer), 0);
}

TEST(LightWaveDepthRender, ASecondRequestStartsOnlyAfterTheFirstAnswerWasSent)
{
    RenderingLayout lw("lw-second");
    lwsim::Layout& layout = lw.layout();
    Wall(layout, "Wall", 5);
    // With renders held, RenderFrame begins but doesn't end until RunRender, which keeps the first
    // request open while the second arrives.
    layout.holdRenders = true;
    const comm::CClientRenderParams request = Request(0, 4, 3);
    const comm::CZBuffer buffer(4, 3, 1);
    std::int32_t first = -1;
    // Both notifications are sent before either answer is read, so the second is already waiting
    // during the first render. The sending has to happen off this thread, which is busy serving
    // Layout.
    auto both = std::async(std::launch::async,
                           [&]
                           {
                               hostlink::testing::FakeLinkServer& server = lw.application.server;
                               comm::CReceivedMessages received;
                               std::int32_t second = -1;
                               if (!server.Notify(comm::kRenderZBuffer, {request, buffer}) ||
                                   !server.Notify(comm::kRenderZBuffer, {request, buffer}) ||
                                   !server.ReadAnswer(comm::kRenderZBuffer, first, received) ||
                                   !server.ReadAnswer(comm::kRenderZBuffer, second, received))
                                   return -1;
                               return second;
                           });
    const auto renders = [&]
    { return std::count(layout.commands.begin(), layout.commands.end(), "RenderFrame"); };
    ASSERT_TRUE(layout.Serve(kBound, [&] { return layout.RenderUnderWay(); }));
    // The second waits for the first render's answer: it sets nothing up.
    EXPECT_FALSE(layout.Serve(300, [&] { return renders() > 1; }));
    // Ending the held render lets the first answer go out, and only then may the second request
    // set up its camera and send its own RenderFrame.
    layout.RunRender();
    ASSERT_TRUE(layout.Serve(kBound, [&] { return renders() == 2 && layout.RenderUnderWay(); }));
    layout.RunRender();
    ASSERT_TRUE(layout.Serve(kBound, [&] { return RenderingLayout::Ready(both); }));
    // get comes before the look at first: that variable is written on the other thread, and the
    // future's result is what makes the write visible here.
    EXPECT_EQ(both.get(), 0);
    EXPECT_EQ(first, 0);
}

TEST(LightWaveDepthRender, ARenderStoppedWithEscapeOrNeverEndingIsAnsweredOne)
{
    // The short time limit is for the second pass, where nobody ends the held render and the
    // request has to give up by itself within the test's own bound.
    RenderingLayout lw("lw-stopped", "render_timeout=1\n");
    lwsim::Layout& layout = lw.layout();
    Wall(layout, "Wall", 5);
    const comm::CClientRenderParams request = Request(0, 4, 3);
    const comm::CZBuffer buffer(4, 3, 1);
    // The first pass ends the render with the Escape key, the second lets it run into the time
    // limit. Both must answer 1 and leave the next render able to succeed.
    for (bool escape : {true, false})
    {
        layout.holdRenders = true;
        auto answer = lw.later(comm::kRenderZBuffer, request, buffer);
        ASSERT_TRUE(layout.Serve(kBound, [&] { return layout.RenderUnderWay(); }));
        if (escape)
            SendMessageA(FindWindowA(nullptr, "Render Status"), WM_KEYDOWN, 0x1B, 0);
        ASSERT_TRUE(layout.Serve(kBound, [&] { return RenderingLayout::Ready(answer); }));
        EXPECT_EQ(answer.get(), 1) << escape;
        // Layout's held render is cleared and holding is switched off before the next request,
        // which would otherwise never finish.
        layout.StopRender();
        layout.holdRenders = false;
        comm::CZBuffer next(4, 3, 1);
        EXPECT_EQ(lw.zbuffer(request, next), 0) << escape;
    }
}

TEST(LightWaveShadowRender, AnOmniFaceTurnsTheShadowCameraAndHoldsTheConeInTheView)
{
    RenderingLayout lw("lw-omni");
    lwsim::Layout& layout = lw.layout();
    Wall(layout, "Wall", 5);
    comm::CClientRenderParams request = ShadowRequest(LinkLight(comm::kOmniLight, "Bulb"), 8, 1);
    // Another field of view keyed at the frame gives way to the cone.
    request.viewport.Block().Param("FOV").ValueAt(1) =
        comm::MultiValue::OfNumber(comm::MultiValue::Double, 0.3);
    comm::CShadowSetList sets;
    EXPECT_EQ(lw.shadow(request, sets), 0);
    const std::vector<std::string> sent = From(layout, "Antialiasing");
    EXPECT_EQ(sent.front(), "Antialiasing 0");
    // A cube face needs a quarter-turn view, and on a square map that is 1 / tan(45°) = 1. Had the
    // 0.3 keyed at frame 1 been used, the zoom would be 1 / tan(0.15), about 6.6.
    EXPECT_EQ(Find(sent, "ZoomFactor"), "ZoomFactor 1.000000");
    // The whole command is compared, so this finds the turn for face 1 and not the camera's own
    // earlier rotation. The two assertions guard the step to the next command.
    const auto turn = std::find(sent.begin(), sent.end(), "Rotation 0 90 0");
    ASSERT_NE(turn, sent.end());
    ASSERT_NE(turn + 1, sent.end());
    // The turn must be keyed at the rendered frame, 1 at 30 frames a second, or going to that
    // frame would bring back the old rotation.
    EXPECT_EQ(*(turn + 1), lwlink::Printed("CreateKey %f", 1 / 30.0));
    // The two iterators build a list of the last two commands. GoToFrame has to follow all the
    // keys so that the render sees them.
    EXPECT_EQ(Verbs({sent.end() - 2, sent.end()}),
              (std::vector<std::string>{"GoToFrame", "RenderFrame"}));
    ASSERT_EQ(sets.sets.size(), 1u);
    EXPECT_NEAR(sets.sets[0].depthOffset, 1.0, 1e-9);
    EXPECT_EQ(sets.sets[0].map.Width(), 8);
    // 8 times 8: the map is square although the viewport is 8 by 6.
    EXPECT_EQ(sets.sets[0].map.Depths().size(), 64u);
}

TEST(LightWaveShadowRender, ASpotLightsFalloffIsTheViewAngleOfItsMap)
{
    RenderingLayout lw("lw-spot");
    lwsim::Layout& layout = lw.layout();
    Wall(layout, "Wall", 5);
    comm::SceneObjectDesc spot = LinkLight(comm::kSpotlight, "Spot");
    // The falloff is the full angle: half of 0.8 is 0.4, and 1 / tan(0.4) is about 2.365, the
    // offset expected below.
    spot.Block().Param("Falloff").ValueAt(0) =
        comm::MultiValue::OfNumber(comm::MultiValue::Double, 0.8);
    comm::CShadowSetList sets;
    EXPECT_EQ(lw.shadow(ShadowRequest(spot, 512), sets), 0);
    EXPECT_EQ(Find(layout.commands, "FrameSize"), "FrameSize 512 512");
    ASSERT_EQ(sets.sets.size(), 1u);
    const comm::CShadowProjParamSet& set = sets.sets[0];
    EXPECT_NEAR(set.depthOffset, 1 / std::tan(0.4), 1e-9);
    // 512 · 512 = 262144 depths, one for each pixel of the map.
    EXPECT_EQ(set.map.Depths().size(), 262144u);
    EXPECT_NEAR(set.map.At(256, 256), -5.0f, 1e-3); // the wall ahead of the light
}

TEST(LightWaveShadowRender, AParallelLightIsFramedOnWhatCastsAndReceivesOrAnsweredAtOnce)
{
    RenderingLayout lw("lw-sun");
    lwsim::Layout& layout = lw.layout();
    Floor(layout, "Ground", 0);
    lwsim::Item& sun = Lamp(layout, kLWDistantLight, "Sun", {0, 10, 0});
    sun.motion.rotation = {0, 3.141592653589793 / 2, 0}; // looking down
    comm::CShadowSetList sets;
    // The light is called Sun in Layout and carries a [lw] mark in the link; the look-up has to
    // find the one from the other.
    EXPECT_EQ(lw.shadow(ShadowRequest(LinkLight(comm::kParallelLight, "[lw] Sun"), 8), sets), 0);
    ASSERT_EQ(sets.sets.size(), 1u);
    // A parallel light has no cone, so its map is taken through a very narrow view of 0.01 radians
    // from far away, which makes the rays nearly parallel. The offset is 1 / tan(0.005), about
    // 199.998.
    EXPECT_NEAR(sets.sets[0].depthOffset, 1 / std::tan(0.005), 1e-6);
    const lwsim::Item* camera = layout.Find("ShadowCamera");
    ASSERT_NE(camera, nullptr);
    const lwsim::Matrix m = lwsim::WorldOf(*camera, 1 / 30.0);
    // 1 / tan(0.005) times half the floor's extent of 2, above the floor.
    EXPECT_NEAR(m[3][1], 200.0, 0.05);
    EXPECT_NEAR(m[3][0], 0.0, 1e-3);

    // No light in Layout is called Moon, with or without the mark. The request is answered 0 with
    // no set and without a render.
    for (const char* name : {"Moon", "[lw] Moon"})
    {
        comm::CShadowSetList none;
        EXPECT_EQ(lw.shadow(ShadowRequest(LinkLight(comm::kParallelLight, name), 8), none), 0);
        EXPECT_TRUE(none.sets.empty());
    }
    // Nothing casts and receives shadows: no framing either.
    layout.Find("Ground")->shadowOptions = kLWCastsShadows;
    comm::CShadowSetList unframed;
    EXPECT_EQ(lw.shadow(ShadowRequest(LinkLight(comm::kParallelLight, "Sun"), 8), unframed), 0);
    EXPECT_TRUE(unframed.sets.empty());
    // An ordinary depth render still works after the shadow requests that were answered without
    // one.
    comm::CZBuffer buffer(4, 3, 1);
    EXPECT_EQ(lw.zbuffer(Request(0, 4, 3), buffer), 0);
}

TEST(LightWaveHostShadows, ATypeOneRequestAppliesTheVolumetricAndRayTracesWhenItWasOff)
{
    // Ray tracing of shadows is off in the first pass and already on in the second.
    for (int options : {0, kLWRayTraceShadows})
    {
        RenderingLayout lw("lw-type1");
        lwsim::Layout& layout = lw.layout();
        Wall(layout, "Wall", 5);
        layout.sceneInfo.renderOptions = options;
        layout.sceneInfo.antialiasing = 3;
        // The shadow render before it turned antialiasing off.
        comm::CShadowSetList sets;
        // This leaves antialiasing at 0 in the scene, so the 3 has to be remembered by the module:
        // the next render can't read it back from Layout.
        EXPECT_EQ(lw.shadow(ShadowRequest(LinkLight(comm::kOmniLight, "Bulb"), 4), sets), 0);
        EXPECT_EQ(layout.sceneInfo.antialiasing, 0);
        layout.commands.clear();
        comm::CZBuffer buffer(4, 3, 1);
        EXPECT_EQ(lw.zbuffer(Request(comm::kRenderWithShadowMaps, 4, 3), buffer), 0);
        EXPECT_EQ(Find(layout.commands, "Antialiasing"), "Antialiasing 3");
        EXPECT_EQ(Find(layout.commands, "ApplyServer VolumetricHandler"),
                  "ApplyServer VolumetricHandler CommShadowVolume");
        // The command is sent exactly when the option was off. Either way the flag is set
        // afterwards.
        EXPECT_EQ(Find(layout.commands, "RayTraceShadows").empty(), options != 0);
        EXPECT_EQ(layout.sceneInfo.renderOptions & kLWRayTraceShadows, kLWRayTraceShadows);
    }
}

TEST(LightWaveHostShadows, TheApplicationsShadowOfABoxFallsOnLightWavesGround)
{
    RenderingLayout lw("lw-boxshadow");
    lwsim::Layout& layout = lw.layout();
    lwsim::Item& ground = Floor(layout, "Ground", 0);
    // Widens the floor from side 2 to side 20. The ids 1 to 4 are kept, so the polygon that names
    // them still fits.
    ground.points = {{1, {-10, 0, -10}}, {2, {10, 0, -10}}, {3, {10, 0, 10}}, {4, {-10, 0, 10}}};
    lwsim::Item& key = Lamp(layout, kLWSpotLight, "Key", {0, 10, 0});
    key.motion.rotation = {0, 3.141592653589793 / 2, 0};
    key.coneRadius = 1.4;
    key.shadowType = 1; // ray traced
    comm::CClientRenderParams request = Request(comm::kRenderWithShadowMaps, 64, 48);
    request.viewport.Block().Param("WCSMatrix").ValueAt(0) =
        comm::MultiValue::OfMatrix(LookingDown());
    // The shadow is tied to the lamp by its marked name, as in the parallel light's test. The box
    // itself is no item in Layout.
    request.shadowInfos = {BoxShadow("[lw] Key")};
    comm::CZBuffer buffer(64, 48, 0);
    EXPECT_EQ(lw.zbuffer(request, buffer), 0);
    ASSERT_EQ(buffer.FrameCount(), 1);
    // Pixel (32, 24) is the centre of the 64 by 48 frame, under the box's shadow; (3, 3) is near a
    // corner, outside it. Both show the same ground, so the gap between the two limits comes from
    // the shadow alone.
    const unsigned shadowed = comm::RedOf(buffer[0].At(32, 24).colour);
    const unsigned lit = comm::RedOf(buffer[0].At(3, 3).colour);
    EXPECT_LT(shadowed, 60u);
    EXPECT_GT(lit, 150u);
    EXPECT_GT(layout.counts.volumeSamples, 0);
    // The depth is still that of the ground: the shadow darkens the colour and must not add a
    // surface.
    EXPECT_NEAR(buffer[0].At(32, 24).depth, -12.0f, 1e-3);
}

TEST(LightWaveBoundingBox, TheCustomObjectDrawsTwelveUnitEdgesAroundTheItem)
{
    LoadedLayout lw("lw-box");
    lwsim::Layout& layout = lw.layout;
    lwsim::Item& box = layout.Add(kLWObject, "Box");
    box.hasMesh = false;
    box.motion.position = {1, 2, 3};
    // ApplyServer acts on the selected item, so the selection has to come first.
    ASSERT_EQ(layout.Evaluate("SelectByName Box"), 1);
    ASSERT_EQ(layout.Evaluate("ApplyServer CustomObjHandler CommBoundingBox"), 1);
    ASSERT_EQ(layout.viewLines.size(), 12u);
    // Twelve edges have 24 end points, and each of the eight corners is counted three times, once
    // for each edge that meets there. The mean of all end points is therefore the centre of the
    // box.
    lwsim::Vector sum{};
    for (const lwsim::ViewLine& line : layout.viewLines)
    {
        double length = 0;
        for (size_t i = 0; i < 3; ++i)
        {
            length += (line.b[i] - line.a[i]) * (line.b[i] - line.a[i]);
            sum[i] += line.a[i] + line.b[i];
        }
        EXPECT_NEAR(std::sqrt(length), 1.0, 1e-6);
    }
    // With the item at (1, 2, 3) and unit edges, the box reaches from 0.5 to 1.5 in x, so its mean
    // is 1, and likewise 2 and 3 for the other axes.
    EXPECT_NEAR(sum[0] / 24, 1.0, 1e-6);
    EXPECT_NEAR(sum[1] / 24, 2.0, 1e-6);
    EXPECT_NEAR(sum[2] / 24, 3.0, 1e-6);
}
} // namespace
