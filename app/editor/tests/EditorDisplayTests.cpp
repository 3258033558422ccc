// A property page with three bound numeric edits beside the preview window
// on an Xvfb screen: the X screen shows the three corner marks in their
// colours (current in animation mode, keyed, unkeyed) and the rendered
// sphere. The screenshot is kept as build/screenshots/editor-page-marks.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

/// The positions the program reported.
bool ParseLayout(const ReportLines& said, Layout* layout)
{
    for (const std::string& marks : said.texts("MARKS"))
    {
        int x = 0, y = 0;
        if (std::sscanf(marks.c_str(), "%d %d", &x, &y) == 2)
            layout->marks.emplace_back(x, y);
    }
    return said.scan("PREVIEW %d %d %d %d", &layout->left, &layout->top, &layout->right,
                     &layout->bottom) &&
           layout->marks.size() == 3;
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
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    // The program reports its layout once the X screen shows it.
    const ShownRun run = ShowAndClose(stage, {MRV_EDITOR_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    Layout layout;
    const bool ready = run.taken && ParseLayout(run.report, &layout);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;
    ASSERT_EQ(screen.width, 1280);

    const uint32_t expected[3] = {0xFF0000u, 0xC08000u, 0x0080C0u};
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
    EXPECT_TRUE(KeepScreenshot(dump, "editor-page-marks.png", "1000x560+0+0"));
}
