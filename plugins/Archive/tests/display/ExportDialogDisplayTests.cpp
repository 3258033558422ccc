// "Archive exporting" on an Xvfb screen as its program composed it (its
// MRV_CAPTURE picture), with "Save as archive" and "Include objects from
// standard libraries" checked. The screenshot is kept as
// build/screenshots/archive-export-dialog.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

using namespace mrvtest;

TEST(ArchiveExportDialogDisplay, TheDialogShowsAsComposed)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const ComposedWindow w = ShowComposed(stage.x(), {MRV_ARCHIVE_EXPORT_DIALOG_APP}, stage.env(),
                                          stage.file("capture.bmp"), stage.file("screen.xwd"));
    ASSERT_EQ(ComposedMismatch(w), "");
    EXPECT_GT(w.view.right - w.view.left, 100);
    EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "archive-export-dialog.png"));
}
