// Maya connected to the application: notifications carried to Maya's
// main thread, and the liaison's end at a logout, an unload and Maya's
// quit.
#include "hostlink/maya/tests/MayaTestSupport.h"
#include "hostlink/maya/tests/RenderSupport.h"

#include "hostlink/comm/protocol/Payloads.h"
#include "hostsdk/common/Watchdog.h"

#include <filesystem>

namespace
{
using mayatest::Application;
using mayatest::LoadedMaya;

// One answer of 0 is enough here: the first attach is accepted, so no session has to be made. The
// answer is queued before the command runs, because the command returns only once it has its
// result.
bool Connect(LoadedMaya& maya, Application& application)
{
    application.answer({0});
    const bool connected = maya.mel("commObj -sd off;") == "Liaison created!\n";
    // finish() stands first so that it runs even after a failed connect; the other way round, &&
    // would skip it and leave the scripted exchange unfinished.
    return application.finish() && connected;
}

// Finds a command only by its whole text, closing semicolon included: "waitCursor -state on"
// without one gives false.
bool Ran(const LoadedMaya& maya, const std::string& mel)
{
    const auto& ran = maya.host.pluginMel();
    return std::find(ran.begin(), ran.end(), mel) != ran.end();
}

TEST(MayaLinkConnected, NotificationsRunOnMayasMainThreadAndReadingGoesOn)
{
    LoadedMaya maya;
    Application application;
    ASSERT_TRUE(Connect(maya, application));
    comm::CReceivedMessages answer;
    EXPECT_EQ(application.notify(maya.host, 107, {}, &answer), 0);
    EXPECT_TRUE(Ran(maya, "waitCursor -state on;"));
    EXPECT_TRUE(Ran(maya, "waitCursor -state off;"));
    EXPECT_FALSE(maya.host.ranOffMainThread());
    // 114 and 209 get no answer; what follows each is served.
    ASSERT_TRUE(application.server.Notify(114));
    comm::CReceivedMessages renderType;
    EXPECT_EQ(application.notify(maya.host, 115, {}, &renderType), 0);
    comm::CRenderTypeAnswer type;
    ASSERT_EQ(renderType.size(), 1u);
    renderType[0]->ReadObject(type);
    EXPECT_EQ(type.renderType, 0);
    comm::CSceneObjectNode node;
    ASSERT_TRUE(application.server.Notify(209, {node}));
    // An answer to this 107 shows that the 209 was read to its end, since bytes of its node left
    // in the stream would be taken for the next command.
    EXPECT_EQ(application.notify(maya.host, 107), 0);
    // An object of no name is not found.
    comm::CNameList name;
    EXPECT_EQ(application.notify(maya.host, 110, {name}), 1);
    // A request answered with 1 fails alone: the liaison stays up and can still be logged out of
    // in the usual way.
    EXPECT_TRUE(maya.liaison());
    // expect() comes before the logout so that the application is ready for the detach, the 104
    // looked for in its last request.
    application.expect();
    EXPECT_EQ(maya.mel("commObj -l;"), "Liaison successfully destroyed\n");
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, 104);
    EXPECT_FALSE(maya.host.ranOffMainThread());
}

// Builds one group with four children, one of them a locator the link has no kind for, and checks
// what reaches the application. The list holds transforms under their own names; the shapes'
// names, such as "ballShape", do not appear.
TEST(MayaLinkConnected, TheObjectListGivesKindsAndNamesWithShapesOfOtherTypesLeftOut)
{
    using mayasim::NodeKind;
    for (const char* build : {MAYALINK_70, MAYALINK_60})
    {
        SCOPED_TRACE(build);
        // Each build is paired with its own API version. The std::string makes this a comparison
        // of the paths' text; two plain char pointers would be compared by address.
        LoadedMaya maya(build, build == std::string(MAYALINK_70) ? mayasim::ApiVersion::k700
                                                                 : mayasim::ApiVersion::k600);
        mayasim::Host& host = maya.host;
        mayasim::Node* group = host.createNode(NodeKind::kTransform, "group1");
        const std::pair<NodeKind, const char*> shapes[] = {{NodeKind::kMesh, "ball"},
                                                           {NodeKind::kCamera, "camera1"},
                                                           {NodeKind::kSpotLight, "spot1"}};
        for (const auto& [kind, name] : shapes)
            host.createNode(kind, std::string(name) + "Shape",
                            host.createNode(NodeKind::kTransform, name, group));
        // A shape of a type the link does not know, above a mesh.
        mayasim::Node* locator = host.createNode(NodeKind::kTransform, "locator1", group);
        host.createNode(NodeKind::kLocator, "locatorShape1", locator);
        // Lamp_3 hangs below locator1, not below the group. As locator1 is left out of the list,
        // the lamp has to move up to group1 instead of vanishing with its parent.
        mayasim::Node* lamp = host.createNode(NodeKind::kTransform, "Lamp_3", locator);
        host.createNode(NodeKind::kMesh, "Lamp_Shape3", lamp);
        // The liaisonName attribute takes precedence over the node's name, so Lamp_3 is listed as
        // "Lamp 3", with the space that a Maya node name cannot hold.
        lamp->attributes["liaisonName"] = "Lamp 3";

        Application application;
        ASSERT_TRUE(Connect(maya, application));
        comm::CReceivedMessages answer;
        ASSERT_EQ(application.notify(host, 107, {}, &answer), 0);
        comm::CObjectList list;
        ASSERT_EQ(answer.size(), 1u);
        answer[0]->ReadObject(list);
        const comm::CSceneObjectNode& root = list.root;
        // The list's root is only a holder: group1, the scene's one listed top object, is its
        // single child.
        ASSERT_EQ(root.children.size(), 1u);
        const comm::CSceneObjectNode& listed = root.children[0];
        EXPECT_EQ(listed.desc.Type(), 10);
        EXPECT_EQ(listed.desc.Name(), "group1");
        std::vector<std::pair<int, std::string>> children;
        for (const comm::CSceneObjectNode& child : listed.children)
        {
            children.emplace_back(child.desc.Type(), child.desc.Name());
            EXPECT_EQ(child.firstFrame, 1);
            EXPECT_EQ(child.lastFrame, 100);
        }
        const std::vector<std::pair<int, std::string>> expected = {
            {7, "ball"}, {3, "camera1"}, {5, "spot1"}, {7, "Lamp 3"}};
        // Comparing the whole vector checks kind, name, order and number at once, so a listed
        // locator1 or a lost lamp fails here.
        EXPECT_EQ(children, expected);
        application.expect();
        EXPECT_EQ(maya.mel("commObj -l;"), "Liaison successfully destroyed\n");
        EXPECT_TRUE(application.finish());
    }
}

// One liaison serves a good fetch, a failing one and a list after it, so the failure is seen to
// harm neither the connection nor the wait for later requests.
TEST(MayaLinkConnected, TheApplicationFetchesAnObjectAndOneThatCannotBeCopiedAnswers1)
{
    using mayasim::NodeKind;
    LoadedMaya maya;
    mayasim::Host& host = maya.host;
    mayasim::Node* camera = host.createNode(NodeKind::kTransform, "camera1");
    camera->local.matrix[3][2] = 3;
    host.createNode(NodeKind::kCamera, "cameraShape1", camera);
    mayasim::Node* broken = host.createNode(NodeKind::kMesh, "brokenShape",
                                            host.createNode(NodeKind::kTransform, "broken"));
    broken->points = {{0, 0, 0}, {1, 0, 0}};
    // A polygon of two corners encloses no face, which makes this the object that cannot be
    // copied.
    broken->polygons = {{0, 1}};
    Application application;
    ASSERT_TRUE(Connect(maya, application));
    comm::CGetObjectRequest request;
    request.names = {"camera1"};
    // With -1 for both frames, the camera, which does not move, comes back with a single key at
    // frame 1.
    request.firstFrame = request.lastFrame = -1;
    comm::CReceivedMessages answer;
    ASSERT_EQ(application.notify(host, 108, {request}, &answer), 0);
    comm::CSceneObjectNode node;
    ASSERT_EQ(answer.size(), 1u);
    answer[0]->ReadObject(node);
    EXPECT_EQ(node.desc.Type(), 3);
    EXPECT_EQ(node.desc.Name(), "camera1");
    const auto& keys = node.desc.Block().Param("WCSMatrix").Values();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.begin()->first, 1);
    EXPECT_EQ((*keys.begin()->second.AsMatrix3DPtr())[3][1], -3); // Maya's z is the link's -y
    request.names = {"broken"};
    // Only the names were changed, so this request still carries -1 for both frames; the object
    // alone accounts for the different answer.
    EXPECT_EQ(application.notify(host, 108, {request}), 1);
    EXPECT_TRUE(maya.said("// Info: This object can not be copied!"));
    EXPECT_EQ(application.notify(host, 107), 0);
    application.expect();
    EXPECT_EQ(maya.mel("commObj -l;"), "Liaison successfully destroyed\n");
    EXPECT_TRUE(application.finish());
}

TEST(MayaLinkConnected, ALaterConnectMakesTheDispatchWindowAgain)
{
    // Maya outlives both rounds while the application is new in each, so the second connect
    // happens in a process where a liaison has already ended.
    LoadedMaya maya;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Application application;
        ASSERT_TRUE(Connect(maya, application));
        // Connecting alone would not show that the dispatch works again; a 107 has to reach the
        // main thread to be answered.
        EXPECT_EQ(application.notify(maya.host, 107), 0);
        EXPECT_EQ(maya.mel("commObj -l;"), "Liaison successfully destroyed\n");
    }
}

TEST(MayaLinkConnected, UnloadingAndQuittingDetachFromTheSession)
{
    // Unloading: the window closes and the server sees the detach before
    // the library is gone.
    {
        LoadedMaya maya;
        Application application;
        // Without flags the command opens the window. It has to be open before the unload, or
        // finding no commWindow afterwards would prove nothing.
        ASSERT_NE(maya.mel("commObj;"), "failed");
        ASSERT_TRUE(Connect(maya, application));
        application.expect();
        ASSERT_TRUE(maya.unload());
        ASSERT_TRUE(application.finish());
        EXPECT_EQ(application.requests.back().code, 104);
        EXPECT_TRUE(application.server.ClientClosedBoth());
        EXPECT_EQ(maya.host.control("commWindow"), nullptr);
        // A call-back left registered would point into a library that is no longer loaded, and
        // Maya's quit would then call it.
        EXPECT_EQ(maya.host.callbackCount("quitApplication"), 0u);
    }
    // Quitting: the call-back ends the liaison; a later unload succeeds.
    LoadedMaya maya;
    Application application;
    ASSERT_TRUE(Connect(maya, application));
    application.expect();
    maya.host.quit();
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, 104);
    EXPECT_EQ(maya.host.callbackCount("quitApplication"), 0u);
    EXPECT_FALSE(maya.liaison());
    // The quit has already taken the call-back away, so the unload must cope with finding none to
    // remove.
    EXPECT_TRUE(maya.unload());
}

TEST(MayaLinkConnected, ANotificationPendingAsTheLiaisonEndsIsRefusedWithoutTouchingMaya)
{
    LoadedMaya maya;
    Application application;
    ASSERT_TRUE(Connect(maya, application));
    // The main thread is busy elsewhere when 107 comes; then Maya quits.
    ASSERT_TRUE(application.server.Notify(107));
    // The answers are read on a second thread because this one goes into quit(). The && fixes the
    // order: first the answer to 107, then the detach. Any other course gives -1, so the 1
    // expected below vouches for the order as well as for the refusal.
    auto answered = std::async(std::launch::async,
                               [&]
                               {
                                   std::int32_t result = -1;
                                   comm::CReceivedMessages answer;
                                   comm::CReceivedCommand detach;
                                   const bool read =
                                       application.server.ReadAnswer(107, result, answer) &&
                                       application.server.ServeRequest(0, &detach) &&
                                       detach.code == 104;
                                   return read ? result : -1;
                               });
    // If the ending liaison and the pending notification waited for each other, the test would
    // hang; the watchdog bounds that at 20 seconds.
    hostsdk::Watchdog watchdog("the liaison ending under a notification", std::chrono::seconds(20));
    maya.host.clearLogs();
    maya.host.quit();
    EXPECT_EQ(answered.get(), 1);
    // A 107 that is served turns the wait cursor on, so the missing command shows that the refusal
    // came before any work in Maya.
    EXPECT_FALSE(Ran(maya, "waitCursor -state on;"));
    EXPECT_FALSE(maya.liaison());
}

TEST(MayaLinkLoading, AFailedRegistrationFailsTheLoadAndLeavesNoCallBack)
{
    namespace fs = std::filesystem;
    const fs::path folder = mayatest::TestFolder("mayalink-second");
    // The copy has a path of its own, so it is loaded as a second library beside the first, whose
    // commObj is already registered and makes the second registration fail.
    const fs::path copy = folder / "MayaLink70.so";
    fs::copy_file(MAYALINK_70, copy, fs::copy_options::overwrite_existing);
    LoadedMaya maya;
    std::string error;
    EXPECT_FALSE(maya.host.loadPlugin(copy.string(), error));
    EXPECT_TRUE(maya.said("registerCommand: Unexpected Internal Failure"));
    // The one call-back left belongs to the first plug-in; a count of 2 would mean that the failed
    // load had left its own behind.
    EXPECT_EQ(maya.host.callbackCount("quitApplication"), 1u);
    EXPECT_EQ(maya.mel("commObj -q -s;"), "session");
}
} // namespace

namespace
{
/// A red cube of half side 1 at the origin, shaded through its engine.
void RedCube(LoadedMaya& maya)
{
    using mayasim::NodeKind;
    mayasim::Host& host = maya.host;
    mayasim::CreateBox(host, "cube", 1);
    host.createDependencyNode(NodeKind::kShadingEngine, "cubeSG");
    // shadingNode returns the name of the node it made, and the commands below are built from it.
    const std::string red = maya.mel("shadingNode -asShader lambert;");
    maya.mel("setAttr " + red + ".color 1 0 0;");
    maya.mel("connectAttr " + red + ".outColor cubeSG.surfaceShader;");
    // Puts the shape into the shading engine's set; without this the red shader would exist but
    // not colour the cube.
    maya.mel("sets -e -forceElement cubeSG cubeShape;");
}

TEST(MayaLinkConnected, TheApplicationSendsACameraAndHasMayaRenderAFrameAndALightsMaps)
{
    LoadedMaya maya;
    maya.host.setYAxisUp(false); // the application's axes
    Application application;
    ASSERT_TRUE(Connect(maya, application));
    RedCube(maya);
    // Set Object: a camera of the application's, keyed over the range.
    comm::CSetObjectNotification set;
    set.create = true;
    set.node.desc = comm::SceneObjectDesc(comm::kCamera, "App Cam");
    set.node.desc.DefineObject();
    set.node.desc.Block().Param("WCSMatrix").Values() = {
        {1, comm::MultiValue::OfMatrix(mayatest::At(0, 0, 10))}};
    set.node.desc.Block().Param("Target").Values() = {
        {1, comm::MultiValue::OfVector(comm::uniVector3D())}};
    EXPECT_EQ(application.notify(maya.host, 109, {set}), 0);
    ASSERT_NE(maya.host.findNode("App_Cam"), nullptr);
    EXPECT_EQ(maya.host.findNode("App_Cam")->attributes["liaisonName"], "App Cam");
    // The camera was sent with one key, at frame 1, yet Maya holds one for each frame from 1 to
    // 100.
    EXPECT_EQ(maya.host.findNode("App_Cam")->curves.at("translateZ").size(), 100u);

    // Render Z-Buffer through the plug-in's own shading nodes.
    const std::string before = maya.mel("ls;");
    // Links are counted apart from the nodes, because ls would not show a connection that the
    // render had left changed between existing nodes.
    const std::size_t links = maya.host.connections().size();
    comm::CClientRenderParams params = mayatest::RenderScene::Request(1, 1);
    comm::CZBuffer sent(8, 6, 1);
    comm::CReceivedMessages answer;
    EXPECT_EQ(application.notify(maya.host, 112, {params, sent}, &answer), 0);
    ASSERT_EQ(answer.size(), 1u);
    comm::CZBuffer rendered;
    answer[0]->ReadObject(rendered);
    ASSERT_EQ(rendered.FrameCount(), 1);
    EXPECT_EQ(rendered[0].At(4, 3).colour, comm::MakeColourWord(255, 0, 0, 255));
    // The cube reaches 1 from the origin, so seen from 10 away its near face lies at 10 - 1 = 9,
    // and depths in front of the camera are negative. The corner pixel misses the cube and keeps
    // kNoDepth.
    EXPECT_FLOAT_EQ(rendered[0].At(4, 3).depth, -9);
    EXPECT_FLOAT_EQ(rendered[0].At(0, 0).depth, comm::kNoDepth);
    EXPECT_EQ(maya.mel("ls;"), before);
    EXPECT_EQ(maya.host.connections().size(), links);
    // Render A-Buffer: the cube's side facing the camera.
    comm::CABuffer fragments(8, 6, 1);
    EXPECT_EQ(application.notify(maya.host, 113, {params, fragments}, &answer), 0);
    ASSERT_EQ(answer.size(), 1u);
    comm::CABuffer resolved;
    answer[0]->ReadObject(resolved);
    // A single fragment at the centre means that the cube's far side, behind the same pixel, was
    // not added.
    ASSERT_EQ(resolved[0].At(4, 3).Size(), 1u);
    EXPECT_EQ(resolved[0].At(4, 3)[0].colour, comm::MakeColourWord(255, 0, 0, 0));
    EXPECT_TRUE(resolved[0].At(0, 0).Empty());
    EXPECT_EQ(maya.mel("ls;"), before);

    // Render Shadow: a point light's six maps, one light.
    mayasim::Node* bulb = maya.host.createNode(mayasim::NodeKind::kTransform, "Bulb");
    bulb->local.matrix[3][2] = 10;
    maya.host.createNode(mayasim::NodeKind::kPointLight, "BulbShape", bulb);
    params.renderType = comm::kRenderShadowMaps; // the lights travel with it
    params.lights.push_back(comm::SceneObjectDesc(comm::kOmniLight, "Bulb"));
    // Sets the width looked for in each of the six faces below.
    params.viewport.Block().Set("XShadowRes", comm::MultiValue::OfInt(16));
    EXPECT_EQ(application.notify(maya.host, 116, {params, comm::CShadowProjParamSet()}, &answer),
              0);
    ASSERT_EQ(answer.size(), 1u);
    comm::CShadowSetList maps;
    answer[0]->ReadObject(maps);
    ASSERT_EQ(maps.sets.size(), 6u);
    for (const comm::CShadowProjParamSet& face : maps.sets)
        EXPECT_EQ(face.map.Width(), 16);

    // Set Key Frame: the camera keyed at frame 7, and answered as Maya has
    // it; then Remove Object takes it away.
    comm::CSetKeyFrameNotification key;
    // Copying the earlier node keeps its name and target; only the matrix keys are replaced. The
    // new position has x = 4 at frame 7, which is the value then read from translateX.
    key.node = set.node;
    key.node.desc.Block().Param("WCSMatrix").Values() = {
        {7, comm::MultiValue::OfMatrix(mayatest::At(4, 0, 10))}};
    key.frame = 7;
    EXPECT_EQ(application.notify(maya.host, 208, {key}, &answer), 0);
    ASSERT_EQ(answer.size(), 1u);
    comm::CSceneObjectNode keyed;
    answer[0]->ReadObject(keyed);
    EXPECT_EQ(keyed.desc.Name(), "App Cam");
    EXPECT_EQ(maya.host.findNode("App_Cam")->curves.at("translateX").at(7), 4);
    // The application removes the camera by its own name, "App Cam", while the lookup after it
    // uses Maya's, "App_Cam".
    EXPECT_EQ(application.notify(maya.host, 110, {comm::CNameList{"App Cam"}}), 0);
    EXPECT_EQ(maya.host.findNode("App_Cam"), nullptr);
    // Asked after the last notification, so it covers the renders, the shadow maps, the keying and
    // the removal together.
    EXPECT_FALSE(maya.host.ranOffMainThread());
    application.expect();
    EXPECT_EQ(maya.mel("commObj -l;"), "Liaison successfully destroyed\n");
    EXPECT_TRUE(application.finish());
}
} // namespace
