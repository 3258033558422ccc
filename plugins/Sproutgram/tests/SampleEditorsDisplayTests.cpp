// The visual editors of a plant source on an Xvfb screen: the selected leaf
// or fill statement opens its page in the property editor and the preview
// window draws the sample. The screenshots are kept
// as build/screenshots/sproutgram-leaf-editor.png and
// sproutgram-fill-editor.png; a script's leaf page with its sample leaf as
// sproutgram-leaf-parameter.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

namespace
{
/// A pixel of the sample stands this far (summed over the channels) from
/// the preview's ground, lit or in the dark of a scene without lights.
constexpr int kSampleFromGround = 90;
/// The preview's caption lies above this many rows of its view.
constexpr int kSampleCaptionRows = 24;
/// The least of such pixels that shows the sample was drawn.
constexpr int kSampleLeastPixels = 30;

int SampleChannelDistance(unsigned a, unsigned b)
{
    int sum = 0;
    for (int shift : {0, 8, 16})
    {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += d < 0 ? -d : d;
    }
    return sum;
}

/// The pixels of the preview's view, below its caption, that are not its
/// ground (the colour of its bottom right corner).
int SamplePixels(const XwdImage& screen, const RECT& r)
{
    const unsigned ground = screen.At(int(r.right) - 4, int(r.bottom) - 4);
    int shown = 0;
    for (long y = r.top + kSampleCaptionRows; y < r.bottom - 2; ++y)
        for (long x = r.left + 2; x < r.right - 2; ++x)
            shown += SampleChannelDistance(screen.At(int(x), int(y)), ground) > kSampleFromGround;
    return shown;
}

void ShowSampleEditor(const char* kind, const char* screenshot)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_SAMPLE_EDITORS_APP, kind}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    const std::string& said = run.said;
    RECT preview{}, page{}, window{};
    const bool ready = run.taken && run.report.rect("PREVIEW", &preview) &&
                       run.report.rect("PAGE", &page) && run.report.rect("WINDOW", &window);
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(ready) << said;
    EXPECT_GT(page.right - page.left, 100) << said;
    EXPECT_GE(SamplePixels(screen, preview), kSampleLeastPixels) << said;
    EXPECT_TRUE(KeepScreenshot(dump, screenshot, CropOf(window)));
}
} // namespace

TEST(SampleEditorsDisplay, ASelectedLeafShowsItsPageAndTheSampleLeaf)
{
    ShowSampleEditor("leaf", "sproutgram-leaf-editor.png");
}

TEST(SampleEditorsDisplay, ASelectedFillShowsItsPageAndTheSampleCell)
{
    ShowSampleEditor("fill", "sproutgram-fill-editor.png");
}

TEST(SampleEditorsDisplay, AScriptsLeafPageShowsItsSampleLeaf)
{
    ShowSampleEditor("parameter", "sproutgram-leaf-parameter.png");
}
