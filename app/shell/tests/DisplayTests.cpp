// The program on an Xvfb screen: its maximised main window with the scene's
// menu and the scene's frame, where the X screen shows exactly the pixels
// the program composed (its MRV_CAPTURE picture). The screenshot is kept as
// build/screenshots/morvane.png.
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// The pixels (0x00RRGGBB, rows from the top) of a 24-bit bottom-up BMP
/// as the platform's capture writes it; false for anything else.
bool ReadCaptureBmp(const std::vector<unsigned char>& bmp, XwdImage* out)
{
    auto u32 = [&](size_t at)
    {
        uint32_t v;
        std::memcpy(&v, &bmp[at], 4);
        return v;
    };
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    const uint32_t offset = u32(10), w = u32(18), bits = u32(28) & 0xFFFF;
    int32_t h;
    std::memcpy(&h, &bmp[22], 4);
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (bits != 24 || h <= 0 || offset + stride * size_t(h) > bmp.size())
        return false;
    out->width = int(w);
    out->height = h;
    out->pixels.resize(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
    {
        const unsigned char* row = &bmp[offset + size_t(h - 1 - y) * stride];
        for (uint32_t x = 0; x < w; ++x)
            out->pixels[size_t(y) * w + x] =
                uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
    }
    return true;
}

long Differences(const XwdImage& a, const XwdImage& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}
} // namespace

TEST(MorvaneDisplay, ShowsItsMaximisedMainWindowAsComposed)
{
    const std::string xwd = FindTool("xwd");
    if (xwd.empty())
        GTEST_SKIP() << "xwd is not installed";
    XServer x("1280x1024x24", 440);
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

    // The capture is written once the program first waits with its window
    // shown; the presenter may still be on its way to the X screen.
    for (int i = 0; i < 300 && !Exists(bmp); ++i)
        Sleep(100);
    XwdImage ours, screen;
    const bool captured = Exists(bmp) && ReadCaptureBmp(ReadBytes(bmp), &ours);
    long differ = -1;
    for (int i = 0; captured && i < 40 && differ != 0; ++i)
    {
        if (i > 0)
            Sleep(250);
        HANDLE out =
            CreateFileA(dump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        HANDLE tool = Spawn({xwd, "-root", "-silent"}, x.env, x.devnull, out);
        CloseHandle(out);
        if (!tool || WaitForSingleObject(tool, 30000) != WAIT_OBJECT_0)
        {
            Stop(tool);
            break;
        }
        CloseHandle(tool);
        screen = XwdImage();
        if (ReadXwd(ReadBytes(dump), &screen))
            differ = Differences(screen, ours);
    }
    const bool running = WaitForSingleObject(app, 0) != WAIT_OBJECT_0;
    Stop(app);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(running);
    ASSERT_EQ(ours.width, 1280);
    ASSERT_EQ(ours.height, 1024);
    EXPECT_EQ(differ, 0);

    // Maximised: the caption runs across the top of the screen in the
    // active caption colour; below it the menu bar and the MDI client.
    EXPECT_EQ(ours.At(400, 8), 0x000080u);
    EXPECT_EQ(ours.At(1200, 8), 0x000080u);
    // The menu bar is longer than menu 14006's two items: menu 14007 is up.
    long menuText = 0;
    for (int px = 250; px < 600; ++px)
        for (int py = 20; py < 40; ++py)
            menuText += ours.At(px, py) == 0x000000u;
    EXPECT_GT(menuText, 20);

    if (HaveTool("convert"))
    {
        const std::string shots = std::string(MRV_BIN_DIR) + "/../screenshots";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " " +
                               QuoteArgument("xwd:" + dump) + " " +
                               QuoteArgument(shots + "/morvane.png")));
    }
}
