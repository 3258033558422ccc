// The contents editors on an Xvfb screen: the area editor window lists a
// flora, an object set and a tree contents as 64 x 64 icons with their
// names and a contents without a picture as a red square; the property
// editor on an object set's placing conditions stands beside the preview
// window that its preview command opened, drawing the wire frame white
// where the conditions hold and green elsewhere; on a tree contents it shows
// the contents' wind under its deformers. The screenshots are kept as
// build/screenshots/contents-list.png, placing-conditions.png and
// tree-contents-wind.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct ContentsPagesReport
{
    std::vector<std::string> items;
    std::vector<uint32_t> icons; ///< 0xRRGGBB
    std::string node, parent;
    RECT preview{}, window{};
};

bool ParseContentsPagesReport(const ReportLines& said, ContentsPagesReport* r)
{
    r->items = said.texts("ITEM");
    said.text("NODE", &r->node);
    said.text("PARENT", &r->parent);
    for (const std::string& icon : said.texts("ICON"))
    {
        int red = 0, green = 0, blue = 0;
        if (std::sscanf(icon.c_str(), "%d %d %d", &red, &green, &blue) == 3)
            r->icons.push_back(uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue));
    }
    said.rect("PREVIEW", &r->preview);
    return said.rect("WINDOW", &r->window);
}

bool ShowContentsPage(const char* page, DisplayStage& stage, XwdImage& screen,
                      ContentsPagesReport& r, std::string& said)
{
    ShownRun run = ShowAndClose(stage, {MRV_CONTENTS_PAGES_APP, page}, stage.file("screen.xwd"));
    const bool ready = run.taken && ParseContentsPagesReport(run.report, &r);
    screen = std::move(run.screen);
    said = run.said;
    return run.exitCode == 0u && ready;
}
} // namespace

TEST(ContentsPagesDisplay, TheListShowsEachContentsAsAnIconAndOneWithoutAPictureAsARedSquare)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    XwdImage screen;
    ContentsPagesReport r;
    std::string said;
    ASSERT_TRUE(ShowContentsPage("list", stage, screen, r, said)) << said;
    EXPECT_EQ(r.items, (std::vector<std::string>{"Clover", "Rocks", "Pines", "Missing"}));
    ASSERT_EQ(r.icons.size(), 4u);
    EXPECT_EQ(r.icons[3], 0xFF0000u) << "no picture";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(r.icons[i], 0xFF0000u) << i;
    // The red square is on the screen inside the window.
    int red = 0;
    for (int y = r.window.top; y < r.window.bottom; ++y)
        for (int x = r.window.left; x < r.window.right; ++x)
            red += (screen.At(x, y) & 0xFFFFFFu) == 0xFF0000u;
    EXPECT_GE(red, 60 * 60);
    EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "contents-list.png", CropOf(r.window)));
}

TEST(ContentsPagesDisplay, ThePlacingConditionsStandBesideTheirWireFramePreview)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    XwdImage screen;
    ContentsPagesReport r;
    std::string said;
    ASSERT_TRUE(ShowContentsPage("placing", stage, screen, r, said)) << said;
    ASSERT_GT(r.preview.right - r.preview.left, 50) << said;
    // The node is current and the preview window stands beside the editor.
    EXPECT_EQ(r.node, "Placing Conditions");
    EXPECT_GE(r.preview.left, r.window.right);
    // The wire frame is on the screen: white (palette entry 14) where the
    // conditions hold, green (entry 15) elsewhere; the frame's caption and
    // borders are left out.
    const int kCaption = 30, kBorder = 10;
    int lit = 0, plain = 0;
    for (int y = r.preview.top + kCaption; y < r.preview.bottom - kBorder; ++y)
        for (int x = r.preview.left + kBorder; x < r.preview.right - kBorder; ++x)
        {
            const uint32_t c = screen.At(x, y) & 0xFFFFFFu;
            lit += c == 0xFFFFFFu;
            plain += c == 0x008000u;
        }
    EXPECT_GT(lit, 300) << "the edges where the conditions hold";
    EXPECT_GT(plain, 300) << "the other edges";
    const RECT both{std::min(r.window.left, r.preview.left), std::min(r.window.top, r.preview.top),
                    std::max(r.window.right, r.preview.right),
                    std::max(r.window.bottom, r.preview.bottom)};
    EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "placing-conditions.png", CropOf(both)));
}

TEST(ContentsPagesDisplay, ATreeContentsShowsItsWindUnderItsDeformers)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    XwdImage screen;
    ContentsPagesReport r;
    std::string said;
    ASSERT_TRUE(ShowContentsPage("trees", stage, screen, r, said)) << said;
    EXPECT_EQ(r.node, "Wind in Trees  :ON");
    EXPECT_EQ(r.parent, "Deformers");
    EXPECT_TRUE(
        KeepScreenshot(stage.file("screen.xwd"), "tree-contents-wind.png", CropOf(r.window)));
}
