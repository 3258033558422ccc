// "Select areas to save" on an Xvfb screen: the X screen shows the dialog
// exactly as the program composed it, with the three areas listed and
// checked. The dialog's part of the screen is kept as
// build/screenshots/areas-select-to-save.png.
#include <gtest/gtest.h>

#include "platform/processes.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
// The screen the program composes, and the X screen made to match it.
constexpr int kWidth = 1280, kHeight = 1024;
} // namespace

TEST(AreasDisplay, SelectAreasToSaveShowsEveryAreaChecked)
{
    const std::string xwd = FindTool("xwd");
    if (xwd.empty())
        GTEST_SKIP() << "xwd is not installed";
    XServer x("1280x1024x24", 520);
    ASSERT_NE(x.skip, "no free display");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    ScratchFolder folder("mrv_areas_");
    const std::string capture = folder.file("screen.bgra"), dump = folder.file("screen.xwd");

    HANDLE toAppRead = nullptr, toAppWrite = nullptr, fromAppRead = nullptr, fromAppWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&toAppRead, &toAppWrite, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&fromAppRead, &fromAppWrite, nullptr, 0));
    HANDLE app = Spawn({MRV_SCENE3D_AREAS_APP}, x.env, toAppRead, fromAppWrite);
    CloseHandle(toAppRead);
    CloseHandle(fromAppWrite);
    ASSERT_NE(app, nullptr);
    auto say = [&](const std::string& line)
    {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(toAppWrite, line.data(), DWORD(line.size()), &written, nullptr));
    };
    std::string said = ReadUntil(fromAppRead, "READY\n");
    int px = 0, py = 0, pw = 0, ph = 0, lx = 0, ly = 0, lw = 0, lh = 0;
    bool shown = false, shot = false;
    if (said.find("READY\n") != std::string::npos)
    {
        say("shot " + capture + "\n");
        said = ReadUntil(fromAppRead, "\n", said.substr(said.find("READY\n") + 6));
        shown = std::sscanf(said.c_str(), "SHOT %d %d %d %d LIST %d %d %d %d", &px, &py, &pw, &ph,
                            &lx, &ly, &lw, &lh) == 8 &&
                said.find("NOFILE") == std::string::npos;
    }
    // The presenter may still be on its way to the X screen: dumps are taken
    // until one equals the composed screen, a bounded number of times.
    std::vector<unsigned char> ours = shown ? ReadBytes(capture) : std::vector<unsigned char>();
    auto ourPixel = [&](int cx, int cy)
    {
        const uint32_t w = kWidth;
        const unsigned char* q = &ours[8 + (size_t(cy) * w + size_t(cx)) * 4];
        return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    };
    XwdImage screen;
    long differ = -1;
    for (int attempt = 0;
         shown && ours.size() == 8 + size_t(kWidth) * kHeight * 4 && attempt < 40 && differ != 0;
         ++attempt)
    {
        if (attempt > 0)
            Sleep(250);
        HANDLE out =
            CreateFileA(dump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        HANDLE tool = Spawn({xwd, "-root", "-silent"}, x.env, x.devnull, out);
        CloseHandle(out);
        DWORD code = 1;
        if (tool && WaitForSingleObject(tool, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(tool, &code);
        Stop(tool);
        shot = code == 0 && ReadXwd(ReadBytes(dump), &screen) && screen.width == kWidth &&
               screen.height == kHeight;
        if (!shot)
            continue;
        differ = 0;
        for (int cy = std::max(py, 0); cy < std::min(py + ph, kHeight); ++cy)
            for (int cx = std::max(px, 0); cx < std::min(px + pw, kWidth); ++cx)
                differ += screen.At(cx, cy) != ourPixel(cx, cy);
    }
    say("close\n");
    said = ReadUntil(fromAppRead, "CLOSED", said);
    const bool ended = WaitForSingleObject(app, 30000) == WAIT_OBJECT_0;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(app, &code);
    if (!ended)
        Stop(app);
    else
        CloseHandle(app);
    CloseHandle(toAppWrite);
    CloseHandle(fromAppRead);
    EXPECT_TRUE(ended);
    EXPECT_NE(said.find("CLOSED 2"), std::string::npos) << said; // cancelled
    ASSERT_TRUE(shown) << said;
    ASSERT_TRUE(shot) << ours.size() << " " << screen.width << "x" << screen.height;
    ASSERT_GT(pw * ph, 20000) << said;
    ASSERT_TRUE(px >= 0 && py >= 0 && px + pw <= kWidth && py + ph <= kHeight) << said;
    ASSERT_TRUE(lx >= px && ly >= py && lx + lw <= px + pw && ly + lh <= py + ph) << said;
    EXPECT_EQ(differ, 0);

    // The caption bar, and the three checked boxes: rows of the list with
    // dark marks in the column of the boxes (inside the list's border).
    long caption = 0;
    for (int cy = py; cy < py + 24 && cy < kHeight; ++cy)
        for (int cx = px; cx < px + pw && cx < kWidth; ++cx)
            caption += screen.At(cx, cy) == 0x000080u;
    EXPECT_GT(caption, 500);
    int markedRows = 0, lastMarked = -10, groups = 0;
    for (int cy = ly + 2; cy < ly + lh - 2 && cy < kHeight; ++cy)
    {
        int dark = 0;
        for (int cx = lx + 4; cx < lx + 16 && cx < kWidth; ++cx)
            dark += screen.At(cx, cy) == 0x000000u;
        if (dark > 0)
        {
            ++markedRows;
            groups += cy != lastMarked + 1;
            lastMarked = cy;
        }
    }
    EXPECT_EQ(groups, 3); // one mark per area
    EXPECT_GE(markedRows, 3 * 4);

    if (HaveTool("convert"))
    {
        const std::string shots = std::string(MRV_BIN_DIR) + "/../screenshots";
        std::filesystem::create_directories(shots);
        const std::string crop = std::to_string(pw) + "x" + std::to_string(ph) + "+" +
                                 std::to_string(px) + "+" + std::to_string(py);
        EXPECT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " " +
                               QuoteArgument("xwd:" + dump) + " -crop " + crop + " +repage " +
                               QuoteArgument(shots + "/areas-select-to-save.png")));
    }
}
