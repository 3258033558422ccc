// The layout chooser on an Xvfb screen, as its program composed it (its
// MRV_CAPTURE picture): fourteen layout buttons whose panes (41 in all,
// one to four per kind) are drawn as grey boxes in black frames, the
// chosen "Quad" button marked by a white frame. The screenshot is kept as
// build/screenshots/layout-dialog.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(LayoutDialogDisplay, ShowsTheFourteenLayoutButtonsAsComposed)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ComposedWindow w = ShowComposed(stage.x(), {MRV_LAYOUT_DIALOG_APP}, stage.env(),
                                          stage.file("capture.bmp"), dump);
    EXPECT_EQ(w.exit, 0u) << w.said;
    ASSERT_EQ(w.failure, "") << w.said;
    const RECT& view = w.view;
    const XwdImage& screen = w.screen;
    // The dialog shows on the X screen exactly as composed.
    const PixelMatch match = CompareScreens(screen, w.ours, {view});
    EXPECT_GT(match.total, 0);
    EXPECT_EQ(match.same, match.total);

    // A pane's frame has its top-left corner where a black pixel has black
    // to its right and below it and the grey fill on its diagonal.
    constexpr uint32_t kBlack = 0x000000, kFill = 0x808080, kWhite = 0xFFFFFF;
    int corners = 0, white = 0;
    for (int y = view.top; y + 1 < view.bottom; ++y)
        for (int px = view.left; px + 1 < view.right; ++px)
        {
            corners += screen.At(px, y) == kBlack && screen.At(px + 1, y) == kBlack &&
                       screen.At(px, y + 1) == kBlack && screen.At(px + 1, y + 1) == kFill;
            white += screen.At(px, y) == kWhite;
        }
    EXPECT_EQ(corners, 1 + 4 * 2 + 4 * 3 + 5 * 4);
    EXPECT_GT(white, 4 * 30);
    EXPECT_TRUE(KeepScreenshot(dump, "layout-dialog.png"));
}
