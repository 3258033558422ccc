// Maya and the application through the real link, as two processes on
// loopback: the application's link server and a client of the
// application in this test, mayasim with MayaLink70 connected by commObj.
// The application lists Maya's objects, imports Maya's moving camera,
// sends a camera of its own into Maya, and has Maya render a 64 x 48
// depth buffer of its camera over the application's ground, with the six
// depth maps of Maya's point light coming to the application first. The
// composed frame is kept as build/screenshots/maya-zbuffer.png.
#include "hostlink/maya/tests/MayaTestSupport.h"
#include "hostlink/maya/tests/RenderSupport.h"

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

/// The application: its camera for Copy Object, its ground for the
/// depth buffer (opaque green, 20 away), and the shadow maps it is given.
class ApplicationClient : public linktest::GroundClient
{
public:
    ApplicationClient() : GroundClient(kGround, -20.0f)
    {
        comm::CSceneObjectNode camera;
        camera.desc = comm::SceneObjectDesc(comm::kCamera, "AppCam");
        camera.desc.DefineObject();
        camera.desc.Block().Param("WCSMatrix").Values() = {
            {1, comm::MultiValue::OfMatrix(mayatest::At(0, -20, 5))}};
        camera.desc.Block().Param("Target").Values() = {
            {1, comm::MultiValue::OfVector(comm::uniVector3D())}};
        SetObjects({camera});
    }
};

TEST(MayaLinkEndToEnd, TheApplicationTalksToMayaThroughTheLink)
{
    hostsdk::Watchdog watchdog("Maya and the application end to end", std::chrono::seconds(120));
    const fs::path folder = mayatest::TestFolder("maya-end-to-end");
    hostlink::CCommServer server(linktest::TestSettings(), linktest::LogToStandardError);
    ASSERT_TRUE(server.Open());
    linktest::Peer ui(server.Port());
    ASSERT_TRUE(ui.link.CreateSession("session", "pw"));
    ASSERT_TRUE(ui.link.AttachUI("session", "pw"));
    ApplicationClient mine;
    hostlink::CLinkClient app(mine);
    ASSERT_TRUE(app.Connect("local_host", server.Port()));
    ASSERT_TRUE(app.AttachClient("session", "pw", "mv4"));

    // Maya, in its own process, on the server's port.
    {
        std::ofstream script(folder / "script.txt");
        script << "scene cube\nload " << MAYALINK_70
               << "\nmel \"commObj -s session -p pw -id Maya -sd off;\"\nserve 100000 "
               << (folder / "done").string() << "\nunload " << MAYALINK_70 << "\n";
    }
    setenv("MRV_LINK_PORT", std::to_string(server.Port()).c_str(), 1);
    linktest::ChildProgram maya(std::string(MAYASIM) + " --api 700 " +
                                (folder / "script.txt").string());
    ASSERT_TRUE(maya.Started());
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return server.ClientCount("session") == 2; }));
    std::int32_t mayaCookie = 0, appCookie = 0;
    for (const auto& c : linktest::Enumerate(ui.link, "session"))
        (c.uid == "Maya" ? mayaCookie : appCookie) = c.cookie;
    ASSERT_NE(mayaCookie, 0);

    // The application lists Maya's objects.
    comm::CReceivedMessages reply;
    ASSERT_TRUE(ui.link.Request(comm::kGetObjectList, {mayaCookie}, {}, &reply));
    comm::CObjectList list;
    reply[0]->ReadObject(list);
    std::vector<std::string> names;
    for (const comm::CSceneObjectNode& node : list.root.children)
        names.push_back(node.desc.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"cube", "shotCam", "Bulb"}));

    // It imports Maya's camera with its keys.
    comm::CGetObjectRequest get;
    get.names = {"shotCam"};
    get.firstFrame = get.lastFrame = -1;
    ASSERT_TRUE(ui.link.Request(comm::kGetObject, {mayaCookie}, {get}, &reply));
    comm::CSceneObjectNode camera;
    reply[0]->ReadObject(camera);
    EXPECT_EQ(camera.desc.Type(), comm::kCamera);
    EXPECT_EQ(camera.desc.Block().Param("WCSMatrix").Values().size(), 3u);

    // It sends its own camera into Maya.
    comm::CCopyObjectRequest copy;
    copy.source.names = {"AppCam"};
    copy.create = true;
    ASSERT_TRUE(ui.link.Request(comm::kCopyObject, {appCookie, mayaCookie}, {copy}, &reply));
    get.names = {"mv4_AppCam"};
    ASSERT_TRUE(ui.link.Request(comm::kGetObject, {mayaCookie}, {get}, &reply));
    comm::CSceneObjectNode back;
    reply[0]->ReadObject(back);
    EXPECT_EQ(back.desc.Name(), "[mv4] AppCam");
    EXPECT_EQ(back.desc.Block().Param("WCSMatrix").Values().size(), 1u); // the same at 1 to 3

    // It has Maya render its camera over its ground, with Maya's light.
    comm::CRenderRequest render;
    static_cast<comm::CClientRenderParams&>(render) =
        mayatest::RenderScene::Request(1, 1, kWidth, kHeight);
    render.renderType = comm::kRenderWithShadowMaps;
    render.viewport.Block().Set("XShadowRes", comm::MultiValue::OfInt(16));
    render.targets = {appCookie, mayaCookie};
    render.owners = {mayaCookie};
    render.objects = {comm::CNameList{"Bulb"}};
    comm::CZBuffer buffer(kWidth, kHeight, 1);
    ASSERT_TRUE(ui.link.Request(comm::kRenderZBuffer, {}, {render, buffer}, &reply));
    comm::CZBuffer composed;
    reply[0]->ReadObject(composed);
    ASSERT_EQ(composed.FrameCount(), 1);
    const comm::ZBufferElement centre = composed[0].At(kWidth / 2, kHeight / 2);
    EXPECT_GT(comm::RedOf(centre.colour), 100u); // Maya's cube, lit by its bulb
    EXPECT_EQ(comm::GreenOf(centre.colour), 0u);
    EXPECT_FLOAT_EQ(centre.depth, -9);
    EXPECT_EQ(composed[0].At(0, 0).colour, kGround);
    const std::vector<comm::CShadowInfo> infos = mine.Infos();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].name, "[Maya] Bulb");
    EXPECT_EQ(infos[0].sets.size(), 6u);
    EXPECT_TRUE(linktest::KeepFrame(composed[0], folder, "maya-zbuffer.png"));

    std::ofstream(folder / "done").put('\n');
    maya.Finish();
    EXPECT_EQ(maya.ExitCode(), 0u);
    unsetenv("MRV_LINK_PORT");
}
} // namespace
