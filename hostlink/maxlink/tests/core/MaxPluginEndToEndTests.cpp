// The application's own side of the 3ds Max link, started as the module
// starts it, against the stand-in 3ds Max with maxlink60 as a second
// process: 3ds Max finds the application, the application lists its
// cameras and takes one's animation over its frames 0 to 9 as a mirrored
// camera, and each side's time change moves the other's slider once.
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkCreation.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
constexpr std::chrono::milliseconds kBound{60000};
constexpr int kTicksPerFrame = 160;

struct MaxPluginEndToEnd : commandtest::SceneFixture
{
    MaxPluginEndToEnd()
    {
        MovieController::Get()->setFrameRange(0, 9, false);
        MovieController::Get()->setCurrentFrame(0, GAnimationTrack::first_field, false);
        EXPECT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
        link = MrvMaxInterface::GetInterface();
    }
    ~MaxPluginEndToEnd() override
    {
        if (max.joinable())
            max.join();
        MaxLinkSettings::SetCurrentInterfaceObject(nullptr);
        MrvMaxModule::StopModule();
    }

    /// Runs the stand-in 3ds Max with maxlink60 and `lines` after its
    /// scene and Connect, on a thread of its own.
    void StartMax(const std::vector<std::string>& lines)
    {
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) /
            ("maxlink-end-to-end-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(MAXLINK60, folder / "maxlink60.so");
        std::ofstream(folder / "maxlink60.ini") << "[maxlink]\nDeadline=30000\n";
        std::ofstream script(folder / "script.txt");
        script << "camera Cam01 0 -100 20\ncamera Cam02 0 100 20\nomni Omni01 0 0 50\n"
               << "load " << (folder / "maxlink60.so").string() << "\nutility 0\n"
               << "answer no\npress 0 1031\n";
        for (const std::string& line : lines)
            script << line << "\n";
        script.close();
        const std::filesystem::path built = std::filesystem::path(MAXLINK60).parent_path();
        const std::string command = "env LD_LIBRARY_PATH=" + built.string() + ":" +
                                    (built / ".." / "bin").string() + " " + MAXSIM + " " +
                                    (folder / "script.txt").string();
        max = std::thread(
            [this, command]
            {
                ran = mrvtest::RunProgram(command, &output, &code);
                ended = true;
            });
    }

    MrvMaxInterface* link = nullptr;
    std::thread max;
    std::atomic<bool> ended{false};
    bool ran = false;
    std::string output;
    DWORD code = 1;
};

TEST_F(MaxPluginEndToEnd, TheApplicationListsTakesACameraAndTheSlidersFollowEachOtherOnce)
{
    ASSERT_NE(link, nullptr);
    mrvtest::MessageBoxAnswer boxes;
    StartMax({"until-time 1120 60000", "time 1600", "moves", "dialogs"});
    ASSERT_TRUE(
        mrvtest::PumpMessagesUntil([&] { return link->Connected() || ended.load(); }, kBound));
    ASSERT_TRUE(link->Connected()) << output;

    // Its cameras, in 3ds Max's order.
    ASSERT_TRUE(link->GetObjectList(mix::kTypeCamera));
    mix::MIX_ObjectList list;
    link->DataStream()->Seek(0, 0);
    ASSERT_TRUE(list.ExtractFrom(*link->DataStream()));
    std::vector<std::string> names;
    for (const auto& entry : list.m_ObjPtrArr)
        names.push_back(entry->m_Name.get());
    EXPECT_EQ(names, (std::vector<std::string>{"Cam01", "Cam02"}));

    // One of them mirrored: its animation over frames 0 to 9.
    (new CreateMaxInterfaceObjectCommand)->Do();
    MRV_MAX::MaxInterfaceObject* face = nullptr;
    for (Scene_Iterator it(true); it() && !face; ++it)
        face = g_cast<MRV_MAX::MaxInterfaceObject>(it.object());
    ASSERT_NE(face, nullptr);
    MaxLinkSettings::SetCurrentInterfaceObject(face);
    auto* creation = new CreateMaxCameraCommand;
    creation->set_max_name("Cam01");
    creation->Do();
    MRV_MAX::CameraFromMAX* camera = nullptr;
    for (Scene_Iterator it(true); it() && !camera; ++it)
        camera = dynamic_cast<MRV_MAX::CameraFromMAX*>(it.object());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->max_name(), "Cam01");
    GAnimationTrack& centre = camera->center_track();
    ASSERT_EQ(centre.getCount(), 10);
    EXPECT_EQ(static_cast<GAnimatableParameter*>(centre.key_at(0))->frame, 0);
    EXPECT_EQ(static_cast<GAnimatableParameter*>(centre.key_at(9))->frame, 9);
    EXPECT_EQ(camera->get_position_track().getCount(), 10);
    EXPECT_TRUE(boxes.texts().empty());

    // The application's frame 7 moves 3ds Max to 1120; 3ds Max's 1600
    // brings the application to frame 10, and neither is sent back.
    MovieController::Get()->setFrameRange(0, 20, false);
    MovieController::Get()->setCurrentFrame(7, GAnimationTrack::first_field, true);
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return ended.load(); }, kBound));
    EXPECT_TRUE(ran);
    EXPECT_EQ(code, 0u) << output;
    EXPECT_EQ(MovieController::Get()->getCurrentFrame(), 10);
    for (const char* line : {"time 1120\n", "moves 2 time 1600\n",
                             "dialog \"MV communication|Max is busy.\nPlease, do not disturb!\"\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_EQ(output.find("box "), std::string::npos) << output;
}
} // namespace
