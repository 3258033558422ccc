// Three view-port frames of a scene in an MDI frame on an Xvfb screen: a
// screenshot of the X screen equals the screen the program composed, and
// the frame without caption shows its in-view caption and its border.
#include <gtest/gtest.h>

#include "platform/processes.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XwdImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// Starts a program with the given environment and standard input and
/// output; null when it does not start.
HANDLE Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, HANDLE in,
             HANDLE out)
{
    std::string line;
    for (const auto& a : args)
        line += (line.empty() ? "" : " ") + mrvtest::QuoteArgument(a);
    std::string block = mrvtest::EnvironmentBlock(env);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(args[0].c_str(), line.data(), nullptr, nullptr, FALSE, 0, block.data(),
                        nullptr, &startup, &process))
        return nullptr;
    return process.hProcess;
}

void Stop(HANDLE process)
{
    if (!process)
        return;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

/// Reads until `word` arrived (or the writer ended); returns what came.
std::string ReadUntil(HANDLE pipe, const char* word, std::string text = std::string())
{
    // A generous bound only so that a broken program cannot hang the test.
    for (int i = 0; text.find(word) == std::string::npos && i < 600; ++i)
    {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr))
            break;
        if (waiting == 0)
        {
            Sleep(100);
            continue;
        }
        char buffer[256];
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, DWORD(std::min<size_t>(waiting, sizeof buffer)), &n, nullptr) ||
            n == 0)
            break;
        text.append(buffer, n);
    }
    return text;
}

/// An Xvfb server on a free display, and the environment that programs
/// started on it get.
struct XServer
{
    HANDLE server = nullptr;
    HANDLE devnull = INVALID_HANDLE_VALUE;
    std::vector<std::string> env;
    std::string skip; // why there is no server

    /// Tries the displays from `first` on (tests running at once start at
    /// different numbers).
    XServer(const char* screen, int first)
    {
        std::string xvfb = mrvtest::FindTool("Xvfb");
        if (xvfb.empty())
        {
            skip = "Xvfb is not installed";
            return;
        }
        devnull =
            CreateFileA("/dev/null", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        std::vector<std::string> common;
        if (char* strings = GetEnvironmentStringsA())
        {
            for (const char* e = strings; *e; e += std::strlen(e) + 1)
                if (std::strncmp(e, "DISPLAY=", 8) != 0 &&
                    std::strncmp(e, "MRV_HEADLESS=", 13) != 0 &&
                    std::strncmp(e, "LSAN_OPTIONS=", 13) != 0)
                    common.emplace_back(e);
            FreeEnvironmentStringsA(strings);
        }
        // Under the leak checker: what the display's system libraries keep.
        // Our suppressions come last, so they are the ones that count.
        std::string lsan = "LSAN_OPTIONS=";
        if (const char* options = std::getenv("LSAN_OPTIONS"); options && *options)
            lsan += std::string(options) + ":";
        common.push_back(lsan + "suppressions=" MRV_GUI_TEST_DATA "/lsan.supp");
        common.push_back("SDL_VIDEODRIVER=x11");
        // SDL's own drawing in software: a GL driver of the X server would bring
        // a second copy of Mesa beside the off-screen one the platform links.
        common.push_back("SDL_RENDER_DRIVER=software");
        common.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
        // Another test may take the same free display at the same moment: a
        // server that ends at once lost it, and the next number is tried.
        skip = "no free display";
        for (int n = first; n < first + 60; ++n)
        {
            std::string name = std::to_string(n);
            if (Exists("/tmp/.X11-unix/X" + name) || Exists("/tmp/.X" + name + "-lock"))
                continue;
            env = common;
            env.push_back("DISPLAY=:" + name);
            server = Spawn({xvfb, ":" + name, "-screen", "0", screen, "-nolisten", "tcp"}, env,
                           devnull, devnull);
            if (!server)
            {
                skip = "Xvfb does not start";
                return;
            }
            bool up = false, ended = false;
            for (int i = 0; i < 200 && !up && !ended; ++i)
            {
                ended = WaitForSingleObject(server, 0) == WAIT_OBJECT_0;
                up = !ended && Exists("/tmp/.X11-unix/X" + name);
                if (!up)
                    Sleep(50);
            }
            // A server that lost the race ends soon after it started.
            for (int i = 0; up && i < 10 && WaitForSingleObject(server, 0) != WAIT_OBJECT_0; ++i)
                Sleep(100);
            if (up && WaitForSingleObject(server, 0) != WAIT_OBJECT_0)
            {
                skip.clear();
                return;
            }
            Stop(server);
            server = nullptr;
            skip = "Xvfb did not come up";
        }
    }
    ~XServer()
    {
        Stop(server);
        if (devnull != INVALID_HANDLE_VALUE)
            CloseHandle(devnull);
    }
};
} // namespace

TEST(ViewPortDisplay, ThreeViewPortFramesOnXvfbShowTheComposedScreen)
{
    std::string xwd = mrvtest::FindTool("xwd");
    if (xwd.empty())
        GTEST_SKIP() << "xwd is not installed";
    XServer x("1280x1024x24", 370);
    ASSERT_NE(x.skip, "no free display");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    std::string folder = mrvtest::MakeUniqueFolder("/tmp/mrv_viewports_");
    std::string capture = folder + "/screen.bgra", dump = folder + "/screen.xwd";

    HANDLE toAppRead = nullptr, toAppWrite = nullptr, fromAppRead = nullptr, fromAppWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&toAppRead, &toAppWrite, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&fromAppRead, &fromAppWrite, nullptr, 0));
    HANDLE app = Spawn({MRV_SCENE3D_TEST_APP}, x.env, toAppRead, fromAppWrite);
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
        Sleep(500); // let the presenter catch up
        say("shot " + capture + "\n");
        said = ReadUntil(fromAppRead, "\n", said.substr(said.find("READY\n") + 6));
        shown = std::sscanf(said.c_str(), "SHOT %d %d %d %d", &px, &py, &pw, &ph) == 4 &&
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
    long same = 0, total = 0;
    for (int cy = std::max(py, 0); cy < std::min(py + ph, 1024); ++cy)
        for (int cx = std::max(px, 0); cx < std::min(px + pw, 1280); ++cx)
        {
            ++total;
            same += screen.At(cx, cy) == ourPixel(cx, cy);
        }
    EXPECT_GT(total, 100000);
    EXPECT_EQ(same, total);

    // The frame without caption (the active one, made last): its in-view
    // caption in the caption colour and its blue border.
    long caption = 0, border = 0;
    for (int cy = 0; cy < 1024; ++cy)
        for (int cx = 0; cx < 1280; ++cx)
        {
            const uint32_t c = ourPixel(cx, cy);
            caption += c == 0xF5F5F5u;
            border += c == 0x0000FFu;
        }
    EXPECT_GT(caption, 20);
    EXPECT_GT(border, 100);
}
