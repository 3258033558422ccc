// The demo project in a top view in wire frame on an Xvfb screen, with the
// ground and the sun grouped and the group selected: the X screen shows the
// group's members in the selection colour (white), not in their own green,
// and the boxes in their own colours. The screenshot is kept as
// build/screenshots/selection.png.
#include "platform/processes.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

using namespace mrvtest;

namespace
{
struct View
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseView(const std::string& said, View* view)
{
    const size_t at = said.find("VIEW ");
    return at != std::string::npos &&
           std::sscanf(said.c_str() + at, "VIEW %d %d %d %d", &view->left, &view->top, &view->right,
                       &view->bottom) == 4;
}

/// The number of pixels of each colour inside the view.
std::map<uint32_t, long> Colours(const XwdImage& screen, const View& v)
{
    std::map<uint32_t, long> n;
    for (int y = v.top; y < v.bottom; ++y)
        for (int x = v.left; x < v.right; ++x)
            ++n[screen.At(x, y)];
    return n;
}

constexpr uint32_t kSelected = 0xFFFFFFu;     // the selection colour
constexpr uint32_t kOwnGreen = 0x008000u;     // scene objects' own colour
constexpr uint32_t kOwnGreenBack = 0x004000u; // the ground's far lines in it
// The demo's boxes, where the ground's grid leaves them to be seen.
constexpr uint32_t kBoxes[] = {0xC83C28u, 0x3CA046u, 0x325AC8u};
} // namespace

TEST(SelectionDisplay, TheSelectedGroupShowsInTheSelectionColourAndTheRestInTheirOwn)
{
    const std::string xwd = FindTool("xwd");
    if (xwd.empty())
        GTEST_SKIP() << "xwd is not installed";
    if (!Exists(BesideProgram("Jpegcodec.mxi")))
        GTEST_SKIP() << "no JPEG codec: the stored demo names its writer";
    XServer x("1280x1024x24", 560);
    ASSERT_NE(x.skip, "no free display");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string dump = folder.file("screen.xwd");
    std::vector<std::string> env = x.env;
    env.push_back("TMPDIR=" + folder.path());
    env.push_back("MRV_REGISTRY_FILE=" + folder.file("registry"));

    HANDLE toAppRead = nullptr, toAppWrite = nullptr, fromAppRead = nullptr, fromAppWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&toAppRead, &toAppWrite, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&fromAppRead, &fromAppWrite, nullptr, 0));
    HANDLE app = Spawn({MRV_SELECTION_APP, MRV_STORED_DEMO}, env, toAppRead, fromAppWrite);
    CloseHandle(toAppRead);
    CloseHandle(fromAppWrite);
    ASSERT_NE(app, nullptr);

    std::string said = ReadUntil(fromAppRead, "SHOWN\n");
    View view;
    const bool ready = said.find("READY\n") != std::string::npos && ParseView(said, &view);

    // The presenter may still be on its way to the X screen: the screen is
    // taken again until it shows the selection.
    XwdImage screen;
    std::map<uint32_t, long> colours;
    for (int i = 0; ready && i < 40 && colours[kSelected] < 200; ++i)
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
            colours = Colours(screen, view);
    }
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(toAppWrite, "close\n", 6, &written, nullptr));
    said = ReadUntil(fromAppRead, "CLOSED\n", said);
    const bool ended = WaitForSingleObject(app, 30000) == WAIT_OBJECT_0;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(app, &code);
    if (!ended)
        Stop(app);
    else
        CloseHandle(app);
    CloseHandle(toAppWrite);
    CloseHandle(fromAppRead);
    ASSERT_TRUE(ready) << said;
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0u) << said;
    ASSERT_EQ(screen.width, 1280);

    // The ground's grid and the sun's symbol in the selection colour; the
    // ground's far lines in none of its own.
    EXPECT_GT(colours[kSelected], 200);
    EXPECT_EQ(colours[kOwnGreenBack], 0);
    // The boxes in their own colours; the camera in the scene objects'.
    long boxes = 0;
    for (uint32_t c : kBoxes)
        boxes += colours[c];
    EXPECT_GT(boxes, 30);
    EXPECT_GT(colours[kOwnGreen], 20);

    if (HaveTool("convert"))
    {
        const std::string shots = std::string(MRV_BIN_DIR) + "/../screenshots";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " " +
                               QuoteArgument("xwd:" + dump) + " -crop 720x620+0+0 +repage " +
                               QuoteArgument(shots + "/selection.png")));
    }
}
