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
        const ComposedWindow w = ShowComposed(stage.x(), {MRV_3DS_DIALOGS_APP, which}, stage.env(),
                                              stage.file("capture.bmp"), stage.file("screen.xwd"));
        ASSERT_EQ(ComposedMismatch(w), "");
        EXPECT_GT(w.view.right - w.view.left, 100);
        EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), shot));
    }
}
