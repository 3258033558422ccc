// The program on an Xvfb screen, driven through its standard input, with
// the creators' test plug-in beside a copy of it (as the start-up tests
// place their modules): "&Create", "&Import" and "&Export" open with the
// plug-in's entries below their menu-bar items, and the About box shows its
// picture beside the credits. The screenshots are kept as
// build/screenshots/create-menu.png, import-menu.png, export-menu.png
// and about.png.
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// A copy of the program with the creators' plug-in beside it.
std::string PlaceProgram(const ScratchFolder& folder)
{
    namespace fs = std::filesystem;
    const std::string bin = folder.path() + "/bin", program = bin + "/morvane";
    fs::create_directories(bin);
    fs::copy_file(MRV_MORVANE, program);
    fs::permissions(program, fs::perms::owner_all);
    fs::copy_file(std::string(MRV_APP_TEST_MODULES) + "/y.mxm", bin + "/y.mxm");
    return program;
}

uint32_t Rgb(int sysColor)
{
    const uint32_t c = uint32_t(GetSysColor(sysColor));
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

/// Pixels of the rectangle in the colour, and the distinct colours there.
struct Census
{
    long of = 0;
    std::set<uint32_t> colours;
};

Census Count(const XwdImage& screen, const RECT& r, uint32_t colour)
{
    Census c;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const uint32_t p = screen.At(x, y);
            c.of += p == colour;
            c.colours.insert(p);
        }
    return c;
}

/// The credits list's width at the box's right, as the box lays it out.
constexpr int kListWidth = 270;

/// A 24-bit picture file read back, rows from the top, as 0xRRGGBB.
struct Bitmap
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Bitmap ReadBitmap(const std::string& path)
{
    Bitmap b;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at)
    { return uint32_t(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24); };
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || (f[28] | f[29] << 8) != 24)
        return b;
    const int w = int(u32(18)), h = int(u32(22));
    const size_t offset = u32(10), stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (w <= 0 || h <= 0 || f.size() < offset + stride * size_t(h))
        return b;
    b.width = w;
    b.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned char* p = &f[offset + size_t(h - 1 - y) * stride + size_t(x) * 3];
            b.pixels.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    return b;
}

struct ScriptedMorvane : ::testing::Test
{
    void SetUp() override
    {
        if (!HaveTool("xwd"))
            MRV_SKIP_UNLESS_CI("xwd is not installed");
        if (!x.skip.empty())
            MRV_SKIP_UNLESS_CI(x.skip);
        ASSERT_FALSE(folder.path().empty());
        program = PlaceProgram(folder);
    }
    std::vector<std::string> Environment() const
    {
        return {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                "MRV_REGISTRY_FILE=" + folder.file("registry")};
    }
    XServer x{"1280x1024x24"};
    ScratchFolder folder;
    std::string program;
};
} // namespace

TEST_F(ScriptedMorvane, CreateImportAndExportOpenBelowTheirItemsWithThePluginsEntries)
{
    const struct
    {
        const char* letters;
        size_t menus;     ///< open at once
        const char* shot; ///< kept as
    } cases[] = {
        {"c", 1, "create-menu.png"}, {"fi", 2, "import-menu.png"}, {"fe", 2, "export-menu.png"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.letters);
        ScriptedApp app(x, {program}, Environment());
        ASSERT_TRUE(app.started());
        RECT view{};
        ASSERT_TRUE(app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view)) << app.said();
        app.say(std::string("menu ") + c.letters);
        std::vector<RECT> popups;
        for (size_t i = 0; i < c.menus; ++i)
            popups.push_back(SaidRect(app.waitForLine("POPUP"), "POPUP"));
        ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
        const std::string dump = folder.file("menu.xwd");
        XwdImage screen;
        ASSERT_TRUE(TakeXScreen(x, dump, &screen));
        EXPECT_EQ(app.close(), 0u) << app.said();
        // The newest menu hangs below the menu bar (a sub-menu beside its
        // parent) and shows text on the menu face; the keyboard selected
        // its first entry, the plug-in's, in the highlight colours.
        const RECT& menu = popups.front();
        ASSERT_GT(menu.right - menu.left, 20);
        ASSERT_GT(menu.bottom - menu.top, 10);
        if (c.menus == 1)
            EXPECT_LT(menu.top, view.top + 60) << "right below the menu bar";
        else
            EXPECT_GE(menu.left, popups[1].right - 8) << "beside the File menu";
        const long area = long(menu.right - menu.left) * long(menu.bottom - menu.top);
        const long face =
            Count(screen, menu, Rgb(COLOR_MENU)).of + Count(screen, menu, Rgb(COLOR_HIGHLIGHT)).of;
        const long text = Count(screen, menu, Rgb(COLOR_MENUTEXT)).of +
                          Count(screen, menu, Rgb(COLOR_HIGHLIGHTTEXT)).of;
        EXPECT_GT(face, area / 2);
        EXPECT_GT(text, 20);
        EXPECT_GT(Count(screen, RECT{menu.left, menu.top + 2, menu.right, menu.top + 20},
                        Rgb(COLOR_HIGHLIGHT))
                      .of,
                  40)
            << "the first entry is selected";
        EXPECT_TRUE(KeepScreenshot(dump, c.shot));
    }
}

TEST_F(ScriptedMorvane, TheAboutBoxShowsItsPictureBesideTheCredits)
{
    ScriptedApp app(x, {program}, Environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    app.say("about");
    const RECT box = SaidRect(app.waitForLine("DIALOG"), "DIALOG");
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = folder.file("about.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_GT(box.right - box.left, 100);
    ASSERT_GT(box.bottom - box.top, 60);
    // Left of the credits list the box shows the picture's file pixel for
    // pixel; the list over its right part shows dark text.
    const Bitmap picture =
        ReadBitmap(std::string(MRV_GUI_TEST_DATA) + "/../../../app/res/About.bmp");
    ASSERT_GT(picture.width, 0);
    const int listLeft = int(box.right - box.left) - kListWidth;
    long compared = 0, same = 0;
    for (int y = 0; y < std::min(picture.height, int(box.bottom - box.top)); ++y)
        for (int x = 0; x < std::min(picture.width, listLeft); ++x, ++compared)
            same += screen.At(box.left + x, box.top + y) == picture.At(x, y);
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(same, compared);
    const RECT credits{LONG(box.right - kListWidth), box.top, box.right, box.bottom};
    EXPECT_GT(Count(screen, credits, Rgb(COLOR_WINDOWTEXT)).of, 20);
    char crop[64];
    std::snprintf(crop, sizeof crop, "%ldx%ld+%ld+%ld", long(box.right - box.left),
                  long(box.bottom - box.top), long(box.left), long(box.top));
    EXPECT_TRUE(KeepScreenshot(dump, "about.png", crop));
}
