// The program on an Xvfb screen with the L-system documents, the script
// and plant plug-ins beside a copy of it: "Create L-System Template" fills
// a plant source's window with the template, which F7 then builds into a
// plant without an error box, so that leaving asks to save the scene. The window is kept as
// build/screenshots/sproutgram-template.png.
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
constexpr int kInsertTemplate = 40024;
constexpr int kCompile = 37116;
constexpr int kExit = 0xE141;

TEST(SproutgramDisplay, TheTemplateFillsTheSourceWindowAndBuildsAPlant)
{
    if (!mrvtest::HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    mrvtest::XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    mrvtest::ScratchFolder folder("sproutgram-display");
    namespace fs = std::filesystem;
    const std::string bin = folder.path() + "/bin", program = bin + "/morvane";
    fs::create_directories(bin);
    fs::copy_file(MRV_MORVANE, program);
    fs::permissions(program, fs::perms::owner_all);
    for (const char* module : {MRV_LSYSTEM_MODULE, MRV_GROWSCRIPT_MODULE, MRV_SPROUTGRAM_MODULE,
                               MRV_SPROUTGRAM_ANCESTOR})
        fs::copy_file(module, bin + "/" + fs::path(module).filename().string());
    const std::string source = folder.file("plant.l");
    std::ofstream(source, std::ios::binary) << "";

    mrvtest::ScriptedApp app(x, {program},
                             {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR,
                              "TMPDIR=" + folder.path(),
                              "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    EXPECT_EQ(app.ask("open " + source, "OPENED"), "OPENED") << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    app.say("command " + std::to_string(kInsertTemplate));
    EXPECT_EQ(app.waitForLine("DONE"), "DONE 0") << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = folder.file("template.xwd");
    mrvtest::XwdImage screen;
    ASSERT_TRUE(mrvtest::TakeXScreen(x, dump, &screen));
    app.say("command " + std::to_string(kCompile));
    // Built without an error box; the compile saved the text.
    EXPECT_EQ(app.waitForLine("DONE"), "DONE 0") << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    // The plant went into the scene: leaving asks whether to save it (the
    // copy ends with the test).
    app.say("command " + std::to_string(kExit) + " dialog");
    EXPECT_NE(app.waitForLine("DIALOG"), "") << app.said();

    std::ifstream in(source, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str().rfind("OBJECT Name\r\n  { place comments here }\r\n", 0), 0u)
        << saved.str();
    EXPECT_NE(saved.str().find("    StartUp   \"startup0.l\";\r\n"), std::string::npos);
    EXPECT_TRUE(mrvtest::KeepScreenshot(dump, "sproutgram-template.png"));
}
} // namespace
