// The program on an Xvfb screen with the two exchange plug-ins beside a
// copy of it: File > Export opens with their entries "3DS..." and
// "VRML...", the first selected. The screenshot is kept as
// build/screenshots/file-export-menu.png.
#include "plugins/testsupport/ProgramMenu.h"

#include <gtest/gtest.h>

TEST(ExportMenuDisplay, FileExportListsTheExchangePluginsEntries)
{
    const long height = exchangetest::OpenedMenuHeight(
        MRV_MORVANE, {MRV_3DS_PLUGIN, MRV_VRML_PLUGIN}, MRV_BIN_DIR, "fe", "file-export-menu.png");
    if (height < 0)
        MRV_SKIP_UNLESS_CI("no screen");
    // Two entries: a pop-up of two lines of menu text.
    EXPECT_GT(height, 30);
    EXPECT_LT(height, 60);
}
