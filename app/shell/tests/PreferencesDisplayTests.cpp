// The program on an Xvfb screen: "Preferences..." in the File menu opens the
// Preferences sheet over the main window, on its first page
// ("Compatibility") with a new registry. The screenshot is kept as
// build/screenshots/preferences.png.
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
// Where the maximised window's File menu and its "Preferences..." item lie
// on a 1280 x 1024 screen.
const char* const kFileMenu[] = {"20", "31"};
const char* const kPreferencesItem[] = {"63", "276"};
constexpr uint32_t kActiveCaption = 0x000080;
constexpr uint32_t kText = 0x000000;

bool RunTool(const std::string& tool, const std::vector<std::string>& args,
             const std::vector<std::string>& env, HANDLE in, HANDLE out)
{
    std::vector<std::string> line{tool};
    line.insert(line.end(), args.begin(), args.end());
    HANDLE process = Spawn(line, env, in, out);
    if (!process)
        return false;
    const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    if (!ended)
        Stop(process);
    else
        CloseHandle(process);
    return ended;
}

bool Screen(const std::string& xwd, const std::string& dump, const XServer& x, XwdImage* image)
{
    HANDLE out = CreateFileA(dump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const bool ran = RunTool(xwd, {"-root", "-silent"}, x.env, x.devnull, out);
    CloseHandle(out);
    *image = XwdImage();
    return ran && ReadXwd(ReadBytes(dump), image);
}
} // namespace

TEST(MorvaneDisplay, PreferencesOpensTheSheetOnItsFirstPage)
{
    const std::string xwd = FindTool("xwd"), xdotool = FindTool("xdotool");
    if (xwd.empty() || xdotool.empty())
        GTEST_SKIP() << "xwd and xdotool are needed";
    XServer x("1280x1024x24", 600);
    ASSERT_NE(x.skip, "no free display");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string bmp = folder.file("capture.bmp"), dump = folder.file("screen.xwd");
    std::vector<std::string> env = x.env;
    for (auto it = env.begin(); it != env.end();)
        it = it->rfind("TMPDIR=", 0) == 0 || it->rfind("MRV_REGISTRY_FILE=", 0) == 0 ? env.erase(it)
                                                                                     : it + 1;
    env.push_back("MRV_CAPTURE=" + bmp);
    env.push_back("TMPDIR=" + folder.path());
    env.push_back("MRV_REGISTRY_FILE=" + folder.file("registry"));
    HANDLE app = Spawn({MRV_MORVANE}, env, x.devnull, x.devnull);
    ASSERT_NE(app, nullptr);

    // The capture is written once the window is shown and the program waits.
    for (int i = 0; i < 300 && !Exists(bmp); ++i)
        Sleep(100);
    ASSERT_TRUE(Exists(bmp));
    ASSERT_TRUE(RunTool(xdotool, {"mousemove", kFileMenu[0], kFileMenu[1], "click", "1"}, x.env,
                        x.devnull, x.devnull));
    ASSERT_TRUE(RunTool(
        xdotool,
        {"sleep", "0.5", "mousemove", kPreferencesItem[0], kPreferencesItem[1], "click", "1"},
        x.env, x.devnull, x.devnull));

    // The sheet's caption is the active one; the main window's is not.
    XwdImage screen;
    bool shown = false;
    for (int i = 0; i < 80 && !shown; ++i)
    {
        if (i > 0)
            Sleep(250);
        shown = Screen(xwd, dump, x, &screen) && screen.At(300, 30) == kActiveCaption &&
                screen.At(800, 8) != kActiveCaption;
    }
    const bool running = WaitForSingleObject(app, 0) != WAIT_OBJECT_0;
    Stop(app);
    EXPECT_TRUE(running);
    ASSERT_TRUE(shown);

    // The first tab is the page shown, and the page's texts are there: the
    // tab row, the group boxes and the check boxes hold dark text.
    long text = 0;
    for (int px = 20; px < 490; ++px)
        for (int py = 50; py < 360; ++py)
            text += screen.At(px, py) == kText;
    EXPECT_GT(text, 1000);

    if (HaveTool("convert"))
    {
        const std::string shots = std::string(MRV_BIN_DIR) + "/../screenshots";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " " +
                               QuoteArgument("xwd:" + dump) + " " +
                               QuoteArgument(shots + "/preferences.png")));
    }
}
