// A small application on the framework, started on an Xvfb screen through
// the SDL2 backend: it shows its main window, answers a worker's question on
// its main thread while idle, and ends cleanly on a close request.
#include <gtest/gtest.h>

#include "platform/processes.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace mrvtest;

TEST(GuiApplication, StartsOnXvfbShowsItsWindowAndClosesCleanlyEveryTime)
{
    XServer x("800x600x24", 160);
    ASSERT_NE(x.skip, "no free display");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    const std::vector<std::string>& env = x.env;

    // Twenty runs: ending a program that showed windows must never crash,
    // however its presenter and its exit meet.
    for (int run = 0; run < 20; ++run)
    {
        HANDLE toAppRead = nullptr, toAppWrite = nullptr, fromAppRead = nullptr,
               fromAppWrite = nullptr;
        ASSERT_TRUE(CreatePipe(&toAppRead, &toAppWrite, nullptr, 0));
        ASSERT_TRUE(CreatePipe(&fromAppRead, &fromAppWrite, nullptr, 0));
        HANDLE app = Spawn({MRV_GUI_TEST_APP}, env, toAppRead, fromAppWrite);
        CloseHandle(toAppRead);
        CloseHandle(fromAppWrite);
        ASSERT_NE(app, nullptr);
        std::string said = ReadUntil(fromAppRead, "READY\n");
        bool ready = said.find("READY\n") != std::string::npos;
        if (ready && run == 0)
        {
            // A question from a worker of the idle application reaches the
            // main window's thread.
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(toAppWrite, "ask\n", 4, &written, nullptr));
            said = ReadUntil(fromAppRead, "\n", said.substr(said.find("READY\n") + 6));
            EXPECT_EQ(said, "ANSWER 7 ON MAIN\n");
        }
        if (ready)
        {
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(toAppWrite, "close\n", 6, &written, nullptr));
            EXPECT_EQ(written, 6u);
            said = ReadUntil(fromAppRead, "CLOSED\n", said);
        }
        // A generous bound again: the program ends at once after CLOSED.
        bool ended = WaitForSingleObject(app, 30000) == WAIT_OBJECT_0;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(app, &code);
        if (!ended)
            Stop(app);
        else
            CloseHandle(app);
        CloseHandle(toAppWrite);
        CloseHandle(fromAppRead);
        EXPECT_TRUE(ready) << "run " << run << ": " << said;
        EXPECT_NE(said.find("CLOSED\n"), std::string::npos) << "run " << run << ": " << said;
        EXPECT_TRUE(ended) << "run " << run;
        EXPECT_EQ(code, 0u) << "run " << run << ": " << said;
        if (!ready || !ended || code != 0)
            break;
    }
}

namespace
{
// A dialog of the test application over its main window (the command
// `command` opens it, "cancel" ends it): a screenshot of the X screen shows
// exactly the pixels the program composed over the dialog and the main
// window. `ended` is the application's answer to "cancel".
void ShowDialogOnXvfb(const std::string& command, int firstDisplay, const std::string& ended,
                      const std::vector<RECT>& more = {})
{
    std::string xwd = mrvtest::FindTool("xwd");
    if (xwd.empty())
        GTEST_SKIP() << "xwd is not installed";
    XServer x("1280x1024x24", firstDisplay);
    ASSERT_NE(x.skip, "no free display");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    std::string folder = mrvtest::MakeUniqueFolder("/tmp/mrv_picker_");
    std::string capture = folder + "/screen.bgra", dump = folder + "/screen.xwd";

    HANDLE toAppRead = nullptr, toAppWrite = nullptr, fromAppRead = nullptr, fromAppWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&toAppRead, &toAppWrite, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&fromAppRead, &fromAppWrite, nullptr, 0));
    HANDLE app = Spawn({MRV_GUI_TEST_APP}, x.env, toAppRead, fromAppWrite);
    CloseHandle(toAppRead);
    CloseHandle(fromAppWrite);
    ASSERT_NE(app, nullptr);
    auto say = [&](const std::string& line)
    {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(toAppWrite, line.data(), DWORD(line.size()), &written, nullptr));
    };
    std::string said = ReadUntil(fromAppRead, "READY\n");
    int px = 0, py = 0, pw = 0, ph = 0;
    bool shown = false, shot = false;
    if (said.find("READY\n") != std::string::npos)
    {
        say(command + " " + capture + " " + folder + "\n");
        said = ReadUntil(fromAppRead, "\n", said.substr(said.find("READY\n") + 6));
        shown = std::sscanf(said.c_str(), "PICKER %d %d %d %d", &px, &py, &pw, &ph) == 4 &&
                said.find("NOFILE") == std::string::npos;
    }
    if (shown)
    {
        HANDLE out =
            CreateFileA(dump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        HANDLE tool = Spawn({xwd, "-root", "-silent"}, x.env, x.devnull, out);
        CloseHandle(out);
        DWORD code = 1;
        if (tool && WaitForSingleObject(tool, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(tool, &code);
        Stop(tool);
        shot = code == 0;
        say("cancel\n");
        said = ReadUntil(fromAppRead, "\n", "");
        EXPECT_EQ(said, ended);
    }
    say("close\n");
    said = ReadUntil(fromAppRead, "CLOSED\n", said);
    bool ended = WaitForSingleObject(app, 30000) == WAIT_OBJECT_0;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(app, &code);
    if (!ended)
        Stop(app);
    else
        CloseHandle(app);
    CloseHandle(toAppWrite);
    CloseHandle(fromAppRead);
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0u) << said;
    ASSERT_TRUE(shown) << said;
    ASSERT_TRUE(shot);

    mrvtest::XwdImage screen;
    mrvtest::ReadXwd(mrvtest::ReadBytes(dump), &screen);
    std::vector<unsigned char> ours = mrvtest::ReadBytes(capture);
    mrvtest::RunCommand("rm -rf " + mrvtest::QuoteArgument(folder));
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 1024);
    ASSERT_GE(ours.size(), 8u);
    uint32_t ow, oh;
    std::memcpy(&ow, ours.data(), 4);
    std::memcpy(&oh, ours.data() + 4, 4);
    ASSERT_EQ(ow, 1280u);
    ASSERT_EQ(oh, 1024u);
    ASSERT_EQ(ours.size(), 8 + size_t(ow) * oh * 4);
    auto ourPixel = [&](int cx, int cy)
    {
        const unsigned char* q = &ours[8 + (size_t(cy) * ow + size_t(cx)) * 4];
        return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    };
    // Every pixel of the dialog and of the main window (40, 40, 320 x 200)
    // on the X screen is the one the program composed.
    ASSERT_GT(pw, 100);
    ASSERT_GT(ph, 100);
    long same = 0, total = 0;
    std::vector<uint32_t> colours;
    std::vector<RECT> compared{RECT{px, py, px + pw, py + ph}, RECT{40, 40, 360, 240}};
    compared.insert(compared.end(), more.begin(), more.end());
    for (RECT r : compared)
        for (int cy = std::max<int>(r.top, 0); cy < std::min<int>(r.bottom, 1024); ++cy)
            for (int cx = std::max<int>(r.left, 0); cx < std::min<int>(r.right, 1280); ++cx)
            {
                ++total;
                same += screen.At(cx, cy) == ourPixel(cx, cy);
                if (colours.size() < 4 &&
                    std::find(colours.begin(), colours.end(), ourPixel(cx, cy)) == colours.end())
                    colours.push_back(ourPixel(cx, cy));
            }
    EXPECT_GT(total, 100000);
    EXPECT_EQ(same, total);
    EXPECT_EQ(colours.size(), 4u); // a dialog, not an empty area
    // The dialog's caption is the active one.
    ASSERT_GE(px, 0);
    ASSERT_GE(py, 0);
    EXPECT_EQ(screen.At(px + pw / 2, py + 8), 0x000080u);
}
} // namespace

// The class picker keeps the classes offered on Cancel.
TEST(GuiApplication, TheClassPickerOnXvfbShowsTheComposedScreen)
{
    ShowDialogOnXvfb("picker", 220, "PICKED 2 4\n");
}

// The image file dialog previews the picture selected in its list.
TEST(GuiApplication, TheImageFileDialogOnXvfbShowsItsPreview)
{
    ShowDialogOnXvfb("image", 240, "PICKED 2 96\n");
}

// A frame with a docked tool bar filled by its loader, and the colour picker.
TEST(GuiApplication, TheColourPickerAndAToolBarOnXvfbShowTheComposedScreen)
{
    ShowDialogOnXvfb("colors", 330, "PICKED 2 3\n", {RECT{660, 40, 980, 160}});
}
