// LightWave and the application through the real link, as two processes on
// loopback: the application's link server and a client of the application
// in this test, lwsim with LightWaveLink connected from its panel. The
// application has LightWave render a 64 x 48 Z-buffer of its camera over
// the application's ground, with the map of LightWave's spot light and the
// six faces of its omni light coming to the application first, and an
// A-buffer of the same view. The composed frame is kept as
// build/screenshots/lightwave-zbuffer.png.
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "hostlink/comm/protocol/RenderRequest.h"
#include "hostlink/server/tests/LinkTestSupport.h"
#include "hostsdk/common/Watchdog.h"

#include <fstream>
#include <map>
#include <mutex>

namespace
{
namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
const std::uint32_t kGround = comm::MakeColourWord(40, 160, 60, 0);
constexpr float kGroundDepth = -20.0f;

/// The application: its ground for the buffers, and the shadow maps it
/// is given.
class ApplicationClient : public linktest::GroundClient
{
public:
    ApplicationClient() : GroundClient(kGround, kGroundDepth) {}
    bool OnRenderABuffer(const comm::CClientRenderParams&, comm::CABuffer& buffer) override
    {
        for (std::int32_t f = 0; f < buffer.FrameCount(); ++f)
            for (comm::CABufferPixel& p : buffer[f].Pixels())
                p.Append({kGround, kGroundDepth, -1});
        return true;
    }
};

/// The application's camera 12 above the origin, looking down.
comm::CRenderRequest Render(std::int32_t type)
{
    comm::CRenderRequest render;
    render.renderType = type;
    render.firstFrame = render.lastFrame = 1;
    comm::uniMatrix3D down;
    down.SetIdentity();
    down[3][2] = 12;
    comm::SceneObjectDesc& v = render.viewport;
    v.Block().Param("WCSMatrix").Values() = {{1, comm::MultiValue::OfMatrix(down)}};
    v.Block().Set("XRes", comm::MultiValue::OfInt(kWidth));
    v.Block().Set("YRes", comm::MultiValue::OfInt(kHeight));
    v.Block().Set("XShadowRes", comm::MultiValue::OfInt(16));
    return render;
}

TEST(LightWaveEndToEnd, TheApplicationHasLightWaveRenderThroughTheLink)
{
    hostsdk::Watchdog watchdog("LightWave and the application end to end",
                               std::chrono::seconds(120));
    mrvtest::ScratchFolder scratch("lw-end-to-end-");
    const fs::path folder = scratch.path();
    hostlink::CCommServer server(linktest::TestSettings(), linktest::LogToStandardError);
    ASSERT_TRUE(server.Open());
    linktest::Peer ui(server.Port());
    ASSERT_TRUE(ui.link.CreateSession("session", "tamarind"));
    ASSERT_TRUE(ui.link.AttachUI("session", "tamarind"));
    ApplicationClient mine;
    hostlink::CLinkClient app(mine);
    ASSERT_TRUE(app.Connect("local_host", server.Port()));
    ASSERT_TRUE(app.AttachClient("session", "tamarind", "mv4"));

    // LightWave, in its own process, connected from its panel.
    lwtest::WriteSettings(server.Port(), "lw", "render_pause_ms=0\n");
    {
        std::ofstream script(folder / "script.txt");
        script << "floor Ground 3 0\ncolour Ground 1 0 0\n"
               << "light spot Spot 0 10 0\nturn Spot 0 90 0\ncone Spot 60\nraytrace Spot\n"
               << "light point Bulb 2 6 0\nload " << LIGHTWAVELINK
               << "\ngeneric\npress \"Connect to Server\"\nserve 100000 "
               << (folder / "done").string() << "\n";
    }
    linktest::ChildProgram lightwave(std::string(LWSIM) + " " + (folder / "script.txt").string());
    ASSERT_TRUE(lightwave.Started());
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.ClientCount("session") == 2; }));
    std::int32_t lwCookie = 0, appCookie = 0;
    for (const auto& c : linktest::Enumerate(ui.link, "session"))
        (c.uid == "lw" ? lwCookie : appCookie) = c.cookie;
    ASSERT_NE(lwCookie, 0);

    // A Z-buffer of the application's camera with LightWave's lights.
    comm::CRenderRequest render = Render(comm::kRenderWithShadowMaps);
    render.targets = {appCookie, lwCookie};
    render.owners = {lwCookie, lwCookie};
    render.objects = {comm::CNameList{"Spot"}, comm::CNameList{"Bulb"}};
    comm::CZBuffer buffer(kWidth, kHeight, 1);
    comm::CReceivedMessages reply;
    ASSERT_TRUE(ui.link.Request(comm::kRenderZBuffer, {}, {render, buffer}, &reply));
    comm::CZBuffer composed;
    reply[0]->ReadObject(composed);
    ASSERT_EQ(composed.FrameCount(), 1);
    const comm::ZBufferElement centre = composed[0].At(kWidth / 2, kHeight / 2);
    EXPECT_GT(comm::RedOf(centre.colour), 100u); // LightWave's floor, lit by its spot
    EXPECT_EQ(comm::GreenOf(centre.colour), 0u);
    EXPECT_NEAR(centre.depth, -12.0f, 1e-3);
    EXPECT_EQ(composed[0].At(0, 0).depth, kGroundDepth); // the application's ground
    EXPECT_EQ(comm::GreenOf(composed[0].At(0, 0).colour), 160u);
    const std::vector<comm::CShadowInfo> infos = mine.Infos();
    std::map<std::string, const comm::CShadowInfo*> byName;
    for (const comm::CShadowInfo& info : infos)
        byName[info.name] = &info;
    ASSERT_EQ(byName.size(), 2u);
    ASSERT_TRUE(byName.count("[lw] Spot") && byName.count("[lw] Bulb"));
    EXPECT_EQ(byName["[lw] Spot"]->sets.size(), 1u);
    ASSERT_EQ(byName["[lw] Bulb"]->sets.size(), 6u);
    EXPECT_EQ(byName["[lw] Bulb"]->sets[0].map.Width(), 16);
    EXPECT_TRUE(linktest::KeepFrame(composed[0], folder, "lightwave-zbuffer.png"));

    // An A-buffer of the same view.
    comm::CRenderRequest coverage = Render(comm::kRenderPicture);
    coverage.targets = {appCookie, lwCookie};
    comm::CABuffer fragments(kWidth, kHeight, 1);
    ASSERT_TRUE(ui.link.Request(comm::kRenderABuffer, {}, {coverage, fragments}, &reply));
    comm::CABuffer merged;
    reply[0]->ReadObject(merged);
    ASSERT_EQ(merged.FrameCount(), 1);
    ASSERT_GE(merged[0].At(kWidth / 2, kHeight / 2).Size(), 1u);
    EXPECT_NEAR(merged[0].At(kWidth / 2, kHeight / 2)[0].depth, -12.0f, 1e-3);
    ASSERT_GE(merged[0].At(0, 0).Size(), 1u);
    EXPECT_EQ(merged[0].At(0, 0)[0].depth, kGroundDepth);

    std::ofstream(folder / "done").put('\n');
    const std::string said = lightwave.Finish();
    EXPECT_EQ(lightwave.ExitCode(), 0u) << said;
}
} // namespace
