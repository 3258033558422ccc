// The Render Options dialog of the demo project on an Xvfb screen: its
// controls where the template puts them, the enabling of the demo camera's
// production renderer, and a dialog that is drawn (its face differs from
// the desktop around it). The screenshot is kept as
// build/screenshots/render-options.png.
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(FinalRenderingDisplay, TheOptionsDialogShowsItsTemplateAndEnabling)
{
    if (!HaveTool("xwd"))
        GTEST_SKIP() << "xwd is not installed";
    if (ReadBytes(InProgramFolder("Jpegcodec.mxi")).empty())
        GTEST_SKIP() << "no JPEG codec: the stored demo names its writer";
    XServer x("1280x1024x24");
    if (!x.skip.empty())
        GTEST_SKIP() << x.skip;
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string dump = folder.file("options.xwd");

    ScriptedApp app(x, {MRV_FINAL_RENDERING_APP, MRV_STORED_DEMO},
                    {"TMPDIR=" + folder.path(), "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    RECT view{};
    const bool shown = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
    XwdImage screen;
    const bool taken = shown && TakeXScreen(x, dump, &screen);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(taken) << app.said();
    const std::string said = app.said();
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

    EXPECT_TRUE(KeepScreenshot(dump, "render-options.png",
                               std::to_string(view.right - view.left) + "x" +
                                   std::to_string(view.bottom - view.top) + "+" +
                                   std::to_string(view.left) + "+" + std::to_string(view.top)));
}
