// XSI and the application through the real link, as two processes on
// loopback: the application's link server and a client of the
// application in this test, xsisim with XsiLink attached through Go. The
// application has XSI render a 64 x 48 depth buffer of its camera over
// its own ground, with the maps of XSI's spot and parallel lights coming
// to it first, and a coverage buffer of the same camera. The composed
// frame is kept as build/screenshots/xsi-zbuffer.png.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/comm/protocol/RenderRequest.h"
#include "hostlink/server/tests/LinkTestSupport.h"
#include "hostsdk/common/Watchdog.h"
#include "platform/program/ScreenComparison.h"

#include <fstream>
#include <mutex>

namespace
{
namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
const std::uint32_t kGround = comm::MakeColourWord(40, 160, 60, 255);
constexpr float kGroundDepth = -20.0f;
/// XSI's cube: its top lies this far below the camera.
constexpr float kCubeTop = -8.0f;

/// The application's camera: at the origin, looking down.
comm::CClientRenderParams Camera(std::int32_t type)
{
    comm::CClientRenderParams params;
    params.renderType = type;
    params.firstFrame = params.lastFrame = 1;
    comm::uniMatrix3D identity;
    identity.SetIdentity();
    comm::SceneObjectParamBlock& block = params.viewport.Block();
    block.Set("XRes", comm::MultiValue::OfInt(kWidth));
    block.Set("YRes", comm::MultiValue::OfInt(kHeight));
    block.Set("XShadowRes", comm::MultiValue::OfInt(16));
    block.Set("YShadowRes", comm::MultiValue::OfInt(16));
    comm::SceneObjectParam fov(true);
    fov.Values()[1] = comm::MultiValue::OfNumber(comm::MultiValue::Double, 1.0);
    block.Set("FOV", fov);
    block.Set("Hither", comm::MultiValue::OfNumber(comm::MultiValue::Dimension, 0.1));
    block.Set("Yon", comm::MultiValue::OfNumber(comm::MultiValue::Dimension, 1000.0));
    block.Set("WCSMatrix", comm::MultiValue::OfMatrix(identity));
    return params;
}

TEST(XsiLinkEndToEnd, TheApplicationHasXsiRenderThroughTheLink)
{
    hostsdk::Watchdog watchdog("XSI and the application end to end", std::chrono::seconds(120));
    const mrvtest::ScratchFolder scratch("xsi-end-to-end-");
    const fs::path folder = scratch.path();
    const fs::path presets = folder / "xsi" / "Data" / "DSPresets" / "Shaders" / "Volume";
    fs::create_directories(presets);
    std::ofstream(presets / "LinkZVolumeShader.Preset")
        << "LinkZVolumeShader " << MRV_DEPTH_SHADER << "\n";
    std::ofstream(presets / "LinkAVolumeShader.Preset")
        << "LinkAVolumeShader " << MRV_COVERAGE_SHADER << "\n";

    hostlink::CCommServer server(linktest::TestSettings(), linktest::LogToStandardError);
    ASSERT_TRUE(server.Open());
    linktest::Peer ui(server.Port());
    ASSERT_TRUE(ui.link.CreateSession("session", "pw"));
    ASSERT_TRUE(ui.link.AttachUI("session", "pw"));
    linktest::GroundClient mine(kGround, kGroundDepth);
    hostlink::CLinkClient app(mine);
    ASSERT_TRUE(app.Connect("local_host", server.Port()));
    ASSERT_TRUE(app.AttachClient("session", "pw", "mv4"));

    // XSI, in its own process, on the server's port; its cube lies below
    // the application's camera, above the application's ground.
    {
        std::ofstream script(folder / "script.txt");
        script << "install " << (folder / "xsi").string() << "\nrenderer " << MRV_STANDIN_DRIVER
               << "\nbox Cube 0 " << kCubeTop - 2 << " 0 2\nlight LightSpot Spot 0 20 0"
               << "\nlight LightInfinite Sun 0 0 30\nregister " << XSILINK
               << "\ncreate link XsiLink.XsiLinkServer\ncall link Go session pw xsi1 LOCAL_HOST"
               << "\nserve 100000 " << (folder / "done").string() << "\nrelease link\nunload\n";
    }
    setenv("MRV_LINK_PORT", std::to_string(server.Port()).c_str(), 1);
    setenv("TMPDIR", folder.c_str(), 1);
    linktest::ChildProgram xsi(std::string(XSISIM) + " " + (folder / "script.txt").string());
    ASSERT_TRUE(xsi.Started());
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.ClientCount("session") == 2; }));
    std::int32_t xsiCookie = 0, appCookie = 0;
    for (const auto& c : linktest::Enumerate(ui.link, "session"))
        (c.uid == "xsi1" ? xsiCookie : appCookie) = c.cookie;
    ASSERT_NE(xsiCookie, 0);

    // A depth buffer over the application's ground, with XSI's lights.
    comm::CRenderRequest render;
    static_cast<comm::CClientRenderParams&>(render) = Camera(comm::kRenderWithShadowMaps);
    render.targets = {appCookie, xsiCookie};
    render.owners = {xsiCookie, xsiCookie};
    render.objects = {comm::CNameList{"Spot"}, comm::CNameList{"Sun"}};
    comm::CReceivedMessages reply;
    ASSERT_TRUE(ui.link.Request(comm::kRenderZBuffer, {},
                                {render, comm::CZBuffer(kWidth, kHeight, 1)}, &reply));
    comm::CZBuffer composed;
    reply[0]->ReadObject(composed);
    ASSERT_EQ(composed.FrameCount(), 1);
    const comm::ZBufferElement centre = composed[0].At(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.depth, kCubeTop, 0.01); // XSI's cube in front of the ground
    EXPECT_NE(centre.colour, kGround);
    EXPECT_EQ(composed[0].At(0, 0).colour, kGround);
    EXPECT_EQ(composed[0].At(0, 0).depth, kGroundDepth);
    const std::vector<comm::CShadowInfo> infos = mine.Infos();
    ASSERT_EQ(infos.size(), 2u);
    for (const comm::CShadowInfo& info : infos)
    {
        EXPECT_TRUE(info.name == "[xsi1] Spot" || info.name == "[xsi1] Sun") << info.name;
        ASSERT_EQ(info.sets.size(), 1u) << info.name;
        EXPECT_EQ(info.sets[0].map.Width(), 16);
    }
    EXPECT_TRUE(linktest::KeepFrame(composed[0], folder, "xsi-zbuffer.png"));

    // A coverage buffer of the same camera.
    comm::CRenderRequest coverage;
    static_cast<comm::CClientRenderParams&>(coverage) = Camera(comm::kRenderPicture);
    coverage.targets = {xsiCookie};
    ASSERT_TRUE(ui.link.Request(comm::kRenderABuffer, {},
                                {coverage, comm::CABuffer(kWidth, kHeight, 1)}, &reply));
    comm::CABuffer fragments;
    reply[0]->ReadObject(fragments);
    ASSERT_EQ(fragments.FrameCount(), 1);
    const comm::CABufferPixel& middle = fragments[0].At(kWidth / 2, kHeight / 2);
    ASSERT_FALSE(middle.Empty());
    EXPECT_NEAR(middle.Front().depth, kCubeTop, 0.01);
    EXPECT_TRUE(fragments[0].At(0, 0).Empty());

    std::ofstream(folder / "done").put('\n');
    xsi.Finish();
    EXPECT_EQ(xsi.ExitCode(), 0u);
    unsetenv("MRV_LINK_PORT");
    unsetenv("TMPDIR");
}
} // namespace
