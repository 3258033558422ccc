// The water wizards on an Xvfb screen: the start dialog, the frame with
// the river's channel step, the lake's landscape step, the sea's shores
// step, the water-surface step, and the preview window of a finished river.
// The screens are kept as
// build/screenshots/vevuz-wizard-start.png, vevuz-wizard-channel.png,
// vevuz-wizard-lake.png, vevuz-wizard-sea.png, vevuz-wizard-surface.png and
// vevuz-wizard-preview.png. The preview shows the river in its landscape
// under the sky: sky above, a band of grass, the water mirroring the sky.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace mrvtest;

namespace
{
struct Mean
{
    double red = 0, green = 0, blue = 0;
};

/// The mean colour of the view's rows from `from` to `to` (fractions of its
/// height).
Mean MeanOfRows(const XwdImage& screen, const RECT& view, double from, double to)
{
    Mean m;
    long n = 0;
    const int height = int(view.bottom - view.top);
    const int bottom = std::min(screen.height, int(view.top + to * height));
    const int right = std::min(screen.width, int(view.right));
    for (int y = std::max(0, int(view.top + from * height)); y < bottom; ++y)
        for (int x = std::max(0, int(view.left)); x < right; ++x, ++n)
        {
            const uint32_t c = screen.At(x, y);
            m.red += (c >> 16) & 0xFF;
            m.green += (c >> 8) & 0xFF;
            m.blue += c & 0xFF;
        }
    if (n > 0)
        m = {m.red / n, m.green / n, m.blue / n};
    return m;
}

/// Sky above the caption's line, some row of grass, water below.
void ExpectRiverUnderSky(const XwdImage& screen, const RECT& view)
{
    const Mean sky = MeanOfRows(screen, view, 0.12, 0.25);
    EXPECT_GT(sky.blue, 120) << "the sky is not bright";
    EXPECT_GT(sky.blue, sky.red + 40) << "the sky is not blue";
    const int height = int(view.bottom - view.top);
    bool grass = false;
    for (int row = 0; row < height && !grass; ++row)
    {
        const Mean m = MeanOfRows(screen, view, double(row) / height, double(row + 1) / height);
        grass = m.green > 2 * m.red && m.green > 2 * m.blue;
    }
    EXPECT_TRUE(grass) << "no row of the landscape's grass";
    // The water mirrors the sky's blue, and even where it looks down into
    // its depth it is not black.
    const Mean mirror = MeanOfRows(screen, view, 0.42, 0.58);
    EXPECT_GT(mirror.blue, mirror.red + 10) << "the water mirrors no sky";
    const Mean depth = MeanOfRows(screen, view, 0.7, 1.0);
    EXPECT_GT(depth.red + depth.green + depth.blue, 60) << "the water is black";
}
} // namespace

TEST(WaterWizardDisplay, TheWizardsDialogsAndTheRiversPreviewAreShown)
{
    const struct
    {
        const char* mode;
        const char* screenshot;
    } views[] = {
        {"start", "vevuz-wizard-start.png"},     {"channel", "vevuz-wizard-channel.png"},
        {"lake", "vevuz-wizard-lake.png"},       {"sea", "vevuz-wizard-sea.png"},
        {"surface", "vevuz-wizard-surface.png"}, {"preview", "vevuz-wizard-preview.png"},
    };
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    for (const auto& v : views)
    {
        SCOPED_TRACE(v.mode);
        const std::string dump = stage.file("screen.xwd");
        ShownRun run;
        ASSERT_TRUE(ShowAndCheck(stage, {MRV_WATER_WIZARD_APP, v.mode}, dump, &run));
        const RECT& view = run.view;
        const XwdImage& screen = run.screen;
        EXPECT_GT(view.right - view.left, 100) << run.said;
        EXPECT_TRUE(KeepScreenshot(dump, v.screenshot, CropOf(view)));
        if (std::string(v.mode) == "preview")
            ExpectRiverUnderSky(screen, view);
    }
}
