// The library browser on an Xvfb screen: a library of four objects as
// icons beside its folder tree. The orange icon of the material that has
// one shows twice, the second time (the reference) with the 11 x 11
// shortcut mark at its bottom left; the material without an icon shows
// the default picture's blue diamond; the picture shows itself. The
// screenshot is kept as build/screenshots/library-browser.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
bool SaidLibraryRect(const std::string& said, const char* name, RECT* r)
{
    const size_t at = said.find(std::string(name) + " ");
    long l = 0, t = 0, rr = 0, b = 0;
    if (at == std::string::npos || std::sscanf(said.c_str() + at + std::string(name).size(),
                                               "%ld %ld %ld %ld", &l, &t, &rr, &b) != 4)
        return false;
    *r = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
    return true;
}

long CountLibraryPixels(const XwdImage& screen, const RECT& r, uint32_t colour)
{
    return CountPixelsWhere(screen, r, [colour](uint32_t c) { return c == colour; });
}
} // namespace

TEST(LibraryBrowserDisplay, ShowsTheIconsWithTheDefaultPictureAndTheShortcutMark)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ShownRun run;
    ASSERT_TRUE(ShowAndCheck(stage, {MRV_LIBRARY_BROWSER_APP}, dump, &run, false));
    const XwdImage& screen = run.screen;
    const std::string& said = run.said;
    RECT icons{}, browser{};
    ASSERT_TRUE(SaidLibraryRect(said, "ICONS", &icons)) << said;
    ASSERT_TRUE(SaidLibraryRect(said, "BROWSER", &browser)) << said;
    EXPECT_GT(icons.left - browser.left, 90) << "the folder tree lies beside the icons";

    constexpr int kIcon = 64 * 64, kMark = 11 * 11;
    // Two orange icons, one of them with the mark over 121 of its pixels.
    EXPECT_EQ(CountLibraryPixels(screen, icons, 0xFF8000), 2 * kIcon - kMark);
    // The default picture's diamond and the picture itself.
    EXPECT_GT(CountLibraryPixels(screen, icons, 0x3060C0), 500) << "a diamond of about 2 x 18 x 18";
    EXPECT_GT(CountLibraryPixels(screen, icons, 0x00C8FF), kIcon * 9 / 10);
    EXPECT_TRUE(KeepScreenshot(dump, "library-browser.png", CropOf(browser)));
}
