// Finding the application and starting it, the main thread parked while
// the link works, and the stand-in 3ds Max and the application's side in
// two processes.
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include "platform/program/TestSupport.h"

using namespace maxtest;
using namespace mix;

namespace
{
constexpr const char* kLaunchQuestion = "Morvane not found. Launch it?";
constexpr const char* kNotFound = "Morvane not found.";
constexpr const char* kBusy = "MV communication|Max is busy.\nPlease, do not disturb!";

/// A folder holding `program` as "morvane", and the settings naming it.
std::string ProgramSettings(const std::filesystem::path& folder, const std::string& program)
{
    std::filesystem::create_directories(folder);
    if (!program.empty())
        std::filesystem::copy_file(program, folder / "morvane");
    return "ProgramFolder=" + folder.string() + "\n";
}

TEST(MaxLinkFinding, WithoutAnApplicationNothingIsStartedUnlessTheUserSaysYes)
{
    // A program of the working folder's pattern is never run.
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::filesystem::path work = TestFolder("maxlink-cwd");
    std::ofstream(work / "mvfake.exe") << "#!/bin/sh\ntouch " << (work / "ran").string() << "\n";
    std::filesystem::permissions(work / "mvfake.exe", std::filesystem::perms::owner_all);
    std::filesystem::current_path(work);
    {
        // An empty program folder: the program is missing.
        const std::filesystem::path programs = TestFolder("maxlink-none");
        MaxWithLink max("maxlink-finding", ProgramSettings(programs, ""), false);
        ASSERT_TRUE(max.loaded);
        const struct
        {
            int answer;
            std::vector<std::string> boxes;
        } cases[] = {{IDNO, {kLaunchQuestion}}, {IDYES, {kLaunchQuestion, kNotFound}}};
        for (const auto& c : cases)
        {
            mrvtest::MessageBoxAnswer answer(c.answer);
            max.Connect();
            EXPECT_EQ(answer.texts(), c.boxes) << c.answer;
        }
    }
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(std::filesystem::exists(work / "ran"));
}

TEST(MaxLinkFinding, ShaderLibrariesComeOnlyFromTheProgramFolderAndItsTreeBuiltForTheseLibraries)
{
    const std::filesystem::path programs = TestFolder("maxlink-shaders");
    std::filesystem::create_directories(programs / "MXMS" / "water");
    std::filesystem::copy_file(TEST_SHADER, programs / "good.abe");
    std::filesystem::copy_file(TEST_SHADER, programs / "MXMS" / "water" / "deep.abe");
    std::filesystem::copy_file(OLD_SHADER, programs / "old.abe");
    std::ofstream(programs / "broken.abe") << "not a library\n";
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::filesystem::path work = TestFolder("maxlink-shader-cwd");
    std::filesystem::copy_file(TEST_SHADER, work / "stray.abe");
    std::filesystem::current_path(work);
    auto loaded = [](const std::filesystem::path& file)
    { return GetModuleHandleA(file.string().c_str()) != nullptr; };
    {
        MaxWithLink max("maxlink-shader-plugin", "ProgramFolder=" + programs.string() + "\n",
                        false);
        ASSERT_TRUE(max.loaded);
        EXPECT_TRUE(loaded(programs / "good.abe"));
        EXPECT_TRUE(loaded(programs / "MXMS" / "water" / "deep.abe"));
        EXPECT_FALSE(loaded(programs / "old.abe"));
        EXPECT_FALSE(loaded(programs / "broken.abe"));
        EXPECT_FALSE(loaded(work / "stray.abe"));
        max.host.Unload();
        // They go with the plug-in.
        EXPECT_FALSE(loaded(programs / "good.abe"));
    }
    std::filesystem::current_path(cwd);
}

TEST(MaxLinkFinding, TheLiaisonConnectsWithoutAskingWhenItIsMade)
{
    // Without the application nobody is asked and nothing is started.
    for (const bool peer : {false, true})
    {
        SCOPED_TRACE(peer ? "with the application" : "without it");
        MaxWithLink max("maxlink-liaison", "", peer);
        ASSERT_TRUE(max.loaded);
        ASSERT_NE(max.info.classes[4], nullptr);
        EXPECT_NE(max.info.classes[4]->Create(), nullptr);
        EXPECT_EQ(max.boxes.count(), 0u);
        EXPECT_EQ(max.Connected(), peer);
    }
}

TEST(MaxLinkFinding, AProgramThatEndsBeforeItIsIdleIsNotFound)
{
    const std::filesystem::path programs = TestFolder("maxlink-quitter");
    MaxWithLink max("maxlink-quits", ProgramSettings(programs, "/bin/true"), false);
    ASSERT_TRUE(max.loaded);
    mrvtest::MessageBoxAnswer answer(IDYES);
    max.Connect();
    EXPECT_EQ(answer.texts(), (std::vector<std::string>{kLaunchQuestion, kNotFound}));
}

/// 3ds Max with the application's side whose calls may wait on 3ds Max's
/// main thread.
class ParkedMax : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(max.loaded);
        maxsim::AddCamera(max.host.Root(), "Cam01", Point3(0, 0, 0));
        max.Connect();
        ASSERT_TRUE(max.Connected());
    }
    MaxWithLink max{"maxlink-parked", "Deadline=300\n"};
};

TEST_F(ParkedMax, TheMainThreadWaitsInTheBusyDialogWhileTheSceneIsRead)
{
    EXPECT_TRUE(max.host.DialogsSeen().empty());
    bool listed = false;
    max.Ask([&](Peer& peer) { listed = peer.GetObjectList(kTypeCamera); });
    EXPECT_TRUE(listed);
    EXPECT_EQ(max.host.DialogsSeen(), std::vector<std::string>{kBusy});
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return max.host.Pages().size() == 3; }));
}

TEST_F(ParkedMax, AMainThreadThatStaysBusyPastTheBoundIsNotParked)
{
    // This thread waits without serving while the peer asks: the request
    // gives up after the bound and writes no list.
    bool listed = true;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread asker(
        [&]
        {
            max.peer().Run([&](Peer& peer) { listed = peer.GetObjectList(kTypeCamera); });
            SetEvent(done);
        });
    EXPECT_EQ(WaitForSingleObject(done, kBound), WAIT_OBJECT_0);
    asker.join();
    CloseHandle(done);
    EXPECT_FALSE(listed);
    // The late request opens no dialog that nobody would end.
    max.host.Serve(100);
    EXPECT_TRUE(max.host.DialogsSeen().empty());
    max.Ask([&](Peer& peer) { listed = peer.GetObjectList(kTypeCamera); });
    EXPECT_TRUE(listed);
}

TEST(MaxLinkTwoProcesses, MaxsimStartsTheApplicationWhichReadsTheSceneAndFollowsTheTime)
{
    const std::filesystem::path folder = TestFolder("maxlink-two");
    std::filesystem::copy_file(MAXLINK60, folder / "maxlink60.so");
    std::ofstream(folder / "maxlink60.ini") << "[maxlink]\n"
                                            << ProgramSettings(folder / "programs", MIXPEER);
    const std::filesystem::path script = folder / "script.txt";
    std::ofstream(script) << "camera Cam01 0 -100 20\n"
                          << "camera Cam02 0 100 20\n"
                          << "load " << (folder / "maxlink60.so").string() << "\n"
                          << "utility 0\n"
                          << "answer yes\n"
                          << "press 0 1031\n"
                          << "until-time 1120 10000\n"
                          << "time 1600\n"
                          << "dialogs\n";
    std::string output;
    DWORD code = 1;
    // The started program inherits the name of the camera it asks for.
    // The copy finds its libraries where the plug-in was built.
    const std::filesystem::path built = std::filesystem::path(MAXLINK60).parent_path();
    const std::string libraries = built.string() + ":" + (built / ".." / "bin").string();
    ASSERT_TRUE(mrvtest::RunProgram("env MIXPEER_CAMERA=Cam01 LD_LIBRARY_PATH=" + libraries + " " +
                                        std::string(MAXSIM) + " " + script.string(),
                                    &output, &code));
    EXPECT_EQ(code, 0u) << output;
    for (const char* line :
         {"library \"MV communication utility (Velmark)\" version 0x17700d00 classes 5",
          "box \"Morvane not found. Launch it?\"", "ok", "cameras Cam01 Cam02",
          "anim 864 bytes 10 records", "time 1120",
          // The application reads the scene before it answers 3ds Max's
          // time change, while 3ds Max's main thread waits for that answer.
          "time 10 cameras Cam01 Cam02",
          "dialog \"MV communication|Max is busy.\nPlease, do not disturb!\""})
        EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line << "\n"
                                                                            << output;
}
} // namespace
