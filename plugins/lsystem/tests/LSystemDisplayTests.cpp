// The program on an Xvfb screen with the L-system documents and the test
// target beside a copy of it: a source whose compile fails shows its error
// box over the source window, where the offending token is selected. The
// screenshot is kept as build/screenshots/lsystem-source-error.png.
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace mrvtest;

namespace
{
uint32_t LsysRgbOf(int sysColor)
{
    const uint32_t c = uint32_t(GetSysColor(sysColor));
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TEST(LsysDisplay, AFailedCompileSelectsTheTokenUnderItsErrorBox)
{
    if (!HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    ScratchFolder folder("lsys-display");
    namespace fs = std::filesystem;
    const std::string bin = folder.path() + "/bin", program = bin + "/morvane";
    fs::create_directories(bin);
    fs::copy_file(MRV_MORVANE, program);
    fs::permissions(program, fs::perms::owner_all);
    // The documents' module and the test target, as plug-ins of the copy.
    fs::copy_file(MRV_LSYSTEM_MODULE, bin + "/lsystem.mxm");
    fs::copy_file(MRV_LSYSTEM_TEST_BUILDER, bin + "/lsystem_test_builder.mxm");
    const std::string source = folder.file("broken.l");
    std::ofstream(source, std::ios::binary)
        << "//TARGET=TEST\r\nOBJECT Broken\r\nCONSTRUCTOR\r\n  [DRAW] \r\nEND\r\nEND\r\n";

    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    RECT main{};
    ASSERT_TRUE(app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &main)) << app.said();
    EXPECT_EQ(app.ask("open " + source, "OPENED"), "OPENED") << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    app.say("command 37116 dialog");
    RECT box{};
    const std::string line = app.waitForLine("DIALOG");
    ASSERT_TRUE(ParseSaidRect(line, "DIALOG", &box)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = folder.file("error.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_EQ(app.close(), 0u) << app.said();

    EXPECT_GT(box.right - box.left, 100);
    EXPECT_GT(box.bottom - box.top, 60);
    // The selected token, in the highlight colour, shows in the main window
    // beside the box.
    long highlighted = CountColour(screen, main, LsysRgbOf(COLOR_HIGHLIGHT)) -
                       CountColour(screen, box, LsysRgbOf(COLOR_HIGHLIGHT));
    EXPECT_GT(highlighted, 30);
    EXPECT_TRUE(KeepScreenshot(dump, "lsystem-source-error.png"));
}
} // namespace
