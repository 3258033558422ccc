// Three view-port frames of a scene in an MDI frame on an Xvfb screen: a
// screenshot of the X screen equals the screen the program composed, and
// the frame without caption shows its in-view caption and its border.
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
