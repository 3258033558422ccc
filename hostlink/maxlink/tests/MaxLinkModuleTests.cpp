// MaxLinkModule loaded as the application loads it, in a headless program
// with a movie controller, a camera and a light: a host end of the link
// class on a thread of the test finds the module's link window by
// broadcast and sends its commands, which the module runs on this, the
// main, thread; the stand-in of the 3ds Max plug-in reads, as a second
// process, the animation the module wrote.
//
// `maxlink/tests` (`maxlink_tests`) loads MaxLinkModule as the application does, in a headless test
// program with a movie controller, a camera and a light; a host end on a thread of the test sends
// the commands, this main thread runs the window's requests, and `standin_max` reads the module's
// animation mapping as a second process and, as the plug-in's end in a process of its own, connects
// by broadcast and sends the link's commands; it also runs the program itself, headless, with the
// module among its plug-ins. The hostile requests run once more under the address sanitizer's
// allocation limit. `maxlink_core_tests` starts the link object in the test program, for the
// records the module's own objects send to the host.
#include "hostlink/mix/MRV_Interface.h"
#include "hostlink/mix/tests/LinkThread.h"

#include "animation/MovieController.h"
#include "base/GSUSInfo.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/module.h"
#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace mix;
using mixtest::LinkThread;

/// Short, for a peer that is to miss it; long enough for a loaded machine
/// otherwise.
constexpr int kDeadline = 5000;
constexpr int kShortDeadline = 300;

/// The host end; it records the frame changes the application sends.
class TestHost : public MRV_Interface
{
public:
    using MRV_Interface::Send;
    std::atomic<int> timeChanged{-1};
    std::atomic<int> timeChanges{0};
    /// Opened when the frame-change handler is to return.
    mrvtest::Latch* hang = nullptr;
    void OnTimeChanged(int frame) override
    {
        if (hang)
            hang->wait();
        timeChanged = frame;
        ++timeChanges;
    }
};

/// Runs the messages posted to this, the main, thread (the module's
/// announcements).
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

/// The module loaded as the application loads it.
class Module
{
public:
    explicit Module(int deadline = kDeadline)
    {
        RegistryManager::get().WriteProfileInt("3ds Max link", "Deadline", deadline);
        m_module = LoadLibraryA(mrvtest::InProgramFolder("MaxLinkModule.mxm").c_str());
        EXPECT_NE(m_module, nullptr) << MrvGetLoadError();
    }
    ~Module() { Unload(); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    void Unload()
    {
        if (m_module)
            FreeLibrary(m_module);
        m_module = nullptr;
    }

private:
    HMODULE m_module = nullptr;
};

/// What the application holds: its frame range 0 to 99 at frame 7, a
/// camera and a light.
struct Scene
{
    MovieController controller;
    Camera* camera = nullptr;
    UniformLightSource3D* light = nullptr;
    Scene()
    {
        MovieController::Set(&controller);
        controller.setCurrentFrame(7, GAnimationTrack::first_field, true);
        camera = new Camera();
        camera->set_label("Camera01");
        Camera::restore_on_list(camera);
        light = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 10),
                                         Vector3D(0, 0, 0), RGB_Color(255, 0, 51), 0.5);
        light->set_label("Spot01");
    }
    ~Scene()
    {
        GStreamable::Destroy(static_cast<Projector_Manager*>(light));
        GStreamable::Destroy(static_cast<Projector_Manager*>(camera));
    }
};

/// A host connected to the module with an open data exchange.
struct Connected
{
    LinkThread<TestHost> host{kDeadline};
    Connected()
    {
        const int watchers = MovieController::EvokeCallback(MovieController::frame_changed);
        host.Run(
            [](TestHost& h)
            {
                ASSERT_EQ(h.Connect(), 0);
                ASSERT_TRUE(h.PrepareDataExchange(kDataExchangeName));
                h.SendOK();
            });
        // The OK is posted: the module has taken it once it watches the
        // frames too (a call without a change sends nothing).
        EXPECT_TRUE(mrvtest::WaitUntil(
            [&]
            {
                Pump();
                return MovieController::EvokeCallback(MovieController::frame_changed) > watchers;
            }));
    }
    /// The list the application answered a request of `type` with.
    std::vector<std::pair<std::int32_t, std::string>> List(int type)
    {
        std::vector<std::pair<std::int32_t, std::string>> entries;
        host.Run(
            [&](TestHost& h)
            {
                EXPECT_TRUE(h.GetObjectList(type));
                MIX_ObjectList list;
                h.DataStream()->Seek(kAnswerOffset, 0);
                ASSERT_TRUE(list.ExtractFrom(*h.DataStream()));
                for (const auto& e : list.m_ObjPtrArr)
                {
                    EXPECT_EQ(e->m_Object->m_TypeId, kTypeObject);
                    EXPECT_EQ(e->m_Object->m_RecordSize, 28);
                    entries.emplace_back(e->m_Object->m_ObjectId, e->m_Name.get());
                }
            });
        return entries;
    }
    /// Asks for frames `first` to `last` of the object `id`; the records
    /// read back, empty when refused.
    std::vector<std::unique_ptr<MIX_ObjectEntry>> Anim(std::int32_t id, int first, int last)
    {
        std::vector<std::unique_ptr<MIX_ObjectEntry>> records;
        host.Run(
            [&](TestHost& h)
            {
                auto request = std::make_unique<MIX_Object>();
                request->m_ObjectId = id;
                request->m_FirstFrame = first;
                request->m_LastFrame = last;
                if (!h.GetObjectAnim(MIX_ObjectEntry(std::move(request), "Omni01")))
                    return;
                MIX_ObjectList list;
                EXPECT_TRUE(list.ExtractFrom(*h.AnimStream()));
                records = std::move(list.m_ObjPtrArr);
            });
        return records;
    }
};

TEST(MaxLinkModule, RunsItsLinkFromLoadToUnloadAlsoWithoutAHost)
{
    mrvtest::MessageBoxAnswer boxes;
    {
        Module module;
        EXPECT_NE(FindWindowA("GMTCW_Class", nullptr), nullptr);
        // Unloaded while no host ever connected.
    }
    EXPECT_EQ(FindWindowA("GMTCW_Class", nullptr), nullptr);
    LinkThread<TestHost> host(kShortDeadline);
    host.Run([](TestHost& h) { EXPECT_EQ(h.Connect(), 6); });

    // Loaded again, it is found, and unloaded while connected.
    Module module;
    Connected link;
    module.Unload();
    EXPECT_EQ(FindWindowA("GMTCW_Class", nullptr), nullptr);
    // The application told the host it went.
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return link.host.link().PartnerWindow() == nullptr; }));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MaxLinkModule, ServesObjectListsAndAnimationsOnTheMainThread)
{
    mrvtest::MessageBoxAnswer boxes;
    Scene scene;
    Module module;
    Connected link;

    EXPECT_TRUE(link.List(kTypeMesh).empty());
    const auto cameras = link.List(kTypeCamera);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].second, "Camera01");
    const auto lights = link.List(kTypeUniLight);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].second, "Spot01");
    // The same object keeps its id.
    EXPECT_EQ(link.List(kTypeUniLight), lights);

    const auto frames = link.Anim(lights[0].first, 3, 5);
    ASSERT_EQ(frames.size(), 3u);
    for (int k = 0; k < 3; ++k)
    {
        const auto* light =
            dynamic_cast<const MIX_UniLight*>(frames[std::size_t(k)]->m_Object.get());
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->m_FirstFrame, 3 + k);
        EXPECT_EQ(light->m_LastFrame, 3 + k);
        EXPECT_EQ(light->m_LightType, 2);
        EXPECT_FLOAT_EQ(float(light->m_Color.x), 1.0f);
        EXPECT_FLOAT_EQ(float(light->m_Color.z), 0.2f);
        EXPECT_FLOAT_EQ(light->m_Intensity, 0.5f);
        EXPECT_STREQ(frames[std::size_t(k)]->m_Name.get(), "Omni01");
    }
    // The frame is the one before, and the host heard of none of them.
    EXPECT_EQ(scene.controller.getCurrentFrame(), 7);
    EXPECT_EQ(link.host.link().timeChanges.load(), 0);

    // The stand-in, as a second process, reads the same animation.
    std::string output;
    DWORD code = 99;
    std::int32_t size = 0;
    link.host.Run(
        [&](TestHost& h)
        {
            h.DataStream()->Seek(kAnswerOffset, 0);
            h.DataStream()->ReadInt32(size);
        });
    EXPECT_TRUE(mrvtest::RunProgram(mrvtest::QuoteArgument(MIX_STANDIN_MAX) + " anim " +
                                        std::to_string(size) + " " + kAnimStreamName,
                                    &output, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(output, "20002 3 3 Omni01\n20002 4 4 Omni01\n20002 5 5 Omni01\n");

    // A camera's records keep frames 0.
    const auto shots = link.Anim(cameras[0].first, 10, 11);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_STREQ(shots[0]->m_Object->TypeName(), "MIX_Camera");
    EXPECT_EQ(shots[1]->m_Object->m_FirstFrame, 0);
    EXPECT_EQ(boxes.count(), 0u);
}

/// Runs the stand-in with its arguments while this thread runs the module's
/// requests; its standard output.
std::string RunStandin(const std::string& arguments)
{
    std::string output;
    DWORD code = 99;
    std::atomic<bool> done{false};
    std::thread runner(
        [&]
        {
            EXPECT_TRUE(mrvtest::RunProgram(
                mrvtest::QuoteArgument(MIX_STANDIN_MAX) + " " + arguments, &output, &code));
            done = true;
        });
    EXPECT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            Pump();
            return done.load();
        }));
    runner.join();
    EXPECT_EQ(code, 0u) << output;
    return output;
}

// The plug-in's end as the stand-in, a process of its own: it finds the
// module by broadcast and is served through the window broker.
TEST(MaxLinkModule, AHostInAnotherProcessConnectsByBroadcastAndIsServed)
{
    mrvtest::MessageBoxAnswer boxes;
    Scene scene;
    EXPECT_EQ(RunStandin("link"), "connect 6\n");
    Module module;
    const std::string units = std::to_string(int(GSUSInfo::GetInfo().unit));
    EXPECT_EQ(RunStandin("link"), "connect 0\n"
                                  "again 5\n"
                                  "range 0 99\n"
                                  "units " +
                                      units +
                                      " 1\n"
                                      "list 20001 0 1 Camera01\n"
                                      "list 20002 0 1 Spot01\n"
                                      "list 20003 0 0\n"
                                      "anim 0 20002:3 20002:4 20002:5\n");
    // The frame is the one before.
    EXPECT_EQ(scene.controller.getCurrentFrame(), 7);

    // Once the stand-in has gone, a host of this process becomes the
    // partner, and the module ignores the stand-in's broadcast from then on.
    LinkThread<TestHost> host(kDeadline);
    EXPECT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            int connected = -1;
            host.Run([&](TestHost& h) { connected = h.Connect(); });
            Pump();
            return connected == 0;
        }));
    EXPECT_EQ(RunStandin("link"), "connect 6\n");
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MaxLinkModule, FollowsTheHostsFramesWithoutAnEchoAndSendsTheUsers)
{
    mrvtest::MessageBoxAnswer boxes;
    Scene scene;
    Module module;
    Connected link;
    Pump();
    scene.controller.setFrameRange(5, 120, false);
    link.host.Run([](TestHost& h) { EXPECT_EQ(h.Send(MIX_GET_TIME_RANGE, 0), 0x00780005u); });
    EXPECT_EQ(link.host.link().timeChanges.load(), 0);

    link.host.Run([](TestHost& h) { EXPECT_EQ(h.Send(MIX_TIME_CHANGED, 12), 0u); });
    EXPECT_EQ(scene.controller.getCurrentFrame(), 12);
    EXPECT_EQ(link.host.link().timeChanges.load(), 0);

    scene.controller.setCurrentFrame(20, GAnimationTrack::first_field, true);
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return link.host.link().timeChanged == 20; }));
    EXPECT_EQ(link.host.link().timeChanges.load(), 1);

    // The host sets the range; the application follows without an echo.
    link.host.Run([](TestHost& h) { h.SetPartnerTimeSegment(10, 30); });
    EXPECT_EQ(scene.controller.getFirstFrame(), 10);
    EXPECT_EQ(scene.controller.getLastFrame(), 30);
    EXPECT_EQ(link.host.link().timeChanges.load(), 1);
}

TEST(MaxLinkModule, AppliesTheHostsUnitsOnlyOnSetSUS)
{
    mrvtest::MessageBoxAnswer boxes;
    Module module;
    Connected link;
    const GSUSInfo::SUSInfo before = GSUSInfo::GetInfo();
    const int unit = int(before.unit) == 1 ? 2 : 1;
    link.host.Run(
        [&](TestHost& h)
        {
            h.Send(MIX_SET_SUS_UNITS, LPARAM(unit));
            h.Send(MIX_SET_SUS_SCALE, 0x40000000); // 2.0
        });
    EXPECT_EQ(int(GSUSInfo::GetInfo().unit), int(before.unit));
    EXPECT_EQ(GSUSInfo::GetInfo().ratio, before.ratio);
    link.host.Run(
        [&](TestHost& h)
        {
            h.Send(MIX_SET_SUS, 0x40000000);
            int u = 0;
            float s = 0;
            h.GetPartnerSUS(u, s);
            EXPECT_EQ(u, unit);
            EXPECT_EQ(s, 2.0f);
        });
    EXPECT_EQ(int(GSUSInfo::GetInfo().unit), unit);
    EXPECT_EQ(GSUSInfo::GetInfo().convert, before.convert);
    GSUSInfo::SetInfo(before);
}

TEST(MaxLinkModule, ShowsTheProgressOfTheHostsRenderer)
{
    mrvtest::MessageBoxAnswer boxes;
    Module module;
    Connected link;
    MsgBox::put_information();
    link.host.Run([](TestHost& h) { h.PercentDone(8); });
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "");
    link.host.Run([](TestHost& h) { h.PercentDone(9); });
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(),
                 "MAX renderer 10 percent done...");
    EXPECT_EQ(boxes.count(), 0u);
}

// Requests no application made: each is refused, or kept within the
// application's own range, without a fault and without an allocation
// beyond the mappings.
TEST(MaxLinkModule, HostileRequestsAreRefusedOrKeptWithinTheRange)
{
    mrvtest::MessageBoxAnswer boxes;
    Scene scene;
    Module module;
    Connected link;
    const auto lights = link.List(kTypeUniLight);
    ASSERT_EQ(lights.size(), 1u);

    struct Case
    {
        const char* what;
        std::int32_t id;
        int first, last;
        std::size_t records;
    } cases[] = {
        {"an id never given out", 12345, 6, 8, 0},
        {"the id of a light request", -1, 6, 8, 0},
        {"frames 0 to 2^31 - 1", lights[0].first, 0, 0x7FFFFFFF, 100},
        {"frames -2^31 to 2", lights[0].first, -0x7FFFFFFF - 1, 2, 3},
        {"frames backwards", lights[0].first, 9, 8, 0},
        {"frames after the range", lights[0].first, 100, 0x7FFFFFFF, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(link.Anim(c.id, c.first, c.last).size(), c.records) << c.what;
        EXPECT_EQ(scene.controller.getCurrentFrame(), 7) << c.what;
    }
    EXPECT_EQ(link.host.link().timeChanges.load(), 0);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MaxLinkModule, AnAnswerTheMainThreadGivesLateIsDroppedAndTheNextRequestIsServed)
{
    mrvtest::MessageBoxAnswer boxes;
    Scene scene;
    Module module(kShortDeadline);
    Connected link;
    const auto lights = link.List(kTypeUniLight);
    ASSERT_EQ(lights.size(), 1u);
    constexpr int kMarked = 64;
    const std::vector<std::function<bool(TestHost&)>> requests = {
        [](TestHost& h) { return h.GetObjectList(kTypeCamera); },
        [&](TestHost& h)
        {
            auto request = std::make_unique<MIX_Object>();
            request->m_ObjectId = lights[0].first;
            request->m_FirstFrame = 1;
            request->m_LastFrame = 3;
            return h.GetObjectAnim(MIX_ObjectEntry(std::move(request), "Spot01"));
        },
    };
    for (std::size_t i = 0; i < requests.size(); ++i)
    {
        // The main thread waits for something else while the host asks:
        // the module answers 1 once its deadline passed.
        bool answered = true;
        std::thread asking([&] { link.host.Run([&](TestHost& h) { answered = requests[i](h); }); });
        asking.join();
        EXPECT_FALSE(answered) << i;
        // The exchange marked; the request the main thread runs late then
        // leaves it alone and makes no animation.
        link.host.Run(
            [&](TestHost& h)
            {
                h.DataStream()->Seek(0, 0);
                for (int k = 0; k < kMarked; ++k)
                    h.DataStream()->WriteInt32(0x5A5A5A5A);
            });
        Pump();
        link.host.Run(
            [&](TestHost& h)
            {
                h.DataStream()->Seek(0, 0);
                for (int k = 0; k < kMarked; ++k)
                {
                    std::int32_t mark = 0;
                    ASSERT_TRUE(h.DataStream()->ReadInt32(mark));
                    ASSERT_EQ(mark, 0x5A5A5A5A) << i << " at " << k;
                }
                FileMapStream late(nullptr, FileMapStream::OpenShared, 4096, kAnimStreamName);
                EXPECT_NE(late.Create(), FileMapStream::NoError) << i;
            });
        // The next request is answered with what it asked for.
        EXPECT_EQ(link.List(kTypeUniLight), lights) << i;
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MaxLinkModule, AHostThatMissesTheAnswerToItsBroadcastIsNotKeptAsThePartner)
{
    mrvtest::MessageBoxAnswer boxes;
    Module module(kShortDeadline);
    // A broadcast that runs no message sent back meanwhile: the module's
    // answer misses its deadline.
    LinkThread<TestHost> deaf(kDeadline);
    deaf.Run(
        [](TestHost& h)
        {
            SendMessageTimeoutA(HWND_BROADCAST, MRV_Interface::CommunicationMessage(),
                                WPARAM(h.OwnWindow()), 0, SMTO_BLOCK, kDeadline, nullptr);
        });
    LinkThread<TestHost> next(kDeadline);
    next.Run([](TestHost& h) { EXPECT_EQ(h.Connect(), 0); });
    Pump();
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MaxLinkModule, AHostThatStopsAnsweringIsDroppedAndTheModuleStillUnloads)
{
    mrvtest::MessageBoxAnswer boxes;
    Scene scene;
    Module module(kShortDeadline);
    mrvtest::Latch release;
    {
        Connected link;
        Pump();
        link.host.link().hang = &release;
        // The user's frame change waits for the host at most the deadline.
        scene.controller.setCurrentFrame(30, GAnimationTrack::first_field, true);
        release.open();
        // The application lets the host go once its link thread has seen the
        // deadline pass: a new host then finds it.
        LinkThread<TestHost> next(kDeadline);
        next.Run([](TestHost& h)
                 { EXPECT_TRUE(mrvtest::WaitUntil([&] { return h.Connect() == 0; })); });
    }
    module.Unload();
    EXPECT_EQ(FindWindowA("GMTCW_Class", nullptr), nullptr);
}
} // namespace
