// Requests of the link on LightWave's main thread: the notifications over
// the fake link server, and the workers by code in this program's own copy
// of the module's code.
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "hostlink/comm/protocol/Payloads.h"
#include "platform/messages.h"

#include <cstring>

namespace
{
using namespace lwtest;

// A unit square lying flat at y = 0. A parent of 0 puts the item at the top of the scene.
lwsim::Item& Square(lwsim::Layout& layout, const std::string& name, LWItemID parent = 0)
{
    lwsim::Item& item = layout.Add(kLWObject, name, parent);
    item.points = {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {1, 0, 1}}, {4, {0, 0, 1}}};
    item.polygons = {{1, kLWFacePolygon, {1, 2, 3, 4}}};
    return item;
}

// The type is LightWave's own constant; the tests compare it with the link's type that the module
// makes of it.
lwsim::Item& Light(lwsim::Layout& layout, int type, const std::string& name, LWItemID parent = 0)
{
    lwsim::Item& item = layout.Add(kLWLight, name, parent);
    item.lightType = type;
    return item;
}

// Returns a default list when the request fails, so a caller that cares about the difference
// passes result and looks at the code.
comm::CObjectList List(ConnectedLayout& lw, std::int32_t* result = nullptr)
{
    comm::CReceivedMessages answer;
    const std::int32_t code = lw.notify(comm::kGetObjectList, {}, &answer);
    if (result)
        *result = code;
    comm::CObjectList list;
    if (code == 0 && !answer.empty())
        answer[0]->ReadObject(list);
    return list;
}

TEST(LightWaveRequests, AnObjectListIsReadOnLayoutsMainThreadWhileTheReaderWaits)
{
    ConnectedLayout lw("lw-list");
    lwsim::Layout& layout = lw.layout();
    // The id is kept to serve as the parent of Strip further down.
    const LWItemID ground = Square(layout, "Ground").id;
    layout.Add(kLWCamera, "Cam");
    Light(layout, kLWPointLight, "Lamp");
    Light(layout, kLWAreaLight, "Panel");
    Light(layout, kLWAreaLight, "Strip", ground);
    // Threads noted while the link was set up are forgotten, so the check below sees those that
    // this request used and no others.
    layout.ForgetServiceThreads();
    std::int32_t result = -1;
    const comm::CObjectList list = List(lw, &result);
    EXPECT_EQ(result, 0);
    // The request arrives on the reader's thread, but LightWave's services may be called on
    // Layout's main thread only, so that must be the single thread noted.
    EXPECT_EQ(layout.ServiceThreads(), std::set<std::thread::id>{layout.MainThread()});
    const auto& top = list.root.children;
    ASSERT_EQ(top.size(), 3u); // the area light at the top is left out
    EXPECT_EQ(top[0].desc.Name(), "Ground");
    EXPECT_EQ(top[0].desc.Type(), comm::kMesh);
    ASSERT_EQ(top[0].children.size(), 1u);
    // An area light under a parent is kept and becomes a parallel light, whereas Panel, the same
    // type at the top, is missing from the list.
    EXPECT_EQ(top[0].children[0].desc.Name(), "Strip");
    EXPECT_EQ(top[0].children[0].desc.Type(), comm::kParallelLight);
    EXPECT_EQ(top[1].desc.Type(), comm::kCamera);
    EXPECT_EQ(top[2].desc.Type(), comm::kOmniLight);
    // Each mesh taken from Layout to tell objects from null objects must have been given back.
    EXPECT_EQ(layout.meshesOut, 0);
}

TEST(LightWaveRequests, GetObjectDescribesTheTreeWithANestedLookUp)
{
    ConnectedLayout lw("lw-get");
    lwsim::Layout& layout = lw.layout();
    // Three levels, Arm, Hand and Finger, so that the descent has to go below the first children.
    // Ids are kept and looked up again for each change.
    const LWItemID arm = layout.Add(kLWObject, "Arm").id;
    layout.Find(arm)->hasMesh = false; // a null object
    layout.Find(arm)->motion.position = {1, 2, 3};
    const LWItemID hand = layout.Add(kLWObject, "Hand", arm).id;
    layout.Find(hand)->hasMesh = false;
    layout.Find(hand)->motion.position = {0, 1, 0};
    layout.Find(layout.Add(kLWObject, "Finger", hand).id)->hasMesh = false;
    for (bool children : {true, false})
    {
        comm::CGetObjectRequest request;
        // The names form a path that ends in the wanted item. No item is called Body here, and the
        // answer still starts at Arm.
        request.names = {"Body", "Arm"};
        request.includeChildren = children;
        request.firstFrame = 4;
        request.lastFrame = 6;
        comm::CReceivedMessages answer;
        ASSERT_EQ(lw.notify(comm::kGetObject, {request}, &answer), 0);
        comm::CSceneObjectNode node;
        answer.at(0)->ReadObject(node);
        EXPECT_EQ(node.desc.Name(), "Arm");
        EXPECT_EQ(node.desc.Type(), comm::kNullObject);
        EXPECT_EQ(node.firstFrame, 4);
        const comm::uniMatrix3D& world =
            *node.desc.Block().Param("WCSMatrix").ValueForFrame(4).AsMatrix3DPtr();
        // The link's up axis is z where LightWave's is y, so the position (1, 2, 3) arrives as (1,
        // 3, 2).
        EXPECT_EQ(world[3][0], 1);
        EXPECT_EQ(world[3][1], 3); // (x, z, y)
        EXPECT_EQ(world[3][2], 2);
        if (!children)
        {
            EXPECT_TRUE(node.children.empty());
            continue;
        }
        ASSERT_EQ(node.children.size(), 1u);
        const comm::CSceneObjectNode& child = node.children[0];
        EXPECT_EQ(child.desc.Name(), "Hand");
        EXPECT_EQ(child.lastFrame, 6);
        // The root carries its world matrix, but a child's parameter of the same name is relative
        // to its parent. Hand at (0, 1, 0) becomes (0, 0, 1); as a world position it would read
        // (1, 3, 3).
        const comm::uniMatrix3D& local =
            *child.desc.Block().Param("WCSMatrix").ValueForFrame(4).AsMatrix3DPtr();
        EXPECT_EQ(local[3][0], 0); // relative to its parent
        EXPECT_EQ(local[3][1], 0);
        EXPECT_EQ(local[3][2], 1);
        ASSERT_EQ(child.children.size(), 1u);
        EXPECT_EQ(child.children[0].desc.Name(), "Finger");
        // The frame range of the request is handed down to the deepest level.
        EXPECT_EQ(child.children[0].firstFrame, 4);
    }
    EXPECT_EQ(layout.ServiceThreads(), std::set<std::thread::id>{layout.MainThread()});
}

TEST(LightWaveRequests, RenderTypeAndAKeyFrameOfAnUnknownItemAreAnswered0)
{
    ConnectedLayout lw("lw-render-type");
    comm::CReceivedMessages answer;
    ASSERT_EQ(lw.notify(comm::kGetRenderType, {}, &answer), 0);
    comm::CRenderTypeAnswer type;
    answer.at(0)->ReadObject(type);
    EXPECT_EQ(type.renderType, 1);
    comm::CSetKeyFrameNotification key;
    EXPECT_EQ(lw.notify(comm::kSetKeyFrameCommand, {key}), 0); // no item bears its name
    // Set Animation gets no answer: the next notification's is the next.
    const comm::CSceneObjectNode node;
    // Sent straight through the server, since notify would wait for an answer that never comes.
    ASSERT_TRUE(lw.application.server.Notify(comm::kSetAnimationCommand, {node}));
    // If Set Animation were answered after all, that answer would be read here in place of this
    // one's.
    EXPECT_EQ(lw.notify(comm::kGetRenderType), 0);
    // Four notifications were sent and one key arrived, so most of them did not have to wake
    // Layout.
    EXPECT_EQ(lw.layout().keysDown, 1);
}

TEST(LightWaveRequests, EveryLightWaveWindowGetsTheKeysAndWithoutOneTheSlotFails)
{
    ConnectedLayout lw("lw-windows");
    LocalLightWave second("LightWave 3D second");
    // The second window counts its keys but doesn't run the request, which leaves the work to
    // Layout.
    second.runs = false;
    std::int32_t result = -1;
    List(lw, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lw.layout().keysDown, 1);
    EXPECT_EQ(lw.layout().keysUp, 1);
    EXPECT_EQ(second.keysDown, 1);
    EXPECT_EQ(second.keysUp, 1);
    DestroyWindow(second.window);
    second.window = nullptr;
    // With the second window gone and this one renamed, no window bears a LightWave title. The
    // request then has nobody to wake and must fail instead of waiting.
    SetWindowTextA(lw.layout().MainWindow(), "Layout");
    List(lw, &result);
    EXPECT_EQ(result, 1);
    // The count is unchanged from the first request: no key was sent for the second.
    EXPECT_EQ(lw.layout().keysDown, 1);
}

TEST(LightWaveRequests, UnloadingWhileTheReaderWaitsInTheTriggerEndsItsRequestFirst)
{
    ConnectedLayout lw("lw-unload-request");
    // The notification goes out on another thread, because this one has to play Layout's main
    // thread and unload while the request is open.
    auto sent =
        std::async(std::launch::async,
                   [&]
                   {
                       std::int32_t result = -1;
                       comm::CReceivedMessages answer;
                       if (lw.application.server.Notify(comm::kGetObjectList))
                           lw.application.server.ReadAnswer(comm::kGetObjectList, result, answer);
                       return result;
                   });
    // The reader's key waits for this thread, which unloads the module.
    const DWORD start = GetTickCount();
    // Looks for a message sent from another thread without dispatching it, so the reader stays
    // blocked in its send until the unload. The unsigned difference of tick counts stays right
    // when the counter wraps.
    while (!(LOWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE))
    {
        ASSERT_LT(GetTickCount() - start, kBound) << "the reader sent no key";
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kBound, QS_SENDMESSAGE);
    }
    // Cleared just before the unload, so any thread seen afterwards would belong to a worker that
    // ran too late.
    lw.layout().ForgetServiceThreads();
    lw.layout().Unload();
    // The request is ended as failed, with code 1, and its answer still gets out before the link
    // goes down.
    EXPECT_EQ(sent.get(), 1);
    EXPECT_EQ(lw.layout().keysDown, 1);
    EXPECT_TRUE(lw.layout().ServiceThreads().empty()); // no worker ran
}

/// The workers by code, run through this program's own window.
class LightWaveWorkers : public ::testing::Test
{
protected:
    // No link is set up in these tests, so the type tables the workers use are filled by hand.
    LightWaveWorkers() { lwlink::Client().FillTypeTables(); }

    // write fills the shared request before the worker runs, and read copies results out before
    // the request is reset. Results must be taken in read: once this returns, the request is idle
    // again.
    bool Run(std::int32_t code, const std::function<void(lwlink::PendingRequest&)>& write,
             const std::function<void(lwlink::PendingRequest&)>& read = nullptr)
    {
        return lwlink::RunRequest(code, write, read);
    }
    LWItemID Find(std::int32_t code, const std::string& name, int kind = 0)
    {
        // Starts at 1, which no test expects, so a read that never ran can't pass for the 0 of an
        // item not found.
        LWItemID found = 1;
        EXPECT_TRUE(Run(
            code,
            [&](lwlink::PendingRequest& p)
            {
                p.itemName = name;
                p.itemKind = kind;
                p.item = 0;
            },
            [&](lwlink::PendingRequest& p) { found = p.item; }));
        EXPECT_EQ(lwlink::Pending().code, lwlink::kIdle);
        return found;
    }

    // Members are destroyed in reverse order, so Layout is built before the window and outlives
    // it.
    lwsim::Layout layout;
    LocalLightWave lightwave;
};

TEST_F(LightWaveWorkers, ThePixelFilterIsAppliedOnce)
{
    const struct
    {
        // What is already applied, and how many commands should follow: one for an empty list or
        // one with another filter, none once CommABufferAccess is there, even in second place.
        std::vector<std::string> applied;
        std::size_t commands;
    } cases[] = {{{}, 1}, {{"Other"}, 1}, {{"Other", "CommABufferAccess"}, 0}};
    for (const auto& c : cases)
    {
        layout.sceneServers["PixelFilterHandler"] = c.applied;
        lightwave.commands.clear();
        EXPECT_TRUE(Run(3, [](lwlink::PendingRequest&) {}));
        EXPECT_EQ(lightwave.commands.size(), c.commands) << c.applied.size();
        if (c.commands)
        {
            EXPECT_EQ(lightwave.commands[0], "ApplyServer PixelFilterHandler CommABufferAccess");
        }
    }
}

TEST_F(LightWaveWorkers, CommandsAndTheCurrentTime)
{
    EXPECT_TRUE(lwlink::RunLayoutCommand("GoToFrame 3"));
    // A command is held with its closing zero in 512 characters, so 511 fit and 512 are refused.
    // The refused one must not be sent cut short, as the list below shows.
    EXPECT_TRUE(lwlink::RunLayoutCommand(std::string(511, 'x')));
    EXPECT_FALSE(lwlink::RunLayoutCommand(std::string(512, 'x')));
    EXPECT_EQ(lightwave.commands, (std::vector<std::string>{"GoToFrame 3", std::string(511, 'x')}));
    layout.interfaceInfo.currentTime = 2.5;
    layout.sceneInfo.framesPerSecond = 24;
    double time = 0, fps = 0;
    // Without a command text, code 0 still reports the time and the frame rate, and the count of
    // two below shows that it sends nothing.
    EXPECT_TRUE(Run(
        0, [](lwlink::PendingRequest& p) { p.command[0] = '\0'; },
        [&](lwlink::PendingRequest& p) { time = p.time, fps = p.framesPerSecond; }));
    EXPECT_EQ(time, 2.5);
    EXPECT_EQ(fps, 24);
    EXPECT_EQ(lightwave.commands.size(), 2u);
}

TEST_F(LightWaveWorkers, AWorkerThatThrowsEndsItsRequestAsFailed)
{
    lightwave.throws = true;
    EXPECT_FALSE(lwlink::RunLayoutCommand("GoToFrame 3"));
    // The exception must not leave the request pending, or the command after it could not run.
    EXPECT_EQ(lwlink::Pending().code, lwlink::kIdle);
    lightwave.throws = false;
    EXPECT_TRUE(lwlink::RunLayoutCommand("GoToFrame 4"));
    EXPECT_EQ(lightwave.commands, std::vector<std::string>{"GoToFrame 4"});
}

TEST_F(LightWaveWorkers, ACodeWithoutAWorkerFailsAndLeavesNothingPending)
{
    comm::CSceneObjectNode node;
    // The output points at a local node, so it has to be cleared when the request ends, or it
    // would dangle after this test.
    EXPECT_FALSE(Run(19, [&](lwlink::PendingRequest& p) { p.output = &node; }));
    EXPECT_EQ(layout.panels.size(), 1u); // the start-up branch ran instead
    EXPECT_EQ(lwlink::Pending().code, lwlink::kIdle);
    EXPECT_EQ(lwlink::Pending().output, nullptr);
}

TEST_F(LightWaveWorkers, ItemsAreFoundByNameObjectsFirst)
{
    const LWItemID twinObject = layout.Add(kLWObject, "Twin").id;
    const LWItemID lamp = layout.Add(kLWLight, "Lamp").id;
    layout.Add(kLWLight, "Twin");
    // A light is called Twin as well; the object wins.
    EXPECT_EQ(Find(13, "Twin"), twinObject);
    EXPECT_EQ(Find(13, "Lamp"), lamp);
    EXPECT_EQ(Find(13, "Nobody"), 0u);
    EXPECT_EQ(Find(14, "", kLWLight), lamp);
    // The names are compared with their case, so twin does not match Twin.
    EXPECT_EQ(Find(14, "twin", kLWObject), 0u);
}

TEST_F(LightWaveWorkers, SettingsNamesConesAndFrames)
{
    layout.interfaceInfo = {0, 5, 25, 2};
    layout.sceneInfo = {25, 3, 4};
    lwsim::Item& spot = layout.Add(kLWLight, "Spot");
    spot.lightType = kLWSpotLight;
    spot.coneRadius = 0.4;
    spot.motion.position = {1, 2, 3};
    spot.motion.rotation = {1.5707963267948966, 0, 0}; // a quarter turn: forward is +x
    const LWItemID id = spot.id;
    // A copy of the whole request, taken inside read, because the shared one is reset afterwards.
    lwlink::PendingRequest got;
    const auto keep = [&](lwlink::PendingRequest& p) { got = p; };
    const auto at = [&](lwlink::PendingRequest& p)
    {
        p.item = id;
        p.time = 0;
    };
    EXPECT_TRUE(Run(1, at, keep));
    // Of the interface's 0, 5, 25, 2 the last three are the first frame, the preview's end and its
    // step. The scene gives 25 frames a second, then the options 3 and the antialiasing 4.
    EXPECT_EQ(std::vector<int>({got.firstFrame, got.previewLastFrame, got.previewStep,
                                got.renderOptions, got.antialiasing}),
              std::vector<int>({5, 25, 2, 3, 4}));
    EXPECT_EQ(got.framesPerSecond, 25);
    EXPECT_TRUE(Run(7, at, keep));
    EXPECT_EQ(got.itemName, "Spot");
    EXPECT_TRUE(Run(9, at, keep));
    EXPECT_EQ(got.lightType, kLWSpotLight);
    EXPECT_EQ(got.coneRadius, 0.4);
    EXPECT_TRUE(Run(11, at, keep));
    // Position first, then three axes. The quarter turn takes forward from +z to +x and right from
    // +x to -z, and leaves up at +y.
    const std::vector<std::vector<double>> frame{{1, 2, 3}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    for (std::size_t v = 0; v < 4; ++v)
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(got.itemFrame[v][i], frame[v][i], 1e-12) << v << "," << i;
}

TEST_F(LightWaveWorkers, TheMatrixOfAnUnparentedItem)
{
    lwsim::Item& item = layout.Add(kLWObject, "Box");
    item.motion.position = {1, 2, 3};
    const LWItemID id = item.id;
    double m[4][4] = {};
    // With localOnly off this is the world matrix, which for an item without a parent is its own.
    // It is still in LightWave's axes: the last row reads (1, 2, 3), not yet (1, 3, 2) as in the
    // link.
    EXPECT_TRUE(Run(
        10,
        [&](lwlink::PendingRequest& p)
        {
            p.item = id;
            p.time = 0;
            p.localOnly = false;
        },
        [&](lwlink::PendingRequest& p) { std::memcpy(m, p.matrix, sizeof m); }));
    const double expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m[i][j], expected[i][j], 1e-12) << i << "," << j;
}
} // namespace
