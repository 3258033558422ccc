// The Render Options dialog of the demo project on an Xvfb screen: its
// controls where the template puts them, the enabling of the demo camera's
// production renderer, and a dialog that is drawn (its face differs from
// the desktop around it). The screenshot is kept as
// build/screenshots/render-options.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(FinalRenderingDisplay, TheOptionsDialogShowsItsTemplateAndEnabling)
{
    DisplayStage stage({.storedDemo = true});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("options.xwd");

    ShownRun run;
    ASSERT_TRUE(ShowAndCheck(stage, {MRV_FINAL_RENDERING_APP, MRV_STORED_DEMO}, dump, &run));
    const RECT& view = run.view;
    const XwdImage& screen = run.screen;
    const std::string said = run.said;
    EXPECT_NE(said.find("CHECK placed 8 of 8"), std::string::npos) << said;
    // The demo's camera renders in production: the software settings are
    // enabled, the pyramidal buffer only for the draft renderer, and To only
    // for a range (the dialog opens on a single frame).
    EXPECT_NE(said.find("CHECK enabled split 1 threads 1 fields 1 filters 1 pyramidal 0 to 0"),
              std::string::npos)
        << said;
    // The dialog is drawn: its face is not the desktop's colour.
    const uint32_t desktop = screen.At(view.right + 8, view.bottom + 8) & 0xFFFFFFu;
    long differing = 0;
    for (int y = view.top + 40; y < view.bottom - 8; y += 4)
        for (int px = view.left + 8; px < view.right - 8; px += 4)
            differing += (screen.At(px, y) & 0xFFFFFFu) != desktop;
    EXPECT_GT(differing, 1000);

    EXPECT_TRUE(KeepScreenshot(dump, "render-options.png", CropOf(view)));
}
