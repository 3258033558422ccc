// mayasim as Maya's own process, with the plug-in loaded as Maya loads
// it, against the application's server in this test.
#include "hostlink/maya/tests/MayaTestSupport.h"

#include "hostsdk/common/Watchdog.h"
#include "platform/program/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using mayatest::Application;

// What a run of mayasim left behind. The defaults read as a failure, so a program that never
// started cannot pass for one that ended with code 0.
struct MayasimRun
{
    bool ran = false;
    DWORD code = 1;
    std::string output;
};

/// Starts mayasim on the script's lines; the result when it has ended.
std::future<MayasimRun> StartMayasim(const std::string& api, const std::vector<std::string>& lines,
                                     const fs::path& folder)
{
    fs::create_directories(folder);
    {
        // The stream has its own scope so that the script is flushed and closed before mayasim is
        // started on it.
        std::ofstream script(folder / "script.txt");
        for (const std::string& line : lines)
            script << line << '\n';
    }
    const std::string command = std::string(MAYASIM) + " --api " + api + " --mel-log " +
                                (folder / "mel.log").string() + " " +
                                (folder / "script.txt").string();
    const std::string errors = (folder / "errors.txt").string();
    // The run waits on a thread of its own, which leaves the test free to play the application
    // meanwhile. The lambda copies both strings because this function returns before the program
    // ends.
    return std::async(std::launch::async,
                      [command, errors]
                      {
                          MayasimRun run;
                          run.ran = mrvtest::RunProgram(command, &run.output, &run.code, errors);
                          return run;
                      });
}

TEST(MayaLinkConnected, MayasimServesTheApplicationAndDetachesWhenItUnloads)
{
    const fs::path folder = mayatest::TestFolder("mayasim-served");
    const fs::path done = folder / "done";
    // The application comes before mayasim: its constructor puts its port into MRV_LINK_PORT,
    // which must be set when the process starts.
    Application application;
    application.answer({0});
    hostsdk::Watchdog watchdog("mayasim serving and unloading", std::chrono::seconds(30));
    // The serve line is given the file `done`, which the test creates when it has finished
    // notifying; the unload follows. Should an assertion leave the test early, the future is
    // destroyed first and waits for the process, while the watchdog and the server still exist.
    auto maya = StartMayasim("700",
                             {std::string("load ") + MAYALINK_70, "mel \"commObj -sd off;\"",
                              "serve 20000 " + done.string(), std::string("unload ") + MAYALINK_70},
                             folder);
    ASSERT_TRUE(application.finish());
    std::int32_t result = -1;
    comm::CReceivedMessages answer;
    ASSERT_TRUE(application.server.Notify(107));
    ASSERT_TRUE(application.server.ReadAnswer(107, result, answer));
    EXPECT_EQ(result, 0);
    // Asked for before the file is made, since the file lets mayasim go on to the unload, whose
    // request 104 has to find the application ready.
    application.expect();
    std::ofstream(done.string()).put('\n');
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, 104);
    // The logs are complete once the process has ended, so they are read after this.
    const MayasimRun run = maya.get();
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.code, 0u) << mayatest::FileText(folder / "errors.txt");
    EXPECT_NE(run.output.find("result: Liaison created!\n"), std::string::npos) << run.output;
    const std::string mel = mayatest::FileText(folder / "mel.log");
    EXPECT_NE(mel.find("waitCursor -state on;\n"), std::string::npos) << mel;
    EXPECT_NE(mel.find("if( `window -exists commWindow` ) { deleteUI -window commWindow; }\n"),
              std::string::npos)
        << mel;
}

TEST(MayaLinkWindow, TheScriptAndEveryCommandThePluginRanAreMel)
{
    EXPECT_EQ(mayatest::MelFaults(MAYALINK_SCRIPT), "");
    // The window opened, a query, and the unload.
    const fs::path folder = mayatest::TestFolder("mayasim-mel");
    Application application;
    hostsdk::Watchdog watchdog("mayasim running the window", std::chrono::seconds(30));
    auto maya = StartMayasim("700",
                             {std::string("load ") + MAYALINK_70, "mel \"commObj;\"",
                              "mel \"commObj -q -ie;\"", std::string("unload ") + MAYALINK_70},
                             folder);
    const MayasimRun run = maya.get();
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.code, 0u) << mayatest::FileText(folder / "errors.txt");
    // Shows that the window's commands reached the log; an empty log would give the checker
    // nothing to judge.
    EXPECT_NE(mayatest::FileText(folder / "mel.log").find("Comm Utility"), std::string::npos);
    EXPECT_EQ(mayatest::MelFaults(folder / "mel.log"), "");
}

TEST(MayaLinkLoading, MayasimRefusesABuildForAnotherMaya)
{
    const fs::path folder = mayatest::TestFolder("mayasim-refusing");
    hostsdk::Watchdog watchdog("mayasim refusing a plug-in", std::chrono::seconds(30));
    const MayasimRun run = StartMayasim("650", {std::string("load ") + MAYALINK_70}, folder).get();
    // Has to come first, because the expected code 1 is also the value of a run that never
    // started.
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.code, 1u);
    EXPECT_NE(mayatest::FileText(folder / "errors.txt")
                  .find("was not built for Maya API 650 (it gives 700)"),
              std::string::npos);
}
} // namespace
