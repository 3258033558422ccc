// The 3DS plug-in's dialogs on an Xvfb screen, as their program composed
// them (its MRV_CAPTURE picture): "Load 3DS file" with its eight boxes as
// a first import finds them, "Warning!" listing two meshes, and the log
// dialog after an export of 70,000 vertices. The screenshots are kept as
// build/screenshots/3ds-import-dialog.png, 3ds-nomapping.png and
// 3ds-export-log.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(Dialogs3DSDisplay, EachDialogShowsAsComposed)
{
    for (const auto& [which, shot] : {std::pair{"import", "3ds-import-dialog.png"},
                                      {"nomapping", "3ds-nomapping.png"},
                                      {"log", "3ds-export-log.png"}})
    {
        SCOPED_TRACE(which);
        DisplayStage stage;
        if (!stage.skip.empty())
            MRV_SKIP_UNLESS_CI(stage.skip);
        const std::string bmp = stage.file("capture.bmp"), dump = stage.file("screen.xwd");
        ScriptedApp app(stage.x(), {MRV_3DS_DIALOGS_APP, which}, stage.env({"MRV_CAPTURE=" + bmp}));
        ASSERT_TRUE(app.started());
        RECT view{};
        const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
        const bool captured = ready && app.waitFor("MRV_CAPTURE: wrote");
        XwdImage ours, screen;
        const bool taken = captured && TakeXScreen(stage.x(), dump, &screen);
        EXPECT_EQ(app.close(), 0u) << app.said();
        ASSERT_TRUE(ready) << app.said();
        ASSERT_TRUE(captured) << app.said();
        ASSERT_TRUE(taken);
        ASSERT_TRUE(ReadCaptureBmp(bmp, &ours));
        const PixelMatch match = CompareScreens(screen, ours, {view});
        EXPECT_GT(match.total, 0);
        EXPECT_EQ(match.same, match.total);
        EXPECT_GT(view.right - view.left, 100);
        EXPECT_TRUE(KeepScreenshot(dump, shot));
    }
}
