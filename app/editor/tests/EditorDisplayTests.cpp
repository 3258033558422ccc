// A property page with three bound numeric edits beside the preview window
// on an Xvfb screen: the X screen shows the three corner marks in their
// colours (current in animation mode, keyed, unkeyed) and the rendered
// sphere. The screenshot is kept as build/screenshots/editor-page-marks.png.
#include "platform/processes.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct Layout
{
    std::vector<std::pair<int, int>> marks;
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// The positions the program reported after "READY".
bool ParseLayout(const std::string& said, Layout* layout)
{
    std::istringstream lines(said.substr(said.find("READY\n") + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        int x, y, r, b;
        if (std::sscanf(line.c_str(), "MARKS %d %d", &x, &y) == 2)
            layout->marks.emplace_back(x, y);
        else if (std::sscanf(line.c_str(), "PREVIEW %d %d %d %d", &x, &y, &r, &b) == 4)
        {
            layout->left = x;
            layout->top = y;
            layout->right = r;
            layout->bottom = b;
            return layout->marks.size() == 3;
        }
    }
    return false;
}

/// Pixels of the sphere's orange (red above green above blue, bright red).
long SpherePixels(const XwdImage& screen, const Layout& l)
{
    long n = 0;
    for (int y = l.top; y < l.bottom; ++y)
        for (int x = l.left; x < l.right; ++x)
        {
            const uint32_t c = screen.At(x, y);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            n += r > 120 && r > g + 30 && g > b + 30;
        }
    return n;
}
} // namespace

TEST(EditorPageDisplay, ThePageShowsItsMarksBesideTheRenderedPreview)
{
    const std::string xwd = FindTool("xwd");
    if (xwd.empty())
        GTEST_SKIP() << "xwd is not installed";
    XServer x("1280x1024x24", 520);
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
    HANDLE app = Spawn({MRV_EDITOR_PAGE_APP}, env, toAppRead, fromAppWrite);
    CloseHandle(toAppRead);
    CloseHandle(fromAppWrite);
    ASSERT_NE(app, nullptr);
    auto say = [&](const std::string& line)
    {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(toAppWrite, line.data(), DWORD(line.size()), &written, nullptr));
    };

    std::string said = ReadUntil(fromAppRead, "SHOWN\n");
    Layout layout;
    const bool ready = said.find("READY\n") != std::string::npos && ParseLayout(said, &layout);

    // The presenter may still be on its way to the X screen: the screen is
    // taken again until it shows the marks.
    const uint32_t expected[3] = {0xFF0000u, 0xC08000u, 0x0080C0u};
    XwdImage screen;
    bool marked = false;
    for (int i = 0; ready && i < 40 && !marked; ++i)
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
        if (!ReadXwd(ReadBytes(dump), &screen))
            continue;
        marked = SpherePixels(screen, layout) > 0;
        for (int m = 0; m < 3; ++m)
            marked = marked && screen.At(layout.marks[size_t(m)].first,
                                         layout.marks[size_t(m)].second) == expected[m];
    }
    say("close\n");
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

    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(screen.At(layout.marks[size_t(m)].first, layout.marks[size_t(m)].second),
                  expected[m])
            << "mark " << m;
    // The sphere fills about half of the preview (its radius is 0.4 of the
    // side).
    const long area = long(layout.right - layout.left) * long(layout.bottom - layout.top);
    const long sphere = SpherePixels(screen, layout);
    EXPECT_GT(sphere, area * 35 / 100);
    EXPECT_LT(sphere, area * 55 / 100);

    if (HaveTool("convert"))
    {
        const std::string shots = std::string(MRV_BIN_DIR) + "/../screenshots";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " " +
                               QuoteArgument("xwd:" + dump) + " -crop 1000x560+0+0 +repage " +
                               QuoteArgument(shots + "/editor-page-marks.png")));
    }
}
